#include "engine/physics/BoxCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

namespace {

// Bullet's usual margin (m), and the most of the smallest half extent a margin may take: thin
// boxes get a margin in proportion, so their rounded edges stay small.
constexpr float kDefaultMargin = 0.04f;
constexpr float kMarginShare = 0.1f;

} // namespace

ENGINE_REGISTER_COMPONENT(BoxCollider);

void BoxCollider::describe(Schema& s) {
    Collider::describe(s);
    s.field("size", size_);
}

void BoxCollider::setSize(Vec3 s) {
    size_ = s;
    geometryChanged();
}

std::unique_ptr<btCollisionShape> BoxCollider::buildShape(Vec3 scale) {
    const Vec3 half{std::fabs(size_.x * scale.x) * 0.5f, std::fabs(size_.y * scale.y) * 0.5f,
                    std::fabs(size_.z * scale.z) * 0.5f};
    // Bullet's box is its inner box grown by the margin: set both, so the solid keeps its authored
    // size whatever the margin (the constructor subtracts the default margin before shrinking it).
    auto box = std::make_unique<btBoxShape>(toBt(half));
    const float margin = std::min(kDefaultMargin, kMarginShare * std::min({half.x, half.y, half.z}));
    box->setMargin(margin);
    box->setImplicitShapeDimensions(toBt(half - Vec3{margin, margin, margin}));
    return box;
}

} // namespace engine
