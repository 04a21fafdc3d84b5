// Nearest point on a spline: the rail placement and landing-spot searches.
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

Spline quarterCircle(float r) {
    const float h = 0.5522847f * r;
    return Spline({{{r, 0, 0}, {0, 0, -h}, {0, 0, h}, Quat::identity()},
                   {{0, 0, r}, {h, 0, 0}, {-h, 0, 0}, Quat::identity()}});
}

struct Case {
    Vec3 query, point;
    float t;
};

TEST(SplineNearest, StraightRail) {
    const Spline rail = Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, 12}});
    const Case cases[] = {
        {{1, 2, 3}, {0, 0, 3}, 0.25f},
        {{0, 0.5f, 6}, {0, 0, 6}, 0.5f},
        {{-3, 0, 11.7f}, {0, 0, 11.7f}, 0.975f},
        {{0, 0, 20}, {0, 0, 12}, 1}, // past the end
        {{0, 1, -4}, {0, 0, 0}, 0},
        {{0.3f, 0, 0.123f}, {0, 0, 0.123f}, 0.01025f},
    };
    for (const auto& c : cases) {
        const SplineNearest n = rail.nearestPoint(c.query, 4, 2);
        expectNear(n.point, c.point, 1e-3f);
        EXPECT_NEAR(n.t, c.t, 2e-4f) << c.query.z;
        EXPECT_NEAR(n.distance, distance(c.query, c.point), 1e-3f);
        // The t found evaluates back to the point found.
        expectNear(rail.evaluatePosition(n.t), n.point, 2e-3f);
    }
}

TEST(SplineNearest, CurvedSpline) {
    const Spline arc = quarterCircle(5);
    for (float deg : {0.0f, 10.0f, 30.0f, 45.0f, 71.0f, 90.0f}) {
        for (float r : {2.0f, 5.5f, 12.0f}) { // inside and outside the arc
            const float a = deg * kDegToRad;
            const Vec3 q{r * std::cos(a), 0.3f, r * std::sin(a)};
            const SplineNearest n = arc.nearestPoint(q);
            expectNear(n.point, {5 * std::cos(a), 0, 5 * std::sin(a)}, 0.01f);
            // t is proportional to arc length, so to the angle.
            EXPECT_NEAR(n.t, deg / 90.0f, 3e-3f) << deg << " " << r;
        }
    }
}

TEST(SplineNearest, ClosedAndMultiCurve) {
    const std::vector<Vec3> square{{0, 0, 0}, {0, 0, 4}, {4, 0, 4}, {4, 0, 0}};
    const Spline loop = Spline::linear(square, true);
    const Case cases[] = {
        {{2, 0, -1}, {2, 0, 0}, 0.875f}, // on the closing curve
        {{5, 0, 2}, {4, 0, 2}, 0.625f},
        {{1, 3, 4.5f}, {1, 0, 4}, 0.3125f},
        {{0.1f, 0, 0.2f}, {0, 0, 0.2f}, 0.0125f},
    };
    for (const auto& c : cases) {
        const SplineNearest n = loop.nearestPoint(c.query);
        expectNear(n.point, c.point, 1e-3f);
        EXPECT_NEAR(n.t, c.t, 2e-4f);
    }
    // Open, the closing side is missing: the same query finds the start or end corner.
    const SplineNearest open = Spline::linear(square).nearestPoint({1, 0, -1});
    expectNear(open.point, {0, 0, 0}, 1e-3f);
    EXPECT_NEAR(open.t, 0, 1e-4f);
}

TEST(SplineNearest, FewSamplesStillFindTheRightCurve) {
    // A U-turn: the query sits nearer the far leg, which a coarse per-curve sampling could miss.
    const Spline u = Spline::smooth(std::vector<Vec3>{{0, 0, 0}, {0, 0, 10}, {3, 0, 10}, {3, 0, 0}});
    for (const Vec3 q : {Vec3(2.4f, 0, 2), Vec3(1.6f, 1, 5), Vec3(1.5f, 0, 12), Vec3(-1, 0, 9)}) {
        const SplineNearest n = u.nearestPoint(q, 4, 2);
        // Brute force over a dense sampling of the whole spline.
        float best = kFloatMax;
        for (int i = 0; i <= 20000; ++i)
            best = std::min(best, distance(q, u.evaluatePosition(i / 20000.0f)));
        EXPECT_NEAR(n.distance, best, 1e-3f) << q.x << " " << q.z;
        EXPECT_LE(n.distance, best + 1e-4f);
    }
    EXPECT_GT(u.nearestPoint({2.4f, 0, 2}).t, 0.7f);
    const SplineNearest none = Spline().nearestPoint({1, 1, 1});
    EXPECT_EQ(none.distance, kFloatMax);
}

} // namespace
