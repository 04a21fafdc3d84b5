#pragma once
// Plain records shared by the physics front end and its Bullet back end (no Bullet headers here).
#include <cstdint>
#include <vector>

#include "engine/math/Quat.h"

class btCollisionObject;

namespace engine {

class PhysicsWorld;

struct ObjectProxy;

/// How friction or bounciness of two touching colliders combine. When the two differ, the mode
/// later in this list wins.
enum class CombineMode : int32_t { Average, Minimum, Multiply, Maximum };

/// One collider as the back end sees it. Its Bullet shape's user pointer points here.
struct ShapeProxy {
    void* owner = nullptr;       ///< The front-end collider (opaque to the back end).
    uint32_t id = 0;             ///< Serial, unique per world; orders contact events.
    int layer = 0;               ///< Object layer, 0..31.
    bool trigger = false;        ///< Reports overlaps instead of touching.
    ObjectProxy* host = nullptr; ///< The Bullet object the shape currently lives in.
};

/// One Bullet collision object (a rigid body's compound, or a collider standing alone).
/// The object's user pointer points here.
struct ObjectProxy {
    btCollisionObject* object = nullptr; ///< The Bullet object.
    PhysicsWorld* world = nullptr;       ///< Set while the object is in a world.
    uint32_t bodyId = 0;                 ///< Rigid body serial; 0 for a static collider.
    bool isStatic = true;                ///< Never moves by simulation (no rigid body).
    bool compound = false;               ///< `shapes` are the children of a body's compound shape.
    std::vector<ShapeProxy*> shapes;     ///< The compound's children in order, or the single shape.
    uint32_t layerBits = 0;              ///< Union of the shapes' layer bits (kept by the world).
    bool allTriggers = false;            ///< Every shape is a trigger.
    float friction = 0.6f;               ///< Dynamic friction used for the pair's combined value.
    float bounciness = 0.0f;             ///< Restitution 0..1.
    CombineMode frictionCombine = CombineMode::Average; ///< How friction combines.
    CombineMode bounceCombine = CombineMode::Average;   ///< How bounciness combines.

    /// The shape a contact point or query result refers to (compound child index, else ignored).
    ShapeProxy* shapeAt(int childIndex) const;
};

/// Whether queries report trigger colliders.
enum class QueryTriggers { Ignore, Collide };

/// A query result of the back end.
struct WorldHit {
    ShapeProxy* shape = nullptr; ///< The collider that was hit.
    Vec3 point{};                ///< Hit point on its surface (world, m).
    Vec3 normal{};               ///< Unit surface normal at the hit (world).
    float distance = 0.0f;       ///< Along the cast from its origin (m).
};

/// Two colliders that started touching (or overlapping) in the last step.
struct ContactBegin {
    ShapeProxy* a = nullptr; ///< The shape with the lower id.
    ShapeProxy* b = nullptr; ///< The other shape.
    Vec3 point{};            ///< A contact point (world, m).
    Vec3 normalOnB{};        ///< Contact normal pointing from b toward a (world).
    Vec3 velocityA{};        ///< Velocity of a's body at the point (m/s).
    Vec3 velocityB{};        ///< Velocity of b's body at the point (m/s).
};

} // namespace engine
