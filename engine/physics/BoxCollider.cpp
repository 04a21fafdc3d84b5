#include "engine/physics/BoxCollider.h"

#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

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
    return std::make_unique<btBoxShape>(toBt(half));
}

} // namespace engine
