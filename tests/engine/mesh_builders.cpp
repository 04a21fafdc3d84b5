// Primitive meshes: counts, bounds, and one winding rule (clockwise seen from outside) everywhere.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/render/Mesh.h"

using namespace engine;

namespace {

// The point each triangle must face away from (the shape's local centre under that triangle).
using Centre = std::function<Vec3(Vec3 triangleCentroid)>;

// One builder's mesh with its expected results. The reference point is a function of the
// triangle's centroid because a single fixed point does not suit every shape: a torus needs the
// nearest point on its ring.
struct BuilderCase {
    std::string name;
    std::shared_ptr<Mesh> mesh;
    std::size_t vertices;
    Vec3 boundsMin, boundsMax;
    Centre centre;
};

// Enough for the box and sphere, which are convex and surround the origin.
Vec3 origin(Vec3) {
    return Vec3::zero();
}

// Grid shapes need one more row and column of vertices than cells: the plane has (4 + 1) * (2 + 1)
// = 15, the sphere (6 + 1) * (8 + 1) = 63. The box has 4 per face, 6 * 4 = 24.
std::vector<BuilderCase> cases() {
    return {
        {"box", MeshBuilder::box({2, 4, 6}), 24, {-1, -2, -3}, {1, 2, 3}, origin},
        {"plane",
         MeshBuilder::plane(4, 2, 4, 2),
         15,
         {-2, 0, -1},
         {2, 0, 1},
         [](Vec3 c) { return c - Vec3::up(); }},
        {"cylinder",
         MeshBuilder::cylinder(0.5f, 2, 8),
         2 * 9 + 2 * 10,
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f},
         [](Vec3 c) {
             // A side triangle is measured from the axis at its own height. A cap triangle (y = 1
             // or -1) is measured from the origin, since a point at cap height would make the dot
             // product with its vertical normal zero.
             return Vec3{0, std::fabs(c.y) > 0.999f ? 0.0f : c.y, 0};
         }},
        {"sphere", MeshBuilder::sphere(1.5f, 6, 8), 7 * 9, {-1.5f, -1.5f, -1.5f}, {1.5f, 1.5f, 1.5f}, origin},
        {"capsule",
         MeshBuilder::capsule(0.5f, 3, 4, 8),
         10 * 9,
         {-0.5f, -1.5f, -0.5f},
         {0.5f, 1.5f, 0.5f},
         [](Vec3 c) {
             // Height 3 less two radii of 0.5 leaves a core segment from y = -1 to 1; its nearest
             // point is the reference.
             return Vec3{0, clamp(c.y, -1.0f, 1.0f), 0};
         }},
        {"torus",
         MeshBuilder::torus(2, 0.5f, 12, 8),
         13 * 9,
         {-2.5f, -0.5f, -2.5f},
         {2.5f, 0.5f, 2.5f},
         [](Vec3 c) { return horizontal(c).normalized() * 2.0f; }},
    };
}

TEST(MeshBuilder, CountsBoundsAndOutwardWinding) {
    for (const auto& c : cases()) {
        SCOPED_TRACE(c.name);
        const Mesh& m = *c.mesh;
        EXPECT_EQ(m.positions.size(), c.vertices);
        EXPECT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(m.uvs.size(), m.positions.size());
        // Fatal, because the triangle loop reads indices i + 1 and i + 2.
        ASSERT_EQ(m.indices.size() % 3, 0u);
        EXPECT_GT(m.triangleCount(), 0u);
        const Bounds b = m.bounds();
        for (int i = 0; i < 3; ++i) {
            EXPECT_NEAR(b.min[i], c.boundsMin[i], 1e-4f);
            EXPECT_NEAR(b.max[i], c.boundsMax[i], 1e-4f);
        }
        for (std::size_t i = 0; i < m.indices.size(); i += 3) {
            const uint32_t ia = m.indices[i], ib = m.indices[i + 1], ic = m.indices[i + 2];
            ASSERT_LT(std::max({ia, ib, ic}), m.positions.size());
            const Vec3 a = m.positions[ia], bb = m.positions[ib], cc = m.positions[ic];
            // In these left-handed axes a clockwise triangle gives an outward cross product: edges
            // +z then +x yield +y.
            const Vec3 n = cross(bb - a, cc - a);
            ASSERT_GT(n.sqrMagnitude(), 0.0f) << "degenerate triangle " << i / 3;
            const Vec3 centroid = (a + bb + cc) / 3.0f;
            EXPECT_GT(dot(n, centroid - c.centre(centroid)), 0.0f) << "inward triangle " << i / 3;
            // Vertex normals agree with the face they belong to.
            for (uint32_t v : {ia, ib, ic})
                EXPECT_GT(dot(m.normals[v], n), 0.0f);
        }
        for (const Vec2& uv : m.uvs) {
            EXPECT_GE(uv.x, -1e-6f);
            EXPECT_LE(uv.x, 1 + 1e-6f);
        }
    }
}

TEST(Mesh, RecalculateNormalsFollowsWinding) {
    auto box = MeshBuilder::box();
    // A copy, since the mesh's own normals are cleared before being rebuilt.
    const std::vector<Vec3> built = box->normals;
    const uint64_t v = box->version;
    box->normals.clear();
    box->recalculateNormals();
    ASSERT_EQ(box->normals.size(), built.size());
    for (std::size_t i = 0; i < built.size(); ++i)
        EXPECT_TRUE(box->normals[i] == built[i]) << i;
    EXPECT_GT(box->version, v);
    // Flipping every triangle flips the normals.
    for (std::size_t i = 0; i < box->indices.size(); i += 3)
        std::swap(box->indices[i + 1], box->indices[i + 2]);
    // Swapping two corners negates the cross product, so each rebuilt normal should be the exact
    // opposite.
    box->recalculateNormals();
    for (std::size_t i = 0; i < built.size(); ++i)
        EXPECT_TRUE(box->normals[i] == -built[i]);
}

TEST(Mesh, ClearAndEmptyBounds) {
    auto m = MeshBuilder::sphere(1);
    const uint64_t v = m->version;
    m->clear();
    EXPECT_TRUE(m->positions.empty());
    EXPECT_EQ(m->triangleCount(), 0u);
    EXPECT_GT(m->version, v);
    // With no vertices the bounds must collapse to zero size.
    EXPECT_TRUE(m->bounds().size() == Vec3::zero());
}

} // namespace
