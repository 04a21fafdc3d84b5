#pragma once
// Keeps end bones on target objects after animation: hands on grips and feet on pedals by
// two-bone IK, the hips on their target by pinning, the head aimed at a look target. Switching
// the component off (the ragdoll) leaves the bones to physics.
#include <span>
#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/scene/Component.h"
#include "engine/scene/Ref.h"

namespace engine {

class SceneObject;

enum class RigConstraintKind { Pin, TwoBone, Aim };

/// Member names of RigConstraintKind as scene data writes them.
std::span<const char* const> enumMemberNames(RigConstraintKind);

/// One constraint on one bone.
struct RigConstraint {
    /// Pin: move the bone onto the target. TwoBone: bend the bone's parent and grandparent so the
    /// bone reaches the target. Aim: turn the bone so its forward axis points at the target.
    RigConstraintKind kind = RigConstraintKind::TwoBone;
    std::string bone;        ///< Path of the constrained (end) bone below the component's object.
    Ref<SceneObject> target; ///< Where the bone goes (grip, pedal) or looks.
    Ref<SceneObject> hint;   ///< TwoBone: the middle joint bends toward this object (elbow, knee); optional.
    float weight = 1.0f;     ///< 0..1, share of the correction applied.
    bool matchRotation = true; ///< Pin and TwoBone: also take the target's rotation.

    void describe(Schema& s);

    /// The bone object, looked up on first use (not scene data).
    Ref<SceneObject> resolved;
};

class RigConstraints : public Component {
    ENGINE_COMPONENT(RigConstraints)

  public:
    std::vector<RigConstraint> constraints; ///< Applied in list order.

    void describe(Schema& s) override;
    /// Applies every constraint once (the AnimationSystem calls this after animation).
    void apply();
};

/// Two-bone IK on a chain root -> mid -> tip (mid a child of root, tip a child of mid): turns root
/// and mid so the tip lands on `target` (or as near as the bone lengths allow), with the bend toward
/// `hint` when given. World space (m).
void solveTwoBoneIK(SceneObject& root, SceneObject& mid, SceneObject& tip, Vec3 target, const Vec3* hint);

} // namespace engine
