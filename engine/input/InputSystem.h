#pragma once
// The input system: device control values in, action values and edges out, once per frame
// before any component callback of the frame.
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/app/System.h"
#include "engine/input/ActionSet.h"
#include "engine/input/ControlPaths.h"

namespace engine {

class InputSystem : public System {
  public:
    explicit InputSystem(Engine& e) : System(e) {}
    /// Input comes first in every hook: physics-step code reads edges the frame computed.
    int order() const override { return -100; }

    /// Sets a control's value (see ControlPaths.h); it holds until set again.
    void setControl(const std::string& path, float value);
    /// A control's current value (0 when never set).
    float control(const std::string& path) const;
    /// Sets every control back to 0 (window lost focus, device gone).
    void releaseAllControls() { controls_.clear(); }

    /// Overrides every action of this name with a scripted value until set again (runner scripts).
    void setScriptValue(const std::string& action, float value);
    void setScriptValue(const std::string& action, Vec2 value);
    /// Gives the action back to its bindings.
    void clearScriptValue(const std::string& action) { script_.erase(action); }

    /// Adds a set to the per-frame update (asset loads do this); the system does not own it.
    void addActionSet(const std::shared_ptr<ActionSet>& set);
    /// Every live action set, in the order they were added.
    std::vector<std::shared_ptr<ActionSet>> actionSets() const;

    /// Computes every enabled action's value and this frame's edges.
    void update();

    void beginFrame(float) override { update(); }
    /// Runs after every component's onPhysicsStep: the kept edges have been seen.
    void physicsStep(float) override;

  private:
    std::unordered_map<std::string, float> controls_;
    std::unordered_map<std::string, Vec2> script_;
    mutable std::vector<std::weak_ptr<ActionSet>> sets_;
};

} // namespace engine
