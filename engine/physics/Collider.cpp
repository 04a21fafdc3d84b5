/*
 * Puts a component's shape into the Bullet world and keeps it in step with its object. attach()
 * picks one of two homes: a solid collider under a rigid body joins that body, while a static
 * collider or a trigger gets a collision object of its own, which syncStandalone() then moves.
 * detach() undoes either, and changes to shape, flags or surface go through reattach(), which
 * chooses the home afresh. inWorld_ guards both directions, so a repeated attach() or detach()
 * does nothing.
 */
#include "engine/physics/Collider.h"

#include "engine/app/Engine.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/RigidBody.h"
#include "engine/scene/Schema.h"

namespace engine {

namespace {

bool samePose(Vec3 p, Quat q, Vec3 p2, Quat q2) {
    return p.x == p2.x && p.y == p2.y && p.z == p2.z && q.sameAs(q2);
}

// The nearest rigid body in the world on this object or an ancestor.
RigidBody* nearestBodyInWorld(const SceneObject& o) {
    // The search starts at the object itself and passes over bodies that are out of the world, so
    // a collider can land on a grandparent's body while its parent's is disabled.
    for (const SceneObject* s = &o; s; s = s->parent())
        if (auto* rb = s->getComponent<RigidBody>(); rb && rb->inWorld()) return rb;
    return nullptr;
}

} // namespace

Collider::Collider() {
    proxy_.owner = this;
}

Collider::~Collider() = default;

void Collider::describe(Schema& s) {
    s.field("center", center_);
    s.field("isTrigger", isTrigger_);
    s.field("material", material_);
}

void Collider::onActivate() {
    attach();
}

void Collider::onDeactivate() {
    detach();
}

void Collider::onDestroy() {
    detach();
}

void Collider::setCenter(Vec3 c) {
    center_ = c;
    if (inWorld_) reattach();
}

void Collider::setTrigger(bool on) {
    if (isTrigger_ == on) return;
    // The flag decides between joining the body and having an object of its own, so flipping it in
    // the world needs a full reattach.
    isTrigger_ = on;
    if (inWorld_) reattach();
}

void Collider::setMaterial(std::shared_ptr<PhysicsMaterial> m) {
    material_.set(std::move(m));
    if (inWorld_) reattach();
}

void Collider::geometryChanged() {
    if (inWorld_) reattach();
}

RigidBody* Collider::attachedRigidBody() const {
    // In the world the cached body is the answer, even when null; outside it the hierarchy is
    // searched, and that body need not be in the world.
    if (inWorld_) return body_;
    return object_ ? object_->getComponentInParent<RigidBody>() : nullptr;
}

SceneObject& Collider::hitObject() const {
    RigidBody* rb = attachedRigidBody();
    return rb ? rb->object() : object();
}

void Collider::shapePose(Vec3& position, Quat& rotation) const {
    position = object().transformPoint(center_);
    rotation = object().rotation();
}

Bounds Collider::bounds() const {
    Vec3 p;
    Quat q;
    shapePose(p, q);
    std::unique_ptr<btCollisionShape> temp;
    btCollisionShape* s = shape_.get();
    // Out of the world there is no shape, so a temporary one is built at the current scale; temp
    // must outlive the getAabb() call.
    if (!s) {
        temp = const_cast<Collider*>(this)->buildShape(object().lossyScale());
        s = temp.get();
    }
    btVector3 lo, hi;
    s->getAabb(btTransform(toBt(q), toBt(p)), lo, hi);
    return {fromBt(lo), fromBt(hi)};
}

void Collider::applyMaterial(ObjectProxy& p) const {
    static const PhysicsMaterial kDefault;
    const PhysicsMaterial& m = material_ ? *material_ : kDefault;
    p.friction = m.friction;
    p.bounciness = m.bounciness;
    p.frictionCombine = m.frictionCombine;
    p.bounceCombine = m.bounceCombine;
    // The combine modes stay in the proxy because a Bullet object stores only its own friction and
    // restitution.
    if (p.object) {
        p.object->setFriction(m.friction);
        p.object->setRestitution(m.bounciness);
    }
}

void Collider::attach() {
    if (inWorld_ || isDestroyed() || !object_) return;
    PhysicsSystem& sys = engine().system<PhysicsSystem>();
    PhysicsWorld& world = sys.world();
    // The id is drawn once and survives later detaches; 0 means none yet.
    if (proxy_.id == 0) proxy_.id = world.nextId();
    proxy_.layer = object().layer();
    proxy_.trigger = isTrigger_;
    shape_ = buildShape(object().lossyScale());
    shape_->setUserPointer(&proxy_);
    inWorld_ = true;

    RigidBody* rb = nearestBodyInWorld(object());
    body_ = rb;
    if (rb && !isTrigger_) {
        rb->addCollider(*this);
        return;
    }
    // A static collider, or a trigger moving with its body: an object of its own.
    own_ = std::make_unique<btCollisionObject>();
    own_->setCollisionShape(shape_.get());
    int flags = rb ? btCollisionObject::CF_KINEMATIC_OBJECT : btCollisionObject::CF_STATIC_OBJECT;
    if (isTrigger_) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    flags |= extraCollisionFlags();
    own_->setCollisionFlags(flags);
    ownProxy_ = ObjectProxy{};
    ownProxy_.object = own_.get();
    ownProxy_.bodyId = rb ? rb->objectProxy().bodyId : 0;
    ownProxy_.isStatic = rb == nullptr;
    ownProxy_.shapes = {&proxy_};
    applyMaterial(ownProxy_);
    // Remembers the starting pose so that syncStandalone() can tell whether the collider has moved
    // since.
    shapePose(lastPosition_, lastRotation_);
    own_->setWorldTransform(btTransform(toBt(lastRotation_), toBt(lastPosition_)));
    world.addObject(ownProxy_);
    // Triggers of a body move every step and must sense sleeping static colliders.
    if (rb) own_->forceActivationState(DISABLE_DEACTIVATION);
    sys.addStandalone(*this);
    if (rb) rb->addCollider(*this);
}

void Collider::detach() {
    if (!inWorld_) return;
    PhysicsSystem* sys = engine().findSystem<PhysicsSystem>();
    // The world must let go of the object before it is freed; sys is null when the physics system
    // no longer exists.
    if (own_) {
        if (sys) {
            sys->world().removeObject(ownProxy_);
            sys->removeStandalone(*this);
        }
        own_.reset();
        ownProxy_ = ObjectProxy{};
    }
    inWorld_ = false;
    if (body_) body_->removeCollider(*this);
    body_ = nullptr;
    proxy_.host = nullptr;
    // The shape goes last, once neither the own object nor the body uses it.
    shape_.reset();
}

void Collider::reattach() {
    if (!inWorld_) return;
    detach();
    attach();
}

void Collider::syncStandalone(PhysicsWorld& world) {
    if (!own_) return;
    Vec3 p;
    Quat q;
    shapePose(p, q);
    if (body_ && body_->inWorld()) {
        // Follow the body as Bullet holds it (a kinematic target may lead the object).
        const Vec3 bodyPos = body_->object().position();
        const Quat bodyRot = body_->object().rotation();
        // Takes the offset from the body's scene pose and applies it to the simulated pose.
        // Unrotated, with the object at x = 10, the trigger at x = 11 and the simulated body at x
        // = 12, the trigger goes to x = 13.
        const Quat inv = bodyRot.inverse();
        const Vec3 relPos = inv * (p - bodyPos);
        const Quat relRot = inv * q;
        const Quat simRot = body_->rotation();
        p = body_->position() + simRot * relPos;
        q = simRot * relRot;
    }
    if (!samePose(p, q, lastPosition_, lastRotation_)) {
        lastPosition_ = p;
        lastRotation_ = q;
        own_->setWorldTransform(btTransform(toBt(q), toBt(p)));
        // Refreshes the broadphase box, which setWorldTransform() leaves at the old place.
        world.bullet().updateSingleAabb(own_.get());
    }
    if (object().layer() != proxy_.layer) {
        proxy_.layer = object().layer();
        world.refreshObject(ownProxy_);
    }
}

} // namespace engine
