#pragma once
// Scalar helpers shared by every smoothed value and every rounding rule of the game.
#include <cmath>
#include <cstdint>

namespace engine {

/// Degrees to radians and back.
inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
inline constexpr float kPi = 3.14159265358979323846f;

/// Vectors at most this long normalise to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;
/// Angles between vectors whose length product is below this are 0.
inline constexpr float kAngleEpsilon = 1e-15f;
/// Two vectors are equal when their squared difference is below this.
inline constexpr float kEqualityEpsilon = 1e-10f;

/// Moves `current` toward `target` by at most `maxStep`; returns the target when it is within reach.
inline float stepToward(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

inline float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}

/// Round half to even (banker's rounding), the rule of every whole-number display and score.
float roundHalfEven(float v);
/// Round half to even, as a 32-bit integer.
int32_t roundHalfEvenToInt(float v);

/// Floating remainder with the sign of the dividend (C's fmod).
inline float floatRemainder(float a, float b) {
    return std::fmod(a, b);
}
/// Integer part, toward zero.
inline float integerPart(float v) {
    return std::trunc(v);
}
/// Fractional part, v minus its integer part (keeps the sign of v).
inline float fractionalPart(float v) {
    return v - std::trunc(v);
}

/// Wraps an angle in degrees into [0, 360).
float wrapDegrees360(float deg);

} // namespace engine
