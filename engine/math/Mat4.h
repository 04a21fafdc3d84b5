#pragma once
#include "engine/math/Quat.h"

namespace engine {

/// Column-major 4x4 matrix (m[col][row]), the layout OpenGL reads.
struct Mat4 {
    float m[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};

    static Mat4 identity() { return {}; }
    static Mat4 translation(Vec3 t);
    static Mat4 rotation(Quat q);
    static Mat4 scaling(Vec3 s);
    /// Translation * rotation * scale.
    static Mat4 trs(Vec3 t, Quat r, Vec3 s);
    /// Left-handed perspective (camera looks along +z), depth mapped to -1..1.
    static Mat4 perspective(float fovYDeg, float aspect, float nearZ, float farZ);
    static Mat4 orthographic(float left, float right, float bottom, float top, float nearZ, float farZ);
    /// World-to-camera transform of a camera at `eye` with rotation `rot`.
    static Mat4 view(Vec3 eye, Quat rot);

    Mat4 operator*(const Mat4& o) const;
    Vec3 transformPoint(Vec3 p) const;
    Vec3 transformDirection(Vec3 d) const;
    Mat4 inverse() const;
    const float* data() const { return &m[0][0]; }
};

} // namespace engine
