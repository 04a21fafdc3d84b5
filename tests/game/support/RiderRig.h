#pragma once
// A riding body with its bike, probe boxes, rider and trick output on flat ground, built in code,
// for driving the rider controller through the engine with scripted input and a fixed step.
#include <memory>
#include <string>
#include <vector>

#include "engine/anim/AnimationController.h"
#include "engine/anim/AnimationGraph.h"
#include "engine/app/Engine.h"
#include "engine/input/ActionSet.h"
#include "engine/input/InputSystem.h"
#include "engine/log/Log.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"
#include "engine/scene/AssetStore.h"
#include "engine/spline/SplineContainer.h"
#include "engine/spline/SplineExtruder.h"
#include "game/GAME/Scripts/Bike.h"
#include "game/GAME/Scripts/Controller.h"
#include "game/GAME/Scripts/ControllerOutput.h"
#include "game/GAME/Scripts/Rider.h"
#include "game/GAME/Scripts/SoundController.h"
#include "game/GAME/Scripts/VerticalRamp.h"

namespace game {

/// Reaches the controller's private state in tests.
struct ControllerTestAccess {
    static SecondTrickCommand& nextTrickCommand(Controller& c) { return c.nextTrickCommand; }
    static engine::Vec3& turnNormal(Controller& c) { return c.turnNormal; }
    static engine::Vec3& lastRampNormal(Controller& c) { return c.lastRampNormal; }
    static engine::Vec3& lastRampHit(Controller& c) { return c.lastRampHit; }
    static engine::Quat& grindingLandRotation(Controller& c) { return c.grindingLandRotation; }
    static float& lastY(Controller& c) { return c.lastY; }
    static float& splinetime(Controller& c) { return c.splinetime; }
    static float& splinetimesign(Controller& c) { return c.splinetimesign; }
    static float& rotsign(Controller& c) { return c.rotsign; }
    static std::string& hopdir(Controller& c) { return c.hopdir; }
    static engine::Ref<engine::SceneObject>& currentGrdiningObject(Controller& c) {
        return c.currentGrdiningObject;
    }
    static RailLandingPlan CheckForGrindingRail(Controller& c, engine::Vec3 predictedLandingPoint) {
        return c.CheckForGrindingRail(predictedLandingPoint);
    }
};

} // namespace game

namespace rig {

using engine::Vec3;

constexpr int kGroundLayer = 3;
constexpr int kRampSurfaceLayer = 4;
constexpr int kRailLayer = 6;
constexpr int32_t kGroundMask = (1 << kGroundLayer) | (1 << kRampSurfaceLayer);
constexpr int32_t kRailMask = 1 << kRailLayer;
constexpr float kStep = 0.02f;

/// Counts the bike's one-shot sounds instead of playing them.
class RecordingSound : public game::SoundController {
  public:
    std::vector<std::string> plays; ///< "tire", "sqk", "kll", in call order.
    void PlayTireHit() override { plays.push_back("tire"); }
    void PlaySqk() override { plays.push_back("sqk"); }
    void Playkll() override { plays.push_back("kll"); }
};

/// The bike graph's parameters, with one empty state.
inline std::shared_ptr<engine::AnimationGraph> bikeGraph() {
    auto g = std::make_shared<engine::AnimationGraph>();
    for (const char* f : {"Turn", "OscillationSpeed", "RiderDown", "BikeJump", "AirSpin", "WheelsSpeed"}) {
        engine::ParameterDef p;
        p.name = f;
        g->parameters.push_back(p);
    }
    engine::ParameterDef state;
    state.name = "State";
    state.type = engine::ParameterType::Int;
    g->parameters.push_back(state);
    engine::AnimationLayer layer;
    layer.name = "Base";
    engine::AnimationState idle;
    idle.name = "Idle";
    layer.states.push_back(idle);
    g->layers.push_back(layer);
    return g;
}

/// A static box on a layer: `center` and `size` in m.
inline engine::SceneObject& box(engine::Engine& e, const std::string& name, Vec3 center, Vec3 size, int layer,
                                engine::Quat rotation = engine::Quat::identity()) {
    engine::SceneObject& o = e.createObject(name);
    o.setLayer(layer);
    o.setPositionAndRotation(center, rotation);
    o.addComponent<engine::BoxCollider>().setSize(size);
    return o;
}

/// A two-sided quad (corners in order round its edge, world m) as a static mesh collider: its
/// normals are exact, and it has none of a thin box's margin.
inline engine::SceneObject& quad(engine::Engine& e, const std::string& name, Vec3 a, Vec3 b, Vec3 c, Vec3 d,
                                 int layer) {
    engine::SceneObject& o = e.createObject(name);
    o.setLayer(layer);
    auto mesh = std::make_shared<engine::Mesh>();
    mesh->positions = {a, b, c, d};
    mesh->indices = {0, 1, 2, 0, 2, 3, 0, 2, 1, 0, 3, 2};
    mesh->markChanged();
    o.addComponent<engine::MeshCollider>().setMesh(mesh);
    return o;
}

/// A straight rail from `a` to `b` (world), radius 0.05 m, on the rail layer; the rail object sits at `a`.
inline engine::SceneObject& rail(engine::Engine& e, const std::string& name, Vec3 a, Vec3 b,
                                 bool withSpline = true, bool withExtruder = true, float width = 0.1f) {
    engine::SceneObject& o = e.createObject(name);
    o.setActive(false);
    o.setLayer(kRailLayer);
    o.setPosition(a);
    auto& c = o.addComponent<engine::SplineContainer>();
    if (withSpline) {
        const Vec3 pts[] = {Vec3::zero(), b - a};
        c.splines.push_back(engine::Spline::linear(pts));
    }
    if (withExtruder) o.addComponent<engine::SplineExtruder>();
    // A thin box along the rail as its collider.
    const Vec3 d = b - a;
    auto& col = o.addComponent<engine::BoxCollider>();
    col.setCenter(d * 0.5f);
    col.setSize({width + std::fabs(d.x), 0.1f + std::fabs(d.y), width + std::fabs(d.z)});
    o.setActive(true);
    return o;
}

/// The riding body on flat ground (top at y 0), facing +z, wheels resting on the ground.
struct RiderRig {
    engine::Engine engine;
    engine::SceneObject* ground = nullptr;
    engine::SceneObject* body = nullptr;
    engine::SceneObject* particles = nullptr;
    engine::RigidBody* rb = nullptr;
    game::Controller* controller = nullptr;
    game::Bike* bike = nullptr;
    game::Rider* rider = nullptr;
    game::ControllerOutput* output = nullptr;
    RecordingSound* sound = nullptr;
    engine::AnimationController* bikeAnim = nullptr;

    explicit RiderRig(Vec3 spawn = {0, 0, 0}, bool withGround = true) {
        engine::Log::clear();
        if (withGround) ground = &box(engine, "Ground", {0, -0.5f, 0}, {400, 1, 400}, kGroundLayer);

        engine::SceneObject& session = engine.createObject("GameSession");
        output = &session.addComponent<game::ControllerOutput>();

        engine::SceneObject& root = engine.createObject("RidingBody");
        body = &root;
        root.setActive(false);
        root.setPosition(spawn);
        rb = &root.addComponent<engine::RigidBody>();
        rb->setMass(80.0f);
        rb->setAngularDrag(6.0f);
        rb->setMaxAngularVelocity(7.0f);
        rb->setInertiaTensor({12, 10, 3});
        rb->setCanSleep(false);
        for (float z : {0.5f, -0.5f}) {
            engine::SceneObject& w = engine.createObject(z > 0 ? "WheelFront" : "WheelRear", &root);
            w.setLocalPosition({0, 0.26f, z});
            w.addComponent<engine::SphereCollider>().setRadius(0.26f);
        }

        engine::SceneObject& bikeObject = engine.createObject("Bike", &root);
        bikeAnim = &bikeObject.addComponent<engine::AnimationController>();
        bikeAnim->setGraph(bikeGraph());
        bike = &bikeObject.addComponent<game::Bike>();
        sound = &bikeObject.addComponent<RecordingSound>();
        const auto probe = [&](const char* name, float z, Vec3 size) {
            engine::SceneObject& p = engine.createObject(name, &bikeObject);
            p.setLayer(2);
            p.setLocalPosition({0, 0.26f, z});
            auto& c = p.addComponent<engine::BoxCollider>();
            c.setSize(size);
            c.setTrigger(true);
            return c.ref<engine::BoxCollider>();
        };
        bike->frontWheelBox = probe("FrontWheelBox", 0.5f, {0.08f, 0.52f, 0.30f});
        bike->rearWheelBox = probe("RearWheelBox", -0.5f, {0.08f, 0.52f, 0.30f});
        bike->frontPegBox = probe("FrontPegBox", 0.5f, {0.30f, 0.52f, 0.04f});
        bike->rearPegBox = probe("RearPegBox", -0.5f, {0.30f, 0.52f, 0.04f});
        particles = &engine.createObject("GrindingParticles", &bikeObject);
        particles->setActive(false);

        engine::SceneObject& riderObject = engine.createObject("Rider", &root);
        rider = &riderObject.addComponent<game::Rider>();

        controller = &root.addComponent<game::Controller>();
        controller->inputActions.set(
            engine.assets().load<engine::ActionSet>("data/RiderControls.actions.json"));
        controller->groundLayer = kGroundMask;
        controller->grindingLayer = kRailMask;
        controller->rider = rider->ref<game::Rider>();
        controller->bike = bike->ref<game::Bike>();
        controller->controllerOutput = output->ref<game::ControllerOutput>();
        controller->GrindingParticles = particles->ref();
        root.setActive(true);
    }

    /// Holds a scripted value on an action until set again.
    void set(const std::string& action, float v) {
        engine.system<engine::InputSystem>().setScriptValue(action, v);
    }
    void set(const std::string& action, engine::Vec2 v) {
        engine.system<engine::InputSystem>().setScriptValue(action, v);
    }

    /// Runs frames of one physics step each.
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            engine.advanceFrame(kStep);
    }
    /// Runs frames until the rider has touched down (at most `limit`); true when it did.
    bool settle(int limit = 200) {
        for (int i = 0; i < limit && !controller->isGrounded; ++i)
            frames(1);
        return controller->isGrounded;
    }
    int state() const { return bikeAnim->getInteger("State"); }
};

} // namespace rig
