/*
 * Turns a Mesh into a Bullet triangle shape, with the object's scale baked into a private copy of
 * the vertices. The copy, the index array and the edge map are members because the shape points
 * into them without owning them.
 */
#include "engine/physics/MeshCollider.h"

#include <BulletCollision/CollisionDispatch/btInternalEdgeUtility.h>

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/Schema.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshCollider);

MeshCollider::MeshCollider() = default;

MeshCollider::~MeshCollider() = default;

void MeshCollider::describe(Schema& s) {
    Collider::describe(s);
    s.field("mesh", mesh_);
}

void MeshCollider::setMesh(std::shared_ptr<Mesh> m) {
    mesh_.set(std::move(m));
    geometryChanged();
}

void MeshCollider::refresh() {
    geometryChanged();
}

std::unique_ptr<btCollisionShape> MeshCollider::buildShape(Vec3 scale) {
    // Clears what an earlier shape pointed to, so that shape must already be gone; attach() and
    // bounds() call this only while shape_ is null.
    edges_.reset();
    triangles_.reset();
    vertices_.clear();
    indices_.clear();
    const Mesh* m = mesh_.get();
    if (m) {
        for (const Vec3& p : m->positions) {
            vertices_.push_back(p.x * scale.x);
            vertices_.push_back(p.y * scale.y);
            vertices_.push_back(p.z * scale.z);
        }
        const std::size_t count = m->positions.size();
        // Leftover indices are ignored: 7 indices give 2 triangles. Triangles naming a missing
        // vertex are skipped.
        for (std::size_t i = 0; i + 2 < m->indices.size(); i += 3) {
            const uint32_t a = m->indices[i], b = m->indices[i + 1], c = m->indices[i + 2];
            if (a >= count || b >= count || c >= count) continue;
            indices_.insert(indices_.end(), {int(a), int(b), int(c)});
        }
    }
    // A scale that mirrors an odd number of axes flips the winding: flip it back.
    if (scale.x * scale.y * scale.z < 0.0f)
        for (std::size_t i = 0; i + 2 < indices_.size(); i += 3)
            std::swap(indices_[i + 1], indices_[i + 2]);
    if (indices_.empty()) return std::make_unique<btCompoundShape>(); // touches nothing
    // From here on the vectors must not grow, as part stores raw pointers into them.
    btIndexedMesh part;
    part.m_numTriangles = static_cast<int>(indices_.size() / 3);
    part.m_triangleIndexBase = reinterpret_cast<const unsigned char*>(indices_.data());
    part.m_triangleIndexStride = 3 * sizeof(int);
    part.m_numVertices = static_cast<int>(vertices_.size() / 3);
    part.m_vertexBase = reinterpret_cast<const unsigned char*>(vertices_.data());
    part.m_vertexStride = 3 * sizeof(float);
    part.m_indexType = PHY_INTEGER;
    part.m_vertexType = PHY_FLOAT;
    triangles_ = std::make_unique<btTriangleIndexVertexArray>();
    triangles_->addIndexedMesh(part, PHY_INTEGER);
    auto shape = std::make_unique<btBvhTriangleMeshShape>(triangles_.get(), true);
    edges_ = std::make_unique<btTriangleInfoMap>();
    // Records how neighbouring triangles meet; the shape keeps a pointer to edges_.
    btGenerateInternalEdgeInfo(shape.get(), edges_.get());
    return shape;
}

int MeshCollider::extraCollisionFlags() const {
    // Makes Bullet run its contact-added callback for this object, the usual place to apply the
    // edge data.
    return btCollisionObject::CF_CUSTOM_MATERIAL_CALLBACK;
}

} // namespace engine
