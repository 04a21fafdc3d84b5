#pragma once
#include "engine/math/Quat.h"

namespace engine {

/// Column-major 4x4 matrix (m[col][row]), the layout OpenGL reads.
struct Mat4 {
    /// Elements, column first; identity by default.
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    /// The identity matrix.
    static Mat4 identity() { return {}; }
    /// Moves points by t (m).
    static Mat4 translation(Vec3 t);
    /// Rotates by q (its columns are q's right, up and forward axes).
    static Mat4 rotation(Quat q);
    /// Scales each axis.
    static Mat4 scaling(Vec3 s);
    /// Translation * rotation * scale.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    /// Left-handed perspective (camera looks along +z), depth mapped to -1..1.
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    /// Left-handed orthographic projection of the box given (m), depth mapped to -1..1.
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    /// World-to-camera transform of a camera at `eye` with rotation `rot`.
    static Mat4 view(Vec3 eye, Quat rot);

    /// Product: o applied first, then this.
    Mat4 operator*(const Mat4& o) const;
    /// A point through the full transform (divided by w when w is neither 0 nor 1).
    Vec3 transformPoint(Vec3 p) const;
    /// A direction through the upper 3x3 part (no translation; scale included).
    Vec3 transformDirection(Vec3 d) const;
    /// The inverse (identity for a singular matrix).
    Mat4 inverse() const;
    /// The 16 elements, column first, for upload.
    const float* data() const { return &m[0][0]; }
};

} // namespace engine
