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

    static constexpr Vec2 zero() { return {0.0f, 0.0f}; }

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

    float sqrMagnitude() const { return x * x + y * y; }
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
inline float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

} // namespace engine
