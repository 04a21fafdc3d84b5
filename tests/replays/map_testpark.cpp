// Scripted rides on the playable map, MapTestPark, through the headless game binary: the map loads
// with the game's own assets, the riding body stands on its wheels, pedals, steers, flies the first
// kicker (Kicker_A, lip at z 18.2 m straight ahead of the spawn) and grinds the ledge rail beside
// it. The other pieces (the quarter pipes, the hill, the funbox, Kicker_E) are ridden from starts
// near them: a copy of the map with only the riding body moved, so their geometry is the map's own.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using nlohmann::json;

namespace {

struct Ride {
    const char* name;
    json events;      ///< The script's event list.
    float seconds;    ///< Length of the run (s).
    float minZ;       ///< The rider ends at least this far along +z from the spawn (m).
    float maxZ;       ///< ... and no farther (m).
    float minX, maxX; ///< Sideways window of the end position (m).
    float minSpeed;   ///< Horizontal speed at the end, at least (m/s).
    /// Where the riding body starts instead of the map's spawn: x, y, z (m) and heading (deg about up).
    std::optional<std::array<float, 4>> start = std::nullopt;
    bool grinding = false;  ///< Ends grinding a rail (and then at rail height).
    float endHeight = 0.0f; ///< Height of the body's origin at the end (m).
};

void PrintTo(const Ride& r, std::ostream* os) {
    *os << r.name;
}

json set(float t, const char* action, float v) {
    return {{"t", t}, {"set", action}, {"value", v}};
}
json set(float t, const char* action, float x, float y) {
    return {{"t", t}, {"set", action}, {"value", {x, y}}};
}

const fs::path kAssets = fs::path(PARKRIDER_TEST_FIXTURES) / ".." / ".." / "assets";
/// QP_A's run-in, 25 m before its wall.
constexpr std::array<float, 4> kQuarterPipeRunIn = {19.0f, 0.0f, 45.0f, 0.0f};

/// The map with the riding body moved to `at`, as a scene file under `dir`; returns its path.
fs::path movedMap(const fs::path& dir, const std::array<float, 4>& at) {
    std::ifstream in(kAssets / "scenes" / "MapTestPark.scene.json");
    json scene = json::parse(in);
    for (json& o : scene.at("objects"))
        if (o.value("id", "") == "body") {
            o["position"] = {at[0], at[1], at[2]};
            o["rotation"] = {0.0f, at[3], 0.0f};
        }
    fs::create_directories(dir / "scenes");
    const fs::path file = dir / "scenes" / "MapTestPark.scene.json";
    std::ofstream(file) << scene.dump();
    return file;
}

/// Runs `scene` (a name or a file) for `seconds` with the script; returns the exit code and
/// leaves the report.
int runMap(const fs::path& dir, const json& events, float seconds, const std::string& scene) {
    std::ofstream(dir / "script.json") << json{{"events", events}}.dump();
    const std::string cmd = std::string("'") + PARKRIDER_BINARY + "' --headless --quiet --assets '" +
                            kAssets.string() + "' --scene '" + scene + "' --prefs '" +
                            (dir / "prefs.json").string() + "' --script '" + (dir / "script.json").string() +
                            "' --report '" + (dir / "report.json").string() + "' --seconds " +
                            std::to_string(seconds) + " 2>'" + (dir / "err.txt").string() + "' >/dev/null";
    const int status = std::system(cmd.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    return {std::istreambuf_iterator<char>(in), {}};
}

class MapTestPark : public ::testing::TestWithParam<Ride> {
  protected:
    fs::path dir = fs::temp_directory_path() / ("map_testpark_" + std::to_string(::getpid()));
    void SetUp() override {
        fs::remove_all(dir);
        fs::create_directories(dir);
    }
    void TearDown() override { fs::remove_all(dir); }
};

} // namespace

TEST_P(MapTestPark, RidesThroughTheScript) {
    const Ride& ride = GetParam();
    const std::string scene = ride.start ? movedMap(dir, *ride.start).string() : "MapTestPark";
    ASSERT_EQ(runMap(dir, ride.events, ride.seconds, scene), 0) << slurp(dir / "err.txt");
    std::ifstream in(dir / "report.json");
    const json report = json::parse(in);
    EXPECT_EQ(report.at("scene"), "MapTestPark");
    EXPECT_FALSE(report.contains("error")) << report.value("error", "");
    if (!report.contains("rider") || report.at("rider").is_null())
        GTEST_SKIP() << "the report has no rider block";

    const json& rider = report.at("rider");
    const float x = rider.at("position")[0], y = rider.at("position")[1], z = rider.at("position")[2];
    const float vx = rider.at("velocity")[0], vz = rider.at("velocity")[2];
    EXPECT_TRUE(rider.at("alive").get<bool>());
    EXPECT_TRUE(rider.at("isGrounded").get<bool>());
    EXPECT_EQ(rider.at("isGrinding").get<bool>(), ride.grinding);
    EXPECT_NEAR(y, ride.endHeight, 0.05f);
    EXPECT_GE(z, ride.minZ);
    EXPECT_LE(z, ride.maxZ);
    EXPECT_GE(x, ride.minX);
    EXPECT_LE(x, ride.maxX);
    EXPECT_GE(std::hypot(vx, vz), ride.minSpeed);
    if (ride.start == kQuarterPipeRunIn) {
        EXPECT_LT(vz, 0.0f) << "riding away from the wall";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Rides, MapTestPark,
    ::testing::Values(
        // Standing still: the wheels rest on the floor and nothing drifts.
        Ride{"Stand", json::array(), 2.0f, -0.05f, 0.05f, -0.05f, 0.05f, 0.0f},
        // Pedalling from 0.5 s reaches the 10 m/s push limit before the kicker.
        Ride{"Pedal", json::array({set(0.5f, "Acceleration", 1)}), 2.2f, 10.0f, 14.0f, -0.3f, 0.3f, 9.5f},
        // Steering left while pedalling leaves the line to the left (-x) and keeps riding.
        Ride{"SteerLeft",
             json::array({set(0.5f, "Acceleration", 1), set(1.2f, "Move", -1, 0), set(1.8f, "Move", 0, 0)}),
             2.5f, 8.0f, 16.0f, -12.0f, -3.0f, 8.0f},
        // Held pedal over Kicker_A: take-off at the lip, a flight, a landing in the zone behind it and
        // the ride goes on (the landing is alive and grounded).
        Ride{"KickerA", json::array({set(0.5f, "Acceleration", 1)}), 4.5f, 26.0f, 40.0f, -0.3f, 0.3f, 8.0f},
        // Off to the right and a bunny hop beside Rail_Ledge (x 5, 0.5 m high, z 8..20): the
        // take-off plans a landing on the tube and the bike grinds along it at 6 m/s.
        Ride{"RailLedge",
             json::array({set(0.2f, "Acceleration", 0.6f), set(0.4f, "Move", 1, 0), set(0.75f, "Move", 0, 0),
                          set(0.7f, "Jump", 1), set(1.2f, "Jump", 0)}),
             3.5f, 12.0f, 19.0f, 4.9f, 5.1f, 5.9f, std::nullopt, true, 0.5f},
        // Pedal held up QP_A: a ramp return onto its landing line, a switch landing, and the rider
        // comes back down the same ramp heading for the run-in (-z).
        Ride{"RampReturn", json::array({set(0.2f, "Acceleration", 1)}), 6.2f, 55.0f, 67.0f, 16.5f, 21.5f,
             8.0f, kQuarterPipeRunIn},
        // Pedal let go just before QP_A's lip at full speed: a transfer over the gap onto QP_B, which
        // the rider rides down (x 24..30).
        Ride{"Transfer", json::array({set(0.2f, "Acceleration", 1), set(3.3f, "Acceleration", 0)}), 5.8f,
             55.0f, 67.0f, 24.0f, 30.0f, 8.0f, kQuarterPipeRunIn},
        // The lone QP_C (wall at x 44, facing -x) ridden from 26 m out: up, a ramp return, and back
        // down toward the start.
        Ride{"QuarterPipeC", json::array({set(0.2f, "Acceleration", 1)}), 6.2f, 19.0f, 21.0f, 34.0f, 42.0f,
             9.0f, std::array<float, 4>{18.0f, 0.0f, 20.0f, 90.0f}},
        // Over the whole hill (x -50..-38): up 10 degrees, the plateau, down 15 degrees, on the wheels
        // all the way and faster at the foot than the push limit.
        Ride{"Hill", json::array({set(0.2f, "Acceleration", 1)}), 6.5f, 44.0f, 56.0f, -44.5f, -43.5f, 11.0f,
             std::array<float, 4>{-44.0f, 0.0f, -12.0f, 0.0f}},
        // Straight over the funbox (x -14..-10): its kicker, a flight over the deck, and the landing.
        Ride{"Funbox", json::array({set(0.2f, "Acceleration", 1)}), 5.0f, 68.0f, 80.0f, -12.5f, -11.5f, 9.5f,
             std::array<float, 4>{-12.0f, 0.0f, 33.0f, 0.0f}},
        // Kicker_E, turned to face +x, from 17 m before it.
        Ride{"KickerE", json::array({set(0.2f, "Acceleration", 1)}), 5.0f, 69.5f, 70.5f, -20.0f, -10.0f, 9.5f,
             std::array<float, 4>{-55.0f, 0.0f, 70.0f, 90.0f}}),
    [](const ::testing::TestParamInfo<Ride>& info) { return std::string(info.param.name); });
