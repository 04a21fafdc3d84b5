#pragma once
// Exact ray and swept-sphere casts against boxes and capsules, in the shape's own frame (centred
// at the origin, axis-aligned). Bullet's convex casts stop short near the surface and bend normals
// around the collision margin; these give the true surface, so probes that start just above the
// ground still find it.
#include "engine/math/Vec3.h"

namespace engine {

/// A cast's first contact with a shape, in the shape's frame.
struct LocalCastHit {
    float distance = 0.0f; ///< How far the ray (or the sphere's centre) travelled (m).
    Vec3 point{};          ///< Contact point on the shape's surface (m).
    Vec3 normal{};         ///< Unit outward surface normal at the point.
};

/// A sphere of `radius` m (0: a ray) swept from `origin` along the unit `dir` for up to `length` m,
/// against the box of half extents `half` (m). False when it misses, or when it already overlaps
/// the box at the start (a ray: starts strictly inside).
bool castBox(Vec3 half, Vec3 origin, float radius, Vec3 dir, float length, LocalCastHit& out);

/// The same against a capsule whose cap centres sit at +-`halfHeight` m on `axis` (0 x, 1 y, 2 z),
/// of radius `capsuleRadius` m. A sphere is a capsule of half height 0.
bool castCapsule(int axis, float halfHeight, float capsuleRadius, Vec3 origin, float radius, Vec3 dir,
                 float length, LocalCastHit& out);

} // namespace engine
