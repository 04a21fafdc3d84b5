#include "engine/physics/ShapeCasts.h"

#include <cmath>
#include <initializer_list>

#include "engine/math/Scalar.h"

namespace engine {

namespace {

// A hit lying this far (relative) past a face's rim still counts, so a ray through an edge
// cannot slip between the two faces that share it.
constexpr float kRimSlack = 1e-6f;
// Start distances this far (m) inside a touching contact count as touching.
constexpr float kTouchSlack = 1e-6f;

// First t >= 0 at which the point o + d t enters the sphere of radius r about the origin, when
// the point starts outside it and moves inward. Stable near the surface (no cancellation).
bool enterSphere(Vec3 o, Vec3 d, float r, float& t) {
    const float a = dot(d, d), b = dot(o, d), c = dot(o, o) - r * r;
    if (c <= 0.0f || b >= 0.0f) return false;
    const float disc = b * b - a * c;
    if (disc < 0.0f) return false;
    t = c / (-b + std::sqrt(disc));
    return true;
}

// The same for an infinite cylinder of radius r about the line through the origin along `axis`.
bool enterCylinder(int axis, Vec3 o, Vec3 d, float r, float& t) {
    o[axis] = 0.0f;
    d[axis] = 0.0f;
    const float a = dot(d, d);
    if (a < 1e-12f) return false; // moving along the axis: the caps or faces decide
    return enterSphere(o, d, r, t);
}

// The vector `length` along `axis` (0 x, 1 y, 2 z).
Vec3 onAxis(int axis, float length) {
    Vec3 v;
    v[axis] = length;
    return v;
}

} // namespace

bool castBox(Vec3 half, Vec3 o, float r, Vec3 d, float length, LocalCastHit& out) {
    const Vec3 nearest{clamp(o.x, -half.x, half.x), clamp(o.y, -half.y, half.y), clamp(o.z, -half.z, half.z)};
    if (r > 0.0f) {
        if ((o - nearest).sqrMagnitude() < r * r - kTouchSlack * r) return false;
    } else if (std::fabs(o.x) < half.x && std::fabs(o.y) < half.y && std::fabs(o.z) < half.z) {
        return false;
    }
    float best = length;
    bool found = false;
    // Faces, pushed out by the radius: the contact normal is exactly the face's.
    for (int i = 0; i < 3; ++i) {
        if (d[i] == 0.0f) continue;
        const float s = d[i] < 0.0f ? 1.0f : -1.0f; // the face the cast moves toward
        float t = (s * (half[i] + r) - o[i]) / d[i];
        if (t < -kTouchSlack || t > best) continue;
        t = std::max(t, 0.0f);
        const Vec3 c = o + d * t;
        bool inside = true;
        for (int j = 0; j < 3 && inside; ++j)
            if (j != i) inside = std::fabs(c[j]) <= half[j] * (1.0f + kRimSlack) + kRimSlack;
        if (!inside) continue;
        Vec3 p{clamp(c.x, -half.x, half.x), clamp(c.y, -half.y, half.y), clamp(c.z, -half.z, half.z)};
        p[i] = s * half[i];
        out = {t, p, onAxis(i, s)};
        best = t;
        found = true;
    }
    if (!(r > 0.0f)) return found;
    // Edges (cylinders of the radius) and corners (spheres): a sphere rolls round them.
    for (int k = 0; k < 3; ++k) {
        const int i = (k + 1) % 3, j = (k + 2) % 3;
        for (int corner = 0; corner < 4; ++corner) {
            Vec3 e;
            e[i] = (corner & 1) ? half[i] : -half[i];
            e[j] = (corner & 2) ? half[j] : -half[j];
            float t;
            if (!enterCylinder(k, o - e, d, r, t) || t >= best) continue;
            const Vec3 c = o + d * t;
            if (std::fabs(c[k]) > half[k]) continue;
            e[k] = c[k];
            out = {t, e, ((c - e) / r).normalized()};
            best = t;
            found = true;
        }
    }
    for (int corner = 0; corner < 8; ++corner) {
        const Vec3 e{(corner & 1) ? half.x : -half.x, (corner & 2) ? half.y : -half.y,
                     (corner & 4) ? half.z : -half.z};
        float t;
        if (!enterSphere(o - e, d, r, t) || t >= best) continue;
        out = {t, e, ((o + d * t - e) / r).normalized()};
        best = t;
        found = true;
    }
    return found;
}

bool castCapsule(int axis, float halfHeight, float capsuleRadius, Vec3 o, float r, Vec3 d, float length,
                 LocalCastHit& out) {
    const float reach = capsuleRadius + r;
    Vec3 spine;
    spine[axis] = clamp(o[axis], -halfHeight, halfHeight);
    if ((o - spine).sqrMagnitude() < reach * reach - kTouchSlack * reach) return false;
    float best = length;
    bool found = false;
    auto take = [&](float t, Vec3 centre) {
        const Vec3 c = o + d * t;
        const Vec3 n = (c - centre).normalized();
        out = {t, r > 0.0f ? centre + n * capsuleRadius : c, n};
        best = t;
        found = true;
    };
    float t;
    if (halfHeight > 0.0f && enterCylinder(axis, o, d, reach, t) && t <= best) {
        Vec3 c;
        c[axis] = o[axis] + d[axis] * t;
        if (std::fabs(c[axis]) <= halfHeight) take(t, c);
    }
    for (float side : {-1.0f, 1.0f}) {
        const Vec3 centre = onAxis(axis, side * halfHeight);
        if (enterSphere(o - centre, d, reach, t) && t < best) take(t, centre);
        if (halfHeight == 0.0f) break;
    }
    return found;
}

} // namespace engine
