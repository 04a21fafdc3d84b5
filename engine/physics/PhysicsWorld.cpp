/*
 * Wraps a Bullet dynamics world and adds layer filtering, material combining and detection of new
 * contacts. Bullet objects and shapes carry user pointers to ObjectProxy and ShapeProxy records,
 * and the callbacks and the pair filter work from those. Filtering has two levels: the broadphase
 * filter compares the layer unions of whole objects, then a child callback compares single
 * colliders. After each step, contactBegins compares the touching pairs with those remembered from
 * its previous call. A proxy's cached layer bits must be refreshed when its shapes change.
 */
#include "engine/physics/PhysicsWorld.h"

#include <BulletCollision/CollisionDispatch/btCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btCompoundCompoundCollisionAlgorithm.h>
#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace engine {

namespace {

const ObjectProxy* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectProxy*>(o->getUserPointer()) : nullptr;
}

const ShapeProxy* shapeProxyOf(const btCollisionShape* s) {
    return s ? static_cast<const ShapeProxy*>(s->getUserPointer()) : nullptr;
}

// Compound children are filtered one by one, so a body whose colliders lie on different layers
// touches only what each collider's own layer allows. The broadphase only sees the union.
bool childPairAllowed(const btCollisionShape* s0, const btCollisionShape* s1) {
    const ShapeProxy* a = shapeProxyOf(s0);
    const ShapeProxy* b = shapeProxyOf(s1);
    // Shapes without a proxy, or whose host is in no world, are let through because there is no
    // layer switch to ask.
    if (!a || !b || !a->host || !a->host->world) return true;
    return a->host->world->layersCollide(a->layer, b->layer);
}

int modeRank(CombineMode m) {
    return static_cast<int>(m);
}

// The mode with the higher enum value decides. Friction 0.6 with Average against 0.4 with Multiply
// gives 0.6 * 0.4 = 0.24, since Multiply (2) outranks Average (0). Reordering the enum would
// change these results.
float combine(float a, float b, CombineMode ma, CombineMode mb) {
    switch (modeRank(ma) > modeRank(mb) ? ma : mb) {
    case CombineMode::Average:
        return (a + b) * 0.5f;
    case CombineMode::Minimum:
        return std::min(a, b);
    case CombineMode::Multiply:
        return a * b;
    case CombineMode::Maximum:
        return std::max(a, b);
    }
    return a;
}

btScalar combinedFriction(const btCollisionObject* o0, const btCollisionObject* o1) {
    const ObjectProxy* a = proxyOf(o0);
    const ObjectProxy* b = proxyOf(o1);
    // Objects without a proxy have no combine mode, so Bullet's own coefficients are multiplied.
    if (!a || !b) return o0->getFriction() * o1->getFriction();
    return combine(a->friction, b->friction, a->frictionCombine, b->frictionCombine);
}

btScalar combinedRestitution(const btCollisionObject* o0, const btCollisionObject* o1) {
    const ObjectProxy* a = proxyOf(o0);
    const ObjectProxy* b = proxyOf(o1);
    if (!a || !b) return o0->getRestitution() * o1->getRestitution();
    return combine(a->bounciness, b->bounciness, a->bounceCombine, b->bounceCombine);
}

// Mesh colliders ask for this callback: contacts on an internal triangle edge get the face
// normal, so bodies roll smoothly from one triangle to the next.
bool smoothMeshEdges(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int partId0, int index0,
                     const btCollisionObjectWrapper* w1, int partId1, int index1) {
    // Bullet's helper wants the mesh side as its first wrapper, together with that side's part and
    // triangle index, so the arguments swap with the side the triangle is on.
    if (w1->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(cp, w1, w0, partId1, index1);
    else if (w0->getCollisionShape()->getShapeType() == TRIANGLE_SHAPE_PROXYTYPE)
        btAdjustInternalEdgeContacts(cp, w0, w1, partId0, index0);
    return true;
}

// The smaller id fills the high half, so both argument orders give one key: ids 7 and 3 become (3
// << 32) | 7. Sorting keys therefore sorts by lower id, then by higher id.
uint64_t pairKey(uint32_t a, uint32_t b) {
    return (uint64_t(std::min(a, b)) << 32) | std::max(a, b);
}

// Includes the spin of the body, which is why the offset from the centre of mass is passed.
// Objects that are not rigid bodies count as at rest.
Vec3 velocityAt(const btCollisionObject* o, const btVector3& worldPoint) {
    const btRigidBody* rb = btRigidBody::upcast(o);
    if (!rb) return {};
    return fromBt(rb->getVelocityInLocalPoint(worldPoint - rb->getCenterOfMassPosition()));
}

} // namespace

ShapeProxy* ObjectProxy::shapeAt(int childIndex) const {
    if (shapes.empty()) return nullptr;
    // With a single shape the index carries no choice, so it is not looked at.
    if (!compound || shapes.size() == 1) return shapes.front();
    // A mesh child reports triangle indices instead of its child index; such contacts and hits
    // are credited to the first collider.
    if (childIndex < 0 || childIndex >= static_cast<int>(shapes.size())) return shapes.front();
    return shapes[static_cast<std::size_t>(childIndex)];
}

class PhysicsWorld::PairFilter : public btOverlapFilterCallback {
  public:
    explicit PairFilter(const PhysicsWorld& w) : world_(w) {}
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        const ObjectProxy* a = proxyOf(static_cast<const btCollisionObject*>(p0->m_clientObject));
        const ObjectProxy* b = proxyOf(static_cast<const btCollisionObject*>(p1->m_clientObject));
        if (!a || !b) return false;
        // Two static objects never pair, so a static trigger does not report a static collider.
        if (a->isStatic && b->isStatic) return false;
        if (a->bodyId != 0 && a->bodyId == b->bodyId) return false; // a body and its own triggers
        // Visits each set bit by clearing the lowest one per turn: 0b1010 tests layer 1, then
        // layer 3. One allowed layer combination is enough to keep the pair; childPairAllowed
        // later sorts out the individual colliders of compounds. The loop condition also keeps
        // zero away from __builtin_ctz, whose result is undefined for it.
        for (uint32_t bits = a->layerBits; bits; bits &= bits - 1) {
            const int layer = __builtin_ctz(bits);
            if (world_.layerMatrix_[static_cast<std::size_t>(layer)] & b->layerBits) return true;
        }
        return false;
    }

  private:
    const PhysicsWorld& world_;
};

PhysicsWorld::PhysicsWorld() {
    // All bits set means that every layer collides with every other until a pair is switched off.
    layerMatrix_.fill(0xffffffffu);
    // The Bullet world keeps plain pointers to these four parts. They are declared before world_
    // in the class, so they are destroyed after it; keep that order.
    config_ = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher_ = std::make_unique<btCollisionDispatcher>(config_.get());
    broadphase_ = std::make_unique<btDbvtBroadphase>();
    solver_ = std::make_unique<btSequentialImpulseConstraintSolver>();
    world_ = std::make_unique<btDiscreteDynamicsWorld>(dispatcher_.get(), broadphase_.get(), solver_.get(),
                                                       config_.get());
    filter_ = std::make_unique<PairFilter>(*this);
    world_->getPairCache()->setOverlapFilterCallback(filter_.get());
    // Static colliders sleep and get their bounds updated only when they move.
    world_->setForceUpdateAllAabbs(false);
    world_->setGravity(toBt(gravity_));
    // These hooks are Bullet globals shared by all worlds in the process. The functions therefore
    // reach their data through user pointers and never through one particular PhysicsWorld.
    gCompoundChildShapePairCallback = childPairAllowed;
    gCompoundCompoundChildShapePairCallback = childPairAllowed;
    gCalculateCombinedFrictionCallback = combinedFriction;
    gCalculateCombinedRestitutionCallback = combinedRestitution;
    gContactAddedCallback = smoothMeshEdges;
}

// Constraints go first because they refer to bodies. Both loops run from the end, as every removal
// shortens the array.
PhysicsWorld::~PhysicsWorld() {
    // Owners remove their objects first; anything left is only unlinked here.
    for (int i = world_->getNumConstraints() - 1; i >= 0; --i)
        world_->removeConstraint(world_->getConstraint(i));
    auto& objects = world_->getCollisionObjectArray();
    for (int i = objects.size() - 1; i >= 0; --i)
        world_->removeCollisionObject(objects[i]);
}

void PhysicsWorld::setGravity(Vec3 g) {
    gravity_ = g;
    world_->setGravity(toBt(g));
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || a > 31 || b < 0 || b > 31) return false;
    return (layerMatrix_[static_cast<std::size_t>(a)] >> b) & 1u;
}

uint32_t PhysicsWorld::layerCollisionMask(int layer) const {
    return (layer < 0 || layer > 31) ? 0u : layerMatrix_[static_cast<std::size_t>(layer)];
}

void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    // A call that changes nothing returns here and so skips the costly re-pairing below.
    if (a < 0 || a > 31 || b < 0 || b > 31 || layersCollide(a, b) == collide) return;
    const auto ua = static_cast<std::size_t>(a), ub = static_cast<std::size_t>(b);
    if (collide) {
        // Both rows are written to keep the switch symmetric: for layers 3 and 5, bit 5 of row 3
        // and bit 3 of row 5 change together.
        layerMatrix_[ua] |= 1u << b;
        layerMatrix_[ub] |= 1u << a;
    } else {
        layerMatrix_[ua] &= ~(1u << b);
        layerMatrix_[ub] &= ~(1u << a);
    }
    // Existing pairs are not filtered again by Bullet: re-pair every object on either layer.
    const uint32_t bits = (1u << a) | (1u << b);
    auto& objects = world_->getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        const ObjectProxy* p = proxyOf(objects[i]);
        // Objects without a broadphase handle have no pairs to renew.
        if (p && (p->layerBits & bits) && objects[i]->getBroadphaseHandle())
            world_->refreshBroadphaseProxy(objects[i]);
    }
}

// Rebuilds everything derived from the shape list, including each shape's back pointer to its
// host. Shapes on layers 0 and 3 give layerBits 0b1001. An empty list gives no bits, so the object
// pairs with nothing, and allTriggers is false.
void PhysicsWorld::refreshLayerBits(ObjectProxy& proxy) {
    proxy.layerBits = 0;
    proxy.allTriggers = !proxy.shapes.empty();
    for (ShapeProxy* s : proxy.shapes) {
        s->host = &proxy;
        // The mask keeps the shift within the 32 bits of the word.
        proxy.layerBits |= 1u << (s->layer & 31);
        proxy.allTriggers = proxy.allTriggers && s->trigger;
    }
}

// The world pointer, layer bits and user pointer must be set before Bullet gets the object,
// because adding it can form pairs at once and the filter rejects objects without a proxy.
void PhysicsWorld::addObject(ObjectProxy& proxy) {
    proxy.world = this;
    refreshLayerBits(proxy);
    proxy.object->setUserPointer(&proxy);
    // Our own filter decides every pair, so the Bullet groups let everything through.
    const int group = btBroadphaseProxy::AllFilter, mask = btBroadphaseProxy::AllFilter;
    if (btRigidBody* rb = btRigidBody::upcast(proxy.object)) {
        world_->addRigidBody(rb, group, mask);
    } else {
        world_->addCollisionObject(proxy.object, group, mask);
    }
    // A sleeping object is left out of the per-step bounds update, so its bounds are computed once
    // explicitly below.
    if (proxy.isStatic) proxy.object->setActivationState(ISLAND_SLEEPING);
    world_->updateSingleAabb(proxy.object);
}

void PhysicsWorld::removeObject(ObjectProxy& proxy) {
    // A null world marks a proxy that is not added, so a repeated removal does nothing.
    if (!proxy.world) return;
    if (btRigidBody* rb = btRigidBody::upcast(proxy.object))
        world_->removeRigidBody(rb);
    else
        world_->removeCollisionObject(proxy.object);
    proxy.world = nullptr;
}

void PhysicsWorld::refreshObject(ObjectProxy& proxy) {
    // Done even outside a world; the bits must be current before the re-pairing below runs the
    // filter on them.
    refreshLayerBits(proxy);
    if (proxy.world && proxy.object->getBroadphaseHandle()) {
        world_->updateSingleAabb(proxy.object);
        world_->refreshBroadphaseProxy(proxy.object);
    }
}

// The pairs themselves stay and Bullet builds new algorithms for them. Compound algorithms cache
// their child work by child index, which is stale once the children are reordered.
void PhysicsWorld::resetContacts(ObjectProxy& proxy) {
    if (proxy.world && proxy.object->getBroadphaseHandle())
        world_->getPairCache()->cleanProxyFromPairs(proxy.object->getBroadphaseHandle(), dispatcher_.get());
}

void PhysicsWorld::step(float h) {
    // Elapsed time and fixed step length are both h with at most one substep, so Bullet advances
    // by h itself and has no remainder to interpolate.
    world_->stepSimulation(h, 1, h);
}

// Replaces the remembered pairs on each call, so call it once per step; a second call without a
// step in between returns an empty list.
std::vector<ContactBegin> PhysicsWorld::contactBegins() {
    std::vector<uint64_t> now;
    std::unordered_map<uint64_t, ContactBegin> fresh;
    const int n = dispatcher_->getNumManifolds();
    for (int i = 0; i < n; ++i) {
        btPersistentManifold* m = dispatcher_->getManifoldByIndexInternal(i);
        const ObjectProxy* p0 = proxyOf(m->getBody0());
        const ObjectProxy* p1 = proxyOf(m->getBody1());
        if (!p0 || !p1) continue;
        // A manifold exists as soon as the bounds overlap; only points at or inside the surface count.
        for (int k = 0; k < m->getNumContacts(); ++k) {
            const btManifoldPoint& pt = m->getContactPoint(k);
            if (pt.getDistance() > 0.0f) continue;
            // For compounds the contact index names the child, which shapeAt turns into the
            // collider.
            ShapeProxy* s0 = p0->shapeAt(pt.m_index0);
            ShapeProxy* s1 = p1->shapeAt(pt.m_index1);
            if (!s0 || !s1 || s0 == s1) continue;
            // A pair that turns from trigger to solid (or back) begins a new episode.
            const uint64_t kind = (s0->trigger || s1->trigger) ? (uint64_t(1) << 63) : 0;
            const uint64_t key = pairKey(s0->id, s1->id) | kind;
            // Recorded before the test for new pairs, because ongoing contacts must be remembered
            // too or they would begin again next step.
            now.push_back(key);
            // The first qualifying point stands for the whole pair. The binary search relies on
            // touching_ being sorted.
            if (fresh.count(key) || std::binary_search(touching_.begin(), touching_.end(), key)) continue;
            ContactBegin c;
            // The lower id always becomes a. With ids 9 and 4 the shapes and velocities swap, and
            // the normal is negated so that it still points from b toward a.
            const bool flip = s0->id > s1->id;
            c.a = flip ? s1 : s0;
            c.b = flip ? s0 : s1;
            const btVector3 point = pt.getPositionWorldOnB();
            c.point = fromBt(point);
            c.normalOnB = fromBt(flip ? -pt.m_normalWorldOnB : pt.m_normalWorldOnB);
            const Vec3 v0 = velocityAt(m->getBody0(), point), v1 = velocityAt(m->getBody1(), point);
            c.velocityA = flip ? v1 : v0;
            c.velocityB = flip ? v0 : v1;
            fresh.emplace(key, c);
        }
    }
    // A pair touching at four points was pushed four times; sorting and removing duplicates leaves
    // one key and the order the next binary search needs.
    std::sort(now.begin(), now.end());
    now.erase(std::unique(now.begin(), now.end()), now.end());
    touching_ = std::move(now);

    // Hash map order is unspecified, so events are sorted by key to be repeatable. Trigger pairs
    // carry the top bit and thus come after all solid ones.
    std::vector<std::pair<uint64_t, ContactBegin>> ordered(fresh.begin(), fresh.end());
    std::sort(ordered.begin(), ordered.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
    std::vector<ContactBegin> out;
    out.reserve(ordered.size());
    for (auto& [key, c] : ordered)
        out.push_back(c);
    return out;
}

} // namespace engine
