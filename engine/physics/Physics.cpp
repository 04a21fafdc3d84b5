/*
 * Forwards game-code queries and settings to the engine's PhysicsSystem and its world, keeping no
 * state between calls. Casts yield WorldHit records, which toHit() turns into RaycastHit by
 * following the hit shape back to its collider, body and object.
 */
#include "engine/physics/Physics.h"

#include "engine/app/Engine.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsSystem.h"
#include "engine/physics/RigidBody.h"

namespace engine::Physics {

namespace {

RaycastHit toHit(const WorldHit& w) {
    RaycastHit h;
    h.point = w.point;
    h.normal = w.normal;
    h.distance = w.distance;
    // The owner was set to the Collider in its constructor. w.shape is read unchecked, so this
    // must be called only with a real hit.
    h.collider = static_cast<Collider*>(w.shape->owner);
    if (h.collider) {
        h.rigidBody = h.collider->attachedRigidBody();
        // Uses the same body lookup as the line above, so object and rigidBody agree.
        h.object = &h.collider->hitObject();
    }
    return h;
}

// Converts one for one and keeps the order, so a list sorted by distance stays sorted.
std::vector<RaycastHit> toHits(const std::vector<WorldHit>& ws) {
    std::vector<RaycastHit> out;
    out.reserve(ws.size());
    for (const WorldHit& w : ws)
        out.push_back(toHit(w));
    return out;
}

PhysicsWorld& worldOf(Engine& e) {
    return e.system<PhysicsSystem>().world();
}

} // namespace

bool raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit& hit, float maxDistance,
             uint32_t layerMask, QueryTriggers triggers) {
    WorldHit w;
    // On a miss the caller's hit is left untouched, so its old contents must not be read as a
    // result.
    if (!worldOf(engine).raycast(origin, direction, maxDistance, layerMask, triggers, w)) return false;
    hit = toHit(w);
    return true;
}

bool raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance, uint32_t layerMask,
             QueryTriggers triggers) {
    WorldHit w;
    // Skips toHit(), as the caller wants only yes or no.
    return worldOf(engine).raycast(origin, direction, maxDistance, layerMask, triggers, w);
}

std::vector<RaycastHit> raycastAll(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance,
                                   uint32_t layerMask, QueryTriggers triggers) {
    return toHits(worldOf(engine).raycastAll(origin, direction, maxDistance, layerMask, triggers));
}

bool sphereCast(Engine& engine, Vec3 origin, float radius, Vec3 direction, RaycastHit& hit, float maxDistance,
                uint32_t layerMask, QueryTriggers triggers) {
    WorldHit w;
    if (!worldOf(engine).sphereCast(origin, radius, direction, maxDistance, layerMask, triggers, w))
        return false;
    // Reached only on a hit, so here too a miss leaves the caller's record as it was.
    hit = toHit(w);
    return true;
}

std::vector<RaycastHit> sphereCastAll(Engine& engine, Vec3 origin, float radius, Vec3 direction,
                                      float maxDistance, uint32_t layerMask, QueryTriggers triggers) {
    return toHits(worldOf(engine).sphereCastAll(origin, radius, direction, maxDistance, layerMask, triggers));
}

Vec3 gravity(Engine& engine) {
    return engine.system<PhysicsSystem>().gravity();
}

void setGravity(Engine& engine, Vec3 g) {
    engine.system<PhysicsSystem>().setGravity(g);
}

void setLayerCollision(Engine& engine, int a, int b, bool collide) {
    engine.system<PhysicsSystem>().setLayerCollision(a, b, collide);
}

bool getLayerCollision(Engine& engine, int a, int b) {
    return engine.system<PhysicsSystem>().layerCollision(a, b);
}

int layerByName(Engine& engine, const std::string& name) {
    return engine.system<PhysicsSystem>().layerByName(name);
}

uint32_t layerMask(Engine& engine, const std::vector<std::string>& names) {
    // Sets one bit per known layer: indices 3 and 5 give 8 | 32 = 40. Repeated names change
    // nothing, and an empty or wholly unknown list gives 0, which selects no layer.
    uint32_t mask = 0;
    for (const std::string& n : names)
        if (const int l = layerByName(engine, n); l >= 0) mask |= 1u << l;
    return mask;
}

} // namespace engine::Physics
