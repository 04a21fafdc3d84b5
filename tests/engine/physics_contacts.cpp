// Contact and trigger callbacks (once per touching episode, after the step, in a stable order) and
// the layer switch.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

// Writes every callback it gets into a shared log, in order.
class Recorder : public Component {
    ENGINE_COMPONENT(Recorder)

  public:
    explicit Recorder(std::vector<std::string>* log = nullptr) : log_(log) {}
    void onPhysicsStep() override {
        if (log_) log_->push_back("step");
    }
    void onCollisionBegin(const Collision& c) override {
        ++collisions;
        last = c;
        if (log_) log_->push_back("collision " + object().name() + " with " + c.object->name());
    }
    void onTriggerBegin(Collider& other) override {
        ++triggers;
        lastTrigger = &other;
        if (log_) log_->push_back("trigger " + object().name() + " with " + other.object().name());
    }
    int collisions = 0;
    int triggers = 0;
    Collision last;
    Collider* lastTrigger = nullptr;

  private:
    std::vector<std::string>* log_;
};

BoxCollider& groundBox(Engine& e, int layer = 0) {
    SceneObject& o = e.createObject("Ground");
    o.setPosition({0, -0.5f, 0});
    o.setLayer(layer);
    auto& box = o.addComponent<BoxCollider>();
    box.setSize({20, 1, 20});
    return box;
}

RigidBody& fallingBall(Engine& e, Vec3 at, int layer = 0) {
    SceneObject& o = e.createObject("Ball");
    o.setPosition(at);
    o.setLayer(layer);
    o.addComponent<SphereCollider>().setRadius(0.5f);
    return o.addComponent<RigidBody>();
}

void run(Engine& e, int steps) {
    for (int i = 0; i < steps; ++i)
        e.advanceFrame(kStep);
}

TEST(PhysicsContacts, CollisionBeginOncePerEpisodeAfterTheStep) {
    Engine e;
    std::vector<std::string> log;
    BoxCollider& ground = groundBox(e);
    auto& groundRec = ground.object().addComponent<Recorder>();
    RigidBody& ball = fallingBall(e, {0, 1.0f, 0});
    auto& ballRec = ball.object().addComponent<Recorder>(&log);

    run(e, 100); // falls 0.5 m, lands, rests
    ASSERT_EQ(ballRec.collisions, 1);
    EXPECT_EQ(groundRec.collisions, 1);
    EXPECT_EQ(ballRec.last.collider, &ground);
    EXPECT_EQ(ballRec.last.object, &ground.object());
    EXPECT_NEAR(ballRec.last.normal.y, 1.0f, 1e-3f); // toward the receiver
    EXPECT_NEAR(groundRec.last.normal.y, -1.0f, 1e-3f);
    EXPECT_EQ(groundRec.last.object, &ball.object());
    // The begin came after a step's simulation and before the next step's callbacks, and the
    // receiver saw the pose of that step (already touching).
    const auto it = std::find(log.begin(), log.end(), "collision Ball with Ground");
    ASSERT_NE(it, log.end());
    ASSERT_NE(it, log.begin());
    EXPECT_EQ(*(it - 1), "step");
    EXPECT_LT(ballRec.last.point.y, 0.02f);

    // Lift it clear; it falls back: a second episode.
    ball.setPosition({0, 1.0f, 0});
    ball.setVelocity({});
    run(e, 5);
    EXPECT_EQ(ballRec.collisions, 1);
    run(e, 60);
    EXPECT_EQ(ballRec.collisions, 2);
    EXPECT_EQ(groundRec.collisions, 2);
    // A disabled collider takes part in nothing; enabled again it begins a new episode.
    ground.setEnabled(false);
    run(e, 1);
    ball.setPosition({0, 0.5f, 0});
    ball.setVelocity({});
    ground.setEnabled(true);
    run(e, 2);
    EXPECT_EQ(ballRec.collisions, 3);
}

TEST(PhysicsContacts, BeginsOfOneStepComeInColliderOrder) {
    // Pairs go by the order their colliders entered the world, the earlier collider of a pair
    // first. The names and places are shuffled against that order, so no other order fits.
    auto firstStep = [] {
        Engine e;
        std::vector<std::string> log;
        for (auto [name, x] : {std::pair{"C", 0.0f}, {"A", 0.99f}, {"B", -3.0f}}) {
            RigidBody& ball = fallingBall(e, {x, 0.49f, 0}); // all touching from the start
            ball.object().setName(name);
            ball.object().addComponent<Recorder>(&log);
        }
        groundBox(e).object().addComponent<Recorder>(&log);
        e.advanceFrame(kStep);
        std::erase(log, "step");
        return log;
    };
    const std::vector<std::string> expected = {
        "collision C with A",      "collision A with C",      "collision C with Ground",
        "collision Ground with C", "collision A with Ground", "collision Ground with A",
        "collision B with Ground", "collision Ground with B",
    };
    EXPECT_EQ(firstStep(), expected);
    EXPECT_EQ(firstStep(), expected); // and again in a fresh engine
}

TEST(PhysicsContacts, LayerSwitchLetsBodiesPassAndCollideAgain) {
    Engine e;
    groundBox(e, 6);
    RigidBody& ball = fallingBall(e, {0, 2.0f, 0}, 0);
    auto& rec = ball.object().addComponent<Recorder>();

    Physics::setLayerCollision(e, 0, 6, false);
    EXPECT_FALSE(Physics::getLayerCollision(e, 6, 0));
    run(e, 50); // 1 s of free fall from 2 m
    EXPECT_LT(ball.position().y, -2.0f);
    EXPECT_EQ(rec.collisions, 0);

    Physics::setLayerCollision(e, 0, 6, true);
    ball.setPosition({0, 2.0f, 0});
    ball.setVelocity({});
    run(e, 100);
    EXPECT_NEAR(ball.position().y, 0.5f, 0.03f);
    EXPECT_EQ(rec.collisions, 1);

    // Resting pair switched off: it drops through at once.
    Physics::setLayerCollision(e, 6, 0, false);
    run(e, 10);
    EXPECT_LT(ball.position().y, 0.3f);
    // Other layers are untouched by the switch.
    EXPECT_TRUE(Physics::getLayerCollision(e, 0, 3));
}

TEST(PhysicsContacts, KinematicTriggerEnteringAStaticBox) {
    Engine e;
    BoxCollider& wall = groundBox(e, 3);
    auto& wallRec = wall.object().addComponent<Recorder>();
    SceneObject& sensorObj = e.createObject("Sensor");
    sensorObj.setPosition({0, 3, 0});
    sensorObj.setLayer(7);
    auto& sensor = sensorObj.addComponent<SphereCollider>();
    sensor.setRadius(0.25f);
    sensor.setTrigger(true);
    auto& body = sensorObj.addComponent<RigidBody>();
    body.setKinematic(true);
    auto& sensorRec = sensorObj.addComponent<Recorder>();

    // Down 0.5 m per step: the sphere's bottom passes y = 0 between steps 5 and 6.
    for (int i = 1; i <= 10; ++i) {
        body.movePosition({0, 3.0f - 0.5f * float(i), 0});
        e.advanceFrame(kStep);
    }
    EXPECT_EQ(sensorRec.triggers, 1);
    EXPECT_EQ(sensorRec.lastTrigger, &wall);
    EXPECT_EQ(wallRec.triggers, 1);
    EXPECT_EQ(wallRec.lastTrigger, &sensor);
    EXPECT_EQ(sensorRec.collisions + wallRec.collisions, 0); // triggers never collide

    // Out and in again: a new begin.
    body.movePosition({0, 3, 0});
    run(e, 2);
    body.movePosition({0, 0, 0});
    run(e, 2);
    EXPECT_EQ(sensorRec.triggers, 2);
}

TEST(PhysicsContacts, TriggerOfAMovingBodyAndKilledRagdollPart) {
    Engine e;
    groundBox(e, 3);
    // A kinematic "bone" with a trigger collider, as the rider's parts are while alive.
    SceneObject& bone = e.createObject("Bone");
    bone.setPosition({0, 0.2f, 0});
    bone.setLayer(7);
    auto& part = bone.addComponent<SphereCollider>();
    part.setRadius(0.25f);
    part.setTrigger(true);
    auto& body = bone.addComponent<RigidBody>();
    body.setKinematic(true);
    auto& rec = bone.addComponent<Recorder>();
    run(e, 1);
    EXPECT_EQ(rec.triggers, 1);
    // Made dynamic and solid: it now rests on the ground and reports one collision begin.
    body.setKinematic(false);
    part.setTrigger(false);
    run(e, 50);
    EXPECT_EQ(rec.collisions, 1);
    EXPECT_NEAR(bone.position().y, 0.25f, 0.03f);
}

TEST(PhysicsContacts, KinematicSolidAndCompoundChildrenReportBegins) {
    Engine e;
    BoxCollider& ground = groundBox(e, 3);
    auto& groundRec = ground.object().addComponent<Recorder>();
    // A kinematic solid body moved into a static box reports a collision on both sides.
    SceneObject& pusher = e.createObject("Pusher");
    pusher.setPosition({5, 2, 0});
    pusher.addComponent<SphereCollider>().setRadius(0.5f);
    auto& kin = pusher.addComponent<RigidBody>();
    kin.setKinematic(true);
    auto& pusherRec = pusher.addComponent<Recorder>();
    // A body with two wheel spheres on child objects lands: one begin per wheel, on the body's object.
    SceneObject& bike = e.createObject("Bike");
    bike.setPosition({-5, 1, 0});
    std::vector<Collider*> wheels;
    for (float z : {0.5f, -0.5f}) {
        SceneObject& w = e.createObject("Wheel", &bike);
        w.setLocalPosition({0, 0.26f, z});
        auto& sphere = w.addComponent<SphereCollider>();
        sphere.setRadius(0.26f);
        wheels.push_back(&sphere);
    }
    auto& body = bike.addComponent<RigidBody>();
    body.setFreezeRotation(true);
    auto& bikeRec = bike.addComponent<Recorder>();

    for (int i = 1; i <= 4; ++i) {
        kin.movePosition({5, 2.0f - 0.5f * float(i), 0});
        e.advanceFrame(kStep);
    }
    run(e, 60);
    EXPECT_EQ(pusherRec.collisions, 1);
    EXPECT_EQ(pusherRec.last.collider, &ground);
    EXPECT_EQ(bikeRec.collisions, 2);
    EXPECT_EQ(bikeRec.last.object, &ground.object());
    EXPECT_EQ(groundRec.collisions, 3);
    EXPECT_EQ(groundRec.last.object, &bike); // the body's object, not the wheel's
    const Collider* lastWheel = groundRec.last.collider;
    EXPECT_TRUE(lastWheel == wheels[0] || lastWheel == wheels[1]);
}

} // namespace
