#include "engine/scene/SceneLoader.h"

#include "engine/scene/DataError.h"

namespace engine {

// Placeholder until the JSON scene reader lands: refuses every file.
std::vector<std::shared_ptr<SceneObject>> loadSceneData(Engine&, const std::filesystem::path& file) {
    throw DataError(file.string(), "/", "scene files cannot be read yet");
}

} // namespace engine
