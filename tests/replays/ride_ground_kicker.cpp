// Scripted rides on the fixture park through the headless game: pedal and steer, and the kicker
// with a held spin and a back flip that land and bank their points.
#include <gtest/gtest.h>

#include <cmath>

#include "support/ParkRun.h"

using nlohmann::json;
using replay::set;

namespace {

float length(const json& v) {
    return std::hypot(v[0].get<float>(), v[1].get<float>(), v[2].get<float>());
}

TEST(RideGround, PedalAndSteerAround) {
    replay::ParkRun run("steer");
    const json events = {set(0.5f, "Acceleration", 1), set(1.0f, "Move", 1, 0), set(2.0f, "Move", 0, 0),
                         set(4.0f, "Move", -1, 0), set(5.0f, "Move", 0, 0)};
    ASSERT_TRUE(run.play(events, 6.0f)) << run.error();
    const json& r = run.rider();
    EXPECT_TRUE(r["alive"]);
    EXPECT_TRUE(r["isGrounded"]);
    EXPECT_EQ(r["points"], 0);
    EXPECT_GT(r["position"][0].get<float>(), 10.0f) << "steered off to the right";
    EXPECT_NEAR(length(r["velocity"]), 10.0f, 0.3f) << "at the push limit";
    EXPECT_LT(r["position"][2].get<float>(), 5.0f) << "the right turn swung past +x";
    EXPECT_GT(r["velocity"][2].get<float>(), 3.0f) << "and the left turn brought it back toward +z";
}

/// Pedals straight at the kicker, and at the lip lets go of the pedal and pushes the stick.
json kickerRun(float x, float y) {
    return {set(0.2f, "Acceleration", 1), set(2.3f, "Acceleration", 0), set(2.3f, "Move", x, y),
            set(3.6f, "Move", 0, 0)};
}

TEST(RideKicker, HeldLeftSpinLandsAndBanksTwoHalfTurns) {
    replay::ParkRun air("spin_air");
    ASSERT_TRUE(air.play(kickerRun(-1, 0), 3.0f)) << air.error();
    EXPECT_FALSE(air.rider()["isGrounded"]);
    EXPECT_EQ(air.rider()["trickCommand"], "Left");

    replay::ParkRun landed("spin_landed");
    ASSERT_TRUE(landed.play(kickerRun(-1, 0), 3.5f)) << landed.error();
    const json& l = landed.rider();
    EXPECT_TRUE(l["isGrounded"]);
    EXPECT_TRUE(l["alive"]);
    EXPECT_EQ(l["sessionName"], "LEFT SPIN");
    EXPECT_LE(l["totalRotation"].get<float>(), -360.0f);

    replay::ParkRun banked("spin_banked");
    ASSERT_TRUE(banked.play(kickerRun(-1, 0), 6.0f)) << banked.error();
    EXPECT_TRUE(banked.rider()["alive"]);
    // Two half turns and the new combo's 30.
    EXPECT_GE(banked.rider()["points"].get<int>(), 32);
}

TEST(RideKicker, HeldBackFlipTurnsFullyLandsAndBanks) {
    // The total stays as touch-down left it until the banking after 1.5 s on the ground.
    replay::ParkRun landed("flip_landed");
    ASSERT_TRUE(landed.play(kickerRun(0, -1), 3.6f)) << landed.error();
    const json& l = landed.rider();
    EXPECT_TRUE(l["isGrounded"]);
    EXPECT_TRUE(l["alive"]);
    EXPECT_EQ(l["trickCommand"], "None") << "touch-down ended the flip";
    EXPECT_EQ(l["sessionName"], "BACK FLIP");
    EXPECT_LE(l["totalRotation"].get<float>(), -360.0f) << "a full back turn before touch-down";
    EXPECT_GE(l["totalRotation"].get<float>(), -420.0f) << "and not so far past it that it lands nose down";

    replay::ParkRun banked("flip_banked");
    ASSERT_TRUE(banked.play(kickerRun(0, -1), 6.0f)) << banked.error();
    const json& r = banked.rider();
    EXPECT_TRUE(r["alive"]);
    EXPECT_TRUE(r["isGrounded"]);
    EXPECT_EQ(r["totalRotation"], 0.0f) << "banked";
    EXPECT_EQ(r["points"], 38) << "two half turns times 4, and 30";
}

} // namespace
