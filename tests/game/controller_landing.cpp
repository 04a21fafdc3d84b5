// Touch-down: planned ramp landings by slope, spin landings, landing sounds, rail touch-downs
// (grind or kill), the rail alignment, and the ramp-surface crash rule.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "engine/physics/Collision.h"
#include "support/RiderRig.h"

using engine::Quat;
using engine::Vec3;
using game::Controller;
using game::ControllerTestAccess;
using game::TrickCommand;

namespace {

// A ground slab tilted `deg` about x, its surface through the origin.
engine::SceneObject& slope(engine::Engine& e, float deg) {
    const Quat q = Quat::angleAxis(deg, Vec3::right());
    return rig::box(e, "Slope", q * Vec3{0, -0.5f, 0}, {20, 1, 20}, rig::kGroundLayer, q);
}

// Tilts at the crash bound. No float cosine gives an angle of exactly 5 degrees, so the bound is
// pinned by its two neighbours: the largest computed angle below 5 and the smallest above it.
constexpr float kBelowFive = -4.0f; // markers, not angles
constexpr float kAboveFive = -6.0f;

// A unit vector leaning `deg` from `up`; for the markers, the one leaning just below or above 5.
Vec3 sampleTilted(float deg, Vec3 up) {
    const auto lean = [](float a) {
        return Vec3{0, std::cos(a * engine::kDegToRad), std::sin(a * engine::kDegToRad)};
    };
    if (deg != kBelowFive && deg != kAboveFive) return lean(deg);
    Vec3 below = up, above = up;
    float bestBelow = 0.0f, bestAbove = 90.0f;
    for (float a = 5.0f - 2e-3f; a < 5.0f + 2e-3f; a = std::nextafter(a, 90.0f)) {
        const float got = engine::angle(lean(a), up);
        if (got < 5.0f && got > bestBelow) {
            bestBelow = got;
            below = lean(a);
        }
        if (got > 5.0f && got < bestAbove) {
            bestAbove = got;
            above = lean(a);
        }
    }
    return deg == kBelowFive ? below : above;
}

} // namespace

TEST(ControllerLanding, PlannedRampLandingIsFlatUpToAboutEightDegrees) {
    struct Case {
        float slopeDeg;
        bool ground;
        bool transfer; // planned as a transfer only (else as a ramp return only)
        int state;
        bool switched;
        const char* sound;
    };
    const Case cases[] = {{8.0f, true, false, 0, false, "tire"},
                          {9.0f, true, false, -3, true, "sqk"},
                          {0.0f, false, false, 0, false, "tire"},
                          {8.0f, true, true, 0, false, "tire"},
                          {9.0f, true, true, -3, true, "sqk"}};
    for (const Case& k : cases) {
        rig::RiderRig r({0, 0.3f, 0}, /*withGround=*/false);
        if (k.ground) slope(r.engine, k.slopeDeg);
        r.frames(1);
        Controller& c = *r.controller;
        r.sound->plays.clear();
        c.isGrounded = false;
        c.shouldLandOnRamp = !k.transfer;
        c.shouldLandTransfer = k.transfer;
        c.timeInAir = 0.5f;
        c.shouldSwtichContinueVelocity = {1, 2, 3};
        c.HandleLandingEvent();
        EXPECT_EQ(r.state(), k.state) << k.slopeDeg << " transfer " << k.transfer;
        EXPECT_EQ(c.shouldSwitchAfterLandRamp, k.switched) << k.slopeDeg;
        EXPECT_TRUE(c.shouldSwtichContinueVelocity == Vec3::zero());
        ASSERT_EQ(r.sound->plays.size(), 1u);
        EXPECT_EQ(r.sound->plays[0], k.sound);
        EXPECT_TRUE(c.isGrounded);
        EXPECT_FALSE(c.shouldLandOnRamp);
        EXPECT_FALSE(c.shouldLandTransfer);
        EXPECT_TRUE(r.rb->centerOfMass() == Vec3(0, 0.09f, 0.07f));
        EXPECT_FLOAT_EQ(r.bike->OscillationSpeed, 1.0f);
    }
}

TEST(ControllerLanding, SpinLandingWhileTheStickStillHoldsTheSpin) {
    struct Case {
        TrickCommand trick;
        float air;
        bool switched;
        float sign;
    };
    const Case cases[] = {{TrickCommand::Left, 0.35f, true, -1.0f},
                          {TrickCommand::Right, 0.35f, true, 1.0f},
                          {TrickCommand::Locked, 0.35f, false, 1.0f},
                          {TrickCommand::Left, 0.3f, false, 1.0f}};
    for (const Case& k : cases) {
        rig::RiderRig r;
        ASSERT_TRUE(r.settle());
        Controller& c = *r.controller;
        c.isGrounded = false;
        c.shouldSwitchAfterLandRamp = false;
        c.shouldSwitchSign = 1.0f;
        c.trickCommand = k.trick;
        c.timeInAir = k.air;
        c.groundVelocity = {0, 0, 6};
        r.sound->plays.clear();
        c.HandleLandingEvent();
        EXPECT_EQ(c.shouldSwitchAfterLandRamp, k.switched);
        EXPECT_FLOAT_EQ(c.shouldSwitchSign, k.sign);
        EXPECT_EQ(r.state(), k.switched ? -3 : 0);
        EXPECT_TRUE(c.shouldSwtichContinueVelocity == (k.switched ? Vec3(0, 0, 6) : Vec3::zero()));
        if (k.switched) {
            EXPECT_TRUE(ControllerTestAccess::turnNormal(c) == Vec3(0, 0, 6));
        }
        EXPECT_EQ(c.trickCommand, TrickCommand::None);
        ASSERT_EQ(r.sound->plays.size(), 1u);
        EXPECT_EQ(r.sound->plays[0], k.switched ? "sqk" : "tire");
    }
}

TEST(ControllerLanding, LandingSoundsOnlyAfterATenthOfASecondAndAPendingSwitchSqueaks) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    c.isGrounded = false;
    c.timeInAir = 0.1f;
    r.sound->plays.clear();
    c.HandleLandingEvent();
    EXPECT_TRUE(r.sound->plays.empty());

    // An ordinary landing keeps an unfinished switch landing, so it squeaks.
    c.isGrounded = false;
    c.timeInAir = 0.11f;
    c.shouldSwitchAfterLandRamp = true;
    c.HandleLandingEvent();
    EXPECT_TRUE(c.shouldSwitchAfterLandRamp);
    ASSERT_EQ(r.sound->plays.size(), 1u);
    EXPECT_EQ(r.sound->plays[0], "sqk");
    EXPECT_FLOAT_EQ(c.timeInAir, 0.11f) << "the touch-down does not reset the air time";
}

TEST(ControllerLanding, RailTouchDownAfterMoreThanAFifthOfASecondGrindsOrKills) {
    struct Case {
        float air;
        float yaw; // deg of the rider off the rail's line
        bool grinds;
        bool dies;
    };
    const Case cases[] = {{0.2f, 0, false, false},  {0.21f, 0, true, false},   {0.21f, 30, true, false},
                          {0.21f, 40, false, true}, {0.21f, 150, true, false}, {0.21f, 140, false, true}};
    for (const Case& k : cases) {
        // The bike hangs still over a rail along z whose collider is wide enough for any heading;
        // the wheels do not touch it, so the probes alone decide.
        rig::RiderRig r({0, 0.45f, 0}, /*withGround=*/false);
        r.body->setRotation(Quat::angleAxis(k.yaw, Vec3::up()));
        engine::Physics::setLayerCollision(r.engine, 0, rig::kRailLayer, false);
        r.rb->setUseGravity(false);
        engine::SceneObject& railObject =
            rig::rail(r.engine, "Rail", {0, 0.62f, -5}, {0, 0.62f, 5}, true, true, /*width=*/2.0f);
        r.frames(1);
        Controller& c = *r.controller;
        ASSERT_TRUE(c.isGrounded) << "the first contact is a touch-down";
        ASSERT_FALSE(c.isGrinding) << "too little air for a grind";
        // Replay the touch-down with the air time of the case.
        c.isGrounded = false;
        c.timeInAir = k.air;
        r.rb->setVelocity({0, -1, 2});
        r.rb->setAngularVelocity({0, 1, 0});
        // Effect on and body kinematic beforehand, so a touch-down that leaves them is told apart.
        r.particles->setActive(true);
        r.rb->setKinematic(true);
        r.sound->plays.clear();
        c.rev();
        EXPECT_TRUE(c.isGrounded) << "every touch-down lands, the fatal one included";
        EXPECT_EQ(c.isGrinding, k.grinds) << k.air << " " << k.yaw;
        EXPECT_EQ(r.rider->isAlive, !k.dies) << k.air << " " << k.yaw;
        EXPECT_TRUE(r.rb->angularVelocity() == Vec3::zero());
        EXPECT_EQ(c.currentGrdiningRailSpline.get(), railObject.getComponent<engine::SplineContainer>());
        // A grind turns them on; the fatal touch-down leaves them as they were; any other turns them off.
        EXPECT_EQ(r.rb->isKinematic(), k.grinds || k.dies) << k.air << " " << k.yaw;
        EXPECT_EQ(r.particles->activeSelf(), k.grinds || k.dies) << k.air << " " << k.yaw;
        if (k.grinds) {
            EXPECT_TRUE(r.rb->velocity() == Vec3::zero());
        }
        // Every one of these came after more than 0.1 s in the air, the fatal one included.
        EXPECT_EQ(r.sound->plays, std::vector<std::string>{"tire"}) << k.air << " " << k.yaw;
    }
}

TEST(ControllerLanding, ARailContainerWithoutASplineIsAnOrdinaryLanding) {
    rig::RiderRig r({0, 0.45f, 0}, /*withGround=*/false);
    r.body->setRotation(Quat::angleAxis(90.0f, Vec3::up()));
    engine::Physics::setLayerCollision(r.engine, 0, rig::kRailLayer, false);
    r.rb->setUseGravity(false);
    engine::SceneObject& empty =
        rig::rail(r.engine, "Empty", {0, 0.62f, -5}, {0, 0.62f, 5}, /*withSpline=*/false, true, 2.0f);
    r.frames(1);
    Controller& c = *r.controller;
    c.isGrounded = false;
    c.timeInAir = 1.0f;
    c.currentGrdiningRailSpline =
        empty.getComponent<engine::SplineContainer>()->ref<engine::SplineContainer>();
    c.rev();
    EXPECT_TRUE(c.isGrounded);
    EXPECT_FALSE(c.isGrinding);
    EXPECT_TRUE(r.rider->isAlive);
}

TEST(ControllerLanding, AnEmptyContainerTouchedLastOutranksAnEarlierRail) {
    // Facing along a narrow rail: the wheel probes find the rail, then both peg rows end on empty
    // containers beside it. The touch-down is ordinary: no grind on the rail, and no kill.
    rig::RiderRig r({0, 0.45f, 0}, /*withGround=*/false);
    engine::Physics::setLayerCollision(r.engine, 0, rig::kRailLayer, false);
    r.rb->setUseGravity(false);
    rig::rail(r.engine, "Rail", {0, 0.62f, -5}, {0, 0.62f, 5}, true, true, /*width=*/0.1f);
    engine::SceneObject& emptyRight = rig::rail(r.engine, "EmptyR", {0.12f, 0.62f, -5}, {0.12f, 0.62f, 5},
                                                /*withSpline=*/false, true, 0.05f);
    engine::SceneObject& emptyLeft = rig::rail(r.engine, "EmptyL", {-0.12f, 0.62f, -5}, {-0.12f, 0.62f, 5},
                                               /*withSpline=*/false, true, 0.05f);
    r.frames(1);
    Controller& c = *r.controller;
    c.isGrounded = false;
    c.timeInAir = 0.5f;
    c.rev();
    EXPECT_TRUE(c.isGrounded);
    EXPECT_FALSE(c.isGrinding);
    EXPECT_TRUE(r.rider->isAlive);
    const engine::SplineContainer* last = c.currentGrdiningRailSpline.get();
    EXPECT_TRUE(last == emptyRight.getComponent<engine::SplineContainer>() ||
                last == emptyLeft.getComponent<engine::SplineContainer>());
}

TEST(ControllerLanding, RampSurfaceCrashRuleThresholds) {
    struct Case {
        float air;
        float tilt; // deg between the body's up and the sampled ground normal
        bool sampled;
        int layer;
        bool grounded;
        bool kills;
    };
    const Case cases[] = {
        {0.51f, 6, true, 4, false, true},           {0.5f, 6, true, 4, false, false},
        {0.51f, 4.9f, true, 4, false, false},       {0.51f, 6, false, 4, false, false},
        {0.51f, 6, true, 3, false, false},          {0.51f, 6, true, 4, true, false},
        {0.51f, kBelowFive, true, 4, false, false}, {0.51f, kAboveFive, true, 4, false, true},
    };
    for (const Case& k : cases) {
        rig::RiderRig r({0, 20, 0}, /*withGround=*/false);
        r.frames(1);
        Controller& c = *r.controller;
        engine::SceneObject& surface = r.engine.createObject("RampSurface");
        surface.setLayer(k.layer);
        c.timeInAir = k.air;
        c.isGrounded = k.grounded;
        // The body stays upright and the sample leans, so the tilt is exact at the 5 degree bound.
        r.body->setRotation(Quat::identity());
        c.airGroundSample = k.sampled ? sampleTilted(k.tilt, r.body->up()) : Vec3::zero();
        const float tilt = engine::angle(c.airGroundSample, r.body->up());
        if (k.tilt == kBelowFive) {
            ASSERT_LT(tilt, 5.0f);
            ASSERT_GT(tilt, 5.0f - 1e-4f);
        }
        if (k.tilt == kAboveFive) {
            ASSERT_GT(tilt, 5.0f);
            ASSERT_LT(tilt, 5.0f + 1e-4f);
        }
        engine::Collision contact;
        contact.object = &surface;
        c.onCollisionBegin(contact);
        EXPECT_EQ(!r.rider->isAlive, k.kills) << k.air << " " << k.tilt << " " << k.layer;
    }

    // While `secondtrickcomplete` is false every contact kills.
    rig::RiderRig r({0, 20, 0}, /*withGround=*/false);
    r.frames(1);
    r.controller->secondtrickcomplete = false;
    engine::SceneObject& anything = r.engine.createObject("Anything");
    engine::Collision contact;
    contact.object = &anything;
    r.controller->onCollisionBegin(contact);
    EXPECT_FALSE(r.rider->isAlive);
}
