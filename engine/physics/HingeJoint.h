#pragma once
#include "engine/physics/Joint.h"

namespace engine {

/// A hinge about `axis`, optionally limited to an angle range.
class HingeJoint : public Joint {
    ENGINE_COMPONENT(HingeJoint)

  public:
    void describe(Schema& s) override;

    /// Whether the angle range applies.
    bool useLimits() const { return useLimits_; }
    /// Angle range about the axis, relative to the pose at creation (deg).
    float minLimit() const { return minLimit_; }
    float maxLimit() const { return maxLimit_; }
    /// Sets the range (deg) and switches it on.
    void setLimits(float minDeg, float maxDeg);

  protected:
    std::unique_ptr<btTypedConstraint> build(btRigidBody& a, btRigidBody* b, const btTransform& frameA,
                                             const btTransform& frameB) override;

  private:
    bool useLimits_ = false;
    float minLimit_ = -90.0f;
    float maxLimit_ = 90.0f;
};

} // namespace engine
