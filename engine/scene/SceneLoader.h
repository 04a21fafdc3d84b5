#pragma once
#include <filesystem>
#include <memory>
#include <vector>

#include "engine/scene/SceneObject.h"

namespace engine {

class Engine;

/// Reads a scene (or prefab) file and builds its object tree: objects, components and their
/// fields, with references resolved after every object exists. Components are attached but not yet
/// live (the engine runs onCreate/onActivate afterwards). Throws DataError naming the file, the
/// JSON path and what is wrong; nothing of a broken file is kept.
std::vector<std::shared_ptr<SceneObject>> loadSceneData(Engine& engine, const std::filesystem::path& file);

} // namespace engine
