/*
 * Makes the sphere collider available as a component and turns its radius and the object's scale
 * into a Bullet sphere.
 */
#include "engine/physics/SphereCollider.h"

#include <algorithm>
#include <cmath>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SphereCollider);

void SphereCollider::describe(Schema& s) {
    Collider::describe(s);
    s.field("radius", radius_);
}

void SphereCollider::setRadius(float r) {
    radius_ = r;
    geometryChanged();
}

std::unique_ptr<btCollisionShape> SphereCollider::buildShape(Vec3 scale) {
    // Signs are dropped, so radius 0.5 at scale (1, -3, 2) gives 1.5. The floor keeps a zero
    // radius or scale from producing an empty shape.
    const float k = std::max({std::fabs(scale.x), std::fabs(scale.y), std::fabs(scale.z)});
    return std::make_unique<btSphereShape>(std::max(std::fabs(radius_) * k, 1e-4f));
}

} // namespace engine
