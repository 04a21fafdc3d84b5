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

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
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

    float sqrMagnitude() const { return x * x + y * y + z * z; }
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
inline float dot(Vec3 a, Vec3 b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
inline Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
/// Component-wise product.
inline Vec3 scale(Vec3 a, Vec3 b) {
    return {a.x * b.x, a.y * b.y, a.z * b.z};
}
inline float distance(Vec3 a, Vec3 b) {
    return (a - b).magnitude();
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    t = clamp01(t);
    return a + (b - a) * t;
}

/// Angle between two vectors in degrees (0..180); 0 when the product of their lengths is below 1e-15.
float angle(Vec3 from, Vec3 to);
/// Angle in degrees, negative only when dot(axis, cross(from, to)) is below 0.
float signedAngle(Vec3 from, Vec3 to, Vec3 axis);
/// Projection of v onto the direction n (zero when n is too short).
Vec3 project(Vec3 v, Vec3 n);
/// v with its component along the plane normal removed.
Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal);
/// Moves a point toward a target by at most maxStep metres.
Vec3 stepToward(Vec3 current, Vec3 target, float maxStep);

} // namespace engine
