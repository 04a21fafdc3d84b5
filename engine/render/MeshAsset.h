#pragma once
// Mesh files for scene data ("asset:meshes/rail.mesh.json" or "asset:meshes/ramp.obj"):
// JSON {"positions": [[x, y, z], ...], "indices": [a, b, c, ...], "normals": [...], "uvs": [...]}
// or Wavefront OBJ (v, vt, vn and triangular or polygon f lines; polygons are fanned).
#include <filesystem>
#include <memory>

#include "engine/render/Mesh.h"

namespace engine {

/// Reads a mesh file; throws DataError naming the file and the place for bad content.
std::shared_ptr<Mesh> loadMeshFile(const std::filesystem::path& file);

} // namespace engine
