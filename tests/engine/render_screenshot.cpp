// Renders the fixture scene (ground, a red box, a yellow caption on a dark banner) through the
// real runner and checks the picture: right size, the box where the camera sees it, the caption's
// pixels standing out from its banner, at the lowest and the highest quality level. Under Xvfb the
// game opens a real window; without an X server it draws through an offscreen context.
#include <gtest/gtest.h>

#include "tests/support/Picture.h"

#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

namespace {

using testing_support::Picture;
Picture load(const std::filesystem::path& file) {
    return testing_support::loadPicture(file);
}

bool haveXvfb() {
    return std::system("command -v xvfb-run >/dev/null 2>&1") == 0;
}

// How the picture is drawn: a hidden offscreen context, a real window under Xvfb, or an
// offscreen OpenGL ES 3.0 context (the shaders' mobile dialect).
enum class Driver { Offscreen, Window, OffscreenGles };

std::string runner(Driver driver, const std::filesystem::path& shot, int quality) {
    const bool window = driver == Driver::Window;
    const std::string fixtures = std::string(PARKRIDER_TEST_FIXTURES) + "/render";
    std::string args = std::string(" --assets ") + fixtures +
                       " --quiet --width 1280 --height 720 --quality " + std::to_string(quality) +
                       " --screenshot " + shot.string();
    // The GL driver unloads itself at exit and leaves allocations whose owner no leak report can
    // name; sanitizer builds still check the run for memory errors.
    std::string env = "ASAN_OPTIONS=detect_leaks=0 ";
    if (driver == Driver::OffscreenGles) env += "PARKRIDER_GLES=1 ";
    if (window)
        // xvfb-run -a races when several start at once (ctest -j): give each its own display number.
        return env + "xvfb-run -a -n " + std::to_string(200 + (getpid() % 400) * 4 + quality) +
               " -s '-screen 0 1280x720x24' " + std::string(PARKRIDER_BINARY) + " --seconds 0.5" + args;
    return env + PARKRIDER_BINARY + " --headless --seconds 0.2" + args;
}

class RenderScreenshot : public ::testing::TestWithParam<std::tuple<Driver, int>> {};

TEST_P(RenderScreenshot, ShowsBoxAndCaption) {
    const auto [driver, quality] = GetParam();
    if (driver == Driver::Window && !haveXvfb()) GTEST_SKIP() << "xvfb-run is not installed";
    const auto shot = std::filesystem::temp_directory_path() /
                      ("parkrider-shot-" + std::to_string(getpid()) + "-" + std::to_string(int(driver)) +
                       "-" + std::to_string(quality) + ".png");
    std::filesystem::remove(shot);
    ASSERT_EQ(std::system(runner(driver, shot, quality).c_str()), 0);
    const Picture p = load(shot);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);

    // The box stands in the middle of the view.
    const unsigned char* box = p.at(640, 380);
    EXPECT_GT(box[0], 150) << "box pixel r";
    EXPECT_LT(box[1], 80) << "box pixel g";
    EXPECT_LT(box[2], 80) << "box pixel b";

    // Sky above, ground below: not a blank frame.
    const unsigned char* sky = p.at(100, 150);
    const unsigned char* ground = p.at(100, 650);
    EXPECT_GT(sky[2], sky[0]) << "sky is bluish";
    EXPECT_GT(std::abs(int(sky[2]) - int(ground[2])), 20) << "sky and ground differ";

    // The caption's glyphs differ from the banner behind them.
    int bright = 0;
    for (int y = 10; y < 80; ++y)
        for (int x = 400; x < 880; ++x) {
            const unsigned char* c = p.at(x, y);
            if (c[0] > 200 && c[1] > 180 && c[2] < 120) ++bright;
        }
    EXPECT_GT(bright, 500) << "caption pixels";
    const unsigned char* banner = p.at(50, 45);
    EXPECT_LT(banner[0] + banner[1] + banner[2], 120) << "banner is dark";
}

std::string caseName(const ::testing::TestParamInfo<std::tuple<Driver, int>>& info) {
    const Driver d = std::get<0>(info.param);
    const char* name = d == Driver::Offscreen ? "Offscreen"
                       : d == Driver::Window  ? "Window"
                                              : "OffscreenGles";
    return std::string(name) + "Quality" + std::to_string(std::get<1>(info.param));
}

INSTANTIATE_TEST_SUITE_P(Drivers, RenderScreenshot,
                         ::testing::Combine(::testing::Values(Driver::Offscreen, Driver::Window,
                                                              Driver::OffscreenGles),
                                            ::testing::Values(0, 2)),
                         caseName);

} // namespace
