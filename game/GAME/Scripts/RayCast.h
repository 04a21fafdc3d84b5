#pragma once
// The ray the riding code casts everywhere: closest hit against a layer mask, or none.
#include <cstdint>
#include <optional>

#include "engine/math/Vec3.h"
#include "engine/physics/Physics.h"

namespace game {

/// Closest hit of a ray from `origin` along `direction` up to `length` m against the layers of
/// `mask`; none on a miss.
inline std::optional<engine::RaycastHit> castRay(engine::Engine& e, engine::Vec3 origin,
                                                 engine::Vec3 direction, float length, int32_t mask) {
    engine::RaycastHit hit;
    if (!engine::Physics::raycast(e, origin, direction, hit, length, static_cast<uint32_t>(mask)))
        return std::nullopt;
    return hit;
}

} // namespace game
