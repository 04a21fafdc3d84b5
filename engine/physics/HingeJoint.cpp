/*
 * Builds a Bullet hinge from the frames that Joint prepares, with an angle range kept in degrees
 * and converted to radians only when the constraint is made.
 */
#include "engine/physics/HingeJoint.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(HingeJoint);

void HingeJoint::describe(Schema& s) {
    Joint::describe(s);
    s.field("useLimits", useLimits_);
    s.field("minLimit", minLimit_);
    s.field("maxLimit", maxLimit_);
    // Keeps min <= max when scene data gives the limits in reverse.
    if (minLimit_ > maxLimit_) std::swap(minLimit_, maxLimit_);
}

void HingeJoint::setLimits(float minDeg, float maxDeg) {
    // Either order is accepted: (30, -10) is stored as -10 to 30.
    minLimit_ = std::min(minDeg, maxDeg);
    maxLimit_ = std::max(minDeg, maxDeg);
    useLimits_ = true;
    // Drops the built constraint, since build() is where the limits are read.
    limitsChanged();
}

std::unique_ptr<btTypedConstraint> HingeJoint::build(btRigidBody& a, btRigidBody* b,
                                                     const btTransform& frameA, const btTransform& frameB) {
    constexpr float kDegToRad = 3.14159265f / 180.0f;
    // Bullet hinges about the frame's z axis; ours is x: turn the frames a quarter about y.
    const btTransform toZ(btQuaternion(btVector3(0, 1, 0), 3.14159265f * 0.5f));
    const btTransform fa = frameA * toZ, fb = frameB * toZ;
    std::unique_ptr<btHingeConstraint> c =
        b ? std::make_unique<btHingeConstraint>(a, *b, fa, fb) : std::make_unique<btHingeConstraint>(a, fa);
    // Without this call the hinge is left with no range set here.
    if (useLimits_) c->setLimit(minLimit_ * kDegToRad, maxLimit_ * kDegToRad);
    return c;
}

} // namespace engine
