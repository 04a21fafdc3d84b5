#pragma once
// The Bullet back end: one btDiscreteDynamicsWorld with our own pair filter (object layers and the
// 32x32 layer-collision switch), queries with layer masks, and contact-begin detection by diffing
// the manifolds after each step. It knows nothing of scene objects: the components describe their
// Bullet objects to it through ObjectProxy / ShapeProxy records.
#include <btBulletDynamicsCommon.h>

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/math/Quat.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

inline btVector3 toBt(Vec3 v) {
    return {v.x, v.y, v.z};
}
inline Vec3 fromBt(const btVector3& v) {
    return {v.x(), v.y(), v.z()};
}
inline btQuaternion toBt(Quat q) {
    return {q.x, q.y, q.z, q.w};
}
inline Quat fromBt(const btQuaternion& q) {
    return {q.x(), q.y(), q.z(), q.w()};
}

class PhysicsWorld {
  public:
    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    btDiscreteDynamicsWorld& bullet() { return *world_; }

    /// World gravity (m/s^2).
    Vec3 gravity() const { return gravity_; }
    void setGravity(Vec3 g);

    /// Whether colliders on layers a and b touch (symmetric).
    bool layersCollide(int a, int b) const;
    /// Switches a pair of layers; pairs already touching stop at once, new ones start next step.
    void setLayersCollide(int a, int b, bool collide);
    /// Row of the switch: bit b of mask(a) says whether a and b collide.
    uint32_t layerCollisionMask(int layer) const;

    /// A new serial for a shape or a body.
    uint32_t nextId() { return ++lastId_; }

    /// Adds a rigid body (its compound lives in proxy.shapes) or a standalone collision object.
    void addObject(ObjectProxy& proxy);
    void removeObject(ObjectProxy& proxy);
    /// Call after a proxy's shapes, their layers or trigger flags changed: recomputes the filter
    /// data and re-pairs the object, so the pair filter sees the change at once.
    void refreshObject(ObjectProxy& proxy);
    /// Drops the contact algorithms of an object (after its compound children changed order).
    void resetContacts(ObjectProxy& proxy);

    /// One simulation step of h seconds (one internal Bullet step, no interpolation).
    void step(float h);
    /// The pairs that started touching in the last step, in a stable order (by shape ids).
    std::vector<ContactBegin> contactBegins();

    /// Closest hit along a ray; origin inside a convex collider does not report that collider.
    bool raycast(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask, QueryTriggers triggers,
                 WorldHit& out);
    /// Every collider the ray hits (closest hit of each), nearest first.
    std::vector<WorldHit> raycastAll(Vec3 origin, Vec3 dir, float maxDistance, uint32_t mask,
                                     QueryTriggers triggers);
    /// First hit of a sphere swept along dir; colliders it starts in are not reported.
    bool sphereCast(Vec3 origin, float radius, Vec3 dir, float maxDistance, uint32_t mask,
                    QueryTriggers triggers, WorldHit& out);
    /// Every collider the swept sphere hits (first hit of each), nearest first.
    std::vector<WorldHit> sphereCastAll(Vec3 origin, float radius, Vec3 dir, float maxDistance, uint32_t mask,
                                        QueryTriggers triggers);

    /// Continuous collision for a body that moved far in one step: the fraction (0..1) of the move
    /// from `from` to `to` at which a sphere of `radius` first touches something the body
    /// collides with (its own colliders, triggers and switched-off layers aside), else 1.
    float sweepBody(const ObjectProxy& body, Vec3 from, Vec3 to, float radius);

    /// Longest cast length used for "no limit" (m).
    static constexpr float kMaxCastDistance = 1.0e5f;

  private:
    class PairFilter;
    void refreshLayerBits(ObjectProxy& proxy);

    std::unique_ptr<btDefaultCollisionConfiguration> config_;
    std::unique_ptr<btCollisionDispatcher> dispatcher_;
    std::unique_ptr<btDbvtBroadphase> broadphase_;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver_;
    std::unique_ptr<btDiscreteDynamicsWorld> world_;
    std::unique_ptr<PairFilter> filter_;
    std::array<uint32_t, 32> layerMatrix_{};
    std::vector<uint64_t> touching_; // sorted pair keys of the last step
    Vec3 gravity_{0.0f, -9.81f, 0.0f};
    uint32_t lastId_ = 0;
};

} // namespace engine
