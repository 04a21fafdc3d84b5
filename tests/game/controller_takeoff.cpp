// Take-off: the vertical-ramp exit (transfer or ramp return), the rail plan by height, the 1.3
// cut, and no rail search when no landing was predicted.
#include <gtest/gtest.h>

#include <cmath>

#include "support/RiderRig.h"

using engine::Quat;
using engine::Vec3;
using game::Controller;
using game::ControllerTestAccess;

namespace {

// A rider leaving ground it was riding: grounded, long enough on the ground, with `velocity`.
void ride(rig::RiderRig& r, Vec3 velocity) {
    Controller& c = *r.controller;
    c.isGrounded = true;
    c.timeOnGround = 0.5f;
    c.jumpRequested = false;
    c.shouldSwitchAfterLandRamp = false;
    r.rb->setVelocity(velocity);
}

// A line of one linear spline between two world points, on its own object.
engine::SplineContainer& line(engine::Engine& e, const std::string& name, Vec3 a, Vec3 b) {
    engine::SceneObject& o = e.createObject(name);
    o.setPosition(a);
    auto& c = o.addComponent<engine::SplineContainer>();
    const Vec3 pts[] = {Vec3::zero(), b - a};
    c.splines.push_back(engine::Spline::linear(pts));
    return c;
}

// A unit normal whose angle from world up, as the angle rule computes it, is `deg` or just below.
Vec3 normalAt(float deg) {
    float a = deg;
    for (int i = 0; i < 64; ++i) {
        const Vec3 n{0, std::cos(a * engine::kDegToRad), std::sin(a * engine::kDegToRad)};
        if (engine::angle(Vec3::up(), n) <= deg) return n;
        a = std::nextafter(a, 0.0f);
    }
    return Vec3::up();
}

} // namespace

TEST(ControllerTakeOff, VerticalRampExitTakesTheSplineThatAccelerationChooses) {
    struct Case {
        float rampAngle;
        bool jump;
        bool transfer; // "Acceleration" released
        bool expectTransfer, expectReturn;
        float groundTime = 0.5f; // s since the touch-down
        float rise = 6.0f;       // vertical velocity (m/s)
        bool switchPending = false;
        bool onRamp = true; // the last wheel ray hit the vertical ramp
    };
    const Case cases[] = {
        {64, false, true, true, false},
        {64, false, false, false, true},
        {63, false, true, false, false},
        {64, true, true, false, false},
        {64, false, true, false, false, 0.2f},
        {64, false, true, false, false, 0.5f, 0.0f},
        {64, false, true, false, false, 0.5f, -1.0f},
        {64, false, true, false, false, 0.5f, 6.0f, true},
        {64, false, true, false, false, 0.5f, 6.0f, false, false},
    };
    for (const Case& k : cases) {
        // The rider rises at a lip 3 m up; the landing line lies 6 m to the side, over ground.
        rig::RiderRig r({0, 3, 0}, /*withGround=*/false);
        rig::box(r.engine, "Ground", {0, -0.5f, 0}, {60, 1, 60}, rig::kGroundLayer);
        engine::SceneObject& rampObject = r.engine.createObject("Ramp");
        auto& ramp = rampObject.addComponent<game::VerticalRamp>();
        ramp.TransferSpline =
            line(r.engine, "Transfer", {6, 3, -1}, {6, 3, 1}).ref<engine::SplineContainer>();
        ramp.LandingSpline =
            line(r.engine, "Landing", {-2, 3, 0.5f}, {2, 3, 0.5f}).ref<engine::SplineContainer>();
        r.frames(1);
        Controller& c = *r.controller;
        r.rb->setUseGravity(false);
        ride(r, {0, k.rise, 0.5f});
        c.timeOnGround = k.groundTime;
        c.shouldSwitchAfterLandRamp = k.switchPending;
        c.jumpRequested = k.jump;
        c.transferRequested = k.transfer;
        c.lastVerticalRamp = engine::ComponentRef<game::VerticalRamp>();
        if (k.onRamp) c.lastVerticalRamp = ramp.ref<game::VerticalRamp>();
        ControllerTestAccess::lastRampNormal(c) = normalAt(k.rampAngle);
        c.HandleAirExitEvent();

        EXPECT_FALSE(c.isGrounded);
        EXPECT_EQ(c.shouldLandTransfer, k.expectTransfer)
            << k.rampAngle << " " << k.jump << " " << k.transfer;
        EXPECT_EQ(c.shouldLandOnRamp, k.expectReturn) << k.rampAngle << " " << k.jump << " " << k.transfer;
        const Vec3 v = r.rb->velocity();
        if (k.expectTransfer) {
            EXPECT_GT(v.x, 0.5f) << "launched toward the transfer line";
            EXPECT_TRUE(c.landingUpHelper == Vec3::up());
        } else if (k.expectReturn) {
            EXPECT_NEAR(v.x, 0.0f, 1e-4f) << "the landing line's nearest point lies straight ahead";
            EXPECT_GT(v.y, 0.0f);
        } else {
            EXPECT_TRUE(v == Vec3(0, k.rise, 0.5f) / 1.3f)
                << "neither: no rail, so the speed is cut " << k.groundTime << " " << k.rise << " "
                << k.switchPending << " " << k.onRamp;
        }
    }
}

TEST(ControllerTakeOff, ATransferFromARampWithoutATransferLineHopsBackAndSetsBothFlags) {
    rig::RiderRig r({0, 3, 0}, /*withGround=*/false);
    rig::box(r.engine, "Ground", {0, -0.5f, 0}, {60, 1, 60}, rig::kGroundLayer);
    engine::SceneObject& rampObject = r.engine.createObject("Ramp");
    auto& ramp = rampObject.addComponent<game::VerticalRamp>();
    r.frames(1);
    Controller& c = *r.controller;
    struct Case {
        float rise;   // m/s
        float height; // expected hop height (m)
    };
    for (const Case& k : {Case{4, 2}, Case{0.4f, 0.5f}, Case{10, 3}}) {
        ride(r, {0, k.rise, 1});
        r.body->setPosition({0, 3, 0});
        c.shouldLandOnRamp = false;
        c.shouldLandTransfer = false;
        c.transferRequested = true;
        c.lastVerticalRamp = ramp.ref<game::VerticalRamp>();
        ControllerTestAccess::lastRampNormal(c) = Vec3::forward();
        c.HandleAirExitEvent();
        EXPECT_TRUE(c.shouldLandTransfer);
        EXPECT_TRUE(c.shouldLandOnRamp);
        EXPECT_NEAR(r.rb->velocity().y, std::sqrt(2.0f * 9.81f * k.height), 1e-3f) << k.rise;
    }
}

TEST(ControllerTakeOff, ARailWithinFourMetresOfHeightIsPlannedAndOneFurtherIsCut) {
    struct Case {
        float riderHeight; // m; the rail lies at 1 m
        bool planned;
    };
    for (const Case& k : {Case{4.9f, true}, Case{5.0f, false}}) {
        rig::RiderRig r({0, k.riderHeight, 0}, /*withGround=*/false);
        rig::box(r.engine, "Ground", {0, -0.5f, 0}, {60, 1, 60}, rig::kGroundLayer);
        rig::rail(r.engine, "Rail", {0, 1, -2}, {0, 1, 8});
        r.frames(1);
        Controller& c = *r.controller;
        r.body->setPosition({0, k.riderHeight, 0});
        // A small rise keeps the predicted path's step points clear of the ground's surface.
        ride(r, {0, 0.2f, 2});
        ControllerTestAccess::lastRampNormal(c) = Vec3::up();
        engine::Log::clear();
        c.HandleAirExitEvent();
        EXPECT_EQ(c.shouldLandGrind, k.planned) << k.riderHeight;
        const Vec3 v = r.rb->velocity();
        // The plan reaches the rail in 1 s: its vertical speed is (dy + g/2) / 1.
        const float planVy = (1.0f - k.riderHeight) + 0.5f * 9.81f;
        EXPECT_NEAR(v.y, k.planned ? planVy : planVy / 1.3f, 0.05f);
        bool logged = false;
        for (const std::string& line : engine::Log::lines())
            logged |= line.rfind("distance ", 0) == 0;
        EXPECT_TRUE(logged);
    }
}

TEST(ControllerTakeOff, NoPredictedLandingMeansNoRailSearchAtTheOrigin) {
    // High above nothing, with a rail at the world origin: the zero landing point is no place.
    rig::RiderRig r({50, 300, 50}, /*withGround=*/false);
    rig::rail(r.engine, "OriginRail", {0, 0, -3}, {0, 0, 3});
    r.frames(1);
    Controller& c = *r.controller;
    ride(r, {1, 0, 2});
    ControllerTestAccess::lastRampNormal(c) = Vec3::up();
    c.HandleAirExitEvent();
    EXPECT_FALSE(c.shouldLandGrind);
    EXPECT_TRUE(r.rb->velocity() == Vec3(1, 0, 2) / 1.3f);
}

TEST(ControllerTakeOff, TakeOffResetsTheAirStateAndBanks) {
    rig::RiderRig r;
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    c.secondTrickCommand = game::SecondTrickCommand::BarSpin;
    c.jumpRequested = true;
    c.timeInAir = 2.0f;
    r.bike->AirSpin = 0.5f;
    r.particles->setActive(true);
    r.output->airRotationSession.AddSpecialTrick("A");
    r.rb->setVelocity({0, 0, 3});
    c.HandleAirExitEvent();
    EXPECT_EQ(c.secondTrickCommand, game::SecondTrickCommand::None);
    EXPECT_EQ(r.state(), 3);
    EXPECT_FLOAT_EQ(r.bike->AirSpin, 0.0f);
    EXPECT_FLOAT_EQ(r.bike->BikeJump, 1.0f);
    EXPECT_FLOAT_EQ(r.bike->OscillationSpeed, 0.0f);
    EXPECT_FLOAT_EQ(c.timeInAir, 0.0f);
    EXPECT_FALSE(r.particles->activeSelf());
    EXPECT_EQ(c.currentGrdiningRailSpline.get(), nullptr);
    EXPECT_EQ(r.output->points, 33);
    EXPECT_TRUE(r.rb->velocity() == Vec3(0, 0, 3) / 1.3f);
}

TEST(ControllerTakeOff, RidingOffAFlatEdgeCutsTheSpeedInTheTakeOffStep) {
    // A deck ending at z = 4, nothing beyond it: the rider rolls off the edge at 8 m/s.
    rig::RiderRig r({0, 0, 0}, /*withGround=*/false);
    rig::box(r.engine, "Deck", {0, -0.5f, -6}, {4, 1, 20}, rig::kGroundLayer);
    ASSERT_TRUE(r.settle());
    Controller& c = *r.controller;
    r.rb->setVelocity({0, 0, 8});
    Vec3 lastGround = r.rb->velocity();
    for (int i = 0; i < 100 && c.isGrounded; ++i) {
        lastGround = r.rb->velocity();
        r.frames(1);
    }
    ASSERT_FALSE(c.isGrounded) << "the rider never left the deck";
    ASSERT_GT(c.groundVelocity.z, 2.0f) << "still rolling at the edge";
    // The take-off step divides the velocity by 1.3; one step of air movement follows in the same
    // physics step, so the comparison leaves room for that.
    const float ratio = r.rb->velocity().z / c.groundVelocity.z;
    EXPECT_NEAR(ratio, 1.0f / 1.3f, 0.03f) << lastGround.z << " " << r.rb->velocity().z;
    EXPECT_FALSE(c.shouldLandGrind);
}
