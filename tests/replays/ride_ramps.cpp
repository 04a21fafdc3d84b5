// Scripted rides between the fixture park's two facing quarter pipes through the headless game: a
// ramp return with "Acceleration" held (with and without a held spin) and a transfer to the facing
// ramp with it released.
#include <gtest/gtest.h>

#include "support/ParkRun.h"

using nlohmann::json;
using replay::set;

namespace {

/// Pedals from the gap up QP_A (its lip at z 50.1, 3.4 m high); the take-off comes at about 1.5 s.
json upTheRamp(bool holdPedal) {
    json events = {set(0.1f, "Acceleration", 1)};
    if (!holdPedal) events.push_back(set(1.35f, "Acceleration", 0));
    return events;
}

float z(const json& v) {
    return v[2].get<float>();
}

TEST(RideRamps, RampReturnWithThePedalHeld) {
    replay::ParkRun air("return_air", "ParkRamps");
    ASSERT_TRUE(air.play(upTheRamp(true), 2.0f)) << air.error();
    EXPECT_FALSE(air.rider()["isGrounded"]);
    EXPECT_GT(air.rider()["position"][1].get<float>(), 4.0f) << "above the lip";
    EXPECT_GT(z(air.rider()["position"]), 49.0f);
    // Planned back onto the ramp it left, not carried on over the deck (that would be +z).
    EXPECT_LT(z(air.rider()["velocity"]), 0.0f);
    EXPECT_GT(z(air.rider()["velocity"]), -1.0f);

    replay::ParkRun back("return_back", "ParkRamps");
    ASSERT_TRUE(back.play(upTheRamp(true), 3.5f)) << back.error();
    EXPECT_TRUE(back.rider()["alive"]);
    EXPECT_TRUE(back.rider()["isGrounded"]);
    EXPECT_LT(z(back.rider()["velocity"]), -8.0f) << "riding back down the ramp";
}

TEST(RideRamps, TransferToTheFacingRampWithThePedalReleased) {
    replay::ParkRun air("transfer_air", "ParkRamps");
    ASSERT_TRUE(air.play(upTheRamp(false), 2.5f)) << air.error();
    EXPECT_FALSE(air.rider()["isGrounded"]);
    EXPECT_LT(z(air.rider()["velocity"]), -5.0f) << "crossing the gap toward QP_B";
    EXPECT_LT(z(air.rider()["position"]), 46.0f);

    replay::ParkRun landed("transfer_landed", "ParkRamps");
    ASSERT_TRUE(landed.play(upTheRamp(false), 3.5f)) << landed.error();
    EXPECT_TRUE(landed.rider()["alive"]);
    EXPECT_TRUE(landed.rider()["isGrounded"]);
    EXPECT_GT(z(landed.rider()["velocity"]), 7.5f) << "came down QP_B and rides back";
}

TEST(RideRamps, HeldSpinOnARampReturnPassesOneAndAHalfTurns) {
    json events = upTheRamp(true);
    events.push_back(set(1.6f, "Move", -1, 0));
    events.push_back(set(3.4f, "Move", 0, 0));
    replay::ParkRun landed("return_spin", "ParkRamps");
    ASSERT_TRUE(landed.play(events, 3.5f)) << landed.error();
    EXPECT_TRUE(landed.rider()["alive"]);
    EXPECT_TRUE(landed.rider()["isGrounded"]);
    EXPECT_LE(landed.rider()["totalRotation"].get<float>(), -540.0f);

    replay::ParkRun banked("return_spin_banked", "ParkRamps");
    ASSERT_TRUE(banked.play(events, 6.0f)) << banked.error();
    EXPECT_TRUE(banked.rider()["alive"]);
    EXPECT_GE(banked.rider()["points"].get<int>(), 36);
}

} // namespace
