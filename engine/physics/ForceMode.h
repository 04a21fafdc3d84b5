#pragma once
#include <cstdint>
#include <span>

namespace engine {

/// How a force or torque added to a rigid body changes its motion in the next simulation step.
enum class ForceMode : int32_t {
    Force,         ///< Newtons (N m for torque): dv = F / m * h, dw = I^-1 * tau * h.
    Acceleration,  ///< m/s^2 (rad/s^2): dv = a * h, whatever the mass or inertia.
    Impulse,       ///< N s: dv = J / m, dw = I^-1 * J.
    VelocityChange ///< m/s (rad/s): dv = v, whatever the mass or inertia.
};

/// Names as scene data writes them.
inline std::span<const char* const> enumMemberNames(ForceMode) {
    static constexpr const char* kNames[] = {"Force", "Acceleration", "Impulse", "VelocityChange"};
    return kNames;
}

} // namespace engine
