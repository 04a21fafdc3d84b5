/*
 * Runs one physics step over the registered bodies, standalone colliders and joints, then tells
 * components which colliders began to touch. Scene state is pushed into the PhysicsWorld first,
 * the world steps, body results are taken back, and only then are contacts delivered. The lists
 * hold raw pointers that the add and remove methods maintain, so whatever registers must
 * unregister before it dies. Layer names live here, while the layer switch and gravity are kept in
 * the world.
 */
#include "engine/physics/PhysicsSystem.h"

#include <algorithm>

#include "engine/app/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/Collision.h"
#include "engine/physics/Joint.h"
#include "engine/physics/RigidBody.h"

namespace engine {

namespace {

// Drops every copy of x and keeps the others in order, so removing a body does not disturb the
// depth sort. A pointer that is not in the list changes nothing.
template <class T> void eraseValue(std::vector<T*>& v, T* x) {
    v.erase(std::remove(v.begin(), v.end(), x), v.end());
}

// Components of one object that take contact callbacks, copied: a callback may add or remove some.
std::vector<std::shared_ptr<Component>> receivers(SceneObject& o) {
    std::vector<std::shared_ptr<Component>> out;
    if (o.isDestroyed() || o.isDestroyPending()) return out;
    for (auto& c : o.components())
        if (c->isActiveAndEnabled()) out.push_back(c);
    return out;
}

} // namespace

// The inner loop starts at i because setLayersCollide writes both halves of the symmetric switch.
PhysicsSystem::PhysicsSystem(Engine& e) : System(e) {
    // Project settings are the starting point; code may switch layer pairs later (they stay
    // switched across scene loads, since this system lives as long as the engine).
    const ProjectSettings& project = e.project();
    world_.setGravity(project.gravity);
    for (int i = 0; i < kLayerCount; ++i) {
        layerNames_[static_cast<std::size_t>(i)] = project.layerNames[static_cast<std::size_t>(i)];
        for (int j = i; j < kLayerCount; ++j)
            world_.setLayersCollide(i, j, project.layersCollide(i, j));
    }
}

PhysicsSystem::~PhysicsSystem() = default;

void PhysicsSystem::setGravity(Vec3 g) {
    world_.setGravity(g);
    for (RigidBody* b : bodies_) {
        // Bodies keep the gravity they were given when added: hand them the new one.
        if (b->useGravity() && !b->isKinematic()) b->setUseGravity(true);
    }
}

const std::string& PhysicsSystem::layerName(int layer) const {
    // The function returns a reference, so a bad index needs an empty string that outlives the
    // call.
    static const std::string kNone;
    return (layer < 0 || layer >= kLayerCount) ? kNone : layerNames_[static_cast<std::size_t>(layer)];
}

void PhysicsSystem::setLayerName(int layer, std::string name) {
    if (layer >= 0 && layer < kLayerCount) layerNames_[static_cast<std::size_t>(layer)] = std::move(name);
}

int PhysicsSystem::layerByName(const std::string& name) const {
    // Unnamed layers store an empty name, so searching for one would match the first of them. With
    // duplicate names the lowest index wins.
    if (name.empty()) return -1;
    for (int i = 0; i < kLayerCount; ++i)
        if (layerNames_[static_cast<std::size_t>(i)] == name) return i;
    return -1;
}

void PhysicsSystem::addBody(RigidBody& b) {
    bodies_.push_back(&b);
    // The new body may be shallower than those before it; the next step sorts once, however many
    // were added.
    bodiesSorted_ = false;
}

void PhysicsSystem::removeBody(RigidBody& b) {
    eraseValue(bodies_, &b);
}

void PhysicsSystem::addStandalone(Collider& c) {
    standalone_.push_back(&c);
}

void PhysicsSystem::removeStandalone(Collider& c) {
    eraseValue(standalone_, &c);
}

void PhysicsSystem::addJoint(Joint& j) {
    joints_.push_back(&j);
}

void PhysicsSystem::removeJoint(Joint& j) {
    eraseValue(joints_, &j);
}

void PhysicsSystem::physicsStep(float h) {
    if (!bodiesSorted_) {
        // Parents before children, so a child's world pose is written after its parent moved.
        std::stable_sort(bodies_.begin(), bodies_.end(),
                         [](const RigidBody* a, const RigidBody* b) { return a->depth() < b->depth(); });
        bodiesSorted_ = true;
    }
    for (RigidBody* b : bodies_)
        b->beforeStep(h);
    for (Collider* c : standalone_)
        c->syncStandalone(world_);
    for (Joint* j : joints_)
        j->ensureConstraint();
    world_.step(h);
    for (RigidBody* b : bodies_)
        b->afterStep();
    // Delivered after afterStep so that callbacks see the poses of this step.
    deliver(world_.contactBegins());
}

// Works in two passes: copy all pairs with their trigger state, then call both sides of each pair.
// Every lookup is repeated at delivery, because an earlier callback may have destroyed a collider.
void PhysicsSystem::deliver(const std::vector<ContactBegin>& begins) {
    struct Event {
        Ref<Collider> a, b;
        bool trigger;
        ContactBegin contact;
    };
    // Take every pair first: the callbacks may destroy colliders or switch their trigger flags.
    std::vector<Event> events;
    events.reserve(begins.size());
    for (const ContactBegin& c : begins) {
        auto* a = static_cast<Collider*>(c.a->owner);
        auto* b = static_cast<Collider*>(c.b->owner);
        // A shape without a front-end collider has nobody to notify.
        if (!a || !b) continue;
        events.push_back({a->ref<Collider>(), b->ref<Collider>(), c.a->trigger || c.b->trigger, c});
    }
    delivering_ = true;
    auto sendTrigger = [](const Ref<Collider>& receiver, const Ref<Collider>& other) {
        Collider* r = receiver.get();
        if (!r || !other) return;
        SceneObject* own = &r->object();
        SceneObject* body = &r->hitObject();
        // The collider's own object and its hit object both hear of a trigger; when they are the
        // same object, the second entry is null so that it is told once.
        for (SceneObject* target : {own, body == own ? nullptr : body}) {
            if (!target) continue;
            for (auto& comp : receivers(*target)) {
                Collider* o = other.get();
                // Checked for each component, since the previous one's callback may have destroyed
                // the other collider.
                if (!o) return;
                if (!comp->isDestroyed()) comp->onTriggerBegin(*o);
            }
        }
    };
    auto sendCollision = [](const Ref<Collider>& receiver, const Ref<Collider>& other, Vec3 point,
                            Vec3 normal, Vec3 relativeVelocity) {
        Collider* r = receiver.get();
        if (!r || !other) return;
        // Unlike triggers, collisions go to the hit object only.
        for (auto& comp : receivers(r->hitObject())) {
            Collider* o = other.get();
            if (!o) return;
            Collision c{o, &o->hitObject(), point, normal, relativeVelocity};
            if (!comp->isDestroyed()) comp->onCollisionBegin(c);
        }
    };
    for (const Event& e : events) {
        const ContactBegin& c = e.contact;
        if (e.trigger) {
            sendTrigger(e.a, e.b);
            sendTrigger(e.b, e.a);
        } else {
            // Each side gets the normal pointing toward itself and the other's velocity relative
            // to its own. If a moves at (2,0,0) into a resting b, a receives (-2,0,0) and b
            // receives (2,0,0).
            sendCollision(e.a, e.b, c.point, c.normalOnB, c.velocityB - c.velocityA);
            sendCollision(e.b, e.a, c.point, -c.normalOnB, c.velocityA - c.velocityB);
        }
    }
    delivering_ = false;
}

} // namespace engine
