#include "engine/math/Quat.h"

#include <cmath>

namespace engine {

Quat Quat::angleAxis(float deg, Vec3 axis) {
    const Vec3 n = axis.normalized();
    if (n.sqrMagnitude() == 0.0f) return identity();
    const float half = deg * kDegToRad * 0.5f;
    const float s = std::sin(half);
    return {n.x * s, n.y * s, n.z * s, std::cos(half)};
}

Quat Quat::euler(float pitchDeg, float yawDeg, float rollDeg) {
    return angleAxis(yawDeg, Vec3::up()) * angleAxis(pitchDeg, Vec3::right()) *
           angleAxis(rollDeg, Vec3::forward());
}

namespace {
// Below this cos(pitch) the yaw and roll axes coincide to float precision (pitch within about
// 0.03 degrees of +-90): splitting the turn between them would only amplify rounding noise.
constexpr float kGimbalCosine = 5e-4f;

// Rotation from an orthonormal basis given as columns (right, up, forward).
Quat fromBasis(Vec3 r, Vec3 u, Vec3 f) {
    const float m00 = r.x, m01 = u.x, m02 = f.x;
    const float m10 = r.y, m11 = u.y, m12 = f.y;
    const float m20 = r.z, m21 = u.z, m22 = f.z;
    const float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0.0f) {
        const float s = std::sqrt(trace + 1.0f) * 2.0f;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        const float s = std::sqrt(1.0f + m00 - m11 - m22) * 2.0f;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        const float s = std::sqrt(1.0f + m11 - m00 - m22) * 2.0f;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        const float s = std::sqrt(1.0f + m22 - m00 - m11) * 2.0f;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}
} // namespace

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    const Vec3 f = forward.normalized();
    if (f.sqrMagnitude() == 0.0f) return identity();
    // A zero up would leave the roll undefined; world up is the natural stand-in.
    const Vec3 u0 = up.normalized().sqrMagnitude() == 0.0f ? Vec3::up() : up;
    const Vec3 r = cross(u0, f).normalized();
    if (r.sqrMagnitude() == 0.0f) {
        // Forward parallel to up (the camera's "controller up, world up" on flat ground): the
        // shortest turn of +z onto forward is finite, deterministic and continuous with nearby inputs
        // whose up tilts toward -z.
        return fromToRotation(Vec3::forward(), f);
    }
    return fromBasis(r, cross(f, r), f);
}

Quat Quat::fromToRotation(Vec3 from, Vec3 to) {
    const Vec3 a = from.normalized();
    const Vec3 b = to.normalized();
    if (a.sqrMagnitude() == 0.0f || b.sqrMagnitude() == 0.0f) return identity();
    const float d = dot(a, b);
    if (d >= 1.0f - 1e-7f) return identity();
    if (d <= -1.0f + 1e-7f) {
        Vec3 axis = cross(Vec3::right(), a);
        if (axis.sqrMagnitude() < 1e-6f) axis = cross(Vec3::up(), a);
        return angleAxis(180.0f, axis);
    }
    const Vec3 c = cross(a, b);
    return Quat{c.x, c.y, c.z, 1.0f + d}.normalized();
}

Quat Quat::slerp(Quat a, Quat b, float t) {
    t = clamp01(t);
    float d = dot(a, b);
    if (d < 0.0f) {
        b = {-b.x, -b.y, -b.z, -b.w};
        d = -d;
    }
    if (d > 0.9995f) {
        const Quat r{a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t, a.z + (b.z - a.z) * t,
                     a.w + (b.w - a.w) * t};
        return r.normalized();
    }
    const float theta = std::acos(clamp(d, -1.0f, 1.0f));
    const float s = std::sin(theta);
    const float wa = std::sin((1.0f - t) * theta) / s;
    const float wb = std::sin(t * theta) / s;
    return Quat{a.x * wa + b.x * wb, a.y * wa + b.y * wb, a.z * wa + b.z * wb, a.w * wa + b.w * wb}
        .normalized();
}

Vec3 Quat::operator*(Vec3 v) const {
    const Vec3 u{x, y, z};
    const Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::inverse() const {
    const float n = x * x + y * y + z * z + w * w;
    if (n <= 0.0f) return identity();
    return {-x / n, -y / n, -z / n, w / n};
}

Quat Quat::normalized() const {
    const float n = std::sqrt(x * x + y * y + z * z + w * w);
    if (n < 1e-12f) return identity();
    return {x / n, y / n, z / n, w / n};
}

Vec3 Quat::eulerAngles() const {
    // R = Ry(yaw) * Rx(pitch) * Rz(roll); read the angles off its matrix:
    // m12 = -sin(pitch), (m10, m11) = cos(pitch) (sin roll, cos roll),
    // (m02, m22) = cos(pitch) (sin yaw, cos yaw).
    const Quat q = normalized();
    const float m02 = 2.0f * (q.x * q.z + q.w * q.y);
    const float m22 = 1.0f - 2.0f * (q.x * q.x + q.y * q.y);
    const float m12 = 2.0f * (q.y * q.z - q.w * q.x);
    const float m10 = 2.0f * (q.x * q.y + q.w * q.z);
    const float m11 = 1.0f - 2.0f * (q.x * q.x + q.z * q.z);
    const float m00 = 1.0f - 2.0f * (q.y * q.y + q.z * q.z);
    const float m20 = 2.0f * (q.x * q.z - q.w * q.y);
    // atan2 keeps the pitch accurate near +-90 degrees, where asin(-m12) loses most of its digits.
    const float cosPitch = std::sqrt(m10 * m10 + m11 * m11);
    const float pitch = std::atan2(-m12, cosPitch);
    float yaw;
    float roll;
    if (cosPitch > kGimbalCosine) {
        yaw = std::atan2(m02, m22);
        roll = std::atan2(m10, m11);
    } else {
        // Gimbal lock: yaw and roll turn about the same axis; fold the roll into the yaw.
        yaw = std::atan2(-m20, m00);
        roll = 0.0f;
    }
    return {wrapDegrees360(pitch * kRadToDeg), wrapDegrees360(yaw * kRadToDeg),
            wrapDegrees360(roll * kRadToDeg)};
}

void Quat::toAngleAxis(float& deg, Vec3& axis) const {
    Quat q = normalized();
    const float s = std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z);
    if (s < 1e-7f) {
        deg = 0.0f;
        axis = Vec3::right();
        return;
    }
    deg = 2.0f * std::atan2(s, q.w) * kRadToDeg;
    axis = Vec3{q.x / s, q.y / s, q.z / s};
}

float angleBetween(Quat a, Quat b) {
    const float d = std::fabs(dot(a.normalized(), b.normalized()));
    return 2.0f * std::acos(clamp(d, 0.0f, 1.0f)) * kRadToDeg;
}

} // namespace engine
