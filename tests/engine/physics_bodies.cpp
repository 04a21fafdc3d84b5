// Rigid-body motion: force modes, kinematic moves and their velocity, the centre of mass, the
// angular speed clamp and the kinematic switch, against hand-computed answers.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

constexpr float kStep = 0.02f;

void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

// A 2 kg ball of radius 0.5 m floating in space: inertia 0.4 m r^2 = 0.2 kg m^2 on every axis.
struct Ball {
    explicit Ball(Engine& e, Quat rotation = Quat::identity()) : object(e.createObject("Ball")) {
        object.setRotation(rotation);
        object.addComponent<SphereCollider>().setRadius(0.5f);
        body = &object.addComponent<RigidBody>();
        body->setMass(2.0f);
        body->setUseGravity(false);
        body->setAngularDrag(0.0f);
        body->setMaxAngularVelocity(100.0f);
    }
    SceneObject& object;
    RigidBody* body = nullptr;
};

TEST(PhysicsBodies, ForceModesAfterOneStep) {
    struct Case {
        const char* what;
        bool torque, relative;
        Vec3 amount;
        ForceMode mode;
        Vec3 expected; // velocity (m/s) or angular velocity (rad/s) after one 0.02 s step
    };
    const Case cases[] = {
        {"force", false, false, {10, 0, 0}, ForceMode::Force, {0.1f, 0, 0}},               // 10 / 2 * 0.02
        {"acceleration", false, false, {10, 0, 0}, ForceMode::Acceleration, {0.2f, 0, 0}}, // 10 * 0.02
        {"impulse", false, false, {10, 0, 0}, ForceMode::Impulse, {5, 0, 0}},              // 10 / 2
        {"velocity change", false, false, {10, 0, 0}, ForceMode::VelocityChange, {10, 0, 0}},
        {"relative force turns with the body",
         false,
         true,
         {10, 0, 0},
         ForceMode::VelocityChange,
         {0, 0, -10}},
        {"torque", true, false, {0, 2, 0}, ForceMode::Force, {0, 0.2f, 0}}, // 2 / 0.2 * 0.02
        {"angular acceleration", true, false, {0, 50, 0}, ForceMode::Acceleration, {0, 1, 0}}, // 50 * 0.02
        {"angular impulse", true, false, {0, 0.1f, 0}, ForceMode::Impulse, {0, 0.5f, 0}},      // 0.1 / 0.2
        {"angular velocity change", true, false, {0, 0, 3}, ForceMode::VelocityChange, {0, 0, 3}},
        // Body turned 90 degrees about up: its right axis is world -z.
        {"relative torque in body axes", true, true, {1, 0, 0}, ForceMode::Acceleration, {0, 0, -0.02f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        Ball ball(e, Quat::angleAxis(90, Vec3::up()));
        if (c.torque)
            c.relative ? ball.body->addRelativeTorque(c.amount, c.mode)
                       : ball.body->addTorque(c.amount, c.mode);
        else
            c.relative ? ball.body->addRelativeForce(c.amount, c.mode)
                       : ball.body->addForce(c.amount, c.mode);
        // Nothing happens before the step.
        expectVec(c.torque ? ball.body->angularVelocity() : ball.body->velocity(), Vec3::zero());
        e.advanceFrame(kStep);
        expectVec(c.torque ? ball.body->angularVelocity() : ball.body->velocity(), c.expected);
        expectVec(c.torque ? ball.body->velocity() : ball.body->angularVelocity(), Vec3::zero());
        // Forces last one step only.
        e.advanceFrame(kStep);
        expectVec(c.torque ? ball.body->angularVelocity() : ball.body->velocity(), c.expected);
    }
}

TEST(PhysicsBodies, TorqueOnATurnedBoxUsesItsMomentsInBodyAxes) {
    // A 12 kg box of 1 x 2 x 3 m: moments m (b^2 + c^2) / 12 = 13, 10 and 5 kg m^2 about its x, y
    // and z. Turned 90 degrees about up, its x axis is world -z and its z axis is world x, so a
    // moment taken about the wrong axis, or a torque left in the wrong space, changes the answer.
    struct Case {
        const char* what;
        bool relative;
        Vec3 torque; // N m (or N m s for an impulse)
        ForceMode mode;
        Vec3 expected; // world angular velocity after one 0.02 s step (rad/s)
    };
    const Case cases[] = {
        {"about body x", true, {13, 0, 0}, ForceMode::Force, {0, 0, -0.02f}},
        {"about body y", true, {0, 10, 0}, ForceMode::Force, {0, 0.02f, 0}},
        {"about body z", true, {0, 0, 5}, ForceMode::Force, {0.02f, 0, 0}},
        {"impulse about body z", true, {0, 0, 1}, ForceMode::Impulse, {0.2f, 0, 0}},
        {"about world z, which is body -x", false, {0, 0, 13}, ForceMode::Force, {0, 0, 0.02f}},
        {"about world x, which is body z", false, {5, 0, 0}, ForceMode::Force, {0.02f, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Engine e;
        SceneObject& o = e.createObject("Box");
        o.setRotation(Quat::angleAxis(90, Vec3::up()));
        o.addComponent<BoxCollider>().setSize({1, 2, 3});
        auto& body = o.addComponent<RigidBody>();
        body.setMass(12.0f);
        body.setUseGravity(false);
        body.setAngularDrag(0.0f);
        expectVec(body.inertiaTensor(), {13, 10, 5}, 1e-3f);
        c.relative ? body.addRelativeTorque(c.torque, c.mode) : body.addTorque(c.torque, c.mode);
        e.advanceFrame(kStep);
        expectVec(body.angularVelocity(), c.expected, 1e-5f);
    }
}

TEST(PhysicsBodies, AngularSpeedIsClampedDragDampsAndGravityPulls) {
    Engine e;
    Ball ball(e);
    ball.body->setMaxAngularVelocity(7.0f);
    ball.body->addRelativeTorque({0, 10000.0f * kStep, 0}, ForceMode::Acceleration); // +4 rad/s per step
    e.advanceFrame(kStep);
    EXPECT_NEAR(ball.body->angularVelocity().y, 4.0f, 1e-4f);
    ball.body->addRelativeTorque({0, 10000.0f * kStep, 0}, ForceMode::Acceleration);
    e.advanceFrame(kStep);
    EXPECT_NEAR(ball.body->angularVelocity().y, 7.0f, 1e-4f);

    ball.body->setAngularVelocity({});
    ball.body->setDrag(5.0f);
    ball.body->setVelocity({11, 0, 0});
    e.advanceFrame(kStep);
    EXPECT_NEAR(ball.body->velocity().x, 11.0f / (1.0f + kStep * 5.0f), 1e-4f); // 10 m/s

    ball.body->setDrag(0.0f);
    ball.body->setVelocity({});
    ball.body->setUseGravity(true);
    e.advanceFrame(kStep);
    EXPECT_NEAR(ball.body->velocity().y, -9.81f * kStep, 1e-4f);
    EXPECT_NEAR(ball.body->mass(), 2.0f, 0.0f);
    expectVec(ball.body->inertiaTensor(), {0.2f, 0.2f, 0.2f});
}

TEST(PhysicsBodies, KinematicMoveReportsItsVelocityAndKeepsItWhenMadeDynamic) {
    Engine e;
    Ball ball(e);
    ball.body->setKinematic(true);
    ball.body->setUseGravity(true);
    for (int i = 1; i <= 3; ++i) {
        ball.body->movePosition({float(i), 0, 0});
        e.advanceFrame(kStep);
        expectVec(ball.body->velocity(), {50, 0, 0}, 1e-2f);
        expectVec(ball.object.position(), {float(i), 0, 0});
    }
    // A kinematic turn: 90 degrees about up in one step = (pi / 2) / 0.02 rad/s.
    ball.body->moveRotation(Quat::angleAxis(90, Vec3::up()));
    ball.body->movePosition({4, 0, 0});
    e.advanceFrame(kStep);
    EXPECT_NEAR(ball.body->angularVelocity().y, 3.14159265f / 2 / kStep, 1e-2f);
    EXPECT_NEAR(angleBetween(ball.object.rotation(), Quat::angleAxis(90, Vec3::up())), 0.0f, 1e-2f);

    // A kinematic body ignores forces. The move issued before the switch still completes.
    ball.body->addForce({0, 1000, 0}, ForceMode::VelocityChange);
    ball.body->movePosition({4.5f, 0, 0});
    ball.body->setKinematic(false);
    expectVec(ball.body->velocity(), {50, 0, 0}, 1e-2f);
    expectVec(ball.body->position(), {4.5f, 0, 0});
    ball.body->setAngularVelocity({});
    e.advanceFrame(kStep);
    // Dynamic now: it keeps going at 50 m/s and gravity acts again.
    expectVec(ball.body->velocity(), {50, -9.81f * kStep, 0}, 1e-2f);
    EXPECT_NEAR(ball.object.position().x, 5.5f, 1e-2f);
}

TEST(PhysicsBodies, KinematicBodyFollowsItsObject) {
    Engine e;
    Ball ball(e);
    ball.body->setKinematic(true);
    e.advanceFrame(kStep);
    ball.object.setPosition({0, 0, 0.5f});
    e.advanceFrame(kStep);
    expectVec(ball.body->position(), {0, 0, 0.5f});
    expectVec(ball.body->velocity(), {0, 0, 25}, 1e-2f);
}

TEST(PhysicsBodies, CentreOfMassChangeLeavesThePoseAlone) {
    Engine e;
    SceneObject& o = e.createObject("Rider");
    o.setPosition({1, 2, 3});
    o.setRotation(Quat::angleAxis(30, Vec3::up()));
    auto& box = o.addComponent<BoxCollider>();
    box.setSize({0.5f, 1, 2});
    auto& body = o.addComponent<RigidBody>();
    body.setUseGravity(false);
    e.advanceFrame(kStep);
    const Quat q = o.rotation();

    for (Vec3 com : {Vec3{0, 0.09f, 0.07f}, Vec3{0, 1, 0.07f}, Vec3{0, 1, 0.07f}}) {
        body.setCenterOfMass(com);
        expectVec(body.centerOfMass(), com, 0.0f);
        expectVec(body.position(), {1, 2, 3});
        expectVec(body.worldCenterOfMass(), Vec3{1, 2, 3} + q * com);
        e.advanceFrame(kStep);
        expectVec(o.position(), {1, 2, 3});
        EXPECT_NEAR(angleBetween(o.rotation(), q), 0.0f, 1e-3f);
    }
    // A direct rotation turns the body about its pivot, not about the centre of mass.
    body.setRotation(Quat::angleAxis(90, Vec3::right()));
    expectVec(body.position(), {1, 2, 3});
    e.advanceFrame(kStep);
    expectVec(o.position(), {1, 2, 3});
    // Setting the position moves the pivot there.
    body.setPosition({0, 5, 0});
    expectVec(o.position(), {0, 5, 0});
    expectVec(body.position(), {0, 5, 0});
}

TEST(PhysicsBodies, FrozenRotationIgnoresTorqueButNotDirectWrites) {
    Engine e;
    Ball ball(e);
    ball.body->setFreezeRotation(true);
    ball.body->addTorque({0, 5, 0}, ForceMode::VelocityChange);
    e.advanceFrame(kStep);
    expectVec(ball.body->angularVelocity(), Vec3::zero());
    ball.body->setRotation(Quat::angleAxis(45, Vec3::up()));
    e.advanceFrame(kStep);
    EXPECT_NEAR(angleBetween(ball.object.rotation(), Quat::angleAxis(45, Vec3::up())), 0.0f, 1e-3f);
    ball.body->setFreezeRotation(false);
    ball.body->addTorque({0, 5, 0}, ForceMode::VelocityChange);
    e.advanceFrame(kStep);
    EXPECT_NEAR(ball.body->angularVelocity().y, 5.0f, 1e-4f);
}

TEST(PhysicsBodies, BodyFallsOntoGroundAndChildBodyIsSimulatedInWorldSpace) {
    Engine e;
    auto& ground = e.createObject("Ground").addComponent<BoxCollider>();
    ground.setSize({20, 1, 20});
    ground.object().setPosition({0, -0.5f, 0});
    SceneObject& parent = e.createObject("Carrier");
    parent.setPosition({0, 1, 0});
    SceneObject& child = e.createObject("Part", &parent);
    child.setLocalPosition({0, 1, 0});
    child.addComponent<SphereCollider>().setRadius(0.5f);
    auto& body = child.addComponent<RigidBody>();
    for (int i = 0; i < 150; ++i)
        e.advanceFrame(kStep);
    EXPECT_NEAR(child.position().y, 0.5f, 0.03f);
    EXPECT_LT(body.velocity().magnitude(), 0.05f);
    // Moving the parent by code carries the child's body along (a teleport).
    parent.setPosition({5, 1, 0});
    e.advanceFrame(kStep);
    EXPECT_NEAR(body.position().x, 5.0f, 1e-3f);
}

// A 50 x 50 m flat mesh of 0.5 m cells (20,000 triangles), front faces up.
std::shared_ptr<Mesh> finelyCutFloor() {
    constexpr int kCells = 100;
    auto m = std::make_shared<Mesh>();
    for (int z = 0; z <= kCells; ++z)
        for (int x = 0; x <= kCells; ++x)
            m->positions.push_back({x * 0.5f - 25.0f, 0, z * 0.5f - 5.0f});
    for (int z = 0; z < kCells; ++z)
        for (int x = 0; x < kCells; ++x) {
            const uint32_t i = static_cast<uint32_t>(z * (kCells + 1) + x), r = i + 1, u = i + kCells + 1,
                           ur = u + 1;
            m->indices.insert(m->indices.end(), {i, u, ur, i, ur, r});
        }
    return m;
}

TEST(PhysicsBodies, MeshSurfacesAreSmoothAndThinSurfacesHoldFastBodies) {
    Engine e;
    e.createObject("Floor").addComponent<MeshCollider>().setMesh(finelyCutFloor());
    // Two wheels sliding along at 12 m/s cross hundreds of triangle edges without a hop.
    SceneObject& bike = e.createObject("Bike");
    bike.setPosition({0.1f, 0, 0});
    for (float z : {0.5f, -0.5f}) {
        auto& wheel = bike.addComponent<SphereCollider>();
        wheel.setRadius(0.26f);
        wheel.setCenter({0, 0.26f, z});
    }
    auto& body = bike.addComponent<RigidBody>();
    body.setMass(80.0f);
    body.setFreezeRotation(true);
    for (int i = 0; i < 25; ++i)
        e.advanceFrame(kStep);
    body.setVelocity({0, 0, 12});
    float largestRise = 0.0f;
    for (int i = 0; i < 100; ++i) {
        e.advanceFrame(kStep);
        largestRise = std::max(largestRise, std::fabs(body.velocity().y));
    }
    EXPECT_LT(largestRise, 0.1f);
    EXPECT_GT(bike.position().z, 8.0f);

    // A 0.1 m ball at 40 m/s moves 0.8 m per step, four times its size: it still stops on the floor.
    SceneObject& pebble = e.createObject("Pebble");
    pebble.setPosition({-10, 3, 10});
    pebble.addComponent<SphereCollider>().setRadius(0.1f);
    auto& fast = pebble.addComponent<RigidBody>();
    fast.setVelocity({0, -40, 0});
    for (int i = 0; i < 30; ++i)
        e.advanceFrame(kStep);
    EXPECT_GT(pebble.position().y, 0.0f);
}

} // namespace
