#pragma once
#include "engine/math/Quat.h"
#include "engine/math/Vec3.h"

namespace game {

/// A planned landing on a rail found below a predicted landing point.
struct RailLandingPlan {
    /// A rail was found below the predicted landing point.
    const bool found = false;
    /// Launch velocity that reaches the aim point beside the rail in 1 s (m/s).
    const engine::Vec3 velocity{};
    /// Landing rotation: looking along (or against) the rail tangent, world up as up.
    const engine::Quat rotation = engine::Quat::identity();
    /// Point on the rail spline aimed at, before the side offset (world, m).
    const engine::Vec3 railPoint{};
};

} // namespace game
