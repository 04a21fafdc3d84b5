/*
 * Vector measurements and moves built on the inline dot, cross and length helpers, each handling
 * near-zero lengths before it divides.
 */
#include "engine/math/Vec3.h"

namespace engine {

float angle(Vec3 from, Vec3 to) {
    const float denom = std::sqrt(from.sqrMagnitude() * to.sqrMagnitude());
    if (denom < kAngleEpsilon) return 0.0f;
    // Rounding can push the quotient just past 1, where acos would return NaN.
    const float c = clamp(dot(from, to) / denom, -1.0f, 1.0f);
    return std::acos(c) * kRadToDeg;
}

float signedAngle(Vec3 from, Vec3 to, Vec3 axis) {
    const float a = angle(from, to);
    // With axis +y, turning from +z to +x gives +90.
    return dot(axis, cross(from, to)) < 0.0f ? -a : a;
}

Vec3 project(Vec3 v, Vec3 n) {
    const float sq = n.sqrMagnitude();
    if (sq < kProjectionEpsilon) return Vec3::zero();
    return n * (dot(v, n) / sq);
}

Vec3 projectOnPlane(Vec3 v, Vec3 planeNormal) {
    const float sq = planeNormal.sqrMagnitude();
    if (sq < kProjectionEpsilon) return v;
    return v - planeNormal * (dot(v, planeNormal) / sq);
}

Vec3 stepToward(Vec3 current, Vec3 target, float maxStep) {
    const Vec3 d = target - current;
    const float m = d.magnitude();
    // The zero test matters when maxStep is negative: d / m would be 0 / 0.
    if (m <= maxStep || m == 0.0f) return target;
    return current + d / m * maxStep;
}

} // namespace engine
