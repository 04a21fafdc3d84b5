// Development searches: the radial wheel probe, and the transfer and land-back spot searches with
// their slope scores, tie rules and empty results.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/log/Log.h"
#include "engine/math/Quat.h"
#include "engine/math/Scalar.h"
#include "support/MoveRig.h"

using engine::Quat;
using engine::Vec3;
using game::ControllerTestAccess;

namespace {

/// A riding body at `spawn` with no ground unless a test adds some.
struct Bare : rig::RiderRig {
    explicit Bare(Vec3 spawn = {0, 3, 0}) : rig::RiderRig(spawn, false) { rig::floatFree(*this); }
    Vec3& rampNormal() { return ControllerTestAccess::lastRampNormal(*controller); }
    Vec3& rampHit() { return ControllerTestAccess::lastRampHit(*controller); }
    /// A strip of ground across z from (x0, y0) to (x1, y1): its slope is atan of the rise over x.
    void strip(const std::string& name, float x0, float y0, float x1, float y1) {
        rig::quad(engine, name, {x0, y0, -5}, {x0, y0, 5}, {x1, y1, 5}, {x1, y1, -5}, rig::kGroundLayer);
    }
    int logCount(const std::string& prefix) const {
        const auto& lines = engine::Log::lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(),
                                              [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
    }
};

TEST(Searches, RadialProbeCountsOnlyNonVerticalGround) {
    Bare walls;
    rig::box(walls.engine, "Wall", {0.2f, 3, 0}, {0.1f, 4, 4}, rig::kGroundLayer);
    walls.rampNormal() = {0, 0, 7};
    EXPECT_FALSE(walls.controller->WheelGroundDetectorRadial2(*walls.body))
        << "only an exactly vertical face";
    EXPECT_TRUE(walls.rampNormal() == Vec3(0, 0, 7));

    Bare floor({0, 0.25f, 0});
    floor.body->setRotation(Quat::angleAxis(90.0f, Vec3::right())); // fans sweep the vertical plane
    floor.strip("Floor", -20, -3.5266f, 20, 3.5266f);               // 10 degrees
    EXPECT_TRUE(floor.controller->WheelGroundDetectorRadial2(*floor.body));
    EXPECT_NEAR(engine::angle(floor.rampNormal(), Vec3::up()), 10.0f, 1e-3f);
}

TEST(Searches, TransferSearchWithNoHitSweepsTheMinimumAndReturnsNone) {
    Bare r;
    engine::Log::clear();
    EXPECT_FALSE(r.controller->FindTransferSpot({0, 3, 1}).has_value());
    EXPECT_EQ(r.logCount("Distance to prediction on flat 3"), 1) << "D at least 3";
    EXPECT_EQ(r.logCount("Best transfer point found at "), 0);
    EXPECT_EQ(engine::Log::lines().size(), 1u);
}

TEST(Searches, TransferSearchSweepsThreeMetresWhenTheLandingIsCloser) {
    // The ramp direction and the predicted direction both point along +x, so each step casts at a,
    // once between (5 m higher) and at b: 3 rays a step, 31 steps for D = 3 although the landing is
    // 1 m away.
    Bare r;
    r.strip("Flat", -10, 0, 10, 0);
    r.rampNormal() = {-1, 0, 0};
    engine::Log::clear();
    engine::Log::debugLines().clear();
    const auto best = r.controller->FindTransferSpot({1, 3, 0});
    ASSERT_TRUE(best.has_value());
    int red = 0;
    float farthest = 0.0f;
    for (const engine::DebugLine& l : engine::Log::debugLines())
        if (l.color.r == 1 && l.color.g == 0 && l.color.b == 0) {
            ++red;
            farthest = std::max(farthest, l.from.x);
        }
    EXPECT_EQ(red, 3 * 31);
    EXPECT_NEAR(farthest, 3.0f, 1e-4f);
    EXPECT_NEAR(best->x, 3.0f, 1e-4f) << "flat ties: the last ray wins";
    ASSERT_EQ(engine::Log::lines().size(), 2u);
    EXPECT_EQ(engine::Log::lines().front(), "Distance to prediction on flat 3");
    EXPECT_EQ(engine::Log::lines().back(), "Best transfer point found at (3.00, 0.00, 0.00) with normal "
                                           "(0.00, 1.00, 0.00) and score 0 best angle 0");
}

TEST(Searches, TransferSearchScoresThirtyDegreesOneAndSteepFacesBelowZero) {
    struct Case {
        float slope; // deg of a face under the whole sweep
        float score;
        const char* head; // the best line up to its score
    };
    const Case cases[] = {
        {30, 1, "Best transfer point found at (3.00, 1.73, 0.00) with normal (-0.50, 0.87, 0.00) and score "},
        // Steeper than 60 degrees still gives a best point, with a score below 0.
        {70, -1.0f / 3.0f,
         "Best transfer point found at (3.00, 8.24, 0.00) with normal (-0.94, 0.34, 0.00) and score "},
    };
    for (const Case& c : cases) {
        Bare r({0, 1, 0});
        const float rise = std::tan(c.slope * engine::kDegToRad);
        r.strip("Face", -1, -rise, 10, 10 * rise);
        r.rampNormal() = {-1, 0, 0};
        engine::Log::clear();
        const auto best = r.controller->FindTransferSpot({1, 1, 0});
        ASSERT_TRUE(best.has_value());
        ASSERT_EQ(engine::Log::lines().size(), 2u);
        const std::string& line = engine::Log::lines().back();
        const std::string head = c.head;
        ASSERT_EQ(line.rfind(head, 0), 0u) << line;
        const std::size_t angleAt = line.find(" best angle ");
        ASSERT_NE(angleAt, std::string::npos) << line;
        EXPECT_NEAR(std::stof(line.substr(head.size(), angleAt - head.size())), c.score, 1e-5f) << line;
        EXPECT_NEAR(std::stof(line.substr(angleAt + 12)), c.slope, 1e-4f) << line;
    }
}

TEST(Searches, TransferSearchPrefersThirtyDegreesAndTheLaterOfEqualScores) {
    // Along +x from the rider: flat, then 30 degrees, then flat again.
    Bare r;
    r.rampNormal() = {-1, 0, 0}; // the ramp faces -x, so the ramp direction is +x
    const float t30 = 0.57735f, t70 = 2.74748f;
    r.strip("Flat", -1, 0, 1, 0);
    r.strip("Thirty", 1, 0, 2, t30);
    r.strip("Steep", 2, t30, 2.3f, t30 + 0.3f * t70);
    engine::Log::clear();
    const auto best = r.controller->FindTransferSpot({5, 3, 0});
    ASSERT_TRUE(best.has_value());
    EXPECT_GT(best->x, 1.0f);
    EXPECT_LT(best->x, 2.0f);
    // The rays on the 30-degree face score (about) 1: the last one cast wins.
    EXPECT_GT(best->x, 1.85f);
    EXPECT_EQ(r.logCount("Best transfer point found at ("), 1);
    const std::string& last = engine::Log::lines().back();
    EXPECT_EQ(
        last.rfind(
            "Best transfer point found at (1.90, 0.52, 0.00) with normal (-0.50, 0.87, 0.00) and score ", 0),
        0u)
        << last;
}

TEST(Searches, LandBackSearchPrefersFiftyDegreesAndKeepsTheFirstOfEqualScores) {
    Bare r({0, 3, 0});
    r.rampNormal() = {1, 0, 0}; // away from the ramp is +x
    r.rampHit() = {0, 2, 0};
    const float t50 = 1.19175f;
    r.strip("Flat", -1, 0, 1, 0);
    r.strip("Fifty", 1, 0, 2, t50);
    r.strip("Far", 2, t50, 8, t50);
    const auto best = r.controller->FindLandBackRampSpot({});
    ASSERT_TRUE(best.has_value());
    EXPECT_GE(best->x, 1.0f);
    EXPECT_LT(best->x, 1.15f) << "the first ray on the 50-degree face";
}

TEST(Searches, EqualScoresOnFlatGroundGoLastForTransfersFirstForLandBacks) {
    Bare r;
    r.strip("Flat", -10, 0, 10, 0);
    r.rampNormal() = {-1, 0, 0};
    const auto transfer = r.controller->FindTransferSpot({5, 3, 0});
    ASSERT_TRUE(transfer.has_value());
    EXPECT_NEAR(transfer->x, 5.0f, 1e-4f) << "the last ray of the sweep";

    r.rampNormal() = {1, 0, 0};
    r.rampHit() = {0, 1, 0};
    const auto landBack = r.controller->FindLandBackRampSpot({});
    ASSERT_TRUE(landBack.has_value());
    EXPECT_NEAR(landBack->x, 0.0f, 1e-4f) << "the first ray";
}

TEST(Searches, LandBackSearchWithoutHitsAnswersTheOrigin) {
    Bare r;
    r.rampNormal() = {0, 0, -1};
    const auto best = r.controller->FindLandBackRampSpot({4, 0, 4});
    ASSERT_TRUE(best.has_value());
    EXPECT_TRUE(*best == Vec3::zero());
}

} // namespace
