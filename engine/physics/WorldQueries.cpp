// Ray and sphere casts of PhysicsWorld. Boxes, spheres and capsules (alone or inside a body's
// compound) are cast exactly in their own frame; Bullet's casts are kept for meshes and any other
// shape. Bullet's convex ray cast misses surfaces a centimetre from the start and bends normals
// around its collision margin, which loses the rider's ground contacts.
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include <algorithm>

#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/ShapeCasts.h"

namespace engine {

namespace {

const ObjectProxy* proxyOf(const btCollisionObject* o) {
    return o ? static_cast<const ObjectProxy*>(o->getUserPointer()) : nullptr;
}

// Which colliders a query sees: the object-level test before any shape is cast, the per-collider
// test on each hit.
struct QueryFilter {
    uint32_t mask;
    QueryTriggers triggers;
    uint32_t ignoreBody = 0;

    bool objectPasses(const btCollisionObject* o) const {
        const ObjectProxy* p = proxyOf(o);
        if (!p || !(p->layerBits & mask)) return false;
        if (ignoreBody != 0 && p->bodyId == ignoreBody) return false;
        return triggers == QueryTriggers::Collide || !p->allTriggers;
    }
    ShapeProxy* shapePasses(const btCollisionObject* o, int child) const {
        const ObjectProxy* p = proxyOf(o);
        if (!p) return nullptr;
        ShapeProxy* s = p->shapeAt(child);
        if (!s || !(mask & (1u << s->layer))) return nullptr;
        if (s->trigger && triggers == QueryTriggers::Ignore) return nullptr;
        return s;
    }
};

// One query: a ray (radius 0) or a swept sphere from `from` along the unit `dir` for `length` m.
struct Cast {
    QueryFilter filter;
    btVector3 from, dir;
    float length = 0.0f;
    float radius = 0.0f;
    bool all = false;
    std::vector<WorldHit> hits;
    float closest = 0.0f; // the nearest hit so far (m); the whole length until one is found

    Cast(QueryFilter f, Vec3 origin, Vec3 unitDir, float len, float r, bool every)
        : filter(f), from(toBt(origin)), dir(toBt(unitDir)), length(len), radius(r), all(every),
          closest(len) {}

    void add(const btCollisionObject* o, int child, float distance, Vec3 point, Vec3 normal) {
        ShapeProxy* s = filter.shapePasses(o, child);
        if (!s || distance > length) return;
        const WorldHit h{s, point, normal, distance};
        if (all) {
            hits.push_back(h);
        } else if (hits.empty() || distance < closest) {
            hits.assign(1, h);
            closest = distance;
        }
    }

    // The cast against one shape of object o, posed at xf; `child` is its index in o's compound.
    void shape(const btCollisionObject* o, const btCollisionShape* s, const btTransform& xf, int child);
    void bulletShape(const btCollisionObject* o, const btCollisionShape* s, const btTransform& xf, int child);
};

// Bullet's ray results for one shape, handed on to the cast.
struct BulletRay : btCollisionWorld::RayResultCallback {
    Cast& cast;
    const btCollisionObject* object;
    int child;
    const btTransform& pose;

    BulletRay(Cast& c, const btCollisionObject* o, int ch, const btTransform& xf)
        : cast(c), object(o), child(ch), pose(xf) {
        // Rays do not hit the back faces of triangle meshes (a probe that starts below a ramp
        // surface must not find it).
        m_flags = btTriangleRaycastCallback::kF_FilterBackfaces;
        m_closestHitFraction = c.closest / c.length;
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : pose.getBasis() * r.m_hitNormalLocal;
        const float distance = r.m_hitFraction * cast.length;
        cast.add(object, child, distance, fromBt(cast.from + cast.dir * distance), fromBt(n.safeNormalize()));
        m_collisionObject = object;
        if (!cast.all) m_closestHitFraction = cast.closest / cast.length;
        return m_closestHitFraction;
    }
};

// Bullet's sweep results for one shape, handed on to the cast.
struct BulletSweep : btCollisionWorld::ConvexResultCallback {
    Cast& cast;
    const btCollisionObject* object;
    int child;
    const btTransform& pose;

    BulletSweep(Cast& c, const btCollisionObject* o, int ch, const btTransform& xf)
        : cast(c), object(o), child(ch), pose(xf) {
        m_closestHitFraction = c.closest / c.length;
    }
    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        // A sweep that starts inside a shape reports it at fraction 0; such shapes are not hits.
        if (r.m_hitFraction <= 0.0f) return m_closestHitFraction;
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal : pose.getBasis() * r.m_hitNormalLocal;
        cast.add(object, child, r.m_hitFraction * cast.length, fromBt(r.m_hitPointLocal),
                 fromBt(n.safeNormalize()));
        if (!cast.all) m_closestHitFraction = cast.closest / cast.length;
        return m_closestHitFraction;
    }
};

void Cast::shape(const btCollisionObject* o, const btCollisionShape* s, const btTransform& xf, int child) {
    const Vec3 localFrom = fromBt(xf.invXform(from));
    const Vec3 localDir = fromBt(xf.getBasis().transpose() * dir);
    LocalCastHit h;
    bool hit = false;
    switch (s->getShapeType()) {
    case BOX_SHAPE_PROXYTYPE: {
        const Vec3 half = fromBt(static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin());
        hit = castBox(half, localFrom, radius, localDir, closest, h);
        break;
    }
    case SPHERE_SHAPE_PROXYTYPE: {
        const float r = static_cast<const btSphereShape*>(s)->getRadius();
        hit = castCapsule(1, 0.0f, r, localFrom, radius, localDir, closest, h);
        break;
    }
    case CAPSULE_SHAPE_PROXYTYPE: {
        const auto* c = static_cast<const btCapsuleShape*>(s);
        hit = castCapsule(c->getUpAxis(), c->getHalfHeight(), c->getRadius(), localFrom, radius, localDir,
                          closest, h);
        break;
    }
    case COMPOUND_SHAPE_PROXYTYPE: {
        const auto* c = static_cast<const btCompoundShape*>(s);
        for (int i = 0; i < c->getNumChildShapes(); ++i)
            shape(o, c->getChildShape(i), xf * c->getChildTransform(i), i);
        return;
    }
    default:
        bulletShape(o, s, xf, child);
        return;
    }
    if (hit) add(o, child, h.distance, fromBt(xf * toBt(h.point)), fromBt(xf.getBasis() * toBt(h.normal)));
}

void Cast::bulletShape(const btCollisionObject* o, const btCollisionShape* s, const btTransform& xf,
                       int child) {
    auto* object = const_cast<btCollisionObject*>(o);
    const btTransform start(btQuaternion::getIdentity(), from);
    const btTransform end(btQuaternion::getIdentity(), from + dir * length);
    if (radius > 0.0f) {
        const btSphereShape sphere(radius);
        BulletSweep cb(*this, o, child, xf);
        btCollisionWorld::objectQuerySingle(&sphere, start, end, object, s, xf, cb, 0.0f);
    } else {
        BulletRay cb(*this, o, child, xf);
        btCollisionWorld::rayTestSingle(start, end, object, s, xf, cb);
    }
}

// Walks the broadphase along the cast and casts against each object it passes.
struct BroadphaseWalk : btBroadphaseRayCallback {
    Cast& cast;

    explicit BroadphaseWalk(Cast& c) : cast(c) {
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = c.dir[i] == 0.0f ? btScalar(BT_LARGE_FLOAT) : 1.0f / c.dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0.0f;
        }
        m_lambda_max = c.length;
    }
    bool process(const btBroadphaseProxy* proxy) override {
        if (!cast.all && !cast.hits.empty() && cast.closest <= 0.0f) return false;
        const auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (cast.filter.objectPasses(o)) cast.shape(o, o->getCollisionShape(), o->getWorldTransform(), -1);
        return true;
    }
};

// Keeps the closest hit of each collider and sorts nearest first.
std::vector<WorldHit> closestPerShape(std::vector<WorldHit> hits) {
    std::sort(hits.begin(), hits.end(), [](const WorldHit& a, const WorldHit& b) {
        return a.shape->id != b.shape->id ? a.shape->id < b.shape->id : a.distance < b.distance;
    });
    hits.erase(std::unique(hits.begin(), hits.end(),
                           [](const WorldHit& a, const WorldHit& b) { return a.shape == b.shape; }),
               hits.end());
    std::stable_sort(hits.begin(), hits.end(),
                     [](const WorldHit& a, const WorldHit& b) { return a.distance < b.distance; });
    return hits;
}

float castLength(float maxDistance) {
    if (!(maxDistance > 0.0f)) return 0.0f;
    return std::min(maxDistance, PhysicsWorld::kMaxCastDistance);
}

// Runs a cast through the world; false when it cannot start (no direction, length or radius).
bool run(btCollisionWorld& world, Cast& cast) {
    if (cast.dir.isZero() || !(cast.length > 0.0f) || cast.radius < 0.0f) return false;
    BroadphaseWalk walk(cast);
    const btVector3 grow(cast.radius, cast.radius, cast.radius);
    world.getBroadphase()->rayTest(cast.from, cast.from + cast.dir * cast.length, walk, -grow, grow);
    return !cast.hits.empty();
}

} // namespace

bool PhysicsWorld::raycast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask, QueryTriggers triggers,
                           WorldHit& out) {
    Cast cast({mask, triggers}, origin, dir.normalized(), castLength(maxDistance), 0.0f, false);
    if (!run(*world_, cast)) return false;
    out = cast.hits.front();
    return true;
}

std::vector<WorldHit> PhysicsWorld::raycastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                               QueryTriggers triggers) {
    Cast cast({mask, triggers}, origin, dir.normalized(), castLength(maxDistance), 0.0f, true);
    run(*world_, cast);
    return closestPerShape(std::move(cast.hits));
}

bool PhysicsWorld::sphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, uint32_t mask,
                              QueryTriggers triggers, WorldHit& out) {
    if (!(radius > 0.0f)) return false;
    Cast cast({mask, triggers}, origin, dir.normalized(), castLength(maxDistance), radius, false);
    if (!run(*world_, cast)) return false;
    out = cast.hits.front();
    return true;
}

std::vector<WorldHit> PhysicsWorld::sphereCastAll(Vec3 origin, float radius, Vec3 dir, float maxDistance,
                                                  uint32_t mask, QueryTriggers triggers) {
    if (!(radius > 0.0f)) return {};
    Cast cast({mask, triggers}, origin, dir.normalized(), castLength(maxDistance), radius, true);
    run(*world_, cast);
    return closestPerShape(std::move(cast.hits));
}

float PhysicsWorld::sweepBody(const ObjectProxy& body, Vec3 from, Vec3 to, float radius) {
    const float len = (to - from).magnitude();
    if (!(radius > 0.0f) || len == 0.0f) return 1.0f;
    uint32_t mask = 0;
    for (uint32_t bits = body.layerBits; bits; bits &= bits - 1)
        mask |= layerMatrix_[__builtin_ctz(bits)];
    Cast cast({mask, QueryTriggers::Ignore, body.bodyId}, from, (to - from) / len, len, radius, false);
    if (!run(*world_, cast)) return 1.0f;
    return std::min(cast.hits.front().distance / len, 1.0f);
}

} // namespace engine
