#pragma once
#include <cmath>

#include "engine/math/Scalar.h"

namespace engine {

/// A 3D vector in single precision. World axes: up +y, forward +z, right +x (left-handed).
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    /// (0, 0, 0).
    static constexpr Vec3 zero() { return {0, 0, 0}; }
    /// (1, 1, 1).
    static constexpr Vec3 one() { return {1, 1, 1}; }
    /// World up, +y.
    static constexpr Vec3 up() { return {0, 1, 0}; }
    /// -y.
    static constexpr Vec3 down() { return {0, -1, 0}; }
    /// World forward, +z.
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    /// -z.
    static constexpr Vec3 back() { return {0, 0, -1}; }
    /// World right, +x.
    static constexpr Vec3 right() { return {1, 0, 0}; }
    /// -x.
    static constexpr Vec3 left() { return {-1, 0, 0}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    Vec3& operator-=(Vec3 o) {
        x -= o.x;
        y -= o.y;
        z -= o.z;
        return *this;
    }
    Vec3& operator*=(float s) {
        x *= s;
        y *= s;
        z *= s;
        return *this;
    }
    Vec3& operator/=(float s) {
        x /= s;
        y /= s;
        z /= s;
        return *this;
    }
    float operator[](int i) const { return i == 0 ? x : (i == 1 ? y : z); }
    float& operator[](int i) { return i == 0 ? x : (i == 1 ? y : z); }

    /// Squared length.
    float sqrMagnitude() const { return x * x + y * y + z * z; }
    /// Length.
    float magnitude() const { return std::sqrt(sqrMagnitude()); }
    /// Unit vector, or zero when the length is at most 1e-5.
    Vec3 normalized() const {
        const float m = magnitude();
        return m > kNormalizeEpsilon ? *this / m : zero();
    }

    /// Approximate equality: squared difference below 1e-10.
    bool operator==(Vec3 o) const { return (*this - o).sqrMagnitude() < kEqualityEpsilon; }
    bool operator!=(Vec3 o) const { return !(*this == o); }
};

inline constexpr Vec3 operator*(float s, Vec3 v) {
    return v * s;
}
/// Dot product.
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
/// The component formula. With our left-handed axes cross(right, up) = forward and
/// cross(up, forward) = right.
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/// Component-wise product.
inline Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
/// |a - b|.
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).magnitude();
}
/// a + (b - a) * t with t clamped to 0..1.
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}
/// Component-wise minimum.
inline Vec3 min(Vec3 a, Vec3 b) {
    return {std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)};
}
/// Component-wise maximum.
inline Vec3 max(Vec3 a, Vec3 b) {
    return {std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)};
}
/// The horizontal part: y set to 0, not normalised.
inline Vec3 horizontal(Vec3 v) {
    return {v.x, 0.0f, v.z};
}

/// Angle between two vectors in degrees (0..180): 0 when the product of their lengths is below 1e-15,
/// else the arc cosine of the cosine clamped to -1..1.
float angle(Vec3 from, Vec3 to);
/// angle(from, to) with a sign: negative only when dot(axis, cross(from, to)) is below 0 (a zero dot
/// counts as positive).
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
/// Projection of v onto the line of n, n * dot(v, n) / |n|^2; zero when |n|^2 is below the smallest
/// positive float.
Vec3 project(Vec3 v, Vec3 n);
/// v - n * dot(v, n) / |n|^2, v with its component along the plane normal removed; v unchanged when
/// |n|^2 is below the smallest positive float.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
/// Moves a point toward a target by at most maxStep metres; the target itself once within reach.
Vec3 stepToward(Vec3 current, Vec3 target, float maxStep);

} // namespace engine
