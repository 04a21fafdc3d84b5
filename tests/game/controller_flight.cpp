// Flight planning: the rail search with its end snapping, aim and landing rotation, and the
// vertical-ramp flights toward a landing point.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "game/GAME/Scripts/GameMath.h"
#include "support/RiderRig.h"

using engine::Quat;
using engine::Vec3;
using game::Controller;
using game::RailLandingPlan;

namespace {

constexpr float kG = 9.81f;

RailLandingPlan planRail(Controller& c, Vec3 predictedLandingPoint) {
    return game::ControllerTestAccess::CheckForGrindingRail(c, predictedLandingPoint);
}

} // namespace

TEST(ControllerFlight, RailLandingsSnapNearTheEndsAndAimBesideTheRail) {
    // A rail 10 m long along +z at 1 m; the rider 3 m up, 4 m to the side, facing +z.
    rig::RiderRig r({4, 3, 0}, /*withGround=*/false);
    rig::rail(r.engine, "Rail", {0, 1, 0}, {0, 1, 10});
    r.frames(1);
    Controller& c = *r.controller;
    r.body->setPosition({4, 3, 0});
    struct Case {
        float landingT; // parameter of the predicted landing along the rail
        float aimedT;
    };
    const Case cases[] = {{0.1f, 0.02f}, {0.19f, 0.02f}, {0.21f, 0.21f},
                          {0.5f, 0.5f},  {0.98f, 0.98f}, {1.0f, 0.98f}};
    for (const Case& k : cases) {
        const RailLandingPlan plan = planRail(c, {0, 0, 10 * k.landingT});
        ASSERT_TRUE(plan.found) << k.landingT;
        EXPECT_NEAR(plan.railPoint.z, 10 * k.aimedT, 0.01f) << k.landingT;
        EXPECT_NEAR(plan.railPoint.y, 1.0f, 1e-4f);
        EXPECT_NEAR(plan.railPoint.x, 0.0f, 1e-4f);
        // 1 s to the aim point 0.05 m beside the rail centre (to the left of +z with up +y).
        const Vec3 side = engine::cross(Vec3::forward(), Vec3::up()).normalized();
        const Vec3 aim = plan.railPoint - side * 0.05f;
        EXPECT_NEAR(plan.velocity.x, aim.x - 4.0f, 1e-3f);
        EXPECT_NEAR(plan.velocity.y, (1.0f - 3.0f) + 0.5f * kG, 1e-3f);
        EXPECT_NEAR(plan.velocity.z, aim.z, 1e-3f);
        EXPECT_NEAR(engine::angleBetween(plan.rotation, Quat::identity()), 0.0f, 0.01f);
    }

    // Facing against the rail turns the landing round.
    r.body->setRotation(Quat::angleAxis(180.0f, Vec3::up()));
    EXPECT_NEAR(engine::angleBetween(planRail(c, {0, 0, 5}).rotation, Quat::angleAxis(180.0f, Vec3::up())),
                0.0f, 0.01f);
}

TEST(ControllerFlight, EndSnappingBoundsAreInclusive) {
    struct Case {
        float t;
        float aimed; // -1: aims where it landed
    };
    const Case cases[] = {{0.0f, 0.02f},  {0.1f, 0.02f},
                          {0.2f, 0.02f},  {std::nextafter(0.2f, 1.0f), -1},
                          {0.21f, -1},    {std::nextafter(0.98f, 0.0f), -1},
                          {0.98f, 0.98f}, {1.0f, 0.98f}};
    for (const Case& k : cases) {
        const std::optional<float> snapped = game::GameMath::RailEndSnap(k.t);
        EXPECT_EQ(snapped.has_value(), k.aimed >= 0) << k.t;
        if (snapped) {
            EXPECT_EQ(*snapped, k.aimed) << k.t;
        }
    }
}

TEST(ControllerFlight, ARiderCrossingTheRailSquarelyLandsAlongItsTangent) {
    // Facing +z over a rail along +x: f . n is exactly 0, which counts as facing along the tangent.
    rig::RiderRig r({0, 3, -4}, /*withGround=*/false);
    rig::rail(r.engine, "Cross", {-5, 1, 0}, {5, 1, 0});
    r.frames(1);
    Controller& c = *r.controller;
    r.body->setPositionAndRotation({0, 3, -4}, Quat::identity());
    ASSERT_EQ(engine::dot(r.body->forward().normalized(), Vec3::right()), 0.0f);
    const RailLandingPlan plan = planRail(c, {0.5f, 0, 0});
    ASSERT_TRUE(plan.found);
    EXPECT_NEAR(engine::angleBetween(plan.rotation, Quat::lookRotation(Vec3::right())), 0.0f, 0.01f);
}

TEST(ControllerFlight, ThePredictionOfABodyPullsItDownByAHundredOverItsMass) {
    for (const float mass : {50.0f, 200.0f}) {
        engine::Engine e;
        rig::quad(e, "Ground", {-100, 0, -100}, {100, 0, -100}, {100, 0, 100}, {-100, 0, 100},
                  rig::kGroundLayer);
        const Vec3 start{0, 5, 0};
        const Vec3 velocity{0, 2, 6};
        engine::SceneObject& o = e.createObject("Body");
        o.setPosition(start);
        auto& rb = o.addComponent<engine::RigidBody>();
        rb.setMass(mass);
        rb.setUseGravity(false);
        e.advanceFrame(rig::kStep);
        rb.setVelocity(velocity);
        const game::LandingPrediction p = game::GameMath::PredictLanding(rb, rig::kGroundMask);

        // The same flight in closed form: the first step point below the ground ends the segment
        // that hits, and the hit lies where that segment crosses y = 0.
        const Vec3 a = engine::Physics::gravity(e) + Vec3{0, -100.0f / mass, 0};
        Vec3 previous = start, expected = Vec3::zero();
        for (int i = 1; i <= 50; ++i) {
            const float t = 0.05f * static_cast<float>(i);
            const Vec3 point = start + velocity * t + a * (0.5f * t * t);
            if (point.y < 0.0f) {
                expected = previous + (point - previous) * (previous.y / (previous.y - point.y));
                break;
            }
            previous = point;
        }
        ASSERT_FALSE(expected == Vec3::zero());
        EXPECT_NEAR(p.landingPoint.x, expected.x, 1e-3f) << mass;
        EXPECT_NEAR(p.landingPoint.y, expected.y, 1e-3f) << mass;
        EXPECT_NEAR(p.landingPoint.z, expected.z, 1e-3f) << mass;
    }
}

TEST(ControllerFlight, ARailNeedsASplineAndAnExtruder) {
    rig::RiderRig r({4, 3, 0}, /*withGround=*/false);
    rig::rail(r.engine, "NoSpline", {0, 1, 0}, {0, 1, 10}, /*withSpline=*/false);
    rig::rail(r.engine, "NoExtruder", {20, 1, 0}, {20, 1, 10}, true, /*withExtruder=*/false);
    rig::box(r.engine, "Plain", {40, 1, 5}, {0.1f, 0.1f, 10}, rig::kRailLayer);
    r.frames(1);
    Controller& c = *r.controller;
    EXPECT_FALSE(planRail(c, {0, 0, 5}).found);
    EXPECT_FALSE(planRail(c, {20, 0, 5}).found);
    EXPECT_FALSE(planRail(c, {40, 0, 5}).found);
    EXPECT_FALSE(planRail(c, {60, 0, 5}).found) << "nothing below";
    const RailLandingPlan none = planRail(c, {60, 0, 5});
    EXPECT_TRUE(none.velocity == Vec3::zero());
    EXPECT_TRUE(none.rotation.sameAs(Quat::identity()));
}

TEST(ControllerFlight, RampReturnAndTransferAimAtTheGroundBelowTheLandingPoint) {
    rig::RiderRig r({0, 3, 0}, /*withGround=*/false);
    // Ground sloped 30 degrees under the landing point.
    const Quat q = Quat::angleAxis(30.0f, Vec3::right());
    rig::box(r.engine, "Slope", Vec3{0, 0, 6} + q * Vec3{0, -0.5f, 0}, {20, 1, 20}, rig::kGroundLayer, q);
    r.frames(1);
    Controller& c = *r.controller;
    r.body->setPosition({0, 3, 0});
    r.rb->setVelocity({0, 5, 0});

    c.shouldLandTransfer = false;
    c.HandleRampReturnExit({0, 1, 6}, 1.0f);
    const Vec3 ret = r.rb->velocity();
    EXPECT_NEAR(ret.y, std::sqrt(2 * kG * 1.0f), 1e-3f) << "peak 1 m above the start";
    EXPECT_NEAR(engine::angle(c.landingUpHelper, Vec3::up()), 30.0f, 0.01f);

    c.shouldLandTransfer = true;
    c.HandleRampReturnExit({0, 1, 6}, 1.0f);
    EXPECT_NEAR(r.rb->velocity().y, std::sqrt(2 * kG * 2.0f), 1e-3f) << "a transfer aims 1 m higher";

    // Nothing below the landing point: nothing changes.
    r.rb->setVelocity({1, 2, 3});
    c.landingUpHelper = {0, 0, 1};
    c.HandleRampReturnExit({100, 1, 100}, 1.0f);
    EXPECT_TRUE(r.rb->velocity() == Vec3(1, 2, 3));
    EXPECT_TRUE(c.landingUpHelper == Vec3(0, 0, 1));

    // No rise and a target level with the start: no flight time, so the velocity stays.
    rig::box(r.engine, "Deck", {0, 2.5f, 20}, {4, 1, 4}, rig::kGroundLayer);
    r.frames(1);
    r.body->setPosition({0, 3, 0});
    r.rb->setVelocity({1, 2, 3});
    c.shouldLandTransfer = false;
    c.HandleRampReturnExit({0, 3, 20}, 0.0f);
    EXPECT_TRUE(r.rb->velocity() == Vec3(1, 2, 3));
}
