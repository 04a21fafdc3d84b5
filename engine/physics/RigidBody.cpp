/*
 * Runs one simulated body on top of a Bullet rigid body and keeps it in step with its scene
 * object. Entering the world builds the Bullet body and an empty compound shape, which is refilled
 * whenever a solid collider comes or goes. Two poses are in play: callers use the object's pivot,
 * while Bullet's body origin is the centre of mass, so each pose crosses over with centerOfMass_
 * added or removed. Forces are gathered as pending velocity changes. beforeStep applies them and
 * picks up outside moves of the object, Bullet then steps, and afterStep writes the result back
 * and caches it for the next comparison.
 */
#include "engine/physics/RigidBody.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "engine/app/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Joint.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(RigidBody);

namespace {

// No tolerance: the smallest change counts as different, so a tiny outside move of the object is
// still noticed.
bool exactlyEqual(Vec3 a, Vec3 b) {
    return a.x == b.x && a.y == b.y && a.z == b.z;
}

// Keeps the direction and cuts the length: (0, 10, 0) with a limit of 7 is scaled by 0.7 to (0, 7,
// 0). The test against zero guards the division.
Vec3 clampLength(Vec3 v, float maxLength) {
    const float m = v.magnitude();
    return m > maxLength && m > 0.0f ? v * (maxLength / m) : v;
}

// Volume of a shape's local bounds: the weight of a collider in the automatic mass properties.
float boundsVolume(const btCollisionShape& s) {
    btVector3 lo, hi;
    s.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 d = hi - lo;
    // The floor keeps every weight positive, so the division by the total weight in
    // rebuildCompound stays finite even for a shape with a zero extent.
    return std::max(d.x() * d.y() * d.z(), 1e-9f);
}

// Inertia of one collider of mass m about its own centre, in its own axes.
btVector3 localInertia(const btCollisionShape& s, float m) {
    if (s.isConvex()) {
        btVector3 inertia;
        s.calculateLocalInertia(m, inertia);
        return inertia;
    }
    // Triangle meshes have no inertia of their own in Bullet: use their bounding box's.
    btVector3 lo, hi;
    s.getAabb(btTransform::getIdentity(), lo, hi);
    const btVector3 d = hi - lo;
    // Solid box formula. A 1 x 2 x 3 box of mass 12 gives (4 + 9, 1 + 9, 1 + 4) = (13, 10, 5).
    return btVector3(d.y() * d.y() + d.z() * d.z(), d.x() * d.x() + d.z() * d.z(),
                     d.x() * d.x() + d.y() * d.y()) *
           (m / 12.0f);
}

} // namespace

RigidBody::RigidBody() = default;

RigidBody::~RigidBody() = default;

void RigidBody::describe(Schema& s) {
    s.field("mass", mass_);
    s.field("drag", drag_);
    s.field("angularDrag", angularDrag_);
    s.field("maxAngularVelocity", maxAngularVelocity_);
    s.field("isKinematic", isKinematic_);
    s.field("useGravity", useGravity_);
    s.field("freezeRotation", freezeRotation_);
    s.field("canSleep", canSleep_);
    s.field("automaticCenterOfMass", automaticCenterOfMass_);
    s.field("centerOfMass", centerOfMass_);
    s.field("inertiaTensor", inertiaTensor_);
    // Written as a negated test so that NaN is replaced as well as zero and negatives; addForce
    // divides by the mass.
    if (!(mass_ > 0.0f)) mass_ = 1e-3f;
}

void RigidBody::onActivate() {
    enterWorld();
}

void RigidBody::onDeactivate() {
    leaveWorld();
}

void RigidBody::onDestroy() {
    // Does nothing if deactivation has already taken the body out, since leaveWorld checks
    // inWorld_ first.
    leaveWorld();
}

// World entry and exit ------------------------------------------------------------------------------

void RigidBody::enterWorld() {
    if (inWorld_ || isDestroyed()) return;
    PhysicsSystem& sys = engine().system<PhysicsSystem>();
    depth_ = 0;
    for (const SceneObject* p = object().parent(); p; p = p->parent())
        ++depth_;

    // Starts empty; rebuildCompound fills it. Bullet keeps a plain pointer to this shape, so the
    // compound must outlive the body.
    compound_ = std::make_unique<btCompoundShape>(true, 2);
    btRigidBody::btRigidBodyConstructionInfo info(mass_, nullptr, compound_.get(), toBt(inertiaTensor()));
    info.m_linearDamping = 0.0f; // our own drag (Bullet's (1 - d)^h form breaks for d >= 1)
    info.m_angularDamping = 0.0f;
    body_ = std::make_unique<btRigidBody>(info);
    // No gyroscopic term: spins about a body axis keep their axis, as the tricks assume.
    body_->setFlags(useGravity_ ? 0 : BT_DISABLE_WORLD_GRAVITY);
    body_->setAngularFactor(freezeRotation_ ? 0.0f : 1.0f);
    proxy_ = ObjectProxy{};
    proxy_.object = body_.get();
    proxy_.bodyId = sys.world().nextId();
    proxy_.isStatic = false;
    proxy_.compound = true;

    Vec3 p;
    Quat q;
    readObjectPose(p, q);
    // Bullet's origin is the centre of mass. With the object at (0, 5, 0), unrotated, and a centre
    // of (0, -0.5, 0), the body goes to (0, 4.5, 0); position() subtracts the same offset to get
    // the pivot back.
    const btTransform t(toBt(q), toBt(p + q * centerOfMass_));
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    applyKinematicFlags();
    body_->setLinearVelocity(toBt(velocity_));
    body_->setAngularVelocity(toBt(angularVelocity_));
    sys.world().addObject(proxy_);
    // Must be set before the collider loop below: its search accepts only bodies that are in the
    // world, and rebuildCompound returns early until then.
    inWorld_ = true;
    sys.addBody(*this);
    cacheObjectPose();

    // Colliders below that now have this body as their nearest one move into it.
    for (Collider* c : object().getComponentsInChildren<Collider>()) {
        if (!c->inWorld()) continue;
        RigidBody* nearest = nullptr;
        for (const SceneObject* s = &c->object(); s && !nearest; s = s->parent())
            if (auto* rb = s->getComponent<RigidBody>(); rb && rb->inWorld()) nearest = rb;
        // A collider under a nearer body that is in the world stays with that one, and a collider
        // already on this body is left alone.
        if (nearest == this && c->body_ != this) c->reattach();
    }
    for (Joint* j : std::vector<Joint*>(joints))
        j->bodiesChanged();
}

void RigidBody::leaveWorld() {
    if (!inWorld_) return;
    PhysicsSystem* sys = engine().findSystem<PhysicsSystem>();
    // Saved while inWorld_ is still true, so the getters read Bullet's live values; enterWorld
    // gives them to the next Bullet body.
    velocity_ = velocity();
    angularVelocity_ = angularVelocity();
    for (Joint* j : std::vector<Joint*>(joints))
        j->dropConstraint();
    if (sys) {
        sys->world().removeObject(proxy_);
        sys->removeBody(*this);
    }
    // Cleared before the colliders reattach, so a removeCollider call made on the way skips
    // rebuilding a compound that is about to be freed.
    inWorld_ = false;
    // The colliders find another body above, or become static.
    for (Collider* c : std::vector<Collider*>(colliders_))
        c->reattach();
    colliders_.clear();
    solid_.clear();
    // The body goes before the compound because it still points to that shape.
    body_.reset();
    compound_.reset();
    proxy_ = ObjectProxy{};
}

// Colliders and mass properties ---------------------------------------------------------------------

void RigidBody::addCollider(Collider& c) {
    colliders_.push_back(&c);
    if (c.isTrigger()) return;
    solid_.push_back(&c);
    // Sorting by shape id makes the child order independent of the order in which colliders were
    // attached. It also decides which collider comes first and so supplies the material.
    std::sort(solid_.begin(), solid_.end(),
              [](Collider* a, Collider* b) { return a->shapeProxy().id < b->shapeProxy().id; });
    rebuildCompound();
}

void RigidBody::removeCollider(Collider& c) {
    colliders_.erase(std::remove(colliders_.begin(), colliders_.end(), &c), colliders_.end());
    auto it = std::find(solid_.begin(), solid_.end(), &c);
    // A trigger is in colliders_ but not in solid_, so removing it leaves the compound and the
    // mass properties untouched.
    if (it == solid_.end()) return;
    solid_.erase(it);
    rebuildCompound();
}

void RigidBody::collidersChanged() {
    rebuildCompound();
}

void RigidBody::rebuildCompound() {
    if (!inWorld_) return;
    // Read before centerOfMass_ can change below. position() derives the pivot from that offset,
    // so reading it later would give a shifted pivot; the saved pose is put back once the new
    // centre is known.
    const Vec3 pivot = position();
    const Quat rot = rotation();
    while (compound_->getNumChildShapes() > 0)
        compound_->removeChildShapeByIndex(compound_->getNumChildShapes() - 1);
    proxy_.shapes.clear();

    // Collider poses relative to the body's object (pivot frame).
    Vec3 objPos;
    Quat objRot;
    readObjectPose(objPos, objRot);
    const Quat inv = objRot.inverse();
    struct Child {
        Vec3 pos;
        Quat rot;
        float weight;
        btCollisionShape* shape;
    };
    std::vector<Child> children;
    float totalWeight = 0.0f;
    Vec3 centroid{};
    for (Collider* c : solid_) {
        Vec3 p;
        Quat q;
        c->shapePose(p, q);
        Child ch{inv * (p - objPos), inv * q, boundsVolume(*c->shape()), c->shape()};
        totalWeight += ch.weight;
        centroid += ch.pos * ch.weight;
        children.push_back(ch);
    }
    // Centroid weighted by bounds volume: weights 1 at x = 0 and 3 at x = 4 give x = 3. With no
    // solid collider left, the previous centre and moments stay in force. Joints are dropped only
    // if the centre really changed.
    if (!children.empty()) {
        centroid /= totalWeight;
        if (automaticCenterOfMass_ && !exactlyEqual(centroid, centerOfMass_)) {
            centerOfMass_ = centroid;
            dropJoints();
        }
    }
    // Children are placed relative to the centre of mass, the compound's origin. Their order
    // matches solid_ and proxy_.shapes, so one index means the same collider in all three.
    for (const Child& ch : children)
        compound_->addChildShape(btTransform(toBt(ch.rot), toBt(ch.pos - centerOfMass_)), ch.shape);
    for (Collider* c : solid_)
        proxy_.shapes.push_back(&c->shapeProxy());

    // Inertia per kilogram about the colliders' centroid, principal moments in body axes.
    if (!children.empty()) {
        btMatrix3x3 sum(0, 0, 0, 0, 0, 0, 0, 0, 0);
        // Each child's inertia is turned into body axes (R * diag * R^T) and then moved to the
        // centroid by the parallel axis theorem. Two unit cubes at x = -1 and x = 1 have m = 0.5
        // each: about x they give 2 * 0.0833 = 0.167, about y 2 * (0.0833 + 0.5) = 1.167.
        for (const Child& ch : children) {
            const float m = ch.weight / totalWeight;
            const btMatrix3x3 r(toBt(ch.rot));
            const btVector3 i = localInertia(*ch.shape, m);
            btMatrix3x3 local = r.scaled(i) * r.transpose();
            const btVector3 d = toBt(ch.pos - centroid);
            const float dd = d.dot(d);
            for (int a = 0; a < 3; ++a)
                for (int b = 0; b < 3; ++b)
                    local[a][b] += m * ((a == b ? dd : 0.0f) - d[a] * d[b]);
            sum = btMatrix3x3(sum[0][0] + local[0][0], sum[0][1] + local[0][1], sum[0][2] + local[0][2],
                              sum[1][0] + local[1][0], sum[1][1] + local[1][1], sum[1][2] + local[1][2],
                              sum[2][0] + local[2][0], sum[2][1] + local[2][1], sum[2][2] + local[2][2]);
        }
        // Only the diagonal is kept. The floor keeps the moments above zero, because
        // inverseInertiaTimes divides by them.
        computedInertia_ = {std::max(sum[0][0], 1e-6f), std::max(sum[1][1], 1e-6f),
                            std::max(sum[2][2], 1e-6f)};
    }
    if (!solid_.empty()) solid_.front()->applyMaterial(proxy_);
    applyMassProperties();
    setBulletPose(pivot, rot, true);
    PhysicsSystem& sys = engine().system<PhysicsSystem>();
    sys.world().refreshObject(proxy_);
}

// The given moments count only if all three are positive, and they do not scale with the mass.
// Otherwise the per-kilogram moments are multiplied by it: the initial 1/6 on each axis gives (1,
// 1, 1) at 6 kg.
Vec3 RigidBody::inertiaTensor() const {
    if (inertiaTensor_.x > 0.0f && inertiaTensor_.y > 0.0f && inertiaTensor_.z > 0.0f) return inertiaTensor_;
    return computedInertia_ * mass_;
}

void RigidBody::setInertiaTensor(Vec3 moments) {
    inertiaTensor_ = moments;
    applyMassProperties();
}

void RigidBody::setMass(float kg) {
    // The comparison is false for zero, negatives and NaN, which all become 1e-6.
    mass_ = kg > 1e-6f ? kg : 1e-6f;
    applyMassProperties();
}

void RigidBody::applyMassProperties() {
    // A kinematic body must keep its zero mass in Bullet. The stored values reach it through
    // applyKinematicFlags when the flag is cleared.
    if (!inWorld_ || isKinematic_) return;
    body_->setMassProps(mass_, toBt(inertiaTensor()));
    body_->updateInertiaTensor();
}

void RigidBody::applyKinematicFlags() {
    int flags = body_->getCollisionFlags();
    if (isKinematic_) {
        // Zero inverse mass, so the solver treats the body as immovable; not "static" to Bullet.
        body_->setMassProps(0.0f, btVector3(0, 0, 0));
        // setMassProps with zero mass raises the static flag in Bullet, so the flags are written
        // after it, from the copy taken before.
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
        body_->setCollisionFlags(flags);
        // Bullet does not derive a velocity for a sleeping kinematic body, so this one is never
        // allowed to sleep.
        body_->forceActivationState(DISABLE_DEACTIVATION);
    } else {
        body_->setCollisionFlags(flags & ~btCollisionObject::CF_KINEMATIC_OBJECT);
        body_->setMassProps(mass_, toBt(inertiaTensor()));
        body_->forceActivationState(canSleep_ ? ACTIVE_TAG : DISABLE_DEACTIVATION);
        body_->setDeactivationTime(0.0f);
    }
    body_->updateInertiaTensor();
    // Bullet sets gravity only when a dynamic body is added; set it whenever the kind changes.
    const Vec3 g = useGravity_ ? engine().system<PhysicsSystem>().gravity() : Vec3::zero();
    // Must follow setMassProps: Bullet turns the acceleration into a force with the mass the body
    // has at this moment.
    body_->setGravity(toBt(g));
}

// Settings -----------------------------------------------------------------------------------------

void RigidBody::setKinematic(bool on) {
    if (isKinematic_ == on) return;
    if (!on && (hasMovePosition_ || hasMoveRotation_)) {
        // A move issued before the switch still completes: the body leaves from its target.
        const Vec3 tp = hasMovePosition_ ? movePosition_ : position();
        const Quat tq = hasMoveRotation_ ? moveRotation_ : rotation();
        hasMovePosition_ = hasMoveRotation_ = false;
        object().setPositionAndRotation(tp, tq);
        if (inWorld_) {
            setBulletPose(tp, tq, true);
            cacheObjectPose();
        }
    }
    // Set before applyKinematicFlags, which reads it to choose the kind. The flags in turn must be
    // in place before the body is added again.
    isKinematic_ = on;
    if (!inWorld_) return;
    PhysicsWorld& world = engine().system<PhysicsSystem>().world();
    // Bullet sorts bodies into static, kinematic and dynamic when they are added: re-add.
    world.removeObject(proxy_);
    applyKinematicFlags();
    if (on) {
        // Bullet measures a kinematic body's velocity from the interpolation pose to the current
        // one, so they start out equal. Pushes still pending from the dynamic state are dropped.
        body_->setInterpolationWorldTransform(body_->getWorldTransform());
        pendingDv_ = pendingDw_ = Vec3::zero();
    }
    world.addObject(proxy_);
    body_->activate(true);
}

void RigidBody::setUseGravity(bool on) {
    useGravity_ = on;
    if (!inWorld_) return;
    // The flag governs whether Bullet hands out world gravity when the body is added again; the
    // next call changes the gravity acting now. Waking matters because a sleeping body would not
    // start to fall.
    body_->setFlags(on ? 0 : BT_DISABLE_WORLD_GRAVITY);
    body_->setGravity(toBt(on ? engine().system<PhysicsSystem>().gravity() : Vec3::zero()));
    body_->activate(true);
}

void RigidBody::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (!inWorld_) return;
    body_->setAngularFactor(on ? 0.0f : 1.0f);
    // A zero angular factor blocks new spin but does not stop the spin the body already has.
    if (on) body_->setAngularVelocity(btVector3(0, 0, 0));
}

void RigidBody::setCanSleep(bool on) {
    canSleep_ = on;
    if (!inWorld_ || isKinematic_) return;
    // Forced, because Bullet's plain setActivationState cannot leave DISABLE_DEACTIVATION.
    body_->forceActivationState(on ? ACTIVE_TAG : DISABLE_DEACTIVATION);
}

void RigidBody::setCenterOfMass(Vec3 local) {
    // Switched off even if the value is unchanged, so a later collider rebuild does not replace
    // the given centre with the centroid.
    automaticCenterOfMass_ = false;
    if (exactlyEqual(local, centerOfMass_)) return; // the game sets the same value every step
    if (!inWorld_) {
        centerOfMass_ = local;
        return;
    }
    const Vec3 pivot = position();
    const Quat rot = rotation();
    // Children move opposite to the centre to stay put on the object: lowering the centre by 0.5
    // raises each child by 0.5 in the compound. Bounds are recomputed once after the loop, not per
    // child.
    const Vec3 shift = local - centerOfMass_;
    centerOfMass_ = local;
    dropJoints();
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        btTransform t = compound_->getChildTransform(i);
        t.setOrigin(t.getOrigin() - toBt(shift));
        compound_->updateChildTransform(i, t, false);
    }
    compound_->recalculateLocalAabb();
    // The pivot stays where it is; only Bullet's body frame (the centre of mass) moves.
    setBulletPose(pivot, rot, true);
}

void RigidBody::dropJoints() {
    // Joint frames live in the centre-of-mass frame: they are built again on the next step.
    for (Joint* j : std::vector<Joint*>(joints))
        j->dropConstraint();
}

Vec3 RigidBody::worldCenterOfMass() const {
    if (inWorld_) return fromBt(body_->getWorldTransform().getOrigin());
    return object().position() + object().rotation() * centerOfMass_;
}

// Motion -------------------------------------------------------------------------------------------

Vec3 RigidBody::velocity() const {
    return inWorld_ ? fromBt(body_->getLinearVelocity()) : velocity_;
}

void RigidBody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (!inWorld_) return;
    body_->setLinearVelocity(toBt(v));
    // Writing zero does not wake the body, so code that zeroes the velocity repeatedly does not
    // keep it awake.
    if (v.sqrMagnitude() > 0.0f) body_->activate(true);
}

Vec3 RigidBody::angularVelocity() const {
    return inWorld_ ? fromBt(body_->getAngularVelocity()) : angularVelocity_;
}

void RigidBody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (!inWorld_) return;
    body_->setAngularVelocity(toBt(w));
    if (w.sqrMagnitude() > 0.0f) body_->activate(true);
}

// Nothing reaches Bullet here: each call is turned into a velocity change and summed until
// beforeStep. With 2 kg, a step of 0.02 s and a value of 100, Force adds 1 m/s, Acceleration 2,
// Impulse 50 and VelocityChange 100. The mass at the time of the call is the one that counts.
void RigidBody::addForce(Vec3 force, ForceMode mode) {
    if (isKinematic_) return;
    const float h = engine().time().fixedDeltaTime();
    switch (mode) {
    case ForceMode::Force:
        pendingDv_ += force * (h / mass_);
        break;
    case ForceMode::Acceleration:
        pendingDv_ += force * h;
        break;
    case ForceMode::Impulse:
        pendingDv_ += force / mass_;
        break;
    case ForceMode::VelocityChange:
        pendingDv_ += force;
        break;
    }
}

void RigidBody::addRelativeForce(Vec3 force, ForceMode mode) {
    addForce(rotation() * force, mode);
}

// The moments are in body axes, so the vector is turned into them, divided per axis and turned
// back. Unrotated, with moments (1, 2, 4), the vector (4, 4, 4) becomes (4, 2, 1).
Vec3 RigidBody::inverseInertiaTimes(Vec3 worldVector) const {
    const Quat r = rotation();
    const Vec3 i = inertiaTensor();
    const Vec3 local = r.inverse() * worldVector;
    return r * Vec3{local.x / i.x, local.y / i.y, local.z / i.z};
}

void RigidBody::addTorque(Vec3 torque, ForceMode mode) {
    if (isKinematic_ || freezeRotation_) return;
    const float h = engine().time().fixedDeltaTime();
    switch (mode) {
    case ForceMode::Force:
        pendingDw_ += inverseInertiaTimes(torque) * h;
        break;
    case ForceMode::Acceleration:
        pendingDw_ += torque * h;
        break;
    case ForceMode::Impulse:
        pendingDw_ += inverseInertiaTimes(torque);
        break;
    case ForceMode::VelocityChange:
        pendingDw_ += torque;
        break;
    }
}

void RigidBody::addRelativeTorque(Vec3 torque, ForceMode mode) {
    addTorque(rotation() * torque, mode);
}

void RigidBody::movePosition(Vec3 p) {
    if (!isKinematic_) {
        setPosition(p);
        return;
    }
    // Just stored; beforeStep uses it up. If called several times before a step, the last target
    // wins.
    movePosition_ = p;
    hasMovePosition_ = true;
}

void RigidBody::moveRotation(Quat q) {
    if (!isKinematic_) {
        setRotation(q);
        return;
    }
    moveRotation_ = q.normalized();
    hasMoveRotation_ = true;
}

Vec3 RigidBody::position() const {
    if (!inWorld_) return object().position();
    const btTransform& t = body_->getWorldTransform();
    return fromBt(t.getOrigin()) - fromBt(t.getRotation()) * centerOfMass_;
}

Quat RigidBody::rotation() const {
    return inWorld_ ? fromBt(body_->getWorldTransform().getRotation()) : object().rotation();
}

void RigidBody::setPosition(Vec3 p) {
    const Quat q = rotation();
    object().setPosition(p);
    if (!inWorld_) return;
    setBulletPose(p, q, true);
    // Without this the next beforeStep would take the body's own write for an outside move,
    // teleport it again and wake it.
    cacheObjectPose();
}

// The pivot stays fixed and an offset centre of mass swings round it: with a centre of (0, 1, 0),
// half a turn about z takes Bullet's origin from 1 m above the pivot to 1 m below.
void RigidBody::setRotation(Quat q) {
    q = q.normalized();
    const Vec3 p = position();
    object().setRotation(q);
    if (!inWorld_) return;
    setBulletPose(p, q, true);
    cacheObjectPose();
}

void RigidBody::wakeUp() {
    if (inWorld_) body_->activate(true);
}

bool RigidBody::isSleeping() const {
    return inWorld_ && body_->getActivationState() == ISLAND_SLEEPING;
}

// Step ---------------------------------------------------------------------------------------------

void RigidBody::readObjectPose(Vec3& p, Quat& q) const {
    p = object().position();
    q = object().rotation();
}

void RigidBody::cacheObjectPose() {
    readObjectPose(cachedPosition_, cachedRotation_);
}

void RigidBody::setBulletPose(Vec3 pivot, Quat q, bool teleport) {
    const btTransform t(toBt(q), toBt(pivot + q * centerOfMass_));
    body_->setWorldTransform(t);
    // For a kinematic body, leaving the old interpolation pose in place is what lets Bullet see a
    // distance travelled. A teleport moves both poses, so it yields no velocity.
    if (teleport) body_->setInterpolationWorldTransform(t);
    engine().system<PhysicsSystem>().world().bullet().updateSingleAabb(body_.get());
}

void RigidBody::beforeStep(float h) {
    if (!inWorld_) return;
    bool layersChanged = false;
    for (Collider* c : solid_) {
        if (c->object().layer() != c->shapeProxy().layer) {
            c->shapeProxy().layer = c->object().layer();
            layersChanged = true;
        }
    }
    if (layersChanged) engine().system<PhysicsSystem>().world().refreshObject(proxy_);

    Vec3 p;
    Quat q;
    readObjectPose(p, q);
    // The cache holds the object's pose as last synchronised, so a difference means that other
    // code moved the object since then.
    const bool objectMoved = !exactlyEqual(p, cachedPosition_) || !q.sameAs(cachedRotation_);
    if (isKinematic_) {
        // Bullet turns the pose change over the step into the body's velocity.
        const Vec3 tp = hasMovePosition_ ? movePosition_ : p;
        // Each target falls back on its own: with only a position target, the rotation still
        // follows the object.
        const Quat tq = hasMoveRotation_ ? moveRotation_ : q;
        // Not a teleport, so the change becomes velocity: 0.1 m over a step of 0.02 s reads as 5
        // m/s.
        setBulletPose(tp, tq, false);
        movedByTarget_ = hasMovePosition_ || hasMoveRotation_;
        hasMovePosition_ = hasMoveRotation_ = false;
        pendingDv_ = pendingDw_ = Vec3::zero();
        return;
    }
    // An outside move wins over the simulated pose, while the body's velocity is kept.
    if (objectMoved) {
        setBulletPose(p, q, true);
        body_->activate(true);
    }
    Vec3 v = velocity() + pendingDv_;
    Vec3 w = freezeRotation_ ? Vec3::zero() : angularVelocity() + pendingDw_;
    const bool pushed = pendingDv_.sqrMagnitude() > 0.0f || pendingDw_.sqrMagnitude() > 0.0f;
    pendingDv_ = pendingDw_ = Vec3::zero();
    // Dividing by 1 + h * drag never reverses the motion, however large the drag: h = 0.02 and
    // drag = 5 keep 1 / 1.1, about 91 %, of the speed. The pushes just added are damped too.
    v *= 1.0f / (1.0f + h * drag_);
    w *= 1.0f / (1.0f + h * angularDrag_);
    w = clampLength(w, maxAngularVelocity_);
    // An impulse on a sleeping body is lost unless the body is woken first.
    if (pushed) body_->activate(true);
    body_->setLinearVelocity(toBt(v));
    body_->setAngularVelocity(toBt(w));
    // Taken after any teleport above, so sweepFastMove does not count that jump as distance
    // travelled in the step.
    stepStartPosition_ = worldCenterOfMass();
    stepStartRotation_ = rotation();
}

// Continuous collision: each solid collider that moved more than half its thinnest size in the
// step is swept along its path by a slightly smaller sphere, and the body stops where the first
// one touched (the contact is solved in the next step). Bullet sweeps convex bodies only; ours
// are compounds. Colliders that already touch something at the start are not stopped by it.
void RigidBody::sweepFastMove() {
    const btTransform end = body_->getWorldTransform();
    const Vec3 endPos = fromBt(end.getOrigin());
    const Quat endRot = fromBt(end.getRotation());
    PhysicsWorld& world = engine().system<PhysicsSystem>().world();
    // Fraction of the step's path that is free; 1 means nothing was hit. The smallest over all
    // children wins.
    float first = 1.0f;
    for (int i = 0; i < compound_->getNumChildShapes(); ++i) {
        btVector3 lo, hi;
        compound_->getChildShape(i)->getAabb(btTransform::getIdentity(), lo, hi);
        const btVector3 d = hi - lo;
        const float half = 0.5f * std::min({d.x(), d.y(), d.z()});
        const Vec3 local = fromBt(compound_->getChildTransform(i).getOrigin());
        const Vec3 from = stepStartPosition_ + stepStartRotation_ * local;
        const Vec3 to = endPos + endRot * local;
        // Compares squares: a child 0.2 m thick has half = 0.1, is skipped up to 0.05 m of travel,
        // and beyond that is swept with a radius of 0.08 m.
        if (half <= 0.0f || (to - from).sqrMagnitude() <= 0.25f * half * half) continue;
        first = std::min(first, world.sweepBody(proxy_, from, to, 0.8f * half));
    }
    if (first >= 1.0f) return;
    btTransform t = end;
    // Cuts back the position alone and keeps the end rotation: a fraction of 0.25 on a move from x
    // = 0 to x = 4 leaves the centre at x = 1.
    t.setOrigin(toBt(stepStartPosition_ + (endPos - stepStartPosition_) * first));
    body_->setWorldTransform(t);
    body_->setInterpolationWorldTransform(t);
    world.bullet().updateSingleAabb(body_.get());
}

void RigidBody::afterStep() {
    if (!inWorld_) return;
    if (!isKinematic_) {
        // Contacts solved during the step can add spin after the clamp in beforeStep, so the limit
        // is applied again.
        const Vec3 w = angularVelocity();
        if (w.magnitude() > maxAngularVelocity_)
            body_->setAngularVelocity(toBt(clampLength(w, maxAngularVelocity_)));
        // A sleeping body has not moved, so its object keeps the pose written earlier.
        if (!body_->isActive()) return;
        sweepFastMove();
    } else if (!std::exchange(movedByTarget_, false)) {
        return; // it followed its object
    }
    const Vec3 p = position();
    const Quat q = rotation();
    Vec3 op;
    Quat oq;
    readObjectPose(op, oq);
    // Written in world space: a body below a moving parent is simulated on its own.
    if (!exactlyEqual(p, op) || !q.sameAs(oq)) object().setPositionAndRotation(p, q);
    // Read back from the object rather than copied from p and q, so the next comparison uses
    // exactly what the object reports.
    cacheObjectPose();
}

} // namespace engine
