// The vector rules every riding decision leans on: guards, signs and tolerances.
#include <gtest/gtest.h>

#include <limits>

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

using namespace engine;

namespace {

struct NormalizeCase {
    Vec3 v;
    Vec3 expected;
};

TEST(Vec3Normalize, LengthAtMostGuardGivesZero) {
    const NormalizeCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{1e-5f, 0, 0}, {0, 0, 0}}, // exactly at the guard: zero
        {{0, 0, 9e-6f}, {0, 0, 0}},   {{2e-5f, 0, 0}, {1, 0, 0}}, // just above: a unit vector
        {{3, 0, 4}, {0.6f, 0, 0.8f}}, {{0, -7, 0}, {0, -1, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 n = c.v.normalized();
        EXPECT_NEAR(n.x, c.expected.x, 1e-6f) << c.v.x << "," << c.v.y << "," << c.v.z;
        EXPECT_NEAR(n.y, c.expected.y, 1e-6f);
        EXPECT_NEAR(n.z, c.expected.z, 1e-6f);
    }
}

TEST(Vec2Normalize, SameGuardAsThreeD) {
    EXPECT_EQ(Vec2(1e-5f, 0).normalized().x, 0.0f);
    EXPECT_EQ(Vec2(0, 2e-5f).normalized().y, 1.0f);
    EXPECT_NEAR(Vec2(3, 4).normalized().x, 0.6f, 1e-6f);
}

struct AngleCase {
    Vec3 from, to;
    float deg;
};

TEST(Vec3Angle, GuardAndClampedArcCosine) {
    const AngleCase cases[] = {
        {{1, 0, 0}, {1, 0, 0}, 0},
        {{1, 0, 0}, {0, 1, 0}, 90},
        {{1, 0, 0}, {-1, 0, 0}, 180},
        {{0, 0, 2}, {0, 3, 3}, 45},
        {{0, 0, 0}, {1, 0, 0}, 0},                   // zero vector: 0, not NaN
        {{1e-8f, 0, 0}, {0, 1e-8f, 0}, 0},           // product of lengths 1e-16 < 1e-15
        {{1e-7f, 0, 0}, {0, 1e-7f, 0}, 90},          // product 1e-14: a real angle
        {{0.1f, 0.2f, 0.3f}, {0.1f, 0.2f, 0.3f}, 0}, // cosine may round above 1: clamped
        {{0.1f, 0.2f, 0.3f}, {-0.1f, -0.2f, -0.3f}, 180},
    };
    for (const auto& c : cases) {
        const float a = angle(c.from, c.to);
        EXPECT_FALSE(std::isnan(a));
        EXPECT_NEAR(a, c.deg, 2e-2f) << c.from.x << " " << c.to.y;
    }
}

struct SignedCase {
    Vec3 from, to, axis;
    float deg;
};

TEST(Vec3SignedAngle, NegativeOnlyWhenAxisDotCrossBelowZero) {
    const SignedCase cases[] = {
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}, 90}, // forward to right about up: clockwise from above, +
        {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}, -90},
        {{0, 0, 1}, {-1, 0, 0}, {0, -1, 0}, 90}, // flipping the axis flips the sign
        {{0, 0, 1}, {0, 0, -1}, {0, 1, 0}, 180}, // cross is zero: counts positive
        {{0, 0, 1}, {1, 0, 0}, {1, 0, 0}, 90},   // axis perpendicular to the cross: positive
        {{0, 0, 1}, {0, 0, 1}, {0, 1, 0}, 0},
    };
    for (const auto& c : cases)
        EXPECT_NEAR(signedAngle(c.from, c.to, c.axis), c.deg, 1e-3f);
}

TEST(VectorEquality, SquaredDifferenceBelowOneETen) {
    // 1e-5 apart in one component: squared difference 1e-10 (not below): unequal.
    EXPECT_FALSE(Vec3(1, 2, 3) == Vec3(1, 2, 3 + 1.1e-5f));
    EXPECT_TRUE(Vec3(1, 2, 3) == Vec3(1, 2, 3 + 5e-6f));
    EXPECT_TRUE(Vec3(0, 0, 0) == Vec3(5e-6f, 5e-6f, 5e-6f));  // 7.5e-11
    EXPECT_FALSE(Vec3(0, 0, 0) == Vec3(6e-6f, 6e-6f, 6e-6f)); // 1.08e-10
    EXPECT_TRUE(Vec3(1, 1, 1) != Vec3(1, 1, 1.001f));
    // The move stick at rest: the 2D zero test uses the same rule.
    EXPECT_TRUE(Vec2(0, 0) == Vec2::zero());
    EXPECT_TRUE(Vec2(7e-6f, 7e-6f) == Vec2::zero());  // 9.8e-11
    EXPECT_FALSE(Vec2(8e-6f, 7e-6f) == Vec2::zero()); // 1.13e-10
    EXPECT_TRUE(Vec2(0.2f, 0) != Vec2::zero());
}

TEST(Vec3Cross, LeftHandedAxes) {
    EXPECT_TRUE(cross(Vec3::right(), Vec3::up()) == Vec3::forward());
    EXPECT_TRUE(cross(Vec3::up(), Vec3::forward()) == Vec3::right());
    EXPECT_TRUE(cross(Vec3::forward(), Vec3::up()) == Vec3::left());
    EXPECT_FLOAT_EQ(dot(Vec3(1, 2, 3), Vec3(4, -5, 6)), 12.0f);
}

struct PlaneCase {
    Vec3 v, n, expected;
};

TEST(Vec3Project, OntoPlaneAndLine) {
    const PlaneCase plane[] = {
        {{1, 2, 3}, {0, 1, 0}, {1, 0, 3}},
        {{1, 2, 3}, {0, 5, 0}, {1, 0, 3}}, // the normal need not be unit
        {{1, 1, 0}, {1, 1, 0}, {0, 0, 0}},
        {{1, 2, 3}, {0, 0, 0}, {1, 2, 3}}, // zero normal: v unchanged, no NaN
        {{0, 9.81f, 0}, {0, 0.6f, 0.8f}, {0, 9.81f * 0.64f, -9.81f * 0.48f}},
    };
    for (const auto& c : plane)
        EXPECT_TRUE(projectOnPlane(c.v, c.n) == c.expected);
    EXPECT_TRUE(project(Vec3(1, 2, 3), Vec3(0, 0, 2)) == Vec3(0, 0, 3));
    EXPECT_TRUE(project(Vec3(1, 2, 3), Vec3::zero()) == Vec3::zero());
    // Below 1e-15 squared length is still a direction: only an exact zero degenerates.
    EXPECT_TRUE(projectOnPlane(Vec3(1, 1, 0), Vec3(1e-10f, 0, 0)) == Vec3(0, 1, 0));
}

TEST(Vec3Helpers, MinMaxHorizontalLerp) {
    EXPECT_TRUE(min(Vec3(1, -2, 3), Vec3(0, 5, 3)) == Vec3(0, -2, 3));
    EXPECT_TRUE(max(Vec3(1, -2, 3), Vec3(0, 5, 3)) == Vec3(1, 5, 3));
    EXPECT_TRUE(min(Vec2(1, -2), Vec2(0, 5)) == Vec2(0, -2));
    EXPECT_TRUE(max(Vec2(1, -2), Vec2(0, 5)) == Vec2(1, 5));
    EXPECT_TRUE(horizontal(Vec3(1, 2, 3)) == Vec3(1, 0, 3));
    EXPECT_TRUE(lerp(Vec3(0, 0, 0), Vec3(2, 4, 6), 2.0f) == Vec3(2, 4, 6)); // clamped
    EXPECT_TRUE(lerp(Vec2(0, 0), Vec2(2, 4), 0.5f) == Vec2(1, 2));
    EXPECT_FLOAT_EQ(distance(Vec2(0, 0), Vec2(3, 4)), 5.0f);
}

struct StepCase {
    Vec3 from, to;
    float step;
    Vec3 expected;
};

TEST(Vec3StepToward, ReachesTargetWithinStep) {
    const StepCase cases[] = {
        {{0, 0, 0}, {10, 0, 0}, 1, {1, 0, 0}},
        {{0, 0, 0}, {0, 3, 4}, 5, {0, 3, 4}}, // exactly one step away: the target
        {{0, 0, 0}, {0, 3, 4}, 6, {0, 3, 4}},
        {{1, 1, 1}, {1, 1, 1}, 0, {1, 1, 1}}, // already there, zero step
        {{0, 0, 0}, {0, 0, 10}, 2.5f, {0, 0, 2.5f}},
    };
    for (const auto& c : cases)
        EXPECT_TRUE(stepToward(c.from, c.to, c.step) == c.expected);
}

} // namespace
