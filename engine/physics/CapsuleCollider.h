#pragma once
#include <cstdint>
#include <span>

#include "engine/physics/Collider.h"

namespace engine {

/// Axis of a capsule in its object's space.
enum class CapsuleDirection : int32_t { X, Y, Z };

inline std::span<const char* const> enumMemberNames(CapsuleDirection) {
    static constexpr const char* kNames[] = {"X", "Y", "Z"};
    return kNames;
}

/// A capsule centred on `center`, along one of its object's axes.
class CapsuleCollider : public Collider {
    ENGINE_COMPONENT(CapsuleCollider)

  public:
    void describe(Schema& s) override;

    /// Radius of the caps before the object's scale (m).
    float radius() const { return radius_; }
    void setRadius(float r);
    /// Whole length, caps included, before the object's scale (m); at least twice the radius.
    float height() const { return height_; }
    void setHeight(float h);
    /// The axis the capsule lies along.
    CapsuleDirection direction() const { return direction_; }
    void setDirection(CapsuleDirection d);

  protected:
    std::unique_ptr<btCollisionShape> buildShape(Vec3 lossyScale) override;

  private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    CapsuleDirection direction_ = CapsuleDirection::Y;
};

} // namespace engine
