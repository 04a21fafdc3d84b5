// Mesh bounds, normals and the primitive builders.
//
// Winding: a triangle (a, b, c) faces the side its normal cross(b - a, c - a) points to. In our
// left-handed frame (+x right, +y up, +z forward) that is the side from which a, b, c appear
// clockwise, so front faces wind clockwise seen from outside. Every builder here, the spline
// extruder, and recalculateNormals follow this one rule; the renderer culls the other side and
// mesh colliders take the same orientation.
#include "engine/render/Mesh.h"

#include <algorithm>
#include <cmath>

namespace engine {

Bounds Mesh::bounds() const {
    if (positions.empty()) return {};
    Bounds b{positions[0], positions[0]};
    for (const Vec3& p : positions) {
        b.min = min(b.min, p);
        b.max = max(b.max, p);
    }
    return b;
}

void Mesh::recalculateNormals() {
    normals.assign(positions.size(), Vec3::zero());
    for (std::size_t i = 0; i + 2 < indices.size(); i += 3) {
        const uint32_t a = indices[i], b = indices[i + 1], c = indices[i + 2];
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Unnormalised: larger triangles weigh more.
        const Vec3 n = cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (Vec3& n : normals) {
        const float m = n.magnitude();
        n = m > 0.0f ? n / m : Vec3::up();
    }
    markChanged();
}

void Mesh::clear() {
    positions.clear();
    normals.clear();
    uvs.clear();
    indices.clear();
    boneIndices.clear();
    markChanged();
}

uint32_t Mesh::addVertex(Vec3 p, Vec3 n, Vec2 uv) {
    positions.push_back(p);
    normals.push_back(n);
    uvs.push_back(uv);
    return static_cast<uint32_t>(positions.size() - 1);
}

namespace MeshBuilder {

namespace {

uint32_t addVertex(Mesh& m, Vec3 p, Vec3 n, Vec2 uv) {
    return m.addVertex(p, n, uv);
}
void addTriangle(Mesh& m, uint32_t a, uint32_t b, uint32_t c) {
    m.addTriangle(a, b, c);
}

// Rows of vertices on a surface of revolution about +y, each row a ring of (sectors + 1) vertices
// (the seam doubled so uvs run 0..1). Consecutive rows are joined into bands facing outward.
// Degenerate triangles at poles (rows of radius zero) are left out.
struct Row {
    float radius; // distance from the y axis, m
    float y;      // m
    Vec3 normal0; // normal at angle 0 (+x side); rotated about y for the other angles
    float v;      // uv v
};

void revolve(Mesh& m, const std::vector<Row>& rows, int sectors) {
    const uint32_t base = static_cast<uint32_t>(m.positions.size());
    const uint32_t stride = static_cast<uint32_t>(sectors + 1);
    for (const Row& r : rows)
        for (int j = 0; j <= sectors; ++j) {
            const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sectors);
            const float c = std::cos(a), s = std::sin(a);
            const Vec3 n{r.normal0.x * c, r.normal0.y, r.normal0.x * s};
            addVertex(m, {r.radius * c, r.y, r.radius * s}, n.normalized(),
                      {static_cast<float>(j) / static_cast<float>(sectors), r.v});
        }
    for (std::size_t i = 0; i + 1 < rows.size(); ++i)
        for (uint32_t j = 0; j < stride - 1; ++j) {
            const uint32_t a = base + static_cast<uint32_t>(i) * stride + j;
            const uint32_t b = a + stride, c = b + 1, d = a + 1;
            if (rows[i + 1].radius > 0.0f) addTriangle(m, a, b, c);
            if (rows[i].radius > 0.0f) addTriangle(m, a, c, d);
        }
}

// A disc at height y facing +y (up) or -y.
void disc(Mesh& m, float radius, float y, bool up, int sectors) {
    const Vec3 n = up ? Vec3::up() : Vec3::down();
    const uint32_t centre = addVertex(m, {0, y, 0}, n, {0.5f, 0.5f});
    for (int j = 0; j <= sectors; ++j) {
        const float a = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(sectors);
        const float c = std::cos(a), s = std::sin(a);
        addVertex(m, {radius * c, y, radius * s}, n, {0.5f + 0.5f * c, 0.5f + 0.5f * s});
    }
    for (int j = 0; j < sectors; ++j) {
        const uint32_t k0 = centre + 1 + static_cast<uint32_t>(j), k1 = k0 + 1;
        // Angles grow from +x toward +z, which is counter-clockwise seen from above.
        if (up)
            addTriangle(m, centre, k1, k0);
        else
            addTriangle(m, centre, k0, k1);
    }
}

std::shared_ptr<Mesh> named(const char* name) {
    auto m = std::make_shared<Mesh>();
    m->name = name;
    return m;
}

} // namespace

std::shared_ptr<Mesh> box(Vec3 size) {
    auto m = named("Box");
    struct Face {
        Vec3 n, up;
    };
    const Face faces[] = {{Vec3::right(), Vec3::up()},   {Vec3::left(), Vec3::up()},
                          {Vec3::up(), Vec3::forward()}, {Vec3::down(), Vec3::back()},
                          {Vec3::forward(), Vec3::up()}, {Vec3::back(), Vec3::up()}};
    for (const Face& f : faces) {
        // Seen from outside the viewer looks along -n; its right is cross(up, -n).
        const Vec3 r = cross(f.up, -f.n);
        const uint32_t bl = addVertex(*m, scale((f.n - r - f.up) * 0.5f, size), f.n, {0, 0});
        const uint32_t tl = addVertex(*m, scale((f.n - r + f.up) * 0.5f, size), f.n, {0, 1});
        const uint32_t tr = addVertex(*m, scale((f.n + r + f.up) * 0.5f, size), f.n, {1, 1});
        const uint32_t br = addVertex(*m, scale((f.n + r - f.up) * 0.5f, size), f.n, {1, 0});
        addTriangle(*m, bl, tl, tr);
        addTriangle(*m, bl, tr, br);
    }
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> plane(float sizeX, float sizeZ, int cellsX, int cellsZ) {
    auto m = named("Plane");
    cellsX = std::max(cellsX, 1);
    cellsZ = std::max(cellsZ, 1);
    for (int i = 0; i <= cellsX; ++i)
        for (int j = 0; j <= cellsZ; ++j) {
            const float u = static_cast<float>(i) / static_cast<float>(cellsX);
            const float v = static_cast<float>(j) / static_cast<float>(cellsZ);
            addVertex(*m, {(u - 0.5f) * sizeX, 0, (v - 0.5f) * sizeZ}, Vec3::up(), {u, v});
        }
    const uint32_t stride = static_cast<uint32_t>(cellsZ + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(cellsX); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(cellsZ); ++j) {
            const uint32_t a = i * stride + j, b = a + 1, c = b + stride, d = a + stride;
            addTriangle(*m, a, b, c);
            addTriangle(*m, a, c, d);
        }
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> cylinder(float radius, float height, int sides) {
    auto m = named("Cylinder");
    sides = std::max(sides, 3);
    const float h = height * 0.5f;
    revolve(*m, {{radius, -h, Vec3::right(), 0}, {radius, h, Vec3::right(), 1}}, sides);
    disc(*m, radius, h, true, sides);
    disc(*m, radius, -h, false, sides);
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> sphere(float radius, int rings, int sectors) {
    auto m = named("Sphere");
    rings = std::max(rings, 2);
    sectors = std::max(sectors, 3);
    std::vector<Row> rows;
    for (int i = 0; i <= rings; ++i) {
        const float phi = -0.5f * kPi + kPi * static_cast<float>(i) / static_cast<float>(rings);
        const float c = i == 0 || i == rings ? 0.0f : std::cos(phi);
        rows.push_back({radius * c,
                        radius * std::sin(phi),
                        {c, std::sin(phi), 0},
                        static_cast<float>(i) / static_cast<float>(rings)});
    }
    revolve(*m, rows, sectors);
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> capsule(float radius, float height, int rings, int sectors) {
    auto m = named("Capsule");
    rings = std::max(rings, 1);
    sectors = std::max(sectors, 3);
    const float half = std::max(height * 0.5f, radius);
    const float core = half - radius; // half length of the straight part
    std::vector<Row> rows;
    for (int hemi = 0; hemi < 2; ++hemi)
        for (int i = 0; i <= rings; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(rings);
            const float phi = hemi == 0 ? -0.5f * kPi + 0.5f * kPi * f : 0.5f * kPi * f;
            const bool pole = (hemi == 0 && i == 0) || (hemi == 1 && i == rings);
            const float c = pole ? 0.0f : std::cos(phi);
            const float y = radius * std::sin(phi) + (hemi == 0 ? -core : core);
            rows.push_back({radius * c, y, {c, std::sin(phi), 0}, (y + half) / (2.0f * half)});
        }
    revolve(*m, rows, sectors);
    m->markChanged();
    return m;
}

std::shared_ptr<Mesh> torus(float majorRadius, float minorRadius, int majorSegments, int minorSegments) {
    auto m = named("Torus");
    majorSegments = std::max(majorSegments, 3);
    minorSegments = std::max(minorSegments, 3);
    for (int i = 0; i <= majorSegments; ++i) {
        const float a = 2.0f * kPi * static_cast<float>(i) / static_cast<float>(majorSegments);
        const Vec3 radial{std::cos(a), 0, std::sin(a)};
        for (int j = 0; j <= minorSegments; ++j) {
            const float b = 2.0f * kPi * static_cast<float>(j) / static_cast<float>(minorSegments);
            const Vec3 n = radial * std::cos(b) + Vec3::up() * std::sin(b);
            addVertex(*m, radial * majorRadius + n * minorRadius, n,
                      {static_cast<float>(i) / static_cast<float>(majorSegments),
                       static_cast<float>(j) / static_cast<float>(minorSegments)});
        }
    }
    const uint32_t stride = static_cast<uint32_t>(minorSegments + 1);
    for (uint32_t i = 0; i < static_cast<uint32_t>(majorSegments); ++i)
        for (uint32_t j = 0; j < static_cast<uint32_t>(minorSegments); ++j) {
            const uint32_t a = i * stride + j, b = a + 1, c = b + stride, d = a + stride;
            addTriangle(*m, a, b, c);
            addTriangle(*m, a, c, d);
        }
    m->markChanged();
    return m;
}

} // namespace MeshBuilder

} // namespace engine
