// Extrusion along splines: rail tubes and ramp strips, and the components that hold them.
#include <gtest/gtest.h>

#include <vector>

#include "engine/app/Engine.h"
#include "engine/scene/SceneObject.h"
#include "engine/spline/Extrude.h"
#include "engine/spline/SplineContainer.h"
#include "engine/spline/SplineExtruder.h"

using namespace engine;

namespace {

Spline rail(float length = 12) {
    return Spline::linear(std::vector<Vec3>{{0, 0, 0}, {0, 0, length}});
}

Spline arc() {
    const float h = 0.5522847f * 5;
    return Spline({{{5, 0, 0}, {0, 0, -h}, {0, 0, h}, Quat::identity()},
                   {{0, 0, 5}, {h, 0, 0}, {-h, 0, 0}, Quat::identity()}});
}

Spline circle(float r) {
    const float h = 0.5522847f * r;
    return Spline({{{r, 0, 0}, {0, 0, -h}, {0, 0, h}, Quat::identity()},
                   {{0, 0, r}, {h, 0, 0}, {-h, 0, 0}, Quat::identity()},
                   {{-r, 0, 0}, {0, 0, h}, {0, 0, -h}, Quat::identity()},
                   {{0, 0, -r}, {-h, 0, 0}, {h, 0, 0}, Quat::identity()}},
                  true);
}

Vec3 faceNormal(const Mesh& m, std::size_t tri) {
    const Vec3 a = m.positions[m.indices[tri * 3]], b = m.positions[m.indices[tri * 3 + 1]],
               c = m.positions[m.indices[tri * 3 + 2]];
    return cross(b - a, c - a);
}

Vec3 centroid(const Mesh& m, std::size_t tri) {
    return (m.positions[m.indices[tri * 3]] + m.positions[m.indices[tri * 3 + 1]] +
            m.positions[m.indices[tri * 3 + 2]]) /
           3.0f;
}

TEST(ExtrudeTube, CountsRadiusAndOutwardFaces) {
    const struct {
        const char* name;
        Spline spline;
        TubeSettings settings;
        std::size_t vertices, triangles;
    } cases[] = {
        // 12 m at 4 per metre: 48 segments, 49 rings of 13 vertices, two caps of 14.
        {"capped rail", rail(), {0.05f, 12, 4, true}, 49 * 13 + 2 * 14, 48 * 12 * 2 + 2 * 12},
        {"open rail", rail(), {0.05f, 12, 4, false}, 49 * 13, 48 * 12 * 2},
        {"half rail", rail(), {0.1f, 6, 4, false, 0.25f, 0.75f}, 25 * 7, 24 * 6 * 2},
        {"short", rail(0.1f), {0.05f, 8, 4, false}, 2 * 9, 8 * 2}, // at least one segment
        {"arc", arc(), {0.3f, 10, 2, true}, 17 * 11 + 2 * 12, 16 * 10 * 2 + 2 * 10},
        // A closed circle of radius 2 (12.57 m): 51 segments; caps are ignored on a loop.
        {"closed loop caps ignored", circle(2), {0.05f, 6, 4, true}, 52 * 7, 51 * 6 * 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Mesh m;
        extrudeTube(c.spline, c.settings, m);
        EXPECT_EQ(m.positions.size(), c.vertices);
        EXPECT_EQ(m.triangleCount(), c.triangles);
        EXPECT_EQ(m.normals.size(), m.positions.size());
        EXPECT_EQ(m.uvs.size(), m.positions.size());
        const std::size_t capVerts = c.settings.caps && !c.spline.closed() ? 2 * (c.settings.sides + 2) : 0;
        const std::size_t sideVerts = m.positions.size() - capVerts;
        for (std::size_t i = 0; i < sideVerts; ++i) {
            const SplineNearest n = c.spline.nearestPoint(m.positions[i], 8, 3);
            EXPECT_NEAR(n.distance, c.settings.radius, 2e-3f) << i;
            EXPECT_GT(dot(m.normals[i], m.positions[i] - n.point), 0.0f);
        }
        // Side triangles come first, then the two caps.
        const std::size_t sideTriangles = m.triangleCount() - (capVerts ? 2 * c.settings.sides : 0);
        for (std::size_t t = 0; t < m.triangleCount(); ++t) {
            const Vec3 ce = centroid(m, t);
            const Vec3 axis = c.spline.nearestPoint(ce, 8, 3).point;
            const Vec3 n = faceNormal(m, t);
            if (t < sideTriangles) {
                EXPECT_GT(dot(n, ce - axis), 0.0f) << "side triangle " << t << " faces inward";
            } else {
                // A cap: faces away from the tube along the spline.
                const float tc = c.spline.nearestPoint(ce).t;
                const Vec3 along = c.spline.evaluateTangent(tc);
                EXPECT_GT(dot(n, tc < 0.5f ? -along : along), 0.0f) << "cap triangle " << t;
            }
        }
    }
}

TEST(ExtrudeStrip, FlatAndProfiledSurfacesFaceUp) {
    // A flat kicker strip 3 m wide along a 10 m line: 80 segments, 81 rows of 2.
    Mesh flat;
    extrudeStrip(rail(10), {flatProfile(3), 8}, flat);
    EXPECT_EQ(flat.positions.size(), 81u * 2);
    EXPECT_EQ(flat.triangleCount(), 80u * 2);
    const Bounds b = flat.bounds();
    EXPECT_NEAR(b.min.x, -1.5f, 1e-5f);
    EXPECT_NEAR(b.max.x, 1.5f, 1e-5f);
    EXPECT_NEAR(b.size().y, 0, 1e-6f);
    EXPECT_NEAR(b.max.z, 10, 1e-4f);
    for (std::size_t t = 0; t < flat.triangleCount(); ++t)
        EXPECT_GT(faceNormal(flat, t).y, 0.0f);
    for (const Vec3& n : flat.normals)
        EXPECT_TRUE(n == Vec3::up());
    // The right edge (+x of the profile) lies to the right of travel: cross(up, tangent).
    EXPECT_NEAR(flat.positions[1].x, 1.5f, 1e-5f);

    // A V-shaped gutter along a climbing, banked spline: rows follow the spline's frame.
    Spline climb({{{0, 0, 0}, {}, {}, Quat::identity()}, {{0, 3, 4}, {}, {}, Quat::identity()}});
    const std::vector<Vec2> gutter{{-1, 0.5f}, {0, 0}, {1, 0.5f}};
    Mesh v;
    extrudeStrip(climb, {gutter, 2}, v);
    EXPECT_EQ(v.positions.size(), 11u * 3);
    for (int row = 0; row <= 10; ++row) {
        const SplineSample s = climb.evaluate(row / 10.0f);
        const Vec3 right = cross(s.up, s.tangent).normalized();
        for (std::size_t k = 0; k < 3; ++k) {
            const Vec3 expected = s.position + right * gutter[k].x + s.up * gutter[k].y;
            EXPECT_TRUE(v.positions[static_cast<std::size_t>(row) * 3 + k] == expected) << row << " " << k;
        }
    }
    for (std::size_t t = 0; t < v.triangleCount(); ++t)
        EXPECT_GT(dot(faceNormal(v, t), climb.evaluateUp(0.5f)), 0.0f); // the inside of the V faces up
    // A quarter pipe's face up to vertical: every triangle faces the centre of the transition.
    const float h = 0.5522847f * 3;
    const Spline qp({{{0, 0, 0}, {0, 0, -h}, {0, 0, h}, Quat::identity()},
                     {{0, 3, 3}, {0, -h, 0}, {0, h, 0}, Quat::identity()}});
    Mesh face;
    extrudeStrip(qp, {flatProfile(6), 10}, face);
    ASSERT_GT(face.triangleCount(), 0u);
    for (std::size_t t = 0; t < face.triangleCount(); ++t) {
        const Vec3 ce = centroid(face, t);
        const Vec3 toAxis = (Vec3(ce.x, 3, 0) - ce).normalized(); // the transition's axis runs along x
        EXPECT_GT(dot(faceNormal(face, t).normalized(), toAxis), 0.99f) << t;
    }
    EXPECT_NEAR(face.bounds().min.x, -3, 1e-4f); // the width stays across, even at the vertical top
    EXPECT_NEAR(face.bounds().max.x, 3, 1e-4f);
    // Fewer than two profile points build nothing.
    Mesh none;
    extrudeStrip(rail(), {{{0, 0}}, 4}, none);
    EXPECT_TRUE(none.positions.empty());
}

TEST(SplineExtruder, BuildsOnCreateAndRebuildsIntoTheSharedMesh) {
    Engine engine;
    SceneObject& o = engine.createObject("Rail");
    o.setPosition({5, 0.5f, 8});
    auto& container = o.addComponent<SplineContainer>();
    container.spline() = rail();
    auto& ex = o.addComponent<SplineExtruder>();
    ASSERT_TRUE(ex.mesh());
    EXPECT_EQ(ex.mesh()->positions.size(), 49u * 13 + 2 * 14);
    EXPECT_FLOAT_EQ(ex.radius, 0.05f);

    // A target mesh given from outside is filled in place; holders of the pointer see the version move.
    auto target = std::make_shared<Mesh>();
    target->name = "RampSurface";
    ex.setMesh(target);
    ex.shape = ExtrudeShape::Strip;
    ex.width = 3;
    ex.segmentsPerUnit = 1;
    const uint64_t before = target->version;
    ex.rebuild();
    EXPECT_EQ(ex.mesh(), target);
    EXPECT_GT(target->version, before);
    EXPECT_EQ(target->name, "RampSurface");
    EXPECT_EQ(target->positions.size(), 13u * 2);
    // Local space: the object's placement is not baked in.
    EXPECT_NEAR(target->bounds().min.z, 0, 1e-4f);

    // Every non-empty spline of the container is extruded.
    container.splines.push_back(Spline());
    container.splines.push_back(rail(4));
    ex.rebuild();
    EXPECT_EQ(target->positions.size(), 13u * 2 + 5u * 2);
}

TEST(SplineContainer, WorldConveniencesUseTheObjectTransform) {
    Engine engine;
    SceneObject& o = engine.createObject("Rail");
    o.setPosition({5, 0.5f, 8});
    o.setRotation(Quat::angleAxis(90, Vec3::up()));
    o.setLocalScale({2, 2, 2});
    auto& c = o.addComponent<SplineContainer>();
    EXPECT_FALSE(c.hasSpline());
    EXPECT_TRUE(c.evaluatePosition(0.5f) == Vec3::zero()); // no spline: finite
    c.spline() = rail();
    ASSERT_TRUE(c.hasSpline());
    EXPECT_NEAR(c.length(), 12, 1e-4f); // own units, not scaled
    EXPECT_TRUE(c.evaluatePosition(0.5f) == Vec3(0, 0, 6));
    // Local +z turned to world +x, scaled by 2: the middle is 12 m along +x.
    const SplineSample w = c.worldEvaluate(0.5f);
    EXPECT_TRUE(w.position == Vec3(17, 0.5f, 8));
    EXPECT_TRUE(c.worldPosition(0.5f) == w.position);
    EXPECT_TRUE(w.tangent == Vec3(1, 0, 0));
    EXPECT_TRUE(c.worldTangent(0.5f) == w.tangent);
    EXPECT_TRUE(c.worldUp(0.5f) == Vec3::up());
    const SplineNearest n = c.nearestPointWorld({11, 3, 7});
    EXPECT_TRUE(n.point == Vec3(11, 0.5f, 8)) << n.point.x << " " << n.point.y << " " << n.point.z;
    EXPECT_NEAR(n.t, 0.25f, 1e-4f);
    EXPECT_NEAR(n.distance, std::sqrt(2.5f * 2.5f + 1.0f), 1e-4f);
}

} // namespace
