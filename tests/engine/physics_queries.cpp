// Queries through the component front end: collider geometry (centre, scale, rotation), the
// hit-object rule, masks, the inside-start rule, triggers and enabled flags.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/MeshCollider.h"
#include "engine/physics/Physics.h"
#include "engine/physics/RigidBody.h"
#include "engine/physics/SphereCollider.h"

using namespace engine;

namespace {

void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

SceneObject& place(Engine& e, const char* name, Vec3 at, SceneObject* parent = nullptr, int layer = 0) {
    SceneObject& o = e.createObject(name, parent);
    o.setPosition(at);
    o.setLayer(layer);
    return o;
}

// A 4 x 4 m square at y = 0 in its object's space, front face up.
std::shared_ptr<Mesh> quad() {
    auto m = std::make_shared<Mesh>();
    m->positions = {{-2, 0, -2}, {-2, 0, 2}, {2, 0, 2}, {2, 0, -2}};
    m->indices = {0, 1, 2, 0, 2, 3};
    return m;
}

TEST(PhysicsQueries, ColliderGeometryAndHitObject) {
    Engine e;
    // A static box with an offset centre on a scaled, turned object.
    SceneObject& crate = place(e, "Crate", {0, 0, 0});
    crate.setLocalScale({2, 1, 1});
    crate.setRotation(Quat::angleAxis(90, Vec3::up())); // its x axis now lies along world -z
    auto& box = crate.addComponent<BoxCollider>();
    box.setSize({1, 1, 1});
    box.setCenter({0, 0.5f, 0}); // top at y = 1, 2 m long along world z
    // A body whose sphere sits on a child object.
    SceneObject& bike = place(e, "Bike", {10, 0, 0});
    SceneObject& wheel = place(e, "Wheel", {10, 1, 0}, &bike);
    auto& ball = wheel.addComponent<SphereCollider>();
    ball.setRadius(0.5f);
    auto& body = bike.addComponent<RigidBody>(); // added after the collider: it adopts it
    body.setKinematic(true);
    // A ramp surface from a mesh built at run time, lifted to y = 3.
    SceneObject& ramp = place(e, "Ramp", {-10, 3, 0});
    ramp.addComponent<MeshCollider>().setMesh(quad());
    // A capsule lying along x.
    SceneObject& pipe = place(e, "Pipe", {0, 0, 20});
    auto& capsule = pipe.addComponent<CapsuleCollider>();
    capsule.setDirection(CapsuleDirection::X);
    capsule.setRadius(0.25f);
    capsule.setHeight(2.0f);

    struct Case {
        const char* what;
        Vec3 origin, dir;
        Collider* collider;
        SceneObject* object;
        Vec3 point, normal;
        float distance;
    };
    const Case cases[] = {
        {"box top", {0, 5, 0.9f}, {0, -1, 0}, &box, &crate, {0, 1, 0.9f}, {0, 1, 0}, 4.0f},
        {"box end (scaled x runs along -z)",
         {0, 0.5f, -6},
         {0, 0, 1},
         &box,
         &crate,
         {0, 0.5f, -1},
         {0, 0, -1},
         5.0f},
        {"sphere of a body: the body's object",
         {10, 5, 0},
         {0, -1, 0},
         &ball,
         &bike,
         {10, 1.5f, 0},
         {0, 1, 0},
         3.5f},
        {"mesh from above", {-9, 10, 1}, {0, -1, 0}, nullptr, &ramp, {-9, 3, 1}, {0, 1, 0}, 7.0f},
        {"capsule cap", {5, 0, 20}, {-1, 0, 0}, &capsule, &pipe, {1, 0, 20}, {1, 0, 0}, 4.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaycastHit hit;
        ASSERT_TRUE(Physics::raycast(e, c.origin, c.dir, hit, 100.0f));
        if (c.collider) {
            EXPECT_EQ(hit.collider, c.collider);
        }
        EXPECT_EQ(hit.object, c.object);
        expectVec(hit.point, c.point);
        expectVec(hit.normal, c.normal);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(e, {10, 5, 0}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidBody, &body);
    EXPECT_EQ(&hit.collider->object(), &wheel);
    ASSERT_TRUE(Physics::raycast(e, {0, 5, 0.9f}, {0, -1, 0}, hit));
    EXPECT_EQ(hit.rigidBody, nullptr);
    // Box bounds: world-space, centre lifted by the scaled centre offset.
    const Bounds b = box.bounds();
    expectVec(b.center(), {0, 0.5f, 0});
    expectVec(b.size(), {1, 1, 2});
    // Sphere cast onto the mesh and onto the body's sphere.
    ASSERT_TRUE(Physics::sphereCast(e, {-9, 10, 1}, 1.5f, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.object, &ramp);
    expectVec(hit.point, {-9, 3, 1}, 1e-2f);
    EXPECT_NEAR(hit.distance, 5.5f, 1e-2f);
    ASSERT_TRUE(Physics::sphereCast(e, {10, 5, 0}, 0.5f, {0, -1, 0}, hit, 10.0f));
    EXPECT_EQ(hit.object, &bike);
    EXPECT_NEAR(hit.distance, 3.0f, 1e-2f);
}

TEST(PhysicsQueries, MasksTriggersInsideStartAndEnabledFlag) {
    Engine e;
    auto& ground = place(e, "Ground", {0, -0.5f, 0}, nullptr, 3).addComponent<BoxCollider>();
    ground.setSize({20, 1, 20});
    auto& rail = place(e, "Rail", {0, 1, 0}, nullptr, 6).addComponent<BoxCollider>();
    rail.setSize({0.2f, 0.2f, 4});
    auto& probe =
        place(e, "Probe", {0, 3, 0}, nullptr, 2).addComponent<BoxCollider>(); // ignore-raycast layer
    probe.setSize({1, 1, 1});
    auto& sensor = place(e, "Sensor", {0, 5, 0}, nullptr, 7).addComponent<SphereCollider>();
    sensor.setTrigger(true);
    RaycastHit hit;
    const Vec3 top{0, 10, 0}, down{0, -1, 0};

    struct Case {
        const char* what;
        Vec3 origin;
        uint32_t mask;
        QueryTriggers triggers;
        Collider* expected; // null: no hit
    };
    const Case cases[] = {
        {"default mask skips layer 2 and triggers", top, kDefaultRaycastLayers, QueryTriggers::Ignore, &rail},
        {"triggers when asked", top, kDefaultRaycastLayers, QueryTriggers::Collide, &sensor},
        {"layer 2 when named", top, 1u << 2, QueryTriggers::Ignore, &probe},
        {"ground mask passes the rail", top, 1u << 3, QueryTriggers::Ignore, &ground},
        {"nothing on the mask", top, 1u << 9, QueryTriggers::Ignore, nullptr},
        {"a ray starting inside the rail skips it", {0, 1, 0}, kAllLayers, QueryTriggers::Ignore, &ground},
    };
    // Rays and thin swept spheres follow the same rules, default arguments included.
    for (const Case& c : cases) {
        for (bool sphere : {false, true}) {
            SCOPED_TRACE(std::string(c.what) + (sphere ? " (sphere)" : " (ray)"));
            const bool found =
                sphere ? Physics::sphereCast(e, c.origin, 0.05f, down, hit, 100.0f, c.mask, c.triggers)
                       : Physics::raycast(e, c.origin, down, hit, 100.0f, c.mask, c.triggers);
            ASSERT_EQ(found, c.expected != nullptr);
            if (found) {
                EXPECT_EQ(hit.collider, c.expected);
            }
        }
    }
    ASSERT_TRUE(Physics::sphereCast(e, top, 0.05f, down, hit));
    EXPECT_EQ(hit.collider, &rail) << "the sensor and the layer-2 probe are skipped by default";
    // A disabled collider is not found; enabled again, it is.
    rail.setEnabled(false);
    ASSERT_TRUE(Physics::raycast(e, top, down, hit));
    EXPECT_EQ(hit.collider, &ground);
    EXPECT_FALSE(Physics::sphereCast(e, top, 0.5f, down, hit, 100.0f, 1u << 6));
    rail.setEnabled(true);
    ASSERT_TRUE(Physics::sphereCast(e, top, 0.5f, down, hit, 100.0f, 1u << 6));
    EXPECT_EQ(hit.collider, &rail);
    // Same for an inactive object.
    rail.object().setActive(false);
    EXPECT_FALSE(Physics::raycast(e, top, down, 100.0f, 1u << 6));
    rail.object().setActive(true);
    EXPECT_TRUE(Physics::raycast(e, top, down, 100.0f, 1u << 6));
    // All hits, nearest first.
    const auto all = Physics::raycastAll(e, top, down, 100.0f, kAllLayers, QueryTriggers::Collide);
    ASSERT_EQ(all.size(), 4u);
    EXPECT_EQ(all[0].collider, &sensor);
    EXPECT_EQ(all[1].collider, &probe);
    EXPECT_EQ(all[2].collider, &rail);
    EXPECT_EQ(all[3].collider, &ground);
    EXPECT_NEAR(all[3].distance, 10.0f, 1e-3f);
    const auto swept = Physics::sphereCastAll(e, top, 0.3f, down, 100.0f);
    ASSERT_EQ(swept.size(), 2u);
    EXPECT_EQ(swept[0].collider, &rail);
    EXPECT_NEAR(swept[0].distance, 8.6f, 1e-2f);
}

TEST(PhysicsQueries, StaticColliderFollowsItsObjectAfterAStep) {
    Engine e;
    SceneObject& o = place(e, "Lift", {0, 0, 0});
    o.addComponent<BoxCollider>();
    o.setPosition({0, 2, 0});
    e.advanceFrame(0.02f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::raycast(e, {0, 10, 0}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, 2.5f, 1e-4f);
}

} // namespace
