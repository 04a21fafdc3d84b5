// Rail grinding: the advance along a 12-unit rail, the end in the first step, the hop latch and
// its release priority, the hop velocities, and the collider and layer switch-offs with their
// restore (also when the scene ends during the wait).
#include <gtest/gtest.h>

#include <cmath>

#include "engine/physics/Collider.h"
#include "engine/render/Camera.h"
#include "support/MoveRig.h"

using engine::Quat;
using engine::Vec2;
using engine::Vec3;
using game::ControllerTestAccess;

namespace {

constexpr float kKick = 6.264184f;

/// A rider placed grinding on a 12 m rail along +z at height 1 (from z 0 to z 12), with a main
/// camera looking along `cameraForward`.
struct OnRail : rig::RiderRig {
    engine::SceneObject* railObject = nullptr;
    engine::Collider* railCollider = nullptr;

    explicit OnRail(float startZ = 3.0f, Vec3 cameraForward = {0, 0, 1})
        : rig::RiderRig({0.05f, 1.0f, startZ}) {
        railObject = &rig::rail(engine, "Rail", {0, 1, 0}, {0, 1, 12});
        railCollider = railObject->getComponent<engine::Collider>();
        engine::SceneObject& cam = engine.createObject("MainCamera");
        cam.setTag(engine::Camera::kMainCameraTag);
        cam.setRotation(Quat::lookRotation(cameraForward));
        cam.addComponent<engine::Camera>();
        rb->setUseGravity(false);
        game::Controller& c = *controller;
        c.isGrounded = true;
        c.isGrinding = true;
        c.currentGrdiningRailSpline =
            railObject->getComponent<engine::SplineContainer>()->ref<engine::SplineContainer>();
        rb->setKinematic(true);
    }
    float t() { return ControllerTestAccess::splinetime(*controller); }
    std::string& hop() { return ControllerTestAccess::hopdir(*controller); }
    void stick(Vec2 v) { set("Move", v); }
    bool layersCollide() { return engine::Physics::getLayerCollision(engine, 0, 6); }
};

TEST(GrindRail, AdvancesOneHundredthPerStepOnATwelveUnitRail) {
    OnRail r(3.0f);
    r.frames(1);
    const float placed = r.t() - 0.01f;
    EXPECT_NEAR(placed, 0.25f, 0.01f) << "placed at the nearest point";
    for (int i = 0; i < 10; ++i)
        r.frames(1);
    EXPECT_NEAR(r.t(), placed + 0.11f, 1e-4f);
    EXPECT_EQ(ControllerTestAccess::splinetimesign(*r.controller), 1.0f);
    EXPECT_TRUE(r.controller->isGrinding);
    // Beside the rail by its radius, facing along it.
    EXPECT_NEAR(r.body->position().y, 1.0f, 1e-3f);
    EXPECT_NEAR(std::fabs(r.body->position().x), 0.05f, 1e-3f);
}

TEST(GrindRail, FacingAndTravelSenseAreChosenApart) {
    // The camera looks back along the rail: travel toward z 0, while the rider keeps facing +z.
    OnRail r(6.0f, {0, 0, -1});
    r.frames(1);
    EXPECT_EQ(ControllerTestAccess::splinetimesign(*r.controller), -1.0f);
    EXPECT_EQ(ControllerTestAccess::rotsign(*r.controller), 1.0f);
    const float t0 = r.t();
    r.frames(5);
    EXPECT_NEAR(r.t(), t0 - 0.05f, 1e-4f);
}

TEST(GrindRail, StartAtTheEndTravellingOutLeavesInTheFirstStep) {
    OnRail r(-0.5f, {0, 0, -1});
    r.frames(1);
    EXPECT_FALSE(r.controller->isGrinding);
    EXPECT_TRUE(r.controller->jumpRequested);
    EXPECT_FALSE(r.controller->jumpTriggered);
    EXPECT_FLOAT_EQ(r.bike->BikeJump, 1.0f);
    EXPECT_FALSE(r.rb->isKinematic());
    EXPECT_EQ(r.t(), -1.0f);
    EXPECT_EQ(ControllerTestAccess::splinetimesign(*r.controller), 0.0f);
    EXPECT_TRUE(r.controller->isGrounded) << "the take-off comes from the next contact check";
    EXPECT_FALSE(r.railCollider->enabled()) << "rail collider off for 1 s";
    r.frames(49);
    EXPECT_FALSE(r.railCollider->enabled());
    r.frames(2);
    EXPECT_TRUE(r.railCollider->enabled());
}

TEST(GrindRail, ParseGrindingHop) {
    struct Case {
        Vec2 stick;
        const char* hop;
    };
    const Case cases[] = {{{0, 0}, "none"},        {{0.5f, 0.5f}, "right"}, {{-0.5f, 0.5f}, "left"},
                          {{0, 1}, "forward"},     {{0, -1}, "backward"},   {{1e-6f, 0}, "none"},
                          {{0.2f, -0.1f}, "right"}};
    OnRail r;
    for (const Case& c : cases) {
        r.stick(c.stick);
        rig::poll(r);
        EXPECT_EQ(r.controller->ParseGrindingHop(), c.hop) << c.stick.x << "," << c.stick.y;
    }
}

TEST(GrindRail, FirstDirectionIsLatchedAndTheReleaseHopsThatWay) {
    OnRail r;
    r.stick({-1, 0});
    r.frames(3);
    r.stick({1, 0});
    r.frames(3);
    EXPECT_EQ(r.hop(), "left");
    EXPECT_TRUE(r.controller->isGrinding);
    const Vec3 right = r.body->right();
    r.stick({0, 0});
    r.frames(1);
    EXPECT_FALSE(r.controller->isGrinding);
    EXPECT_EQ(r.hop(), "none");
    EXPECT_FALSE(r.railCollider->enabled()) << "a sideways hop switches the rail's collider off";
    EXPECT_TRUE(r.layersCollide());
    const Vec3 v = r.rb->velocity();
    EXPECT_LT(engine::dot(v, right), -0.5f) << "one metre per second to the left";
    EXPECT_GT(v.y, 5.0f);
}

TEST(GrindRail, ReleaseWithoutAPushDoesNothing) {
    OnRail r;
    r.frames(3);
    r.stick({0, 0});
    r.frames(2);
    EXPECT_TRUE(r.controller->isGrinding);
    EXPECT_EQ(r.hop(), "none");
}

TEST(GrindRail, ForwardHopKeepsTheRailSpeedAddsTheKickAndLetsLayersPass) {
    OnRail r;
    r.stick({0, 1});
    r.frames(10);
    const Vec3 railVelocity = r.rb->velocity();
    EXPECT_NEAR(railVelocity.z, 6.0f, 0.05f) << "the kinematic ride reports its own velocity";
    r.stick({0, 0});
    r.frames(1);
    EXPECT_FALSE(r.controller->isGrinding);
    // Kick along the rail's up, the velocity itself as H, plus 0.2 S forward.
    const float s = railVelocity.magnitude();
    const Vec3 v = r.rb->velocity();
    EXPECT_NEAR(v.y, railVelocity.y + kKick, 0.05f);
    EXPECT_NEAR(v.z, railVelocity.z + 0.2f * s, 0.05f);
    EXPECT_TRUE(r.railCollider->enabled()) << "forward hops leave the rail's collider on";
    EXPECT_FALSE(r.layersCollide());
    r.frames(5);
    EXPECT_FALSE(r.layersCollide());
    r.engine.time().setTimeScale(0.0f);
    for (int i = 0; i < 30; ++i)
        r.engine.advanceFrame(0.02f);
    EXPECT_FALSE(r.layersCollide()) << "a pause holds the switch-off";
    r.engine.time().setTimeScale(1.0f);
    r.frames(6);
    EXPECT_TRUE(r.layersCollide());
}

TEST(GrindRail, ReleaseInTheStepThatPassesTheEndHops) {
    OnRail r(11.8f); // t 0.983: the second step passes 1
    r.stick({0, -1});
    r.frames(1);
    ASSERT_TRUE(r.controller->isGrinding);
    ASSERT_LT(r.t(), 1.0f);
    r.stick({0, 0});
    r.frames(1);
    EXPECT_FALSE(r.controller->isGrinding);
    EXPECT_FALSE(r.layersCollide()) << "the backward hop, not the rail end";
    EXPECT_TRUE(r.railCollider->enabled());
}

TEST(GrindRail, ReleaseInAFrameWithoutAPhysicsStepStillHops) {
    OnRail r;
    r.stick({1, 0});
    r.frames(2);
    r.stick({0, 0});
    r.engine.advanceFrame(0.005f); // no physics step in this frame
    EXPECT_TRUE(r.controller->isGrinding);
    r.engine.advanceFrame(0.02f);
    EXPECT_FALSE(r.controller->isGrinding);
}

TEST(GrindRail, SceneEndDuringTheLayerSwitchOffRestoresIt) {
    engine::Engine* e = nullptr;
    {
        OnRail r;
        e = &r.engine;
        r.stick({0, -1});
        r.frames(2);
        r.stick({0, 0});
        r.frames(1);
        ASSERT_FALSE(r.layersCollide());
        r.engine.time().setTimeScale(0.0f);
        r.frames(3);
        // The rider's scene ends while the routine still waits (a restart from the pause menu).
        r.engine.destroyImmediate(*r.body);
        EXPECT_TRUE(r.layersCollide());
    }
    (void)e;
}

TEST(GrindRail, ColliderRoutineSurvivesItsRailGoing) {
    OnRail r(-0.5f, {0, 0, -1});
    r.frames(1);
    ASSERT_FALSE(r.railCollider->enabled());
    r.engine.destroyImmediate(*r.railObject);
    r.frames(60); // the routine's second step finds no collider
    EXPECT_EQ(r.controller->routineCount(), 0u);
}

TEST(GrindRail, UnstartedGrindObjectRoutine) {
    OnRail r;
    r.controller->isGrinding = false;
    r.controller->setEnabled(false);
    r.frames(1);
    r.controller->startRoutine(r.controller->DisableCurrentGrdiningObjectCollider());
    EXPECT_TRUE(r.controller->secondtrickcomplete) << "no grinding object: restored at once";

    ControllerTestAccess::currentGrdiningObject(*r.controller) = r.railObject->ref();
    r.controller->startRoutine(r.controller->DisableCurrentGrdiningObjectCollider());
    EXPECT_FALSE(r.controller->secondtrickcomplete);
    EXPECT_FALSE(r.railCollider->enabled());
    r.frames(19);
    EXPECT_FALSE(r.railCollider->enabled());
    r.frames(2);
    EXPECT_TRUE(r.railCollider->enabled());
    EXPECT_TRUE(r.controller->secondtrickcomplete);
}

} // namespace
