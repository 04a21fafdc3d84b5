/*
 * Keeps the latest control and script values and feeds them to the live action sets. update() must
 * run before code that reads actions, and physicsStep() after the step's callbacks, because it
 * wipes the edges they read. Sets are held weakly, so one that nobody else owns drops out by
 * itself.
 */
#include "engine/input/InputSystem.h"

#include <algorithm>

namespace engine {

void InputSystem::setControl(const std::string& path, float value) {
    controls_[path] = value;
}

float InputSystem::control(const std::string& path) const {
    auto it = controls_.find(path);
    return it == controls_.end() ? 0.0f : it->second;
}

void InputSystem::setScriptValue(const std::string& action, float value) {
    script_[action] = {value, 0.0f};
}

void InputSystem::setScriptValue(const std::string& action, Vec2 value) {
    script_[action] = value;
}

void InputSystem::addActionSet(const std::shared_ptr<ActionSet>& set) {
    for (auto& w : sets_)
        if (w.lock() == set) return;
    sets_.push_back(set);
}

// Prunes dead sets first, then returns owning pointers, which keep every set alive while the
// caller loops.
std::vector<std::shared_ptr<ActionSet>> InputSystem::actionSets() const {
    std::vector<std::shared_ptr<ActionSet>> out;
    sets_.erase(std::remove_if(sets_.begin(), sets_.end(), [](auto& w) { return w.expired(); }), sets_.end());
    for (auto& w : sets_)
        if (auto s = w.lock()) out.push_back(s);
    return out;
}

void InputSystem::update() {
    for (auto& set : actionSets())
        for (auto& a : set->actions()) {
            std::optional<Vec2> scripted;
            // The match is by name alone, so one script value drives same-named actions in every
            // set.
            if (auto it = script_.find(a->name()); it != script_.end()) scripted = it->second;
            a->update(*this, scripted);
        }
}

void InputSystem::physicsStep(float) {
    for (auto& set : actionSets())
        for (auto& a : set->actions())
            a->clearPhysicsStepEdges();
}

} // namespace engine
