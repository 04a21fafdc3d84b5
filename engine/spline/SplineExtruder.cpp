/*
 * Sweeps the splines of the object's container into one mesh, as tubes or strips, and offers that
 * mesh to the filter and collider on the same object. Creation triggers a build unless one already
 * ran or the mesh has vertices. A rebuild refills the existing Mesh rather than replacing it, so
 * whoever shares it keeps a valid pointer.
 */
#include "engine/spline/SplineExtruder.h"

#include "engine/log/Log.h"
#include "engine/physics/MeshCollider.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/SceneObject.h"
#include "engine/scene/Schema.h"
#include "engine/spline/Extrude.h"
#include "engine/spline/SplineContainer.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(SplineExtruder);

std::span<const char* const> enumMemberNames(ExtrudeShape) {
    static constexpr const char* kNames[] = {"Tube", "Strip"};
    return kNames;
}

void SplineExtruder::describe(Schema& s) {
    s.field("shape", shape);
    s.field("radius", radius);
    s.field("sides", sides);
    s.field("segmentsPerUnit", segmentsPerUnit);
    s.field("caps", caps);
    s.field("width", width);
    s.field("profile", profile);
    s.field("range", range);
    s.field("buildOnCreate", buildOnCreate);
}

void SplineExtruder::onCreate() {
    if (buildOnCreate && rebuilds_ == 0 && (!mesh_ || mesh_->positions.empty())) rebuild();
}

void SplineExtruder::rebuild() {
    if (!mesh_) {
        mesh_ = std::make_shared<Mesh>();
        mesh_->name = object().name();
    }
    Mesh& m = *mesh_;
    m.positions.clear();
    m.normals.clear();
    m.uvs.clear();
    m.indices.clear();
    m.boneIndices.clear();
    // Counted before the container check, so even a build that finds nothing to extrude keeps
    // onCreate() from building again.
    ++rebuilds_;
    const auto* container = object().getComponent<SplineContainer>();
    if (!container) {
        Log::warning("SplineExtruder on \"" + object().name() + "\" has no SplineContainer to extrude");
        // The mesh was emptied above, so this change is marked too; the return skips handing the
        // empty mesh to companions.
        m.markChanged();
        return;
    }
    if (sides < 3 || radius <= 0.0f || segmentsPerUnit <= 0.0f ||
        (shape == ExtrudeShape::Strip && profile.size() == 1))
        Log::warning(
            "SplineExtruder on \"" + object().name() +
            "\": settings out of range (sides >= 3, radius > 0, segmentsPerUnit > 0, profile of 0 or "
            "at least 2 points); building with the nearest valid values");
    // The extrude functions append, which is why the arrays are cleared first and all splines end
    // up in one mesh. Two open splines swept as capped 12-sided tubes of 8 segments each add 9 *
    // 13 + 2 * 14 = 145 vertices, 290 in total.
    for (const Spline& spline : container->splines) {
        if (spline.empty()) continue;
        if (shape == ExtrudeShape::Tube) {
            extrudeTube(spline, {radius, sides, segmentsPerUnit, caps, range.x, range.y}, m);
        } else {
            // A profile of 0 or 1 points cannot form a surface, so a flat strip of `width`
            // replaces it.
            extrudeStrip(
                spline,
                {profile.size() >= 2 ? profile : flatProfile(width), segmentsPerUnit, range.x, range.y}, m);
        }
    }
    m.markChanged();
    shareWithCompanions();
}

void SplineExtruder::shareWithCompanions() {
    // A rail or ramp object draws and collides with the shape built here: a mesh filter or mesh
    // collider on the same object that has no mesh of its own takes this one; one that already
    // shares it is told to pick up the new triangles.
    if (auto* filter = object().getComponent<MeshFilter>();
        filter && (!filter->mesh() || filter->mesh() == mesh_))
        filter->setMesh(mesh_);
    if (auto* collider = object().getComponent<MeshCollider>();
        collider && (!collider->mesh() || collider->mesh() == mesh_))
        collider->setMesh(mesh_);
}

} // namespace engine
