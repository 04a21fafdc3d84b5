// Rig constraints: two-bone IK, pinning and aiming, applied after animation and switchable off.
#include <gtest/gtest.h>

#include "engine/anim/AnimationSystem.h"
#include "engine/anim/RigConstraints.h"
#include "engine/app/Engine.h"
#include "engine/scene/SceneObject.h"

using engine::RigConstraint;
using engine::RigConstraintKind;
using engine::Vec3;

namespace {

// Rider -> Shoulder -> Elbow -> Hand: a straight arm of 0.30 + 0.28 m hanging down; plus a Hips bone.
struct RigFixture : ::testing::Test {
    // Members are initialised in the order declared, so the engine comes first and a parent comes
    // before its children. The references point to objects created through this engine and must
    // not be used after it is gone.
    engine::Engine engine;
    engine::SceneObject& rider = engine.createObject("Rider");
    engine::SceneObject& shoulder = engine.createObject("Shoulder", &rider);
    engine::SceneObject& elbow = engine.createObject("Elbow", &shoulder);
    engine::SceneObject& hand = engine.createObject("Hand", &elbow);
    engine::SceneObject& hips = engine.createObject("Hips", &rider);
    // Grip, hint and seat have no parent, so moving the rider does not move them.
    engine::SceneObject& grip = engine.createObject("Grip");
    engine::SceneObject& hint = engine.createObject("ElbowHint");
    engine::SceneObject& seat = engine.createObject("Seat");

    // The shoulder stays at the rider's position, which puts the shoulder at height 1.3, the elbow
    // at 1.0, the hand at 0.72 and the hips at 0.9.
    RigFixture() {
        rider.setPosition({0, 1.3f, 0});
        elbow.setLocalPosition({0, -0.30f, 0});
        hand.setLocalPosition({0, -0.28f, 0});
        hips.setLocalPosition({0, -0.4f, 0});
    }
    // Fills in only kind, bone and target; hint, weight and matchRotation keep their defaults
    // until a test changes them. `bone` is a path below the object that carries the constraints.
    RigConstraint constraint(RigConstraintKind kind, const char* bone, engine::SceneObject& target) {
        RigConstraint c;
        c.kind = kind;
        c.bone = bone;
        c.target = target.ref();
        return c;
    }
};

} // namespace

TEST_F(RigFixture, TwoBoneIKPutsTheHandOnReachableGripsBentTowardTheHint) {
    const struct {
        Vec3 grip, hint;
    } cases[] = {
        {{0.25f, 0.95f, 0.30f}, {0.0f, 1.0f, 1.0f}},  // the bike's grip, elbow forward
        {{0.25f, 0.95f, 0.30f}, {0.0f, 1.0f, -1.0f}}, // same grip, elbow back
        {{0.0f, 0.80f, 0.0f}, {1.0f, 1.0f, 0.0f}},    // nearly straight down
        {{-0.2f, 1.5f, 0.3f}, {0.0f, 0.5f, 0.5f}},    // above the shoulder
    };
    for (const auto& c : cases) {
        // Straightens the arm again so that a case does not start from the pose the previous one
        // left.
        shoulder.setLocalRotation(engine::Quat::identity());
        elbow.setLocalRotation(engine::Quat::identity());
        const Vec3 hintPos = c.hint;
        engine::solveTwoBoneIK(shoulder, elbow, hand, c.grip, &hintPos);
        EXPECT_LT(engine::distance(hand.position(), c.grip), 1e-3f)
            << c.grip.x << " " << c.grip.y << " " << c.grip.z;
        // The solver may only turn the joints. Without these two checks, a solution that stretched
        // a bone to reach the grip would pass.
        EXPECT_NEAR(engine::distance(shoulder.position(), elbow.position()), 0.30f, 1e-4f);
        EXPECT_NEAR(engine::distance(elbow.position(), hand.position()), 0.28f, 1e-4f);
        // The elbow sits on the hint's side of the shoulder-grip line.
        const Vec3 axis = (c.grip - shoulder.position()).normalized();
        // Removing the part along the shoulder-grip line leaves the sideways offsets, and a
        // positive dot product means they lie less than 90 degrees apart. For the third case the
        // line points straight down and the hint's offset (1, -0.3, 0) becomes (1, 0, 0), so the
        // elbow must bend toward positive x.
        const Vec3 elbowSide = engine::projectOnPlane(elbow.position() - shoulder.position(), axis);
        const Vec3 hintSide = engine::projectOnPlane(c.hint - shoulder.position(), axis);
        EXPECT_GT(engine::dot(elbowSide, hintSide), 0.0f) << c.grip.x << " " << c.grip.y << " " << c.grip.z;
    }
}

TEST_F(RigFixture, TwoBoneIKReachesAsFarAsTheArmAllowsTowardAFarGrip) {
    // 2 m from the shoulder at the same height, while the arm spans 0.30 + 0.28 = 0.58 m. The hand
    // should end near (0.58, 1.3, 0).
    const Vec3 far{2.0f, 1.3f, 0.0f};
    // A null hint is allowed; the solver then picks the bend itself.
    engine::solveTwoBoneIK(shoulder, elbow, hand, far, nullptr);
    const Vec3 s = shoulder.position();
    EXPECT_NEAR(engine::distance(s, hand.position()), 0.58f, 1e-3f);
    // Allows less than one degree between the arm's direction and the direction to the grip.
    EXPECT_GT(engine::dot((hand.position() - s).normalized(), (far - s).normalized()), 0.9999f);
}

TEST_F(RigFixture, ConstraintsApplyEachFrameAfterAnimationAndNotWhileSwitchedOff) {
    grip.setPosition({0.25f, 0.95f, 0.30f});
    grip.setRotation(engine::Quat::euler(0, 30, 0));
    hint.setPosition({0, 1.0f, 1.0f});
    seat.setPosition({0.1f, 0.75f, -0.28f});
    auto& rig = rider.addComponent<engine::RigConstraints>();
    RigConstraint arm = constraint(RigConstraintKind::TwoBone, "Shoulder/Elbow/Hand", grip);
    arm.hint = hint.ref();
    rig.constraints.push_back(arm);
    RigConstraint pin = constraint(RigConstraintKind::Pin, "Hips", seat);
    // Half weight moves the hips half of the way: from (0, 0.9, 0) toward (0.1, 0.75, -0.28),
    // ending at (0.05, 0.825, -0.14).
    pin.weight = 0.5f;
    pin.matchRotation = false;
    rig.constraints.push_back(pin);
    // Taken before the frame runs, since the blend starts from the pose the hips had before the
    // constraint.
    const Vec3 hipsBefore = hips.position();

    engine.system<engine::AnimationSystem>();
    engine.advanceFrame(0.02f);
    EXPECT_LT(engine::distance(hand.position(), grip.position()), 1e-3f);
    // The arm keeps the default matchRotation, so the hand must take over the grip's 30 degree
    // turn as well as its position.
    EXPECT_LT(engine::angleBetween(hand.rotation(), grip.rotation()), 0.01f);
    EXPECT_EQ(hips.position(), engine::lerp(hipsBefore, seat.position(), 0.5f));

    // Off (the ragdoll): the grip moves, the hand stays where it was left.
    rig.setEnabled(false);
    // Read before the grip moves. Nothing else in this scene drives the hand, so the comparison
    // after the frame can be exact.
    const Vec3 handBefore = hand.position();
    grip.setPosition({0.5f, 1.2f, 0.4f});
    engine.advanceFrame(0.02f);
    EXPECT_EQ(hand.position(), handBefore);
}

TEST_F(RigFixture, AimTurnsTheBoneForwardTowardItsTarget) {
    engine::SceneObject& look = engine.createObject("LookTarget");
    look.setPosition({1.0f, 0.9f, 3.0f});
    auto& rig = rider.addComponent<engine::RigConstraints>();
    rig.constraints.push_back(constraint(RigConstraintKind::Aim, "Hips", look));
    // Solves the constraints directly, without a frame. Hips and target are both at height 0.9, so
    // the expected turn is purely sideways, about 18 degrees for the offset (1, 0, 3).
    rig.apply();
    EXPECT_GT(engine::dot(hips.forward(), (look.position() - hips.position()).normalized()), 0.99999f);
}
