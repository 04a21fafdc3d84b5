#pragma once
#include <memory>
#include <vector>

#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/scene/Component.h"
#include "engine/scene/Schema.h"

namespace engine {

/// Draws the MeshFilter's mesh of its object with a material.
class MeshRenderer : public Component {
    ENGINE_COMPONENT(MeshRenderer)
  public:
    Color color{1, 1, 1, 1};     ///< Multiplies the material's base colour.
    AssetRef<Material> material; ///< Optional; plain white when unset.
    bool castShadows = true;     ///< Drawn into the sun's shadow map.

    void describe(Schema& s) override;
    /// The material drawn (run-time swaps allowed).
    Material* sharedMaterial() const { return material.get(); }
    void setMaterial(std::shared_ptr<Material> m) { material.set(std::move(m)); }
};

/// Draws a rigidly skinned mesh: each vertex, given in its bone's local space, follows one bone.
/// The mesh and material are swappable at run time (clothes).
class SkinnedMeshRenderer : public Component {
    ENGINE_COMPONENT(SkinnedMeshRenderer)
  public:
    Color color{1, 1, 1, 1};             ///< Multiplies the material's base colour.
    AssetRef<Material> material;         ///< Optional; plain white when unset.
    AssetRef<Mesh> sharedMesh;           ///< Vertices in bone-local space; boneIndices pick the bone.
    std::vector<Ref<SceneObject>> bones; ///< Bone objects by index (at most 64).
    bool castShadows = true;

    void describe(Schema& s) override;
    /// The mesh drawn (null: nothing).
    Mesh* mesh() const { return sharedMesh.get(); }
    /// Swaps the mesh (a garment) at run time.
    void setMesh(std::shared_ptr<Mesh> m) { sharedMesh.set(std::move(m)); }
    /// Swaps the material at run time.
    void setMaterial(std::shared_ptr<Material> m) { material.set(std::move(m)); }
};

} // namespace engine
