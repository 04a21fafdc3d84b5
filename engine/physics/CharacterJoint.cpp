#include "engine/physics/CharacterJoint.h"

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CharacterJoint);

void CharacterJoint::describe(Schema& s) {
    Joint::describe(s);
    s.field("swingAxis", swingAxis_);
    s.field("lowTwistLimit", lowTwistLimit_);
    s.field("highTwistLimit", highTwistLimit_);
    s.field("swing1Limit", swing1Limit_);
    s.field("swing2Limit", swing2Limit_);
    if (lowTwistLimit_ > highTwistLimit_) std::swap(lowTwistLimit_, highTwistLimit_);
}

void CharacterJoint::setLimits(float lowTwist, float highTwist, float swing1, float swing2) {
    lowTwistLimit_ = std::min(lowTwist, highTwist);
    highTwistLimit_ = std::max(lowTwist, highTwist);
    swing1Limit_ = swing1;
    swing2Limit_ = swing2;
    limitsChanged();
}

std::unique_ptr<btTypedConstraint>
CharacterJoint::build(btRigidBody& a, btRigidBody* b, const btTransform& frameA, const btTransform& frameB) {
    constexpr float kDegToRad = 3.14159265f / 180.0f;
    // Bullet's twist range is symmetric about A's frame, and it reads this body's turn against the
    // connected one as seen from that frame: turning the frame by -mid centres the range on mid.
    const float mid = 0.5f * (lowTwistLimit_ + highTwistLimit_) * kDegToRad;
    const float span = 0.5f * (highTwistLimit_ - lowTwistLimit_) * kDegToRad;
    const btTransform fa = frameA * btTransform(btQuaternion(btVector3(1, 0, 0), -mid));
    // Bullet's frame: twist about x, swing span 1 about z, span 2 about y.
    const float swingY = std::max(swing1Limit_, 0.0f) * kDegToRad;
    const float swingZ = std::max(swing2Limit_, 0.0f) * kDegToRad;
    std::unique_ptr<btConeTwistConstraint> c = b ? std::make_unique<btConeTwistConstraint>(a, *b, fa, frameB)
                                                 : std::make_unique<btConeTwistConstraint>(a, fa);
    c->setLimit(swingZ, swingY, span);
    return c;
}

} // namespace engine
