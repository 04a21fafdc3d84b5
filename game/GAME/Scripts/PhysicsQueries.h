#pragma once
// Ray and sphere casts of the riding code, as optional hits against a layer mask.
#include <cstdint>
#include <optional>

#include "engine/physics/Physics.h"

namespace game {

/// Closest hit of a ray (direction normalised by the engine), or none.
inline std::optional<engine::RaycastHit> castRay(engine::Engine& e, engine::Vec3 origin,
                                                 engine::Vec3 direction, float length, uint32_t mask) {
    engine::RaycastHit hit;
    if (engine::Physics::raycast(e, origin, direction, hit, length, mask)) return hit;
    return std::nullopt;
}

/// First hit of a swept sphere, or none.
inline std::optional<engine::RaycastHit> castSphere(engine::Engine& e, engine::Vec3 origin, float radius,
                                                    engine::Vec3 direction, float length, uint32_t mask) {
    engine::RaycastHit hit;
    if (engine::Physics::sphereCast(e, origin, radius, direction, hit, length, mask)) return hit;
    return std::nullopt;
}

/// A layer mask field of scene data as the queries take it.
inline uint32_t maskOf(int32_t layers) {
    return static_cast<uint32_t>(layers);
}

} // namespace game
