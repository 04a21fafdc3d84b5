// Spline evaluation: arc-length parametrisation, tangents, up vectors, closed splines and copies.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "engine/spline/Spline.h"

using namespace engine;

namespace {

void expectNear(Vec3 a, Vec3 b, float tol) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// The usual cubic approximation of a circle arc: handles of 4/3 tan(angle / 4) times the radius.
constexpr float kQuarterHandle = 0.5522847f;

// Quarter circle of radius r about the origin in the xz plane, from +x (heading +z) to +z (heading -x).
Spline quarterCircle(float r) {
    const float h = kQuarterHandle * r;
    return Spline({{{r, 0, 0}, {0, 0, -h}, {0, 0, h}, Quat::identity()},
                   {{0, 0, r}, {h, 0, 0}, {-h, 0, 0}, Quat::identity()}});
}

// A lopsided curve whose Bezier parameter runs very unevenly along it.
Spline lopsided() {
    return Spline({{{0, 0, 0}, {}, {0, 0, 0.2f}, Quat::identity()},
                   {{4, 1, 6}, {-3, 0, -0.5f}, {3, 0, 0.5f}, Quat::identity()},
                   {{10, 0, 2}, {-0.1f, 0, 0}, {}, Quat::identity()}});
}

TEST(SplineArcLength, EqualStepsGiveEqualDistances) {
    const Spline splines[] = {quarterCircle(5), lopsided(),
                              Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 12}})};
    for (const Spline& s : splines) {
        constexpr int kSteps = 100;
        std::vector<float> d;
        Vec3 prev = s.evaluatePosition(0);
        float sum = 0;
        for (int i = 1; i <= kSteps; ++i) {
            const Vec3 p = s.evaluatePosition(static_cast<float>(i) / kSteps);
            d.push_back(distance(prev, p));
            sum += d.back();
            prev = p;
        }
        const float mean = sum / kSteps;
        for (float x : d)
            EXPECT_NEAR(x, mean, 0.01f * mean);
        EXPECT_NEAR(sum, s.length(), 0.001f * s.length());
    }
}

TEST(SplineArcLength, KnownLengthsAndPositions) {
    EXPECT_NEAR(quarterCircle(5).length(), 0.5f * kPi * 5, 0.002f * 5);
    // Zero tangents ease in and out in the Bezier parameter; by arc length the motion is uniform.
    const Spline rail = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 12}});
    EXPECT_NEAR(rail.length(), 12, 1e-4f);
    const struct {
        float t;
        Vec3 p;
    } cases[] = {{0, {0, 0, 0}},  {0.25f, {0, 0, 3}}, {0.5f, {0, 0, 6}}, {0.9f, {0, 0, 10.8f}},
                 {1, {0, 0, 12}}, {-0.5f, {0, 0, 0}}, {1.5f, {0, 0, 12}}}; // open splines clamp t
    for (const auto& c : cases)
        expectNear(rail.evaluatePosition(c.t), c.p, 2e-3f);
    // A rider advancing t by speed / length * h covers the rail at that speed: 6 m/s, 12 m, 2 s.
    float t = 0;
    int steps = 0;
    while (t <= 1.0f && steps < 1000) {
        t += 6.0f / rail.length() * 0.02f;
        ++steps;
    }
    EXPECT_EQ(steps, 101); // t passes 1 on the step after 2 s (floating sums land just below 1 at 100)
    const Spline circle = quarterCircle(5);
    const Vec3 mid = circle.evaluatePosition(0.5f);
    expectNear(mid, {5 * std::cos(kPi / 4), 0, 5 * std::sin(kPi / 4)}, 0.01f);
    const Vec3 third = circle.evaluatePosition(1.0f / 3.0f);
    expectNear(third, {5 * std::cos(kPi / 6), 0, 5 * std::sin(kPi / 6)}, 0.02f);
}

TEST(SplineTangent, UnitDirectionOfTravel) {
    const Spline circle = quarterCircle(5);
    const struct {
        float t;
        Vec3 dir;
    } cases[] = {{0, {0, 0, 1}},
                 {0.5f, {-std::sqrt(0.5f), 0, std::sqrt(0.5f)}},
                 {1.0f / 3.0f, {-0.5f, 0, std::sqrt(0.75f)}},
                 {1, {-1, 0, 0}}};
    for (const auto& c : cases) {
        const Vec3 tan = circle.evaluateTangent(c.t);
        EXPECT_NEAR(tan.magnitude(), 1, 1e-5f);
        expectNear(tan, c.dir, 0.01f);
    }
    // Zero-tangent knots still give the direction of travel at the ends.
    const Spline rail = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 12}});
    expectNear(rail.evaluateTangent(0), {0, 0, 1}, 1e-4f);
    expectNear(rail.evaluateTangent(1), {0, 0, 1}, 1e-4f);
    expectNear(rail.evaluateTangent(0.02f), {0, 0, 1}, 1e-4f);
}

TEST(SplineUp, InterpolatesKnotRotationsPerpendicularToTangent) {
    // Identity rotations: world up.
    EXPECT_TRUE(quarterCircle(5).evaluateUp(0.3f) == Vec3::up());
    // A rolled end knot: up turns from +y toward -x (a positive roll tilts up to the left).
    Spline rolled(
        {{{0, 0, 0}, {}, {}, Quat::identity()}, {{0, 0, 10}, {}, {}, Quat::angleAxis(90, Vec3::forward())}});
    expectNear(rolled.evaluateUp(0), {0, 1, 0}, 1e-4f);
    expectNear(rolled.evaluateUp(1), {-1, 0, 0}, 1e-4f);
    const Vec3 mid = rolled.evaluateUp(0.5f);
    expectNear(mid, {-std::sqrt(0.5f), std::sqrt(0.5f), 0}, 1e-3f);
    // A climbing rail: up leans back so it stays perpendicular to the tangent.
    const Spline climb = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 10, 10}});
    const SplineSample s = climb.evaluate(0.4f);
    expectNear(s.up, {0, std::sqrt(0.5f), -std::sqrt(0.5f)}, 1e-4f);
    EXPECT_NEAR(dot(s.up, s.tangent), 0, 1e-5f);
    expectNear(s.position, {0, 4, 4}, 1e-3f);
    // A quarter pipe's transition, level knots, turning vertical at its end: up turns with the face
    // and points back over the deck at the top instead of snapping sideways.
    const float h = 0.5522847f * 3;
    const Spline qp({{{0, 0, 0}, {0, 0, -h}, {0, 0, h}, Quat::identity()},
                     {{0, 3, 3}, {0, -h, 0}, {0, h, 0}, Quat::identity()}});
    expectNear(qp.evaluateUp(0), {0, 1, 0}, 1e-4f);
    expectNear(qp.evaluateUp(0.5f), {0, std::sqrt(0.5f), -std::sqrt(0.5f)}, 0.01f);
    expectNear(qp.evaluateUp(1), {0, 0, -1}, 1e-3f);
    expectNear(qp.evaluateUp(0.999f), {0, 0, -1}, 0.01f);
    // A vertical rail with no rotation: up cannot be perpendicular, it stays the knots' up.
    const Spline vertical = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 5, 0}});
    expectNear(vertical.evaluateUp(0.5f), {0, 1, 0}, 1e-5f);
}

TEST(SplineClosed, WrapsAndJoinsLastKnotToFirst) {
    const std::vector<Vec3> square{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}};
    const Spline open = Spline::linear(square);
    const Spline loop = Spline::linear(square, true);
    EXPECT_EQ(open.curveCount(), 3u);
    EXPECT_EQ(loop.curveCount(), 4u);
    EXPECT_NEAR(open.length(), 12, 1e-3f);
    EXPECT_NEAR(loop.length(), 16, 1e-3f);
    expectNear(loop.evaluatePosition(0), {0, 0, 0}, 1e-4f);
    expectNear(loop.evaluatePosition(1), {0, 0, 0}, 1e-4f);
    expectNear(loop.evaluatePosition(0.25f), {0, 0, 4}, 1e-3f);
    expectNear(loop.evaluatePosition(0.875f), {2, 0, 0}, 1e-3f);
    expectNear(loop.evaluateTangent(0.875f), {-1, 0, 0}, 1e-4f);
    expectNear(loop.evaluatePosition(1.125f), loop.evaluatePosition(0.125f), 1e-4f); // wraps
    expectNear(loop.evaluatePosition(-0.125f), loop.evaluatePosition(0.875f), 1e-4f);
    // A smooth closed loop passes through its points and comes back with the same heading.
    const Spline ring = Spline::smooth(square, true);
    expectNear(ring.evaluateTangent(0), ring.evaluateTangent(1), 1e-4f);
}

TEST(SplineDegenerate, EmptyAndSingleKnotAreFinite) {
    const Spline empty;
    EXPECT_TRUE(empty.empty());
    EXPECT_EQ(empty.length(), 0.0f);
    EXPECT_TRUE(empty.evaluatePosition(0.5f) == Vec3::zero());
    EXPECT_TRUE(empty.evaluateTangent(0.5f) == Vec3::zero());
    const Spline one = Spline::linear(std::vector<Vec3>{{1, 2, 3}});
    EXPECT_TRUE(one.evaluatePosition(0.7f) == Vec3(1, 2, 3));
    EXPECT_EQ(one.length(), 0.0f);
    // Repeated knots (a zero-length curve in the middle) are skipped by the parametrisation.
    const Spline dup = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 5}, {0, 0, 5}, {0, 0, 10}});
    expectNear(dup.evaluatePosition(0.5f), {0, 0, 5}, 1e-3f);
    expectNear(dup.evaluatePosition(0.75f), {0, 0, 7.5f}, 1e-3f);
    expectNear(dup.evaluateTangent(0.5f), {0, 0, 1}, 1e-4f);
}

TEST(SplineCopy, IsAValueAndEditsRebuildTheTable) {
    Spline a = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 10}});
    EXPECT_NEAR(a.length(), 10, 1e-4f); // table built
    Spline b = a;
    b.addKnot({{0, 0, 20}, {}, {}, Quat::identity()});
    EXPECT_NEAR(b.length(), 20, 1e-4f);
    EXPECT_NEAR(a.length(), 10, 1e-4f);
    EXPECT_EQ(a.knotCount(), 2u);
    b.setKnot(0, {{0, 0, -10}, {}, {}, Quat::identity()});
    EXPECT_NEAR(b.length(), 30, 1e-4f);
    b.setClosed(true);
    EXPECT_NEAR(b.length(), 60, 1e-3f);
    b.removeKnot(2);
    EXPECT_NEAR(b.length(), 40, 1e-3f);
    b.clear();
    EXPECT_EQ(b.length(), 0.0f);
}

} // namespace
