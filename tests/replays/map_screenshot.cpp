// The playable map as the player first sees it, rendered headless through an offscreen context at
// 1280 x 720: the sky above, the rider in the middle of the follow camera's view, the floor below
// and the touch controls over it (the green pedal button bottom right, the stick bottom left).
#include <gtest/gtest.h>

#include "tests/support/Picture.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using testing_support::Picture;
Picture load(const std::filesystem::path& file) {
    return testing_support::loadPicture(file);
}

const fs::path kAssets = fs::path(PARKRIDER_TEST_FIXTURES) / ".." / ".." / "assets";

} // namespace

TEST(MapScreenshot, ShowsSkyRiderFloorAndTouchControls) {
    const fs::path shot = fs::temp_directory_path() / ("parkrider-map-" + std::to_string(getpid()) + ".png");
    // The GL driver leaves allocations at exit that no leak report can name.
    const std::string cmd =
        std::string("ASAN_OPTIONS=detect_leaks=0 '") + PARKRIDER_BINARY +
        "' --headless --quiet --seconds 0.3 --width 1280 --height 720 --quality 0 --assets '" +
        kAssets.string() + "' --scene MapTestPark --screenshot '" + shot.string() + "'";
    ASSERT_EQ(std::system(cmd.c_str()), 0);
    const Picture p = load(shot);
    fs::remove(shot);
    ASSERT_EQ(p.w, 1280);
    ASSERT_EQ(p.h, 720);

    const auto sky = [](const unsigned char* c) { return c[2] > c[0] + 40 && c[2] > 150; };
    const auto shirt = [](const unsigned char* c) { return c[2] > c[0] + 60 && c[2] > c[1] + 20; };
    const auto floor = [](const unsigned char* c) {
        return std::abs(c[0] - c[1]) < 20 && std::abs(c[1] - c[2]) < 25 && c[0] > 120;
    };
    const auto pedal = [](const unsigned char* c) { return c[1] > c[0] + 50 && c[1] > c[2] + 30; };
    EXPECT_TRUE(sky(p.at(640, 30))) << "sky at the top";
    EXPECT_TRUE(p.anyNear(640, 370, 30, shirt)) << "the rider's shirt in the middle";
    EXPECT_TRUE(floor(p.at(400, 660))) << "the floor at the bottom";
    // The pedal button: anchored bottom right, its centre 130 px in from both edges.
    EXPECT_TRUE(p.anyNear(1280 - 130, 720 - 130, 20, pedal)) << "the pedal button";
    // The stick's base darkens the floor under it (bottom left, centre 190 px in, radius 130 px).
    EXPECT_LT(p.brightness(190, 720 - 190 - 70, 10), 0.85f * p.brightness(190, 720 - 190 - 160, 10))
        << "the stick's base";
}
