#pragma once
#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

/// A 2D vector in single precision (stick values, screen points).
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    /// (0, 0).
    static constexpr Vec2 zero() { return {0.0f, 0.0f}; }
    /// (1, 1).
    static constexpr Vec2 one() { return {1.0f, 1.0f}; }

    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }

    /// Squared length.
    float sqrMagnitude() const { return x * x + y * y; }
    /// Length.
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector, or zero when the length is at most 1e-5.
    Vec2 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? *this / m : zero();
    }

    /// Approximate equality: squared difference below 1e-10.
    bool operator==(Vec2 o) const { return (*this - o).sqrMagnitude() < kEqualityEpsilon; }
    bool operator!=(Vec2 o) const { return !(*this == o); }
};

inline constexpr Vec2 operator*(float s, Vec2 v) {
    return v * s;
}
/// Dot product.
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}
/// Component-wise product.
inline Vec2 scale(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
/// |a - b|.
inline float distance(Vec2 a, Vec2 b) {
    return (a - b).magnitude();
}
/// a + (b - a) * t with t clamped to 0..1.
inline Vec2 lerp(Vec2 a, Vec2 b, float t) {
    return a + (b - a) * clamp01(t);
}
/// Component-wise minimum.
inline Vec2 min(Vec2 a, Vec2 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y)};
}
/// Component-wise maximum.
inline Vec2 max(Vec2 a, Vec2 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y)};
}

} // namespace engine
