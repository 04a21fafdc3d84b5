#pragma once
// Queries and world settings for game code:
//
//   RaycastHit hit;
//   if (Physics::raycast(engine, origin, Vec3::down(), hit, 20.0f, groundLayer)) { ... hit.normal ... }
//
// Every query sees the world as the last simulation step left it (plus colliders enabled,
// disabled or added since). Disabled colliders and inactive objects are never reported.
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "engine/math/Vec3.h"
#include "engine/physics/PhysicsTypes.h"

namespace engine {

class Engine;
class Collider;
class RigidBody;
class SceneObject;

/// Every layer.
inline constexpr uint32_t kAllLayers = 0xffffffffu;
/// The layer that plain queries skip ("ignore raycast").
inline constexpr int kIgnoreRaycastLayer = 2;
/// The mask queries use when none is given: every layer but 2.
inline constexpr uint32_t kDefaultRaycastLayers = ~(1u << kIgnoreRaycastLayer);
/// A cast with no length limit (clamped to 100 km inside).
inline constexpr float kInfiniteDistance = std::numeric_limits<float>::infinity();

/// One query hit.
struct RaycastHit {
    Vec3 point{};                 ///< Hit point on the collider's surface (world, m).
    Vec3 normal{};                ///< Unit surface normal at the point (world).
    float distance = 0.0f;        ///< How far the ray (or the sphere's centre) travelled (m).
    Collider* collider = nullptr; ///< The collider that was hit.
    /// The rigid body's object when the collider belongs to a body, else the collider's own object.
    SceneObject* object = nullptr;
    RigidBody* rigidBody = nullptr; ///< The collider's rigid body, or null for a static collider.
};

namespace Physics {

/// Closest hit of a ray from `origin` along `direction` (normalised here) up to `maxDistance` m,
/// against colliders whose layer bit is in `layerMask`. A collider that contains the origin is not
/// reported; back faces of mesh colliders are not hit; triggers only with QueryTriggers::Collide.
bool raycast(Engine& engine, Vec3 origin, Vec3 direction, RaycastHit& hit,
             float maxDistance = kInfiniteDistance, uint32_t layerMask = kDefaultRaycastLayers,
             QueryTriggers triggers = QueryTriggers::Ignore);
/// The same without the hit record.
bool raycast(Engine& engine, Vec3 origin, Vec3 direction, float maxDistance = kInfiniteDistance,
             uint32_t layerMask = kDefaultRaycastLayers, QueryTriggers triggers = QueryTriggers::Ignore);
/// Every collider the ray hits (its closest hit each), nearest first.
std::vector<RaycastHit> raycastAll(Engine& engine, Vec3 origin, Vec3 direction,
                                   float maxDistance = kInfiniteDistance,
                                   uint32_t layerMask = kDefaultRaycastLayers,
                                   QueryTriggers triggers = QueryTriggers::Ignore);

/// First hit of a sphere of `radius` m swept from `origin` along `direction`: the point is the
/// contact on the hit surface, the distance how far the centre moved. Colliders the sphere
/// overlaps at the start are not reported.
bool sphereCast(Engine& engine, Vec3 origin, float radius, Vec3 direction, RaycastHit& hit,
                float maxDistance = kInfiniteDistance, uint32_t layerMask = kDefaultRaycastLayers,
                QueryTriggers triggers = QueryTriggers::Ignore);
/// Every collider the swept sphere hits (its first hit each), nearest first.
std::vector<RaycastHit> sphereCastAll(Engine& engine, Vec3 origin, float radius, Vec3 direction,
                                      float maxDistance = kInfiniteDistance,
                                      uint32_t layerMask = kDefaultRaycastLayers,
                                      QueryTriggers triggers = QueryTriggers::Ignore);

/// World gravity (m/s^2).
Vec3 gravity(Engine& engine);
void setGravity(Engine& engine, Vec3 g);

/// Switches collisions between two layers (0..31); survives scene loads. Pairs that touch stop at
/// once; switching back on lets them touch (and report a new begin) from the next step.
void setLayerCollision(Engine& engine, int a, int b, bool collide);
/// Whether colliders on layers a and b touch.
bool getLayerCollision(Engine& engine, int a, int b);
/// Index of a named layer, or -1.
int layerByName(Engine& engine, const std::string& name);
/// Mask of the named layers (unknown names add nothing).
uint32_t layerMask(Engine& engine, const std::vector<std::string>& names);

} // namespace Physics
} // namespace engine
