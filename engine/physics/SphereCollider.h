#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A sphere centred on `center`; the object's largest scale axis scales the radius.
class SphereCollider : public Collider {
    ENGINE_COMPONENT(SphereCollider)

  public:
    void describe(Schema& s) override;

    /// Radius before the object's scale (m).
    float radius() const { return radius_; }
    void setRadius(float r);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(Vec3 lossyScale) override;

  private:
    float radius_ = 0.5f;
};

} // namespace engine
