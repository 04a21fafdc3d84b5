#pragma once
// Scalar helpers shared by every smoothed value and every rounding rule of the game.
#include <cmath>
#include <cstdint>
#include <limits>

namespace engine {

/// Degrees to radians (multiply degrees by it).
inline constexpr float kDegToRad = 3.14159265358979323846f / 180.0f;
/// Radians to degrees (multiply radians by it).
inline constexpr float kRadToDeg = 180.0f / 3.14159265358979323846f;
/// Pi in single precision.
inline constexpr float kPi = 3.14159265358979323846f;

/// Vectors at most this long normalise to zero.
inline constexpr float kNormalizeEpsilon = 1e-5f;
/// Angles between vectors whose length product is below this are 0.
inline constexpr float kAngleEpsilon = 1e-15f;
/// Two vectors are equal when their squared difference is below this.
inline constexpr float kEqualityEpsilon = 1e-10f;
/// Projections onto a direction (or plane normal) shorter than this squared length degenerate:
/// the smallest positive float, so only an exactly zero direction counts.
inline constexpr float kProjectionEpsilon = std::numeric_limits<float>::denorm_min();
/// The largest finite float (start value of "nearest" searches).
inline constexpr float kFloatMax = std::numeric_limits<float>::max();
/// The most negative finite float (start value of "best score" searches).
inline constexpr float kFloatLowest = std::numeric_limits<float>::lowest();

/// Moves `current` toward `target` by at most `maxStep`; returns the target when it is within reach.
inline float stepToward(float current, float target, float maxStep) {
    if (std::fabs(target - current) <= maxStep) return target;
    return current + (target > current ? maxStep : -maxStep);
}

/// v limited to lo..hi.
inline float clamp(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
/// v limited to 0..1.
inline float clamp01(float v) {
    return clamp(v, 0.0f, 1.0f);
}
/// a + (b - a) * t with t clamped to 0..1.
inline float lerp(float a, float b, float t) {
    return a + (b - a) * clamp01(t);
}

/// Round half to even (banker's rounding), the rule of every whole-number display and score.
/// Never use std::round for these: it rounds halves away from zero (2.5 -> 3).
float roundHalfEven(float v);
/// Round half to even in double precision (for single-precision quotients widened before rounding).
double roundHalfEven(double v);
/// Round half to even, as a 32-bit integer.
int32_t roundHalfEvenToInt(float v);
/// Round half to even in double precision, as a 32-bit integer.
int32_t roundHalfEvenToInt(double v);

/// Smallest integer not below v, in single precision: ceilToInt(0.3f / 0.01f) is 31, because the
/// float quotient is 30.0000019 (the same division in double gives 30).
inline int32_t ceilToInt(float v) {
    return static_cast<int32_t>(std::ceil(v));
}
/// Largest integer not above v (single precision).
inline int32_t floorToInt(float v) {
    return static_cast<int32_t>(std::floor(v));
}
/// Integer part of v toward zero, as an integer (single precision).
inline int32_t truncToInt(float v) {
    return static_cast<int32_t>(std::trunc(v));
}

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
/// t - floor(t / length) * length, clamped to 0..length (a floor-based wrap into one period).
inline float repeat(float t, float length) {
    return clamp(t - std::floor(t / length) * length, 0.0f, length);
}

} // namespace engine
