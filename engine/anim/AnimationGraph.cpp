/*
 * Looks up parameters, states and layers by name with a linear search that returns the index of
 * the first match, or -1.
 */
#include "engine/anim/AnimationGraph.h"

namespace engine {

int AnimationGraph::findParameter(const std::string& name) const {
    for (std::size_t i = 0; i < parameters.size(); ++i)
        if (parameters[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationGraph::findState(int layer, const std::string& name) const {
    // An invalid layer index gives the same -1 as an unknown name, so callers need one check for
    // both.
    if (layer < 0 || layer >= static_cast<int>(layers.size())) return -1;
    const auto& states = layers[static_cast<std::size_t>(layer)].states;
    for (std::size_t i = 0; i < states.size(); ++i)
        if (states[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimationGraph::findLayer(const std::string& name) const {
    for (std::size_t i = 0; i < layers.size(); ++i)
        if (layers[i].name == name) return static_cast<int>(i);
    return -1;
}

} // namespace engine
