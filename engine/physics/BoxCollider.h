#pragma once
#include "engine/physics/Collider.h"

namespace engine {

/// A box, centred on `center`, in its object's axes.
class BoxCollider : public Collider {
    ENGINE_COMPONENT(BoxCollider)

  public:
    void describe(Schema& s) override;

    /// Edge lengths in the object's axes, before the object's scale (m).
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(Vec3 lossyScale) override;

  private:
    Vec3 size_ = Vec3::one();
};

} // namespace engine
