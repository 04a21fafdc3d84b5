#pragma once
#include <memory>
#include <string>

#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

namespace engine {

/// Holds the mesh a MeshRenderer on the same object draws: a built-in primitive from scene data,
/// or a mesh set at run time (ramp surfaces, rail tubes).
class MeshFilter : public Component {
    ENGINE_COMPONENT(MeshFilter)
  public:
    /// "box", "plane", "cylinder", "sphere", "capsule", "torus", or empty for none / set by code.
    std::string primitive;
    Vec3 size = Vec3::one(); ///< Box size; plane uses x and z (m).
    float radius = 0.5f;     ///< Cylinder, sphere, capsule radius; torus major radius (m).
    float height = 1.0f;     ///< Cylinder and capsule height along +y (m).
    float tubeRadius = 0.1f; ///< Torus minor radius (m).

    void describe(Schema& s) override;
    void onCreate() override;

    /// The mesh drawn (shared; the same mesh may be used by a collider).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_; }
    void setMesh(std::shared_ptr<Mesh> m) { mesh_ = std::move(m); }
    /// Builds the primitive named in `primitive` (called at creation).
    void buildPrimitive();

  private:
    std::shared_ptr<Mesh> mesh_;
};

} // namespace engine
