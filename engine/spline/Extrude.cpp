#include "engine/spline/Extrude.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {

// The frame a cross-section is laid out in at one parameter: right = up x forward (left-handed).
struct Frame {
    Vec3 position, forward, up, right;
};

Frame frameAt(const Spline& spline, float t) {
    const SplineSample s = spline.evaluate(t);
    Frame f{s.position, s.tangent, s.up, cross(s.up, s.tangent).normalized()};
    if (f.right.sqrMagnitude() == 0.0f) {
        // Up along the tangent (a vertical knot without a rotation): any perpendicular serves.
        f.right = cross(std::fabs(s.tangent.y) < 0.9f ? Vec3::up() : Vec3::forward(), s.tangent).normalized();
        f.up = cross(s.tangent, f.right);
    }
    return f;
}

// Keeps uvs and normals as long as the positions, so appending to a mesh without them stays valid.
void padAttributes(Mesh& m) {
    m.normals.resize(m.positions.size(), Vec3::up());
    m.uvs.resize(m.positions.size(), Vec2::zero());
}

} // namespace

int sweepSegments(const Spline& spline, float segmentsPerUnit, float from, float to) {
    const float span = std::fabs(clamp01(to) - clamp01(from)) * spline.length();
    const float n = std::ceil(span * std::max(segmentsPerUnit, 0.0f));
    return std::clamp(static_cast<int>(n), 1, 1 << 20);
}

void extrudeTube(const Spline& spline, const TubeSettings& st, Mesh& out) {
    if (spline.empty()) return;
    padAttributes(out);
    const int sides = std::max(st.sides, 3);
    const int segments = sweepSegments(spline, st.segmentsPerUnit, st.from, st.to);
    const float from = clamp01(st.from), to = clamp01(st.to);
    const float length = spline.length();
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    const uint32_t stride = static_cast<uint32_t>(sides + 1);
    Frame first{}, last{};
    for (int i = 0; i <= segments; ++i) {
        const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        const Frame f = frameAt(spline, t);
        if (i == 0) first = f;
        last = f;
        for (int j = 0; j <= sides; ++j) {
            // Angle 0 on the right, growing toward up.
            const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const Vec3 n = f.right * std::cos(a) + f.up * std::sin(a);
            out.addVertex(f.position + n * st.radius, n,
                          {static_cast<float>(j) / static_cast<float>(sides), std::fabs(t - from) * length});
        }
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i)
        for (uint32_t j = 0; j < stride - 1; ++j) {
            // a and b on this ring (b a step toward up), c and d on the next ring.
            const uint32_t a = base + i * stride + j, b = a + 1, c = b + stride, d = a + stride;
            out.addTriangle(a, b, c);
            out.addTriangle(a, c, d);
        }
    if (!st.caps || spline.closed()) return;
    for (int end = 0; end < 2; ++end) {
        const Frame& f = end == 0 ? first : last;
        const Vec3 n = end == 0 ? -f.forward : f.forward;
        const uint32_t centre = out.addVertex(f.position, n, {0.5f, 0.5f});
        for (int j = 0; j <= sides; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sides);
            const float c = std::cos(a), s = std::sin(a);
            out.addVertex(f.position + (f.right * c + f.up * s) * st.radius, n,
                          {0.5f + 0.5f * c, 0.5f + 0.5f * s});
        }
        for (uint32_t j = 0; j < static_cast<uint32_t>(sides); ++j) {
            const uint32_t k0 = centre + 1 + j, k1 = k0 + 1;
            // cross(right, up) = forward: (centre, k0, k1) faces along the spline.
            if (end == 0)
                out.addTriangle(centre, k1, k0);
            else
                out.addTriangle(centre, k0, k1);
        }
    }
}

void extrudeStrip(const Spline& spline, const StripSettings& st, Mesh& out) {
    const std::size_t count = st.profile.size();
    if (spline.empty() || count < 2) return;
    padAttributes(out);
    // Profile normals: each segment's direction (dx, dy) turned to (-dy, dx), averaged at shared points.
    std::vector<Vec2> normals(count, Vec2::zero());
    std::vector<float> across(count, 0.0f);
    for (std::size_t k = 0; k + 1 < count; ++k) {
        const Vec2 d = st.profile[k + 1] - st.profile[k];
        const Vec2 n = Vec2(-d.y, d.x).normalized();
        normals[k] += n;
        normals[k + 1] += n;
        across[k + 1] = across[k] + d.magnitude();
    }
    for (auto& n : normals)
        n = n.normalized();
    const float width = across.back() > 0.0f ? across.back() : 1.0f;

    const int segments = sweepSegments(spline, st.segmentsPerUnit, st.from, st.to);
    const float from = clamp01(st.from), to = clamp01(st.to);
    const float length = spline.length();
    const uint32_t base = static_cast<uint32_t>(out.positions.size());
    const uint32_t stride = static_cast<uint32_t>(count);
    for (int i = 0; i <= segments; ++i) {
        const float t = from + (to - from) * static_cast<float>(i) / static_cast<float>(segments);
        const Frame f = frameAt(spline, t);
        for (std::size_t k = 0; k < count; ++k) {
            const Vec2 p = st.profile[k];
            const Vec3 n = (f.right * normals[k].x + f.up * normals[k].y).normalized();
            out.addVertex(f.position + f.right * p.x + f.up * p.y, n,
                          {across[k] / width, std::fabs(t - from) * length});
        }
    }
    for (uint32_t i = 0; i < static_cast<uint32_t>(segments); ++i)
        for (uint32_t k = 0; k + 1 < stride; ++k) {
            // a and b on this row (b the next profile point), c and d on the next row.
            const uint32_t a = base + i * stride + k, b = a + 1, c = b + stride, d = a + stride;
            // cross(forward, right) = up: with the profile walked left to right, (a, c, b) faces up.
            out.addTriangle(a, c, b);
            out.addTriangle(a, d, c);
        }
}

std::vector<Vec2> flatProfile(float width) {
    return {{-0.5f * width, 0.0f}, {0.5f * width, 0.0f}};
}

} // namespace engine
