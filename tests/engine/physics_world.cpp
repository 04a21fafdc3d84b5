// The Bullet back end on its own: query geometry against hand-computed answers, masks, triggers,
// back faces, and the layer switch. The component front end is tested in physics_queries.cpp.
#include <gtest/gtest.h>

#include <deque>

#include "engine/physics/PhysicsWorld.h"

using namespace engine;

namespace {

// A world with static colliders made directly from Bullet shapes.
class WorldFixture : public ::testing::Test {
  protected:
    struct Static {
        std::unique_ptr<btCollisionShape> shape;
        btCollisionObject object;
        ShapeProxy shapeProxy;
        ObjectProxy objectProxy;
    };

    ShapeProxy* addStatic(std::unique_ptr<btCollisionShape> shape, Vec3 at, int layer = 0,
                          bool trigger = false) {
        Static& s = statics_.emplace_back();
        s.shape = std::move(shape);
        s.shapeProxy.id = world_.nextId();
        s.shapeProxy.layer = layer;
        s.shapeProxy.trigger = trigger;
        s.shape->setUserPointer(&s.shapeProxy);
        s.object.setCollisionShape(s.shape.get());
        s.object.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(at)));
        s.objectProxy.object = &s.object;
        s.objectProxy.shapes = {&s.shapeProxy};
        world_.addObject(s.objectProxy);
        return &s.shapeProxy;
    }
    ShapeProxy* addBox(Vec3 at, Vec3 half, int layer = 0, bool trigger = false) {
        return addStatic(std::make_unique<btBoxShape>(toBt(half)), at, layer, trigger);
    }
    ShapeProxy* addSphere(Vec3 at, float r, int layer = 0) {
        return addStatic(std::make_unique<btSphereShape>(r), at, layer);
    }
    // A 10 x 10 m square in the plane y = 0, front face up (clockwise seen from above).
    ShapeProxy* addGroundMesh(int layer = 0) {
        mesh_ = std::make_unique<btTriangleMesh>();
        const btVector3 a(-5, 0, -5), b(-5, 0, 5), c(5, 0, 5), d(5, 0, -5);
        mesh_->addTriangle(a, b, c);
        mesh_->addTriangle(a, c, d);
        return addStatic(std::make_unique<btBvhTriangleMeshShape>(mesh_.get(), true), {0, 0, 0}, layer);
    }

    void TearDown() override {
        for (Static& s : statics_)
            world_.removeObject(s.objectProxy);
    }

    PhysicsWorld world_;
    std::deque<Static> statics_;
    std::unique_ptr<btTriangleMesh> mesh_;
};

constexpr uint32_t kAll = 0xffffffffu;

void expectVec(Vec3 actual, Vec3 expected, float tol = 1e-3f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
    EXPECT_NEAR(actual.z, expected.z, tol);
}

TEST_F(WorldFixture, RayHitsGiveHandComputedPointNormalDistance) {
    ShapeProxy* box = addBox({0, 0, 0}, {1, 0.5f, 1});
    ShapeProxy* ball = addSphere({5, 0, 0}, 1.0f);
    ShapeProxy* ground = addGroundMesh();
    struct Case {
        Vec3 origin, dir;
        ShapeProxy* shape;
        Vec3 point, normal;
        float distance;
    };
    const Case cases[] = {
        {{0.3f, 5, 0.2f}, {0, -1, 0}, box, {0.3f, 0.5f, 0.2f}, {0, 1, 0}, 4.5f},
        {{-4, 0, 0}, {2, 0, 0}, box, {-1, 0, 0}, {-1, 0, 0}, 3.0f}, // direction is normalised
        {{5, 0, -4}, {0, 0, 1}, ball, {5, 0, -1}, {0, 0, -1}, 3.0f},
        {{5, 4, 0}, {0, -1, 0}, ball, {5, 1, 0}, {0, 1, 0}, 3.0f},
        {{3, 2, 3}, {0, -1, 0}, ground, {3, 0, 3}, {0, 1, 0}, 2.0f},
    };
    for (const Case& c : cases) {
        WorldHit hit;
        ASSERT_TRUE(world_.raycast(c.origin, c.dir, 100.0f, kAll, QueryTriggers::Ignore, hit));
        EXPECT_EQ(hit.shape, c.shape);
        expectVec(hit.point, c.point);
        expectVec(hit.normal, c.normal);
        EXPECT_NEAR(hit.distance, c.distance, 1e-3f);
    }
}

TEST_F(WorldFixture, RayRules) {
    ShapeProxy* box = addBox({0, 0, 0}, {1, 0.5f, 1}, 3);
    ShapeProxy* below = addBox({0, -3, 0}, {1, 0.5f, 1}, 4);
    addBox({0, 2, 0}, {1, 0.2f, 1}, 5, /*trigger*/ true);
    addGroundMesh(6); // y = 0 under x, z in -5..5, front face up
    WorldHit hit;

    // Too short.
    EXPECT_FALSE(world_.raycast({0, 5, 0}, {0, -1, 0}, 4.4f, 1u << 3, QueryTriggers::Ignore, hit));
    // The mask skips layer 3 and finds the box on layer 4.
    ASSERT_TRUE(world_.raycast({0, 5, 0}, {0, -1, 0}, 100, 1u << 4, QueryTriggers::Ignore, hit));
    EXPECT_EQ(hit.shape, below);
    EXPECT_NEAR(hit.distance, 7.5f, 1e-3f);
    // A ray that starts inside a box does not report it.
    ASSERT_TRUE(
        world_.raycast({0, 0, 0}, {0, -1, 0}, 100, (1u << 3) | (1u << 4), QueryTriggers::Ignore, hit));
    EXPECT_EQ(hit.shape, below);
    // Triggers are skipped unless asked for.
    ASSERT_TRUE(world_.raycast({0, 5, 0}, {0, -1, 0}, 100, kAll, QueryTriggers::Ignore, hit));
    EXPECT_EQ(hit.shape, box);
    ASSERT_TRUE(world_.raycast({0, 5, 0}, {0, -1, 0}, 100, kAll, QueryTriggers::Collide, hit));
    EXPECT_EQ(hit.shape->layer, 5);
    EXPECT_NEAR(hit.distance, 2.8f, 1e-3f);
    // A ray from below the mesh passes through its back face.
    EXPECT_FALSE(world_.raycast({4, -1, 4}, {0, 1, 0}, 100, 1u << 6, QueryTriggers::Ignore, hit));
    // All hits: nearest first, one per collider.
    const auto all =
        world_.raycastAll({0, 5, 0}, {0, -1, 0}, 100, (1u << 3) | (1u << 4), QueryTriggers::Ignore);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].shape, box);
    EXPECT_EQ(all[1].shape, below);
    EXPECT_NEAR(all[1].distance, 7.5f, 1e-3f);
}

TEST_F(WorldFixture, SphereCastsGiveSurfacePointAndTravel) {
    ShapeProxy* box = addBox({0, 0, 0}, {1, 0.5f, 1});
    ShapeProxy* ball = addSphere({5, 0, 0}, 1.0f);
    ShapeProxy* ground = addGroundMesh(6);
    WorldHit hit;
    // The sphere stops with its centre at y = 1.0: travel 4, contact on the box top.
    ASSERT_TRUE(world_.sphereCast({0.3f, 5, 0.2f}, 0.5f, {0, -1, 0}, 10, 1u, QueryTriggers::Ignore, hit));
    EXPECT_EQ(hit.shape, box);
    EXPECT_NEAR(hit.distance, 4.0f, 1e-2f);
    expectVec(hit.point, {0.3f, 0.5f, 0.2f}, 1e-2f);
    expectVec(hit.normal, {0, 1, 0}, 1e-2f);
    // Against a sphere: centres 1.5 apart at contact.
    ASSERT_TRUE(world_.sphereCast({5, 0, -4}, 0.5f, {0, 0, 1}, 10, 1u, QueryTriggers::Ignore, hit));
    EXPECT_EQ(hit.shape, ball);
    EXPECT_NEAR(hit.distance, 2.5f, 1e-2f);
    expectVec(hit.point, {5, 0, -1}, 1e-2f);
    // Against the mesh.
    ASSERT_TRUE(world_.sphereCast({3, 3, 3}, 1.5f, {0, -1, 0}, 10, 1u << 6, QueryTriggers::Ignore, hit));
    EXPECT_EQ(hit.shape, ground);
    EXPECT_NEAR(hit.distance, 1.5f, 1e-2f);
    expectVec(hit.point, {3, 0, 3}, 1e-2f);
    // Too short, or starting inside the collider: no hit.
    EXPECT_FALSE(world_.sphereCast({0, 5, 0}, 0.5f, {0, -1, 0}, 3.9f, 1u, QueryTriggers::Ignore, hit));
    EXPECT_FALSE(world_.sphereCast({0, 0.6f, 0}, 0.5f, {0, -1, 0}, 10, 1u, QueryTriggers::Ignore, hit));
    // All hits along z through the box and the ball.
    const auto all = world_.sphereCastAll({-5, 0, 0}, 0.25f, {1, 0, 0}, 20, 1u, QueryTriggers::Ignore);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].shape, box);
    EXPECT_NEAR(all[0].distance, 3.75f, 1e-2f);
    EXPECT_EQ(all[1].shape, ball);
    EXPECT_NEAR(all[1].distance, 8.75f, 1e-2f);
}

TEST(PhysicsWorldLayers, SwitchIsSymmetricAndStartsAllOn) {
    PhysicsWorld w;
    EXPECT_TRUE(w.layersCollide(0, 6));
    w.setLayersCollide(6, 0, false);
    EXPECT_FALSE(w.layersCollide(0, 6));
    EXPECT_FALSE(w.layersCollide(6, 0));
    EXPECT_TRUE(w.layersCollide(0, 0));
    EXPECT_EQ(w.layerCollisionMask(0), ~(1u << 6));
    w.setLayersCollide(0, 6, true);
    EXPECT_EQ(w.layerCollisionMask(6), 0xffffffffu);
    EXPECT_FALSE(w.layersCollide(-1, 0));
}

} // namespace
