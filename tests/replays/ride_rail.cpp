// Scripted rides on the fixture park's rails through the headless game: a rail landing planned at
// take-off that grinds and hops off forward or to the side, and a landing across a rail that kills.
#include <gtest/gtest.h>

#include "support/ParkRun.h"

using nlohmann::json;
using replay::set;

namespace {

/// Pedals off to the right toward the ledge rail and bunny-hops so the rail lies under the landing.
json railRun() {
    return {set(0.2f, "Acceleration", 0.6f), set(0.4f, "Move", 1, 0), set(0.75f, "Move", 0, 0),
            set(0.7f, "Jump", 1), set(1.2f, "Jump", 0)};
}

TEST(RideRail, PlannedRailLandingGrinds) {
    // Mid-flight, at about the top of the hop: the take-off already planned the rail landing.
    replay::ParkRun air("rail_air");
    ASSERT_TRUE(air.play(railRun(), 1.7f)) << air.error();
    EXPECT_FALSE(air.rider()["isGrounded"]);
    EXPECT_TRUE(air.rider()["shouldLandGrind"]) << "the rail landing was planned at take-off";

    replay::ParkRun run("rail_grind");
    ASSERT_TRUE(run.play(railRun(), 2.8f)) << run.error();
    const json& r = run.rider();
    EXPECT_TRUE(run.logged("distance ")) << "the take-off planned a rail landing";
    EXPECT_TRUE(r["isGrinding"]);
    EXPECT_FALSE(r["shouldLandGrind"]) << "the touch-down cleared the plan";
    EXPECT_TRUE(r["alive"]);
    EXPECT_NEAR(r["velocity"][2].get<float>(), 6.0f, 0.1f) << "6 m/s along the rail";
}

TEST(RideRail, HopsLeaveTheRailAndLand) {
    for (auto [x, y] : {std::pair{0.0f, 1.0f}, {-1.0f, 0.0f}}) {
        json events = railRun();
        events.push_back(set(2.6f, "Move", x, y));
        events.push_back(set(2.9f, "Move", 0, 0));
        replay::ParkRun hop("rail_hop");
        ASSERT_TRUE(hop.play(events, 3.0f)) << hop.error();
        EXPECT_FALSE(hop.rider()["isGrinding"]) << x << "," << y;
        EXPECT_FALSE(hop.rider()["isGrounded"]);
        const json& v = hop.rider()["velocity"];
        EXPECT_GT(v[1].get<float>(), 2.0f);
        if (y > 0) {
            // The forward hop keeps the rail's 6 m/s and adds a fifth of it.
            EXPECT_NEAR(v[2].get<float>(), 6.0f * 1.2f, 0.15f);
            EXPECT_NEAR(v[0].get<float>(), 0.0f, 0.1f);
        } else {
            // The left hop drops the rail's speed: one metre per second to the left and a fifth of
            // the 6 m/s on. Both come out slowed alike (a rub on the way off), so compare the two.
            EXPECT_LT(v[0].get<float>(), -0.5f);
            EXPECT_NEAR(v[2].get<float>() / -v[0].get<float>(), 0.2f * 6.0f, 0.05f);
        }

        replay::ParkRun landed("rail_hop_landed");
        ASSERT_TRUE(landed.play(events, 5.0f)) << landed.error();
        EXPECT_TRUE(landed.rider()["alive"]);
        EXPECT_TRUE(landed.rider()["isGrounded"]);
        EXPECT_FALSE(landed.rider()["isGrinding"]);
        EXPECT_LT(landed.rider()["position"][1].get<float>(), 0.1f) << "back on the ground";
    }
}

} // namespace

namespace {

/// From the ParkLedge spawn: pedal at the ledge lying across the way and bunny-hop onto it. With
/// `lockedSpin` a flick of the stick latches and at once locks a spin, which stops the flight's
/// turn toward the ledge's line, so the bike comes down across it.
json ledgeRun(bool lockedSpin) {
    json events = {set(0.2f, "Acceleration", 0.6f), set(0.7f, "Jump", 1), set(1.0f, "Jump", 0)};
    if (lockedSpin) {
        events.push_back(set(1.1f, "Move", -1, 0));
        events.push_back(set(1.17f, "Move", 0, 0));
    }
    return events;
}

TEST(RideRail, MisalignedRailLandingKills) {
    replay::ParkRun run("ledge_kill", "ParkLedge");
    ASSERT_TRUE(run.play(ledgeRun(true), 2.1f)) << run.error();
    const json& r = run.rider();
    EXPECT_FALSE(r["alive"]);
    EXPECT_TRUE(r["isGrounded"]) << "the touch-down still ran";
    EXPECT_FALSE(r["isGrinding"]);
    EXPECT_NEAR(r["position"][1].get<float>(), 0.3f, 0.05f) << "on top of the ledge";
}

TEST(RideRail, TheSameLandingTurnedInLineGrinds) {
    replay::ParkRun run("ledge_grind", "ParkLedge");
    ASSERT_TRUE(run.play(ledgeRun(false), 2.5f)) << run.error();
    EXPECT_TRUE(run.rider()["alive"]);
    EXPECT_TRUE(run.rider()["isGrinding"]);
}

} // namespace
