#pragma once
// Triangle mesh data shared by rendering, physics (mesh colliders) and the spline extruder.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/math/Vec3.h"

namespace engine {

/// Axis-aligned box (m).
struct Bounds {
    Vec3 min{}, max{};
    Vec3 center() const { return (min + max) * 0.5f; }
    Vec3 size() const { return max - min; }
    Vec3 extents() const { return size() * 0.5f; }
};

class Mesh {
  public:
    std::string name;
    std::vector<Vec3> positions; ///< m, in the owner's local space.
    std::vector<Vec3> normals;   ///< Unit, one per position (may be empty: computed on upload).
    std::vector<Vec2> uvs;       ///< One per position, or empty.
    /// Triangles; front faces wind clockwise seen from outside (left-handed, +z forward).
    std::vector<uint32_t> indices;
    /// Rigid skinning: bone index per vertex (empty when not skinned).
    std::vector<uint16_t> boneIndices;
    /// Bumped on every change so back ends know to re-upload or rebuild.
    uint64_t version = 0;

    Bounds bounds() const;
    /// Appends a vertex with its normal and uv; returns its index.
    uint32_t addVertex(Vec3 position, Vec3 normal, Vec2 uv);
    /// Appends one triangle (front face clockwise seen from outside).
    void addTriangle(uint32_t a, uint32_t b, uint32_t c) { indices.insert(indices.end(), {a, b, c}); }
    void recalculateNormals();
    void clear();
    /// Call after editing the arrays.
    void markChanged() { ++version; }
    std::size_t triangleCount() const { return indices.size() / 3; }
};

/// Primitive builders (unit sizes unless given; centred on the origin).
namespace MeshBuilder {
std::shared_ptr<Mesh> box(Vec3 size = Vec3::one());
std::shared_ptr<Mesh> plane(float sizeX, float sizeZ, int cellsX = 1, int cellsZ = 1);
/// Along +y.
std::shared_ptr<Mesh> cylinder(float radius, float height, int sides = 16);
std::shared_ptr<Mesh> sphere(float radius, int rings = 12, int sectors = 16);
/// Along +y, total height including the caps.
std::shared_ptr<Mesh> capsule(float radius, float height, int rings = 8, int sectors = 16);
/// In the xz plane (a wheel's tyre turned on its side).
std::shared_ptr<Mesh> torus(float majorRadius, float minorRadius, int majorSegments = 24,
                            int minorSegments = 12);
} // namespace MeshBuilder

} // namespace engine
