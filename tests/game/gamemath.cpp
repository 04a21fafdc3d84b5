// Ballistics: the landing prediction and the three launch formulas.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "game/GAME/Scripts/GameMath.h"

using engine::Vec3;
using game::GameMath;

namespace {

constexpr float kG = 9.81f;

// A flat floor at height `floorY`: a segment that crosses it hits where it crosses.
GameMath::SegmentCast floorAt(float floorY, int* casts = nullptr) {
    return [floorY, casts](Vec3 a, Vec3 b) -> std::optional<Vec3> {
        if (casts) ++*casts;
        if (a.y >= floorY && b.y < floorY) {
            const float f = (a.y - floorY) / (a.y - b.y);
            return a + (b - a) * f;
        }
        return std::nullopt;
    };
}

GameMath::SegmentCast nothing(int* casts) {
    return [casts](Vec3, Vec3) -> std::optional<Vec3> {
        ++*casts;
        return std::nullopt;
    };
}

void expectNear(Vec3 a, Vec3 b, float tol = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

} // namespace

TEST(GameMath, PredictionWithZeroVelocityKeepsTheApexAtTheStart) {
    const Vec3 start{1, 5, 2};
    const game::LandingPrediction p =
        GameMath::PredictLanding(start, Vec3::zero(), {0, -11.81f, 0}, floorAt(0.0f));
    EXPECT_TRUE(p.apex == start);
    EXPECT_NEAR(p.landingPoint.y, 0.0f, 1e-4f);
    EXPECT_NEAR(p.landingPoint.x, 1.0f, 1e-5f);
}

TEST(GameMath, PredictionThatMeetsNothingGivesTheZeroPointAfterFiftySegments) {
    int casts = 0;
    const game::LandingPrediction p =
        GameMath::PredictLanding({0, 10, 0}, {0, 3, 4}, {0, -11.81f, 0}, nothing(&casts));
    EXPECT_EQ(casts, 50);
    EXPECT_TRUE(p.landingPoint == Vec3::zero());
    // Highest closed-form step point: vy 3 m/s against 11.81 m/s² peaks near t = 0.254 s; t = 0.25 is
    // the step point nearest above.
    const float t = 0.25f;
    expectNear(p.apex, {0, 10 + 3 * t - 0.5f * 11.81f * t * t, 4 * t});
}

TEST(GameMath, TheRisingStepWhoseSegmentHitsStillCountsForTheApex) {
    // A ceiling-like wall ahead: the first segment hits, yet its end point is higher than the start.
    const Vec3 start{0, 0, 0};
    const auto wall = [](Vec3 a, Vec3 b) -> std::optional<Vec3> { return (a + b) * 0.5f; };
    const game::LandingPrediction p = GameMath::PredictLanding(start, {0, 10, 1}, {0, -10, 0}, wall);
    const float t = 0.05f;
    expectNear(p.apex, {0, 10 * t - 5 * t * t, t});
    expectNear(p.landingPoint, p.apex * 0.5f);
}

TEST(GameMath, JumpToGrindReachesTheTargetInTheGivenTime) {
    const Vec3 v = *GameMath::jumpToGrind({0, 1, 0}, {0, 1, 2}, 1.0f, kG);
    expectNear(v, {0, kG / 2, 2});
    // Flying that velocity for 1 s under gravity ends on the target.
    const Vec3 end = Vec3{0, 1, 0} + v * 1.0f + Vec3{0, -kG, 0} * 0.5f;
    expectNear(end, {0, 1, 2});
}

TEST(GameMath, JumpToHeightAboveTheTargetHeightHasAFiniteFlight) {
    // Target 1 m up with a 0.5 m rise: the fall term is zero and T = sqrt(2 * 0.5 / g).
    const Vec3 v = *GameMath::jumpToHeight({0, 0, 0}, {0, 1, 3}, 0.5f, kG);
    const float t = std::sqrt(1.0f / kG);
    expectNear(v, {0, std::sqrt(2 * kG * 0.5f), 3 / t});

    const Vec3 down = *GameMath::jumpToHeight({0, 2, 0}, {4, 0, 0}, 1.0f, kG);
    const float t2 = std::sqrt(2 * 1.0f / kG) + std::sqrt(2 * 3.0f / kG);
    expectNear(down, {4 / t2, std::sqrt(2 * kG), 0});
}

TEST(GameMath, JumpToReachPeakRisesAboveTheHigherEnd) {
    const Vec3 start{0, 0, 0};
    const Vec3 target{0, 2, 6};
    const Vec3 v = *GameMath::jumpToReachPeak(start, target, 1.0f, kG);
    const float vy = std::sqrt(2 * kG * 3.0f);
    const float t = vy / kG + std::sqrt(2 * 1.0f / kG);
    expectNear(v, {0, vy, 6 / t});
}

TEST(GameMath, LaunchesWithoutAFiniteFlightTimeGiveNoVelocity) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // No rise and a target at the start height: the flight takes no time.
    EXPECT_FALSE(GameMath::jumpToReachPeak({0, 1, 0}, {0, 1, 5}, 0.0f, kG));
    EXPECT_FALSE(GameMath::jumpToHeight({0, 0, 0}, {0, 0, 3}, 0.0f, kG));
    EXPECT_FALSE(GameMath::jumpToGrind({0, 0, 0}, {0, 0, 3}, 0.0f, kG));
    EXPECT_FALSE(GameMath::jumpToGrind({0, 0, 0}, {0, 0, 3}, nan, kG));
    EXPECT_FALSE(GameMath::jumpToGrind({0, 0, 0}, {0, 0, 3}, inf, kG));
}

TEST(GameMath, APeakBelowTheStartLaunchesWithoutRise) {
    // The peak lies 0.5 m below the start: no rise, and the flight time is the fall from the peak.
    const std::optional<Vec3> v = GameMath::jumpToReachPeak({0, 1, 0}, {0, 0, 5}, -0.5f, kG);
    ASSERT_TRUE(v);
    const float t = std::sqrt(2 * 0.5f / kG);
    expectNear(*v, {0, 0, 5 / t});
    // Level with the start there is no flight time left, so no velocity either.
    EXPECT_FALSE(GameMath::jumpToReachPeak({0, 1, 0}, {0, 1, 5}, -0.5f, kG));
}
