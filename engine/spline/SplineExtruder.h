#pragma once
// Builds a mesh along the spline of the object's SplineContainer: a round tube (rails) or a strip
// with a cross-section (ramp surfaces).
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "engine/math/Vec2.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"

namespace engine {

/// What the extruder sweeps along the spline.
enum class ExtrudeShape : int32_t {
    Tube = 0,  ///< A round tube of `radius`.
    Strip = 1, ///< The cross-section `profile` (or a flat strip `width` wide).
};
/// Member names for scene data: "Tube", "Strip".
std::span<const char* const> enumMemberNames(ExtrudeShape);

/// Extrudes every non-empty spline of the object's SplineContainer into its target mesh, in the
/// object's local space. The mesh is shared: renderers and mesh colliders hold the same pointer and
/// see `Mesh::version` change on every rebuild.
class SplineExtruder : public Component {
    ENGINE_COMPONENT(SplineExtruder)

  public:
    ExtrudeShape shape = ExtrudeShape::Tube; ///< Tube or strip.
    float radius = 0.05f;                    ///< m, tube radius (also the grind's side offset).
    int32_t sides = 12;                      ///< Vertices around the tube.
    float segmentsPerUnit = 4.0f;            ///< Rings (rows) per metre of spline.
    bool caps = true;                        ///< Close the tube's ends (open splines).
    float width = 1.0f;                      ///< m, width of a flat strip when `profile` is empty.
    /// Strip cross-section (x right of travel, y up; m), left to right for an upward surface.
    std::vector<Vec2> profile;
    Vec2 range{0.0f, 1.0f};    ///< Spline parameters swept, from x to y (0..1).
    bool buildOnCreate = true; ///< Build when the object goes live without a built mesh.

    /// Serialized fields: every setting above.
    void describe(Schema& s) override;
    /// Builds the mesh once when `buildOnCreate` is set and nothing was built yet.
    void onCreate() override;

    /// The target mesh (null until set or first built).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    /// Sets the mesh that rebuild() fills (it is cleared first, its name kept).
    void setMesh(std::shared_ptr<Mesh> mesh) { mesh_ = std::move(mesh); }
    /// Rebuilds the target mesh from the container's splines with the current settings (a new mesh
    /// when none is set). Without a container the mesh is left empty. A MeshFilter or MeshCollider
    /// on this object without a mesh of its own (or already sharing this one) gets the result.
    void rebuild();
    /// Number of rebuilds so far.
    uint64_t rebuildCount() const { return rebuilds_; }

  private:
    void shareWithCompanions();

    std::shared_ptr<Mesh> mesh_;
    uint64_t rebuilds_ = 0;
};

} // namespace engine
