// The fixture park (tests/fixtures/park) loaded through the scene loader: the rider settles on the
// ground, the quarter pipes have the faces the take-off rule needs, missing references are refused,
// and the runner's report carries the rider block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <unistd.h>

#include "engine/anim/AnimationController.h"
#include "engine/app/Engine.h"
#include "engine/physics/Physics.h"
#include "engine/scene/DataError.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/VerticalRamp.h"

using engine::Vec3;

namespace {

// Checks the fixture park from both ends: three tests load scenes into an engine inside the test
// process, and the last one runs the built program and reads back its JSON report. Each in-process
// test builds a fresh headless engine, loads a scene, advances frames where it needs them and then
// inspects components or casts rays. The fixture folder is read in place, while altered scenes,
// preferences and reports go to a temporary folder.
const std::filesystem::path kPark = std::filesystem::path(PARKRIDER_TEST_FIXTURES) / "park";

engine::EngineConfig parkConfig() {
    engine::EngineConfig config;
    config.assetsDir = kPark;
    config.headless = true;
    return config;
}

// The process id in the folder name keeps test processes running at the same time apart. Creating
// a folder that already exists is no error, so one test can call this several times.
std::filesystem::path scratch(const std::string& name) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("parkrider_park_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    return dir / name;
}

} // namespace

TEST(Park, TheRiderSettlesOnTheGroundAndStaysAlive) {
    engine::Engine e(parkConfig());
    e.loadSceneNow("Park");
    for (int i = 0; i < 60; ++i)
        e.advanceFrame(0.02f);
    game::Controller* c = e.findComponent<game::Controller>();
    ASSERT_NE(c, nullptr);
    EXPECT_TRUE(c->isGrounded);
    EXPECT_FALSE(c->isGrinding);
    EXPECT_TRUE(c->rider->isAlive);
    EXPECT_NEAR(c->object().position().y, 0.0f, 0.05f);
    EXPECT_EQ(c->bike->animator->getInteger("State"), 0);
    // The run lasts 60 × 0.02 = 1.2 s. Whatever part the rider spent dropping onto the ground
    // counts as air time, so the two timers must add up to 1.2 s.
    EXPECT_FLOAT_EQ(c->timeOnGround, 60 * 0.02f - c->timeInAir);
}

TEST(Park, QuarterPipesRiseToAVerticalLipCarryingTheirRamp) {
    engine::Engine e(parkConfig());
    e.loadSceneNow("Park");
    e.advanceFrame(0.02f);
    // Bits 3 and 4 limit the rays to those two layers, so bodies on other layers, in the way or
    // not, cannot be hit.
    const uint32_t ground = (1u << 3) | (1u << 4);
    // Each facet of QP_A's transition is steeper than the one before (sampled at facet middles, away
    // from the boxes' rounded edges), and every face carries the VerticalRamp.
    float last = -1.0f;
    // The quarter circle has radius 3, starts at z 47 and is split into eight facets of 11.25
    // degrees. For i = 0 the middle lies at 5.625 degrees, z about 47.29; for i = 7 at 84.375
    // degrees, z about 49.99. A facet's normal leans from world up by that same angle, which is
    // what the hit is compared with.
    for (int i = 0; i < 8; ++i) {
        const float mid = (static_cast<float>(i) + 0.5f) * 90.0f / 8.0f * engine::kDegToRad;
        const float z = 47.0f + 3.0f * std::sin(mid);
        engine::RaycastHit hit;
        ASSERT_TRUE(engine::Physics::raycast(e, {0, 3.3f, z}, Vec3::down(), hit, 5.0f, ground)) << z;
        const float a = engine::angle(hit.normal, Vec3::up());
        EXPECT_NEAR(a, mid * engine::kRadToDeg, 0.5f) << z << " " << hit.object->name();
        EXPECT_GT(a, last);
        last = a;
        EXPECT_NE(hit.object->getComponent<game::VerticalRamp>(), nullptr) << z;
    }
    EXPECT_GT(last, 63.0f);
    // The lip's face is exactly vertical, so the wheel probes ignore it.
    engine::RaycastHit lip;
    // At height 3.2 the ray passes above the 3-unit curve and meets the upright face behind it.
    ASSERT_TRUE(engine::Physics::raycast(e, {0, 3.2f, 48.0f}, Vec3::forward(), lip, 5.0f, ground));
    EXPECT_EQ(engine::angle(lip.normal, Vec3::up()), 90.0f);
    EXPECT_NE(lip.object->getComponent<game::VerticalRamp>(), nullptr);
}

TEST(Park, AControllerWithoutItsRiderIsRefusedAtLoad) {
    std::ifstream in(kPark / "scenes" / "Park.scene.json");
    nlohmann::json scene = nlohmann::json::parse(in);
    // Looping by reference edits the parsed copy, so the fixture on disk keeps its rider
    // reference.
    for (auto& o : scene["objects"])
        for (auto& c : o["components"])
            if (c["type"] == "Controller") c.erase("rider");
    const auto file = scratch("NoRider.scene.json");
    std::ofstream(file) << scene.dump();
    engine::Engine e(parkConfig());
    // A load that succeeds reaches FAIL, which returns from the test. An exception of another type
    // is not caught here and fails the test as well.
    try {
        e.loadSceneFile(file);
        FAIL() << "the scene loaded";
    } catch (const engine::DataError& err) {
        const std::string what = err.what();
        // The message must name both the scene file and the quoted key, so that whoever edits the
        // data can find the missing reference.
        EXPECT_NE(what.find("NoRider.scene.json"), std::string::npos) << what;
        EXPECT_NE(what.find("\"rider\""), std::string::npos) << what;
    }
}

TEST(Park, TheRunnersReportCarriesTheRiderBlock) {
    const auto report = scratch("report.json");
    const std::string cmd = std::string(PARKRIDER_BINARY) + " --headless --quiet --assets " + kPark.string() +
                            " --scene Park --seconds 1 --prefs " + scratch("prefs.json").string() +
                            " --report " + report.string();
    // This has to be fatal: without a successful run there may be no report, and parsing an empty
    // stream throws.
    ASSERT_EQ(std::system(cmd.c_str()), 0) << cmd;
    std::ifstream in(report);
    const nlohmann::json j = nlohmann::json::parse(in);
    ASSERT_TRUE(j.contains("rider")) << j.dump();
    const nlohmann::json& rider = j["rider"];
    for (const char* key : {"position", "velocity", "isGrounded", "isGrinding", "alive", "points",
                            "sessionName", "totalRotation", "trickCommand"})
        EXPECT_TRUE(rider.contains(key)) << key;
    EXPECT_EQ(rider["alive"], true);
    EXPECT_EQ(rider["isGrounded"], true);
    EXPECT_EQ(rider["trickCommand"], "None");
    EXPECT_EQ(rider["position"].size(), 3u);
}
