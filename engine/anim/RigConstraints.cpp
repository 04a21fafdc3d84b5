/*
 * Corrects bone poses so that chosen bones meet or face target objects. RigConstraints::apply()
 * walks the constraints in list order, looks up the bone, and then pins it, solves a two-bone
 * chain or turns it toward the target. The steps read current world positions, so a later
 * constraint builds on what earlier ones moved.
 */
#include "engine/anim/RigConstraints.h"

#include <cmath>

#include "engine/math/Quat.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RigConstraints);

namespace {
// Must keep the order of the RigConstraintKind enumerators.
constexpr const char* kKindNames[] = {"Pin", "TwoBone", "Aim"};
// Chains shorter than this (m) are left alone; reach is kept this far inside the bone lengths.
constexpr float kLengthEpsilon = 1e-4f;

// Of two rotations about the same axis, the one that brings `from` nearer the wanted angle to `ref`.
Quat pickRotation(float deg, Vec3 axis, Vec3 from, Vec3 ref, float wantDeg) {
    // Callers know the size of the turn but not its sign about `axis`, so both are tried and
    // measured; a tie goes to `plus`.
    const Quat plus = Quat::angleAxis(deg, axis);
    const Quat minus = Quat::angleAxis(-deg, axis);
    const float errPlus = std::fabs(angle(ref, plus * from) - wantDeg);
    const float errMinus = std::fabs(angle(ref, minus * from) - wantDeg);
    return errPlus <= errMinus ? plus : minus;
}

Vec3 anyPerpendicular(Vec3 v) {
    Vec3 p = cross(v, Vec3::up());
    // A `v` along up gives no usable cross product; it can't be parallel to right as well.
    if (p.sqrMagnitude() < 1e-8f) p = cross(v, Vec3::right());
    return p.normalized();
}
} // namespace

std::span<const char* const> enumMemberNames(RigConstraintKind) {
    return kKindNames;
}

void RigConstraint::describe(Schema& s) {
    s.field("kind", kind);
    s.field("bone", bone);
    s.field("target", target);
    s.field("hint", hint);
    s.field("weight", weight);
    s.field("matchRotation", matchRotation);
}

void RigConstraints::describe(Schema& s) {
    s.field("constraints", constraints);
}

void solveTwoBoneIK(SceneObject& root, SceneObject& mid, SceneObject& tip, Vec3 target, const Vec3* hint) {
    const Vec3 a = root.position();
    const Vec3 b = mid.position();
    const Vec3 c = tip.position();
    const float lab = distance(a, b);
    const float lbc = distance(b, c);
    const float reach = distance(a, target);
    if (lab < kLengthEpsilon || lbc < kLengthEpsilon || reach < kLengthEpsilon) return;
    // Bones of 0.3 and 0.25 allow 0.0501 to 0.5499. A target 0.8 away gives 0.5499, an almost
    // straight chain that stops short.
    const float lat = clamp(reach, std::fabs(lab - lbc) + kLengthEpsilon, lab + lbc - kLengthEpsilon);

    // 1. Bend the middle joint until root and tip are `lat` apart (law of cosines).
    Vec3 n = cross(b - a, c - b).normalized();
    // A straight chain defines no bending plane, so the hint supplies one, or failing that any
    // perpendicular.
    if (n.sqrMagnitude() == 0.0f && hint) n = cross(c - a, *hint - a).normalized();
    if (n.sqrMagnitude() == 0.0f) n = anyPerpendicular(c - a);
    const float current = angle(a - b, c - b);
    // For sides 3 and 4 with `lat` 5 the cosine is 0, so the joint opens to 90 degrees. The clamp
    // keeps rounding from pushing acos out of its domain.
    const float wanted =
        std::acos(clamp((lab * lab + lbc * lbc - lat * lat) / (2.0f * lab * lbc), -1.0f, 1.0f)) * kRadToDeg;
    const Quat bend = pickRotation(wanted - current, n, c - b, a - b, wanted);
    mid.setRotation(bend * mid.rotation());

    // 2. Swing the chain from the root so the tip points at the target.
    const Quat swing = Quat::fromToRotation(tip.position() - a, target - a);
    // The tip is read again for this swing because the bend has moved it; `c` is out of date.
    root.setRotation(swing * root.rotation());

    // 3. Twist the chain about the root-target line so the middle joint faces the hint.
    if (!hint) return;
    const Vec3 axis = (target - a).normalized();
    const Vec3 toMid = projectOnPlane(mid.position() - a, axis);
    const Vec3 toHint = projectOnPlane(*hint - a, axis);
    // A joint or hint on the axis has no direction to turn toward.
    if (toMid.sqrMagnitude() < 1e-10f || toHint.sqrMagnitude() < 1e-10f) return;
    const Quat twist = pickRotation(angle(toMid, toHint), axis, toMid, toHint, 0.0f);
    root.setRotation(twist * root.rotation());
}

void RigConstraints::apply() {
    for (RigConstraint& c : constraints) {
        SceneObject* target = c.target.get();
        const float w = clamp01(c.weight);
        if (!target || w <= 0.0f) continue;
        SceneObject* bone = c.resolved.get();
        // The lookup is repeated until it succeeds, then kept, so changing `bone` later has no
        // effect while `resolved` still refers to an object.
        if (!bone) {
            bone = c.bone.empty() ? &object() : object().findByPath(c.bone);
            if (!bone) continue;
            c.resolved = bone->ref();
        }
        switch (c.kind) {
        case RigConstraintKind::Pin:
            bone->setPosition(lerp(bone->position(), target->position(), w));
            if (c.matchRotation) bone->setRotation(Quat::slerp(bone->rotation(), target->rotation(), w));
            break;
        case RigConstraintKind::TwoBone: {
            SceneObject* mid = bone->parent();
            SceneObject* root = mid ? mid->parent() : nullptr;
            if (!root) break;
            // The weight moves the goal, not the joint angles: at 0.5 the chain reaches for the
            // halfway point.
            const Vec3 goal = lerp(bone->position(), target->position(), w);
            SceneObject* hintObject = c.hint.get();
            const Vec3 hintPos = hintObject ? hintObject->position() : Vec3::zero();
            solveTwoBoneIK(*root, *mid, *bone, goal, hintObject ? &hintPos : nullptr);
            // Has to follow the solve, since turning the parents also turns this bone.
            if (c.matchRotation) bone->setRotation(Quat::slerp(bone->rotation(), target->rotation(), w));
            break;
        }
        case RigConstraintKind::Aim: {
            const Quat turn = Quat::fromToRotation(bone->forward(), target->position() - bone->position());
            // Takes a share of the turn: 90 degrees at weight 0.5 becomes 45.
            bone->setRotation(Quat::slerp(Quat::identity(), turn, w) * bone->rotation());
            break;
        }
        }
    }
}

} // namespace engine
