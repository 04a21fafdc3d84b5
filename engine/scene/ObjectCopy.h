#pragma once
#include <memory>

#include "engine/scene/SceneObject.h"

namespace engine {

class Engine;

/// Deep copy of an object tree through the components' schemas. References that point into the
/// copied tree are redirected to the copies; others keep their targets. The copy is a root with the
/// original's world placement, and not yet live. Private (non-schema) fields keep their defaults.
std::shared_ptr<SceneObject> cloneTree(Engine& engine, const SceneObject& original);

} // namespace engine
