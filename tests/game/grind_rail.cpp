// Rail grinding: the advance along a 12-unit rail, the end in the first step, the hop latch and
// its release priority, the hop velocities, and the collider and layer switch-offs with their
// restore (also when the scene ends during the wait).
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "engine/input/InputSystem.h"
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
    r.stick({0, 0});
    r.frames(1);
    EXPECT_FALSE(r.controller->isGrinding);
    EXPECT_EQ(r.hop(), "none");
    EXPECT_FALSE(r.railCollider->enabled()) << "a sideways hop switches the rail's collider off";
    EXPECT_TRUE(r.layersCollide());
}

TEST(GrindRail, SidewaysHopsDropTheRailVelocityForOneMetrePerSecondSideways) {
    // The body faces +z along a rail whose up is world up: right is +x, forward +z. The rail's own
    // velocity only scales the forward boost; it is not carried into the hop.
    for (auto [stick, side] : {std::pair{Vec2{-1, 0}, -1.0f}, {Vec2{1, 0}, 1.0f}}) {
        OnRail r;
        r.stick(stick);
        r.frames(10);
        ASSERT_TRUE(engine::angle(r.body->forward(), Vec3::forward()) < 0.01f);
        const float s = r.rb->velocity().magnitude();
        ASSERT_NEAR(s, 6.0f, 0.05f);
        r.stick({0, 0});
        r.frames(1);
        ASSERT_FALSE(r.controller->isGrinding);
        const Vec3 v = r.rb->velocity();
        EXPECT_NEAR(v.x, side, 0.02f) << side;
        EXPECT_NEAR(v.y, kKick, 0.02f) << side;
        EXPECT_NEAR(v.z, 0.2f * s, 0.02f) << side;
    }
}

TEST(GrindRail, AGentleStickPushThenReleaseHops) {
    // A gamepad push well short of full (0.4 through the 0.15 dead zone) latches a direction; its
    // release must still be seen, or the rider would ride on to the rail's end.
    OnRail r;
    auto& input = r.engine.system<engine::InputSystem>();
    input.setControl("<Gamepad>/leftStick/x", 0.4f);
    r.frames(3);
    ASSERT_EQ(r.hop(), "right");
    const auto controls = r.engine.assets().load<engine::ActionSet>("data/RiderControls.actions.json");
    ASSERT_LT(controls->find("Move")->readVec2().magnitude(), 0.5f) << "below the default press threshold";
    input.setControl("<Gamepad>/leftStick/x", 0.0f);
    r.frames(1);
    EXPECT_FALSE(r.controller->isGrinding);
    EXPECT_FALSE(r.railCollider->enabled()) << "the sideways hop, not the rail end";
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
}

TEST(GrindRail, LayerSwitchOffLastsTwoTenthsOfScaledTime) {
    // Off for ten steps of 0.02 s after the hop frame, however long a pause in between lasts.
    for (int pauseFrames : {0, 30}) {
        OnRail r;
        r.stick({0, -1});
        r.frames(3);
        r.stick({0, 0});
        r.frames(1);
        ASSERT_FALSE(r.controller->isGrinding);
        ASSERT_FALSE(r.layersCollide());
        r.frames(5);
        r.engine.time().setTimeScale(0.0f);
        for (int i = 0; i < pauseFrames; ++i)
            r.engine.advanceFrame(0.02f);
        EXPECT_FALSE(r.layersCollide()) << "a pause holds the switch-off";
        r.engine.time().setTimeScale(1.0f);
        r.frames(4);
        EXPECT_FALSE(r.layersCollide()) << "9 steps after the hop, pause " << pauseFrames;
        r.frames(2);
        EXPECT_TRUE(r.layersCollide()) << "11 steps after the hop, pause " << pauseFrames;
    }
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

TEST(GrindRail, LeavingTheSceneDuringTheLayerSwitchOffRestoresIt) {
    // Restart or quit from the pause menu loads another scene while the routine still waits.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("grind_home_" + std::to_string(::getpid()) + ".scene.json");
    std::ofstream(home) << R"({ "name": "Home", "objects": [ { "id": "cam", "name": "Camera" } ] })";
    for (bool paused : {true, false}) {
        OnRail r;
        r.stick({0, 1});
        r.frames(2);
        r.stick({0, 0});
        r.frames(1);
        ASSERT_FALSE(r.layersCollide());
        if (paused) r.engine.time().setTimeScale(0.0f);
        r.frames(3);
        ASSERT_FALSE(r.layersCollide());
        r.engine.loadSceneFile(home);
        ASSERT_EQ(r.engine.findObject("RidingBody"), nullptr);
        EXPECT_TRUE(r.layersCollide()) << (paused ? "paused" : "running");
        r.engine.time().setTimeScale(1.0f);
        r.frames(20);
        EXPECT_TRUE(r.layersCollide()) << "nothing switches them off later";
    }
    std::filesystem::remove(home);
}

TEST(GrindRail, ColliderRoutineLeavesADestroyedRailColliderAlone) {
    OnRail r(-0.5f, {0, 0, -1});
    r.frames(1);
    ASSERT_FALSE(r.railCollider->enabled());
    // Keep the collider's memory alive past its destruction, so a stale write would show.
    std::shared_ptr<engine::Component> kept;
    for (const auto& c : r.railObject->components())
        if (c.get() == r.railCollider) kept = c;
    ASSERT_TRUE(kept);
    r.engine.destroyImmediate(*r.railObject);
    r.frames(60); // the routine's second step finds the collider gone
    EXPECT_FALSE(kept->enabled()) << "a destroyed collider is not switched back on";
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

    // An object without a collider has nothing to switch off: the crash rule is not armed.
    engine::SceneObject& bare = r.engine.createObject("Bare");
    ControllerTestAccess::currentGrdiningObject(*r.controller) = bare.ref();
    r.controller->startRoutine(r.controller->DisableCurrentGrdiningObjectCollider());
    EXPECT_TRUE(r.controller->secondtrickcomplete);
    r.frames(1);
    EXPECT_EQ(r.controller->routineCount(), 0u);
}

} // namespace
