// Rotation conventions: left-handed axes, degrees, composition order and the Euler decomposition
// that the spin and flip measurement reads.
#include <gtest/gtest.h>

#include "engine/math/Mat4.h"
#include "engine/math/Quat.h"

using namespace engine;

namespace {

bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

void expectNear(Vec3 a, Vec3 b, float tol = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

// Angular distance between two Euler triples, each wrapped to -180..180.
float eulerDiff(float a, float b) {
    float d = std::fmod(a - b, 360.0f);
    if (d > 180.0f) d -= 360.0f;
    if (d < -180.0f) d += 360.0f;
    return std::fabs(d);
}

struct AxisCase {
    float deg;
    Vec3 axis, in, out;
};

TEST(QuatAngleAxis, DegreesAboutLeftHandedAxes) {
    const AxisCase cases[] = {
        {90, {0, 1, 0}, {0, 0, 1}, {1, 0, 0}},  // yaw right: forward turns to right
        {90, {1, 0, 0}, {0, 0, 1}, {0, -1, 0}}, // pitch: nose goes down
        {90, {0, 0, 1}, {0, 1, 0}, {-1, 0, 0}}, // roll: up tilts to the left
        {-90, {0, 1, 0}, {0, 0, 1}, {-1, 0, 0}},
        {180, {0, 5, 0}, {1, 0, 0}, {-1, 0, 0}}, // axis need not be unit
        {30, {0, 0, 0}, {1, 2, 3}, {1, 2, 3}},   // zero axis: identity
    };
    for (const auto& c : cases)
        expectNear(Quat::angleAxis(c.deg, c.axis) * c.in, c.out);
    // The angle is read in degrees even when a caller computed radians: 1 "degree", not 57.
    expectNear(Quat::angleAxis(1.0f, Vec3::up()) * Vec3::forward(),
               {std::sin(kDegToRad), 0, std::cos(kDegToRad)});
}

TEST(QuatToAngleAxis, RoundTrips) {
    float deg = -1;
    Vec3 axis;
    Quat::angleAxis(70, Vec3(0, 0, 2)).toAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 70, 1e-3f);
    expectNear(axis, {0, 0, 1});
    Quat::angleAxis(-70, Vec3::up()).toAngleAxis(deg, axis);
    EXPECT_NEAR(deg, 70, 1e-3f);
    expectNear(axis, {0, -1, 0});
    Quat::identity().toAngleAxis(deg, axis);
    EXPECT_EQ(deg, 0.0f);
    expectNear(axis, Vec3::right());
}

TEST(QuatProduct, RightOperandTurnsFirstInLeftFrame) {
    const Quat yaw = Quat::angleAxis(90, Vec3::up());
    const Quat pitch = Quat::angleAxis(90, Vec3::right());
    // yaw * pitch: pitch first (nose down), then the whole thing yawed: forward ends down.
    expectNear((yaw * pitch) * Vec3::forward(), {0, -1, 0});
    // pitch * yaw: yaw first (forward -> right), pitch leaves +x alone.
    expectNear((pitch * yaw) * Vec3::forward(), {1, 0, 0});
    // a * A with A about up turns about a's own up axis.
    const Quat tilted = Quat::angleAxis(90, Vec3::forward());
    expectNear((tilted * Quat::angleAxis(90, Vec3::up())) * Vec3::forward(), tilted * Vec3::right());
}

TEST(QuatInverse, UndoesTheRotation) {
    const Quat q = Quat::euler(20, 130, -40);
    expectNear(q.inverse() * (q * Vec3(1, 2, 3)), {1, 2, 3});
    EXPECT_NEAR(angleBetween(q * q.inverse(), Quat::identity()), 0, 0.05f);
    const Quat scaled{q.x * 2, q.y * 2, q.z * 2, q.w * 2}; // not unit: inverse still undoes it
    EXPECT_NEAR(angleBetween(scaled.inverse() * q, Quat::identity()), 0, 0.05f);
}

struct LookCase {
    Vec3 forward, up;
};

TEST(QuatLookRotation, ForwardExactUpAsNearAsPossible) {
    const LookCase cases[] = {
        {{0, 0, 1}, {0, 1, 0}},
        {{1, 0, 0}, {0, 1, 0}},
        {{0, 0, -1}, {0, 1, 0}},
        {{1, 1, 0}, {0, 1, 0}},
        {{0.2f, -0.3f, 0.9f}, {0.1f, 1, 0.2f}},
        {{0, 0, 5}, {1, 1, 0}},
    };
    for (const auto& c : cases) {
        const Quat q = Quat::lookRotation(c.forward, c.up);
        expectNear(q.forward(), c.forward.normalized());
        // Up is perpendicular to forward and in the plane of forward and the requested up, on its side.
        EXPECT_NEAR(dot(q.up(), q.forward()), 0, 1e-5f);
        EXPECT_NEAR(dot(q.up(), cross(c.forward, c.up).normalized()), 0, 1e-5f);
        EXPECT_GT(dot(q.up(), c.up), 0);
        // Left-handed: right = up x forward.
        expectNear(q.right(), cross(q.up(), q.forward()));
    }
    EXPECT_NEAR(angleBetween(Quat::lookRotation(Vec3::forward()), Quat::identity()), 0, 0.05f);
    expectNear(Quat::lookRotation(Vec3::right()).eulerAngles(), {0, 90, 0}, 1e-3f);
}

TEST(QuatLookRotation, DegenerateInputStaysFinite) {
    // Zero forward: identity.
    EXPECT_TRUE(Quat::lookRotation(Vec3::zero(), Vec3::up()).sameAs(Quat::identity()));
    EXPECT_TRUE(Quat::lookRotation(Vec3(1e-6f, 0, 0), Vec3::up()).sameAs(Quat::identity()));
    // Forward parallel to up (the camera on flat ground): forward still right, result finite and
    // the shortest turn from +z, so up leans to -z.
    const Quat flat = Quat::lookRotation(Vec3::up(), Vec3::up());
    ASSERT_TRUE(finite(flat));
    expectNear(flat.forward(), Vec3::up());
    expectNear(flat.up(), Vec3::back());
    const Quat down = Quat::lookRotation(Vec3(0, -2, 0), Vec3::up());
    ASSERT_TRUE(finite(down));
    expectNear(down.forward(), Vec3::down());
    const Quat back = Quat::lookRotation(Vec3::back(), Vec3::back());
    ASSERT_TRUE(finite(back));
    expectNear(back.forward(), Vec3::back());
    // Zero up counts as world up.
    expectNear(Quat::lookRotation(Vec3::right(), Vec3::zero()).up(), Vec3::up());
}

TEST(QuatFromTo, ShortestTurn) {
    expectNear(Quat::fromToRotation(Vec3::forward(), Vec3::right()) * Vec3::forward(), Vec3::right());
    expectNear(Quat::fromToRotation(Vec3::forward(), Vec3::right()) * Vec3::up(), Vec3::up());
    expectNear(Quat::fromToRotation(Vec3(0, 2, 0), Vec3(0, 0, 3)) * Vec3::up(), Vec3::forward());
    const Quat opposite = Quat::fromToRotation(Vec3::right(), Vec3::left());
    ASSERT_TRUE(finite(opposite));
    expectNear(opposite * Vec3::right(), Vec3::left());
    EXPECT_TRUE(Quat::fromToRotation(Vec3::zero(), Vec3::up()).sameAs(Quat::identity()));
}

TEST(QuatSlerp, ClampedFractionShortestArc) {
    const Quat a = Quat::identity();
    const Quat b = Quat::angleAxis(90, Vec3::up());
    const struct { float t, deg; } cases[] = {{0, 0}, {0.5f, 45}, {1, 90}, {-1, 0}, {3, 90}, {0.1f, 9}};
    for (const auto& c : cases) {
        const Quat q = Quat::slerp(a, b, c.t);
        EXPECT_NEAR(angleBetween(q, a), c.deg, 1e-2f) << c.t;
        EXPECT_NEAR(dot(q, q), 1.0f, 1e-5f);
    }
    // b and -b are the same rotation; the path must still be the short one.
    const Quat negB{-b.x, -b.y, -b.z, -b.w};
    EXPECT_NEAR(angleBetween(Quat::slerp(a, negB, 0.5f), a), 45, 1e-2f);
    // Nearly equal rotations take the linear path without dividing by sin(0).
    const Quat near = Quat::angleAxis(0.001f, Vec3::up());
    EXPECT_TRUE(finite(Quat::slerp(a, near, 0.5f)));
}

struct EulerCase {
    Vec3 in;       // pitch, yaw, roll given to euler()
    Vec3 expected; // what eulerAngles() reads back, 0..360
};

TEST(QuatEuler, RollThenPitchThenYaw) {
    // euler(p, y, r) = yaw about up * pitch about right * roll about forward.
    const Quat q = Quat::euler(30, 40, 50);
    const Quat composed = Quat::angleAxis(40, Vec3::up()) * Quat::angleAxis(30, Vec3::right()) *
                          Quat::angleAxis(50, Vec3::forward());
    EXPECT_NEAR(angleBetween(q, composed), 0, 1e-2f);

    const EulerCase cases[] = {
        {{0, 0, 0}, {0, 0, 0}},       {{10, 0, 0}, {10, 0, 0}},      {{-10, 0, 0}, {350, 0, 0}},
        {{0, -10, 0}, {0, 350, 0}}, // a spin step of -10 degrees reads as yaw 350
        {{0, 0, -10}, {0, 0, 350}},   {{30, 40, 50}, {30, 40, 50}},  {{-60, 200, 300}, {300, 200, 300}},
        {{85, 10, 20}, {85, 10, 20}}, {{120, 0, 0}, {60, 180, 180}}, // pitch beyond 90 folds into yaw and
                                                                     // roll of 180
        {{0, 360, 0}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        const Vec3 e = Quat::euler(c.in).eulerAngles();
        for (int i = 0; i < 3; ++i) {
            EXPECT_GE(e[i], 0.0f);
            EXPECT_LT(e[i], 360.0f);
            EXPECT_LT(eulerDiff(e[i], c.expected[i]), 2e-2f)
                << "in (" << c.in.x << "," << c.in.y << "," << c.in.z << ") axis " << i << " got " << e[i];
        }
    }
}

TEST(QuatEuler, DecomposesComposedRotations) {
    // Arbitrary products decompose into angles that rebuild the same rotation.
    const Quat parts[] = {Quat::angleAxis(37, Vec3(1, 2, 3)), Quat::angleAxis(-110, Vec3(0, 1, 0.3f)),
                          Quat::angleAxis(170, Vec3(-1, 0, 1)), Quat::euler(80, -20, 45),
                          Quat::angleAxis(89.99f, Vec3::right())};
    for (const Quat& a : parts)
        for (const Quat& b : parts) {
            const Quat q = a * b;
            const Vec3 e = q.eulerAngles();
            EXPECT_LT(angleBetween(Quat::euler(e), q), 0.1f) << e.x << " " << e.y << " " << e.z;
            EXPECT_TRUE(e.x <= 90.001f || e.x >= 269.999f) << e.x;
        }
    // Gimbal lock: straight down with a roll folds the roll into the yaw.
    const Quat lock = Quat::euler(90, 30, 20);
    const Vec3 e = lock.eulerAngles();
    EXPECT_NEAR(e.x, 90, 1e-2f);
    EXPECT_EQ(e.z, 0.0f);
    EXPECT_LT(angleBetween(Quat::euler(e), lock), 0.1f);
    // The flip measurement: a relative rotation of one step about the body's right axis.
    const Quat start = Quat::euler(0, 75, 0);
    const Quat d = start.inverse() * (start * Quat::angleAxis(-7, Vec3::right()));
    expectNear(d.eulerAngles(), {353, 0, 0}, 2e-3f);
}

TEST(Mat4, TransformsAgreeWithQuat) {
    const Quat q = Quat::euler(10, 20, 30);
    const Mat4 m = Mat4::trs({1, 2, 3}, q, {2, 2, 2});
    expectNear(m.transformPoint({0, 0, 1}), Vec3(1, 2, 3) + q * Vec3(0, 0, 2));
    expectNear(m.transformDirection({1, 0, 0}), q * Vec3(2, 0, 0));
    expectNear(m.inverse().transformPoint(m.transformPoint({4, -5, 6})), {4, -5, 6}, 1e-4f);
    const Mat4 v = Mat4::view({0, 0, -10}, Quat::identity());
    expectNear(v.transformPoint({0, 0, 0}), {0, 0, 10});
    // Left-handed perspective: near plane to -1, far plane to +1.
    const Mat4 p = Mat4::perspective(60, 1.5f, 0.1f, 100);
    EXPECT_NEAR(p.transformPoint({0, 0, 0.1f}).z, -1, 1e-4f);
    EXPECT_NEAR(p.transformPoint({0, 0, 100}).z, 1, 1e-4f);
}

} // namespace
