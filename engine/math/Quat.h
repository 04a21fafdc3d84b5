#pragma once
#include "engine/math/Vec3.h"

namespace engine {

/// A unit quaternion rotation. `a * b` applies b first, then a; `q * v` rotates v.
struct Quat {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;
    float w = 1.0f;

    constexpr Quat() = default;
    constexpr Quat(float x_, float y_, float z_, float w_) : x(x_), y(y_), z(z_), w(w_) {}

    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    /// Rotation by `deg` degrees about `axis` (normalised here; a zero axis gives identity).
    static Quat angleAxis(float deg, Vec3 axis);
    /// Rotation from Euler angles in degrees: roll about forward (z) first, then pitch about
    /// right (x), then yaw about up (y).
    static Quat euler(float pitchDeg, float yawDeg, float rollDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    /// Rotation whose forward (+z) is `forward` and whose up lies in the plane of forward and `up`.
    /// A zero forward gives identity; a forward parallel to up picks a perpendicular up.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    /// Shortest rotation taking direction `from` onto direction `to`.
    static Quat fromToRotation(Vec3 from, Vec3 to);
    /// Spherical interpolation along the shortest arc; t is clamped to 0..1.
    static Quat slerp(Quat a, Quat b, float t);

    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    Vec3 operator*(Vec3 v) const;

    Quat inverse() const;
    Quat normalized() const;
    /// Euler angles in degrees, each in [0, 360): x pitch, y yaw, z roll (see `euler`).
    Vec3 eulerAngles() const;

    Vec3 forward() const { return *this * Vec3::forward(); }
    Vec3 up() const { return *this * Vec3::up(); }
    Vec3 right() const { return *this * Vec3::right(); }

    /// Exact component equality (rotations are compared by angle, see `angleBetween`).
    bool sameAs(Quat o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

inline float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Angle in degrees between two rotations (0..180).
float angleBetween(Quat a, Quat b);

} // namespace engine
