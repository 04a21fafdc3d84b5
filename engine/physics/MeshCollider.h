#pragma once
#include <memory>
#include <vector>

#include "engine/physics/Collider.h"
#include "engine/scene/Asset.h"

class btTriangleIndexVertexArray;
struct btTriangleInfoMap;

namespace engine {

/// A triangle mesh, for static or kinematic colliders (ramp surfaces, terrain). The mesh comes
/// from a mesh asset or is given at run time; changing it (or its version) rebuilds the shape
/// when `setMesh` or `refresh` is called. Rays do not hit the back faces of its triangles.
class MeshCollider : public Collider {
    ENGINE_COMPONENT(MeshCollider)

  public:
    MeshCollider();
    ~MeshCollider() override;

    void describe(Schema& s) override;

    /// The collision mesh (null: an empty shape that touches nothing).
    const std::shared_ptr<Mesh>& mesh() const { return mesh_.shared(); }
    /// Takes a mesh built at run time as the collision shape.
    void setMesh(std::shared_ptr<Mesh> m);
    /// Rebuilds the shape after the mesh's arrays were edited.
    void refresh();

  protected:
    std::unique_ptr<btCollisionShape> buildShape(Vec3 lossyScale) override;
    int extraCollisionFlags() const override;

  private:
    AssetRef<Mesh> mesh_;
    // Bullet reads the triangles from these arrays for as long as the shape lives.
    std::vector<float> vertices_;
    std::vector<int> indices_;
    std::unique_ptr<btTriangleIndexVertexArray> triangles_;
    // Which triangle edges are internal, so contacts there get the face normal (no bumps where
    // a wheel rolls from one triangle to the next).
    std::unique_ptr<btTriangleInfoMap> edges_;
};

} // namespace engine
