#pragma once
#include "engine/physics/Joint.h"

namespace engine {

/// A ball joint with a twist range about `axis` and swing limits about `swingAxis` and the
/// third axis (a cone-twist joint for ragdoll limbs).
class CharacterJoint : public Joint {
    ENGINE_COMPONENT(CharacterJoint)

  public:
    void describe(Schema& s) override;

    /// Axis of the first swing limit, in this object's local space.
    Vec3 swingAxis() const { return swingAxis_; }
    /// Twist range about the main axis (deg), low <= high.
    float lowTwistLimit() const { return lowTwistLimit_; }
    float highTwistLimit() const { return highTwistLimit_; }
    /// Swing limit about the swing axis (deg).
    float swing1Limit() const { return swing1Limit_; }
    /// Swing limit about the third axis (deg).
    float swing2Limit() const { return swing2Limit_; }
    /// Sets every limit at once (deg).
    void setLimits(float lowTwist, float highTwist, float swing1, float swing2);

  protected:
    std::unique_ptr<btTypedConstraint> build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                             const btTransform& frameB) override;
    Vec3 secondaryAxis() const override { return swingAxis_; }

  private:
    Vec3 swingAxis_{0, 1, 0};
    float lowTwistLimit_ = -20.0f;
    float highTwistLimit_ = 70.0f;
    float swing1Limit_ = 40.0f;
    float swing2Limit_ = 40.0f;
};

} // namespace engine
