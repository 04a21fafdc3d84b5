/*
 * Binds the filter's scene-data fields and builds the named primitive through MeshBuilder at
 * creation, unless code has already set a mesh.
 */
#include "engine/render/MeshFilter.h"

#include "engine/scene/ComponentRegistry.h"
#include "engine/scene/DataError.h"
#include "engine/scene/SceneObject.h"

namespace engine {

ENGINE_REGISTER_COMPONENT(MeshFilter);

void MeshFilter::describe(Schema& s) {
    s.field("primitive", primitive);
    s.field("size", size);
    s.field("radius", radius);
    s.field("height", height);
    s.field("tubeRadius", tubeRadius);
}

void MeshFilter::onCreate() {
    if (!mesh_) buildPrimitive();
}

// Replaces the mesh held, except that an empty name leaves it alone.
void MeshFilter::buildPrimitive() {
    if (primitive.empty()) return;
    if (primitive == "box") {
        mesh_ = MeshBuilder::box(size);
    } else if (primitive == "plane") {
        // Cells are 4 m or longer where the side allows: 10 m gives int(2.5) = 2 cells of 5 m,
        // while 3 m gives 0, raised to 1.
        mesh_ =
            MeshBuilder::plane(size.x, size.z, std::max(1, int(size.x / 4)), std::max(1, int(size.z / 4)));
    } else if (primitive == "cylinder") {
        mesh_ = MeshBuilder::cylinder(radius, height);
    } else if (primitive == "sphere") {
        mesh_ = MeshBuilder::sphere(radius);
    } else if (primitive == "capsule") {
        mesh_ = MeshBuilder::capsule(radius, height);
    } else if (primitive == "torus") {
        mesh_ = MeshBuilder::torus(radius, tubeRadius);
    } else {
        throw DataError("MeshFilter on \"" + object().name() + "\"", "primitive",
                        "unknown primitive \"" + primitive + "\"");
    }
}

} // namespace engine
