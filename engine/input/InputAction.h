#pragma once
// One named input action of an action set: its bindings, its value this frame, and its press and
// release edges.
#include <optional>
#include <string>
#include <vector>

#include "engine/math/Vec2.h"

namespace engine {

class InputSystem;

/// What an action's value is.
enum class ActionKind {
    Button,  ///< 0..1, read as pressed
    Value,   ///< a float
    Vector2, ///< a 2D vector (a stick)
};

/// Where an action's value comes from. Paths are control paths (see ControlPaths.h).
struct InputBinding {
    enum class Kind {
        Control,     ///< one control (on a 2D action: a stick, read at path/x and path/y)
        Composite2D, ///< four keys: up, down, left, right (the sum is normalised)
        Axes2D,      ///< two axes: x, y
        Axis1D,      ///< two keys: negative, positive
    };
    Kind kind = Kind::Control;
    std::string path;                  ///< Control
    std::string up, down, left, right; ///< Composite2D
    std::string x, y;                  ///< Axes2D
    std::string negative, positive;    ///< Axis1D
    float deadzone = 0.0f;             ///< Values (or stick lengths) below it read 0; the rest is rescaled.
    float scale = 1.0f;                ///< Multiplies the result (-1 inverts).
};

class InputAction {
  public:
    InputAction(std::string name, ActionKind kind) : name_(std::move(name)), kind_(kind) {}

    const std::string& name() const { return name_; }
    ActionKind kind() const { return kind_; }
    const std::vector<InputBinding>& bindings() const { return bindings_; }
    void addBinding(InputBinding b) { bindings_.push_back(std::move(b)); }

    /// Actions start disabled; a disabled action reads zero and has no edges.
    void enable() { enabled_ = true; }
    void disable();
    bool enabled() const { return enabled_; }

    /// The value as a float (a 2D action gives its length).
    float readFloat() const { return kind_ == ActionKind::Vector2 ? value_.magnitude() : value_.x; }
    /// The value as a 2D vector (a float action gives (value, 0)).
    Vec2 readVec2() const { return value_; }
    /// Held: the actuation (|value| or the vector's length) is at least the press threshold.
    bool isPressed() const { return pressed_; }
    /// Became pressed in this frame's input update.
    bool wasPressedThisFrame() const { return pressedThisFrame_; }
    /// Stopped being pressed in this frame's input update.
    bool wasReleasedThisFrame() const { return releasedThisFrame_; }
    /// A release happened in some frame since the last physics step began its callbacks: code in a
    /// physics step sees a release even from a frame that had no physics step.
    bool wasReleasedSinceLastPhysicsStep() const { return releasedSinceStep_; }
    /// The press edge, kept for the next physics step like the release.
    bool wasPressedSinceLastPhysicsStep() const { return pressedSinceStep_; }

    /// Actuation at or above which the action counts as pressed (default 0.5).
    float pressThreshold() const { return pressThreshold_; }
    void setPressThreshold(float t) { pressThreshold_ = t; }

    /// Computes this frame's value from the controls (or the script value) and the edges.
    void update(const InputSystem& input, const std::optional<Vec2>& scriptValue);
    /// Forgets the edges kept for the physics step (called after each physics step's callbacks).
    void clearPhysicsStepEdges() { releasedSinceStep_ = pressedSinceStep_ = false; }

  private:
    Vec2 evaluate(const InputSystem& input) const;

    std::string name_;
    ActionKind kind_;
    std::vector<InputBinding> bindings_;
    float pressThreshold_ = 0.5f;
    bool enabled_ = false;
    Vec2 value_{};
    bool pressed_ = false;
    bool pressedThisFrame_ = false;
    bool releasedThisFrame_ = false;
    bool pressedSinceStep_ = false;
    bool releasedSinceStep_ = false;
};

// Reading an action that the set lacks (null) gives zero and no press, so game code can read what
// it looked up without checking first.

/// The action's float value, 0 for a missing action.
inline float readFloat(const InputAction* a) {
    return a ? a->readFloat() : 0.0f;
}
/// The action's 2D value, zero for a missing action.
inline Vec2 readVec2(const InputAction* a) {
    return a ? a->readVec2() : Vec2{};
}
/// Whether the action is held; false for a missing action.
inline bool isPressed(const InputAction* a) {
    return a && a->isPressed();
}
/// Whether the action was released this frame; false for a missing action.
inline bool wasReleasedThisFrame(const InputAction* a) {
    return a && a->wasReleasedThisFrame();
}

} // namespace engine
