/*
 * Turns a radius, a whole length and an axis into a Bullet capsule scaled with its object. Each
 * setter stores its value before calling geometryChanged().
 */
#include "engine/physics/CapsuleCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(CapsuleCollider);

void CapsuleCollider::describe(Schema& s) {
    Collider::describe(s);
    s.field("radius", radius_);
    s.field("height", height_);
    s.field("direction", direction_);
}

void CapsuleCollider::setRadius(float r) {
    radius_ = r;
    geometryChanged();
}

void CapsuleCollider::setHeight(float h) {
    height_ = h;
    geometryChanged();
}

void CapsuleCollider::setDirection(CapsuleDirection d) {
    direction_ = d;
    geometryChanged();
}

std::unique_ptr<btCollisionShape> CapsuleCollider::buildShape(Vec3 scale) {
    const Vec3 s{std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)};
    // A capsule's cross-section stays round, so the larger of the two sideways scales sets the
    // radius. Absolute values keep mirrored scales from giving negative sizes.
    float along = s.y, across = std::max(s.x, s.z);
    if (direction_ == CapsuleDirection::X) along = s.x, across = std::max(s.y, s.z);
    if (direction_ == CapsuleDirection::Z) along = s.z, across = std::max(s.x, s.y);
    const float r = std::max(std::fabs(radius_) * across, 1e-4f);
    // Bullet's height is the distance between the cap centres.
    const float straight = std::max(std::fabs(height_) * along - 2.0f * r, 0.0f);
    // Radius 0.5, height 2 and scale (1, 2, 3) along Y give r = 1.5 and straight = 4 - 3 = 1. A
    // straight part of 0 leaves a sphere.
    switch (direction_) {
    case CapsuleDirection::X:
        return std::make_unique<btCapsuleShapeX>(r, straight);
    case CapsuleDirection::Z:
        return std::make_unique<btCapsuleShapeZ>(r, straight);
    case CapsuleDirection::Y:
        break;
    }
    return std::make_unique<btCapsuleShape>(r, straight);
}

} // namespace engine
