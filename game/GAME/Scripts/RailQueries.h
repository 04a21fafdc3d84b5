#pragma once
// Spline look-ups shared by the contact check, the landing rules, the flight planning and the grind.
#include "engine/spline/SplineContainer.h"

namespace game {

/// Nearest-point search resolution used on every rail and landing line.
inline constexpr int kSplineResolution = 4;
/// Nearest-point search refinement iterations used on every rail and landing line.
inline constexpr int kSplineIterations = 2;

/// A rail is a spline container holding at least one spline; an empty container is not a rail, so
/// touching it neither starts a grind nor kills.
inline bool isRail(const engine::SplineContainer* container) {
    return container && container->hasSpline();
}

} // namespace game
