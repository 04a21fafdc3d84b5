// Whole rides through the real physics on a small park built in code: pedalling up to the push
// limit, a jump off the flat, and kicker flights with a held spin and a flip, each landing alive
// and banking its points.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>

#include "engine/math/Quat.h"
#include "engine/physics/PhysicsMaterial.h"
#include "support/RiderRig.h"

using engine::Vec2;
using engine::Vec3;
using game::TrickCommand;

namespace {

constexpr float kKickerZ = 15.0f; ///< m, where the kicker's face starts.
constexpr float kKickerRadius = 5.53f;
constexpr float kKickerLipDeg = 35.0f;

/// A circular kicker face across x from -1.5 to 1.5, rising along +z from the ground to a 35° lip,
/// on the ramp-surface layer, built as flat strips of 5 degrees each.
void kicker(engine::Engine& e) {
    const int strips = 7;
    auto at = [](float deg) {
        const float a = deg * engine::kDegToRad;
        return Vec3{0, kKickerRadius * (1.0f - std::cos(a)), kKickerZ + kKickerRadius * std::sin(a)};
    };
    for (int i = 0; i < strips; ++i) {
        const Vec3 p = at(kKickerLipDeg * static_cast<float>(i) / strips);
        const Vec3 q = at(kKickerLipDeg * static_cast<float>(i + 1) / strips);
        rig::quad(e, "KickerFace" + std::to_string(i), {-1.5f, p.y, p.z}, {1.5f, p.y, p.z}, {1.5f, q.y, q.z},
                  {-1.5f, q.y, q.z}, rig::kRampSurfaceLayer);
    }
}

/// The bike's wheels are spheres fixed to the body, so ground friction only brakes a slide: keep
/// it low, as the map's wheel material does.
void slickWheels(rig::RiderRig& r) {
    auto m = std::make_shared<engine::PhysicsMaterial>();
    m->friction = 0.02f;
    m->frictionCombine = engine::CombineMode::Minimum;
    for (const char* name : {"WheelFront", "WheelRear"})
        r.body->findChild(name)->getComponent<engine::SphereCollider>()->setMaterial(m);
}

struct Ride : rig::RiderRig {
    Ride() {
        kicker(engine);
        slickWheels(*this);
        // 8 rad/s (458 deg/s) lets a held spin pass a full turn in a kicker's second of air.
        rb->setMaxAngularVelocity(8.0f);
    }
    float speed() const { return rb->velocity().magnitude(); }
    /// Pedals until the body passes `z`, at most `limit` steps; true when it got there.
    bool pedalTo(float z, int limit = 1000) {
        set("Acceleration", 1);
        for (int i = 0; i < limit && body->position().z < z; ++i)
            frames(1);
        return body->position().z >= z;
    }
};

TEST(KickerRide, PedallingReachesThePushLimit) {
    Ride r;
    ASSERT_TRUE(r.settle());
    r.set("Acceleration", 1);
    float top = 0;
    for (int i = 0; i < 200; ++i) {
        r.frames(1);
        top = std::max(top, r.speed());
    }
    EXPECT_GT(top, 9.9f);
    EXPECT_LT(top, 10.5f) << "no push above 10 m/s";
}

TEST(KickerRide, JumpOffTheFlat) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    r.frames(40);
    r.set("Jump", 1);
    r.frames(2);
    const float ground = r.body->position().y;
    r.set("Jump", 0);
    float apex = ground;
    bool leftGround = false;
    for (int i = 0; i < 200; ++i) {
        r.frames(1);
        apex = std::max(apex, r.body->position().y);
        if (!r.controller->isGrounded) leftGround = true;
        if (leftGround && r.controller->isGrounded) break;
    }
    EXPECT_TRUE(leftGround);
    EXPECT_TRUE(r.controller->isGrounded);
    // The 6.26 m/s kick is cut by 1.3 at the take-off, and 50 N of extra gravity acts.
    EXPECT_GT(apex - ground, 0.9f);
    EXPECT_LT(apex - ground, 1.3f);
}

struct Flight {
    float totalRotation = 0;
    float airTime = 0;
    bool alive = false;
    int points = 0;
};

Flight flyTheKicker(Vec2 stick) {
    Ride r;
    Flight f;
    if (!r.settle() || !r.pedalTo(kKickerZ - 0.5f)) return f;
    while (r.controller->isGrounded && r.body->position().z < kKickerZ + 6)
        r.frames(1);
    r.set("Acceleration", 0);
    r.set("Move", stick);
    int steps = 0;
    while (!r.controller->isGrounded && steps < 300) {
        r.frames(1);
        ++steps;
    }
    f.airTime = r.controller->timeInAir;
    f.totalRotation = r.output->airRotationSession.totalRotation;
    r.set("Move", Vec2{0, 0});
    r.frames(100); // ride away past the 1.5 s banking delay
    f.alive = r.rider->isAlive;
    f.points = r.output->points;
    return f;
}

TEST(KickerRide, HeldLeftSpinTurnsAFullTurnAndBanks) {
    const Flight f = flyTheKicker({-1, 0});
    EXPECT_LE(f.totalRotation, -360.0f) << "air time " << f.airTime;
    EXPECT_TRUE(f.alive);
    EXPECT_GE(f.points, 2);
}

TEST(KickerRide, BackFlipCompletesATurnAndLands) {
    const Flight f = flyTheKicker({0, -1});
    EXPECT_LE(f.totalRotation, -340.0f) << "air time " << f.airTime;
    EXPECT_TRUE(f.alive);
}

} // namespace
