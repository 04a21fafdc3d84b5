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

    /// No rotation.
    static constexpr Quat identity() { return {0, 0, 0, 1}; }

    /// Rotation by `deg` degrees about `axis` (normalised here; a zero axis gives identity).
    static Quat angleAxis(float deg, Vec3 axis);
    /// Rotation from Euler angles in degrees: roll about forward (z) first, then pitch about
    /// right (x), then yaw about up (y).
    /// So euler(p, y, r) = angleAxis(y, up) * angleAxis(p, right) * angleAxis(r, forward).
    static Quat euler(float pitchDeg, float yawDeg, float rollDeg);
    /// euler(deg.x, deg.y, deg.z): x pitch, y yaw, z roll, in degrees.
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    /// Rotation whose forward (+z) is `forward` and whose up (+y) is as near to `up` as possible.
    /// Always finite: a zero forward gives identity; a zero up counts as world up; a forward parallel
    /// to up gives the shortest rotation of +z onto forward.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());
    /// Shortest rotation taking direction `from` onto direction `to` (identity for zero input; a
    /// half turn about a fixed perpendicular axis for opposite directions).
    static Quat fromToRotation(Vec3 from, Vec3 to);
    /// Spherical interpolation along the shortest arc; t is clamped to 0..1.
    static Quat slerp(Quat a, Quat b, float t);

    /// Composition: o first, then this (o turns about this rotation's own axes).
    Quat operator*(Quat o) const {
        return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
                w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
    }
    /// v rotated by this rotation.
    Vec3 operator*(Vec3 v) const;

    /// The opposite rotation (conjugate over the squared norm).
    Quat inverse() const;
    /// Unit-length copy (identity when the norm is about zero).
    Quat normalized() const;
    /// Euler angles in degrees, each in [0, 360): x pitch, y yaw, z roll, such that
    /// euler(eulerAngles()) is this rotation. The pitch lies in 0..90 or 270..360; at +-90 pitch the
    /// roll is 0 and the yaw carries the whole turn about the vertical.
    Vec3 eulerAngles() const;
    /// Angle (degrees, 0..360) and unit axis of this rotation; identity gives 0 and +x.
    void toAngleAxis(float& deg, Vec3& axis) const;

    /// This rotation's forward axis (+z rotated).
    Vec3 forward() const { return *this * Vec3::forward(); }
    /// This rotation's up axis (+y rotated).
    Vec3 up() const { return *this * Vec3::up(); }
    /// This rotation's right axis (+x rotated).
    Vec3 right() const { return *this * Vec3::right(); }

    /// Exact component equality (rotations are compared by angle, see `angleBetween`).
    bool sameAs(Quat o) const { return x == o.x && y == o.y && z == o.z && w == o.w; }
};

/// Four-component dot product.
inline float dot(Quat a, Quat b) {
    return a.x * b.x + a.y * b.y + a.z * b.z + a.w * b.w;
}
/// Angle in degrees between two rotations (0..180).
float angleBetween(Quat a, Quat b);

} // namespace engine
