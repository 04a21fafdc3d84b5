// Scene object transforms and hierarchy: point and direction conversions under a turned, scaled
// parent, re-parenting with and without keeping the world pose, active-in-hierarchy, lookups that
// skip inactive children, and component removal.
#include <gtest/gtest.h>

#include "engine/app/Engine.h"

namespace {

using namespace engine;

// The tolerance is absolute and applies to each axis. The label tells which row of a table failed.
void expectNear(Vec3 a, Vec3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-4f) << what;
    EXPECT_NEAR(a.y, b.y, 1e-4f) << what;
    EXPECT_NEAR(a.z, b.z, 1e-4f) << what;
}

// The child sits at (1, 0, 0) under the parent, so expected is parentPos + parentRot *
// (parentScale * (local + (1, 0, 0))). For "scaled": (0, 0, 1) becomes (1, 0, 1), doubled (2, 0,
// 2), moved (2, 1, 2).
struct Case {
    const char* name;
    Vec3 parentPos;
    Quat parentRot;
    Vec3 parentScale;
    Vec3 local;    // a point in the child's frame
    Vec3 expected; // where it is in the world
};

TEST(SceneObject, PointsAndDirectionsThroughATurnedScaledParent) {
    const Case cases[] = {
        {"identity", {0, 0, 0}, Quat::identity(), {1, 1, 1}, {1, 2, 3}, {2, 2, 3}},
        {"moved", {10, 0, -5}, Quat::identity(), {1, 1, 1}, {0, 0, 1}, {11, 0, -4}},
        // Yaw +90 turns +z onto +x (left-handed, y up).
        {"yawed", {0, 0, 0}, Quat::angleAxis(90, Vec3::up()), {1, 1, 1}, {0, 0, 1}, {1, 0, -1}},
        {"scaled", {0, 1, 0}, Quat::identity(), {2, 2, 2}, {0, 0, 1}, {2, 1, 2}},
    };
    Engine engine;
    for (const auto& c : cases) {
        auto& parent = engine.createObject(std::string("P-") + c.name);
        parent.setLocalPosition(c.parentPos);
        parent.setLocalRotation(c.parentRot);
        parent.setLocalScale(c.parentScale);
        auto& child = engine.createObject("C", &parent);
        // The offset makes the parent's turn and scale act on the child's place as well as on the
        // point. In "yawed", (1, 0, 1) turns to (1, 0, -1).
        child.setLocalPosition({1, 0, 0});
        const Vec3 world = child.transformPoint(c.local);
        expectNear(world, c.expected, c.name);
        expectNear(child.inverseTransformPoint(world), c.local, c.name);
        // Directions turn but do not scale or move.
        const Vec3 dir = child.transformDirection(Vec3::forward());
        // The child has no rotation of its own, so the parent's is the whole turn, and in "scaled"
        // the result keeps length 1.
        expectNear(dir, c.parentRot * Vec3::forward(), c.name);
        expectNear(child.inverseTransformDirection(dir), Vec3::forward(), c.name);
    }
}

TEST(SceneObject, ReparentingKeepsTheWorldPoseOnlyWhenAsked) {
    Engine engine;
    auto& a = engine.createObject("A");
    a.setLocalPosition({5, 0, 0});
    a.setLocalRotation(Quat::angleAxis(90, Vec3::up()));
    auto& b = engine.createObject("B");
    b.setLocalPosition({1, 2, 3});
    // Keeping the world pose means a new local pose: the child must take on a yaw of -90 to cancel
    // the parent's.
    b.setParent(&a, true);
    expectNear(b.position(), {1, 2, 3}, "kept");
    EXPECT_LT(angleBetween(b.rotation(), Quat::identity()), 1e-3f);
    auto& c = engine.createObject("C");
    c.setLocalPosition({0, 0, 1});
    c.setParent(&a, false);
    // The local (0, 0, 1) is turned by A to (1, 0, 0) and then moved by (5, 0, 0).
    expectNear(c.position(), {6, 0, 0}, "local kept instead");
    b.setParent(nullptr, true);
    expectNear(b.position(), {1, 2, 3}, "back to a root");
    // Only C is left, so moving B out also removed it from A's list.
    EXPECT_EQ(a.children().size(), 1u);
}

struct Tag : Component {
    ENGINE_COMPONENT(Tag)
  public:
    // Shared by all Tag objects, so a test must reset it before counting.
    static inline int destroyed = 0;
    void onDestroy() override { ++destroyed; }
};

TEST(SceneObject, ActivityAndLookupsFollowTheHierarchy) {
    Engine engine;
    auto& root = engine.createObject("Root");
    auto& mid = engine.createObject("Mid", &root);
    auto& leaf = engine.createObject("Leaf", &mid);
    auto& tag = leaf.addComponent<Tag>();
    EXPECT_EQ(root.getComponentInChildren<Tag>(), &tag);
    EXPECT_EQ(root.findByPath("Mid/Leaf"), &leaf);
    // findChild reaches a grandchild by its bare name, while findByPath above needs each step of
    // the way.
    EXPECT_EQ(root.findChild("Leaf"), &leaf);

    mid.setActive(false);
    // Switching off a parent leaves the child's own flag alone, so switching Mid on again brings
    // the leaf back without touching it.
    EXPECT_TRUE(leaf.activeSelf());
    EXPECT_FALSE(leaf.activeInHierarchy());
    EXPECT_EQ(root.getComponentInChildren<Tag>(), nullptr) << "inactive children are skipped";
    // Passing true includes inactive objects, which shows the component was hidden and not lost.
    EXPECT_EQ(root.getComponentInChildren<Tag>(true), &tag);
    EXPECT_EQ(engine.findComponent<Tag>(), nullptr);
    mid.setActive(true);
    EXPECT_EQ(engine.findComponent<Tag>(), &tag);

    Tag::destroyed = 0;
    // The reference tag must not be used after this call. The checks below go through leaf and the
    // static counter instead.
    leaf.removeComponent(tag);
    EXPECT_EQ(leaf.getComponent<Tag>(), nullptr);
    EXPECT_EQ(Tag::destroyed, 1) << "removal destroys the component";
}

} // namespace
