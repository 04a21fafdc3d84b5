// Free ground riding: pedalling and its limit, the speed cap, the hold-off after touch-down, the
// steering torque, the ramp flag, the switch-landing slide and turn, the jump, the ground
// alignment, and the two helpers nothing calls.
#include <gtest/gtest.h>

#include <cmath>

#include "engine/math/Quat.h"
#include "support/MoveRig.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using game::ControllerTestAccess;
using game::TrickCommand;

namespace {

constexpr float kJump = 6.264184f;

bool finite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

/// A floating body with no ground below: the alignment ray misses, nothing touches.
struct Floating : rig::RiderRig {
    Floating() : rig::RiderRig({0, 5, 0}, false) { rig::floatFree(*this); }
    void ground() {
        rig::inStep(*this, [&] { controller->FreeGroundMovements(); });
    }
};

struct PedalCase {
    Vec3 velocity;
    float acceleration;
    float timeOnGround;
    Vec3 expected;
    float yaw = 0; // deg about world up: the body faces +x at 90
};

TEST(GroundRiding, PedallingLimitCapAndHoldOff) {
    const PedalCase cases[] = {
        {{0, 0, 10}, 1, 1, {0, 0, 10.2f}},      // exactly 10 m/s still pushes 10 m/s² for one step
        {{0, 0, 10.01f}, 1, 1, {0, 0, 10.01f}}, // above 10: no push
        {{0, 0, 25}, 0, 1, {0, 0, 20}},         // cap to exactly 20 without pedalling
        {{0, 0, 25}, 1, 1, {0, 0, 20}},         // and with it
        {{3, 0, 5}, 0, 1, {0.6f, 0, 5}},        // sideways part damped by 1 - 40 h
        {{3, 0, 5}, 1, 0.1f, {3, 0, 5}},        // first 0.1 s after touch-down: velocity untouched
        {{3, 0, 5}, 1, 0.11f, {0.6f, 0, 5.2f}},
        // Facing +x: the push goes along +x and the damped sideways part is world z.
        {{5, 0, 3}, 1, 1, {5.2f, 0, 0.6f}, 90},
        {{-2, 0, 4}, 1, 1, {-2.0f - 0.2f, 0, 0.8f}, -90},
    };
    for (const PedalCase& c : cases) {
        Floating r;
        r.rb->setRotation(Quat::angleAxis(c.yaw, Vec3::up()));
        r.set("Acceleration", c.acceleration);
        rig::poll(r);
        r.controller->timeOnGround = c.timeOnGround;
        r.rb->setVelocity(c.velocity);
        r.ground();
        const Vec3 v = r.rb->velocity();
        EXPECT_NEAR(v.x, c.expected.x, 1e-4f) << c.velocity.z << " a " << c.acceleration;
        EXPECT_NEAR(v.y, c.expected.y, 1e-4f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-4f) << c.velocity.z << " a " << c.acceleration;
        EXPECT_TRUE(r.rb->centerOfMass() == Vec3(0, 0.09f, 0.07f));
    }
}

TEST(GroundRiding, SteeringTorqueIsForceModeAndReversesBackwards) {
    struct Case {
        Vec3 velocity;
        float expectedSpin; // rad/s about the body's up after one step, inertia 10, torque s·h·5000
        float tilt = 0;     // deg about the forward axis: the body's up leaves world up
    };
    const Case cases[] = {{{0, 0, 5}, 0.2f},      {{0, 0, -5}, -0.2f},    {{0, 0, 0}, 0.2f},
                          {{5, 0, 0.1f}, 0.2f},   {{5, 0, -0.1f}, -0.2f}, {{0, 0, 5}, 0.2f, 30},
                          {{0, 0, -5}, -0.2f, 30}};
    for (const Case& c : cases) {
        Floating r;
        r.rb->setRotation(Quat::angleAxis(c.tilt, Vec3::forward()));
        const Vec3 up = r.body->up();
        r.set("Move", Vec2{1, 0});
        rig::poll(r);
        r.controller->timeOnGround = 0.05f; // keep the velocity as given
        r.rb->setVelocity(c.velocity);
        r.ground();
        rig::simulate(r);
        const Vec3 w = r.rb->angularVelocity();
        EXPECT_NEAR(w.x, up.x * c.expectedSpin, 1e-4f) << c.velocity.z << " tilt " << c.tilt;
        EXPECT_NEAR(w.y, up.y * c.expectedSpin, 1e-4f) << c.velocity.z << " tilt " << c.tilt;
        EXPECT_NEAR(w.z, up.z * c.expectedSpin, 1e-4f) << c.velocity.z << " tilt " << c.tilt;
    }
}

TEST(GroundRiding, RampFlagAbove70Degrees) {
    for (auto [tilt, flag] : {std::pair{70.0f, false}, {70.01f, true}, {0.0f, false}}) {
        Floating r;
        r.body->setRotation(Quat::angleAxis(tilt, Vec3::right()));
        r.ground();
        EXPECT_EQ(r.controller->isPotentiallyramp, flag) << tilt;
    }
}

TEST(GroundRiding, JumpChargesAfterHalfASecondAndKicksOnRelease) {
    Floating r;
    r.controller->groundSampleReal = Vec3::up();
    r.controller->timeOnGround = 0.4f;
    r.set("Jump", 1);
    rig::poll(r);
    r.ground();
    EXPECT_FALSE(r.controller->jumpTriggered) << "too soon after the touch-down";

    // A trick command still set (a switch landing's) keeps the held button from charging.
    r.controller->timeOnGround = 0.6f;
    r.controller->trickCommand = TrickCommand::Locked;
    r.ground();
    EXPECT_FALSE(r.controller->jumpTriggered) << "only charges with no trick command";
    r.controller->trickCommand = TrickCommand::None;

    r.controller->timeOnGround = 0.6f;
    r.rb->setVelocity({0, 0, 5});
    r.ground();
    EXPECT_TRUE(r.controller->jumpTriggered);
    EXPECT_FALSE(r.controller->jumpRequested);

    r.controller->trickCommand = TrickCommand::None;
    r.set("Jump", 0);
    rig::poll(r);
    r.controller->timeOnGround = 0.05f; // leave the velocity to the jump alone
    r.ground();
    EXPECT_FALSE(r.controller->jumpTriggered);
    EXPECT_TRUE(r.controller->jumpRequested);
    EXPECT_FLOAT_EQ(r.bike->BikeJump, 1.0f);
    const Vec3 v = r.rb->velocity();
    EXPECT_NEAR(v.y, kJump, 1e-5f);
    EXPECT_NEAR(v.z, 5.0f * 1.2f, 1e-5f);
}

TEST(GroundRiding, JumpWithoutGroundSampleOnlyBoostsAndNeverKicksDown) {
    struct Case {
        Vec3 sample;
        Vec3 expected; // from (0, 0, 5)
    };
    const Case cases[] = {{Vec3::zero(), {0, 0, 6}}, {{0, -1, 0}, {0, kJump, 6}}};
    for (const Case& c : cases) {
        Floating r;
        r.controller->groundSampleReal = c.sample;
        r.controller->jumpTriggered = true; // charged, button already up
        r.controller->timeOnGround = 0.05f;
        r.rb->setVelocity({0, 0, 5});
        r.ground();
        const Vec3 v = r.rb->velocity();
        EXPECT_NEAR(v.y, c.expected.y, 1e-5f);
        EXPECT_NEAR(v.z, c.expected.z, 1e-5f);
    }
}

/// A body hovering 1 m above a slope tilted about x (falling toward +z), untouched by it.
struct OverSlope : rig::RiderRig {
    explicit OverSlope(float slopeDeg) : rig::RiderRig({0, 1.5f, 0}, false) {
        rig::box(engine, "Slope", {0, -0.5f, 0}, {40, 1, 40}, rig::kGroundLayer,
                 Quat::angleAxis(slopeDeg, Vec3::right()));
        rig::floatFree(*this);
        controller->shouldSwitchAfterLandRamp = true;
    }
    void ground() {
        rig::inStep(*this, [&] { controller->FreeGroundMovements(); });
    }
};

TEST(GroundRiding, SwitchLandingSlidesOnceThenTurnsOneWay) {
    OverSlope r(20.0f);
    // Aim the turn 90 degrees to the right of the heading: the pending turn is clamped to 30.
    ControllerTestAccess::turnNormal(*r.controller) = {1, 0, 0};
    r.controller->shouldSwitchSign = -1.0f;
    r.ground();

    const Vec3 slide = r.rb->velocity();
    EXPECT_NEAR(slide.magnitude(), 13.0f, 1e-4f) << "3000 h = 60 m/s, capped at 13";
    EXPECT_GT(slide.z, 0.0f) << "down the slope";
    EXPECT_LT(slide.y, 0.0f);
    EXPECT_TRUE(r.controller->shouldSwtichContinueVelocity == slide);
    EXPECT_FALSE(engine::angleBetween(r.body->rotation(), Quat::identity()) < 1e-3f)
        << "aligned to the slope";
    rig::simulate(r);
    EXPECT_NEAR(r.rb->angularVelocity().y, 30.0f * 0.02f * 400.0f * 0.02f / 10.0f, 1e-3f);

    // From now on the turn is |α| in the sense of shouldSwitchSign, and the velocity is left alone.
    r.rb->setAngularVelocity(Vec3::zero());
    r.rb->setVelocity({0, 0, 1});
    const Vec3 flatForward = engine::projectOnPlane(r.body->forward(), Vec3::up()).normalized();
    const float alpha = engine::signedAngle(flatForward, {1, 0, 0}, Vec3::up());
    r.ground();
    EXPECT_TRUE(r.rb->velocity() == Vec3(0, 0, 1));
    rig::simulate(r);
    EXPECT_NEAR(r.rb->angularVelocity().y, -std::fabs(alpha) * 0.02f * 400.0f * 0.02f / 10.0f, 2e-3f);
}

TEST(GroundRiding, SwitchLandingOnFlatGroundOnlyTurns) {
    OverSlope r(0.0f);
    const Quat tilted = Quat::angleAxis(5.0f, Vec3::forward());
    r.body->setRotation(tilted);
    ControllerTestAccess::turnNormal(*r.controller) = {-1, 0, 1};
    r.ground();
    EXPECT_TRUE(r.rb->velocity() == Vec3::zero()) << "no slide on flat ground";
    EXPECT_TRUE(r.controller->shouldSwtichContinueVelocity == Vec3::zero());
    EXPECT_LT(engine::angleBetween(r.body->rotation(), tilted), 1e-3f) << "no alignment";
    rig::simulate(r);
    EXPECT_LT(r.rb->angularVelocity().y, 0.0f) << "toward the left";
}

TEST(GroundRiding, SwitchRayMissEndsTheSwitchAndStillJumps) {
    Floating r;
    r.controller->shouldSwitchAfterLandRamp = true;
    r.controller->jumpTriggered = true;
    r.ground();
    EXPECT_FALSE(r.controller->shouldSwitchAfterLandRamp);
    EXPECT_TRUE(r.controller->jumpRequested);
}

TEST(GroundRiding, AlignmentEasesOntoTheGroundAndSkipsADegenerateHeading) {
    OverSlope r(20.0f);
    r.controller->shouldSwitchAfterLandRamp = false;
    rig::inStep(r, [&] { r.controller->AlignToGroundOnGround(); });
    // 3 h of the 20 degrees between the upright body and the slope.
    EXPECT_NEAR(engine::angleBetween(r.body->rotation(), Quat::identity()), 20.0f * 3.0f * 0.02f, 0.05f);

    // Facing straight down the ground normal leaves no heading in the ground plane.
    OverSlope flat(0.0f);
    const Quat nose = Quat::angleAxis(90.0f, Vec3::right());
    flat.body->setRotation(nose);
    rig::inStep(flat, [&] { flat.controller->AlignToGroundOnGround(); });
    EXPECT_TRUE(finite(flat.body->rotation()));
    EXPECT_LT(engine::angleBetween(flat.body->rotation(), nose), 1e-3f);
}

TEST(GroundRiding, ComputeYawDeltaAndParseJump) {
    Floating r;
    const game::Controller& c = *r.controller;
    struct Yaw {
        Vec3 from, to;
        float expected;
    };
    const Yaw yaws[] = {{{0, 0, 1}, {1, 0, 0}, 90},   {{0, 0, 1}, {-1, 0, 0}, -90},
                        {{0, 0, 1}, {0, 0, -1}, 180}, {{1, 0, 0}, {0, 0, 1}, -90},
                        {{0, 5, 1}, {1, -3, 1}, 45},  {{0, 0, 1}, {0, 0, 1}, 0}};
    for (const Yaw& y : yaws)
        EXPECT_NEAR(c.ComputeYawDelta(y.from, y.to), y.expected, 1e-4f);

    struct Stick {
        Vec2 v;
        bool jump;
    };
    const Stick sticks[] = {{{0, 1}, true},  {{0.5f, 0.5f}, false}, {{0, -1}, false},
                            {{0, 0}, false}, {{0.2f, 0.3f}, true},  {{0, 1e-6f}, false}};
    for (const Stick& s : sticks)
        EXPECT_EQ(c.ParseJump(s.v), s.jump) << s.v.x << "," << s.v.y;
}

} // namespace
