#pragma once
#include "engine/math/Vec3.h"

namespace game {

/// Where a free flight would meet the ground, and its highest point (world, m).
struct LandingPrediction {
    /// First point where the predicted path meets the ground; zero when nothing is met within 2.5 s.
    const engine::Vec3 landingPoint;
    /// Highest point of the predicted path; the start position when no later point is higher.
    const engine::Vec3 apex;
};

} // namespace game
