/*
 * Manages the life of one Bullet constraint between this object's rigid body and another body or
 * the world. Activation registers the joint and tries to build; ensureConstraint() can be called
 * again until both bodies are in the world. Setters only drop the constraint, so the next build
 * uses the new values and the poses of that moment.
 */
#include "engine/physics/Joint.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"

namespace engine {

Joint::Joint() = default;

Joint::~Joint() = default;

void Joint::describe(Schema& s) {
    s.field("connectedBody", connectedBody_);
    s.field("anchor", anchor_);
    s.field("axis", axis_);
    s.field("enableCollision", enableCollision_);
}

void Joint::onActivate() {
    if (registered_) return;
    // Must be set before ensureConstraint(), which refuses to build for an unregistered joint.
    registered_ = true;
    engine().system<PhysicsSystem>().addJoint(*this);
    ensureConstraint();
}

void Joint::onDeactivate() {
    dropConstraint();
    if (!registered_) return;
    registered_ = false;
    if (auto* sys = engine().findSystem<PhysicsSystem>()) sys->removeJoint(*this);
}

void Joint::onDestroy() {
    onDeactivate();
}

void Joint::setConnectedBody(RigidBody* b) {
    connectedBody_ = b ? ComponentRef<RigidBody>(b->ref<RigidBody>()) : ComponentRef<RigidBody>();
    dropConstraint();
}

void Joint::setAnchor(Vec3 a) {
    anchor_ = a;
    dropConstraint();
}

void Joint::setAxis(Vec3 a) {
    axis_ = a;
    dropConstraint();
}

void Joint::ensureConstraint() {
    if (constraint_ || !registered_) return;
    RigidBody* a = object().getComponent<RigidBody>();
    RigidBody* b = connectedBody_.get();
    // A set reference whose body is out of the world makes the joint wait; an empty one ties it to
    // the world.
    if (!a || !a->inWorld() || (connectedBody_.weak().lock() && (!b || !b->inWorld()))) return;
    if (b == a) return;

    // The joint frame in world space, then in each body's centre-of-mass frame.
    Vec3 x = object().transformDirection(axis_).normalized();
    if (x == Vec3::zero()) x = object().right();
    Vec3 y = object().transformDirection(secondaryAxis());
    // Removes the part of y along x, leaving it perpendicular. If the two were parallel nothing
    // remains, and the next lines try forward, then up.
    y = (y - x * dot(x, y)).normalized();
    if (y == Vec3::zero()) y = cross(x, Vec3::forward()).normalized();
    if (y == Vec3::zero()) y = cross(x, Vec3::up()).normalized();
    const Vec3 z = cross(x, y);
    // btMatrix3x3 takes rows, so the axes x, y and z become its columns.
    btMatrix3x3 basis(x.x, y.x, z.x, x.y, y.y, z.y, x.z, y.z, z.z);
    const btTransform frame(basis, toBt(object().transformPoint(anchor_)));
    const btTransform frameA = a->bullet()->getWorldTransform().inverse() * frame;
    const btTransform frameB = b ? b->bullet()->getWorldTransform().inverse() * frame : frame;

    constraint_ = build(*a->bullet(), b ? b->bullet() : nullptr, frameA, frameB);
    if (!constraint_) return;
    engine().system<PhysicsSystem>().world().bullet().addConstraint(constraint_.get(), !enableCollision_);
    a_ = a;
    b_ = b;
    // Both bodies list the joint; dropConstraint() takes it off again.
    a_->joints.push_back(this);
    if (b_) b_->joints.push_back(this);
}

void Joint::dropConstraint() {
    if (!constraint_) return;
    // Bullet holds a raw pointer, so the constraint leaves the world before it is freed.
    if (auto* sys = engine().findSystem<PhysicsSystem>())
        sys->world().bullet().removeConstraint(constraint_.get());
    constraint_.reset();
    for (RigidBody* rb : {a_, b_})
        if (rb) rb->joints.erase(std::remove(rb->joints.begin(), rb->joints.end(), this), rb->joints.end());
    a_ = b_ = nullptr;
}

} // namespace engine
