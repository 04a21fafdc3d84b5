#pragma once
// Reads of the controller's input actions. An action the action set lacks reads as at rest (0,
// not pressed, no edges), so a scene-data mistake costs one log line at creation, not a crash.
#include "engine/input/InputAction.h"
#include "engine/math/Vec2.h"

namespace game::input {

/// The action's float value; 0 without an action.
inline float value(const engine::InputAction* a) {
    return a ? a->readFloat() : 0.0f;
}
/// The action's 2D value; zero without an action.
inline engine::Vec2 vector(const engine::InputAction* a) {
    return a ? a->readVec2() : engine::Vec2::zero();
}
/// Whether the action is held; false without an action.
inline bool pressed(const engine::InputAction* a) {
    return a && a->isPressed();
}
/// Whether the action was released since the last physics step began; false without an action.
inline bool releasedSinceStep(const engine::InputAction* a) {
    return a && a->wasReleasedSinceLastPhysicsStep();
}

} // namespace game::input
