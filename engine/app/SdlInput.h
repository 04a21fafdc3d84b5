#pragma once
// Turns SDL events into named control values ("<Keyboard>/space", "<Gamepad>/leftStick/x") and
// pointer events, the two things the input actions and the UI read.
#include <functional>
#include <string>

union SDL_Event;

namespace engine {

/// A pointer press, move or release in window pixels (mouse, or a finger on a touch screen).
struct PointerEvent {
    enum class Kind { Down, Move, Up } kind = Kind::Down;
    int id = 0;     ///< 0 for the mouse, finger index + 1 for touches.
    float x = 0.0f; ///< Pixels from the left.
    float y = 0.0f; ///< Pixels from the top.
};

class Engine;

/// Where pointer events go (the UI module installs its hit-testing here).
using PointerHandler = std::function<void(Engine&, const PointerEvent&)>;
void setPointerHandler(PointerHandler handler);
/// Sends a pointer event to the installed handler (nothing when none is installed).
void dispatchPointer(Engine& engine, const PointerEvent& e);

struct SdlInputSinks {
    std::function<void(const std::string& path, float value)> control;
    std::function<void(const PointerEvent&)> pointer;
    std::function<void()> quit;
    std::function<void(int width, int height)> resized;
};

/// Control path of a key ("<Keyboard>/a", "<Keyboard>/leftArrow"); empty for keys we do not bind.
std::string keyboardControlPath(int sdlScancode);

/// Handles one event; opens game controllers as they are plugged in.
void handleSdlEvent(const SDL_Event& e, const SdlInputSinks& sinks, int windowWidth, int windowHeight);

} // namespace engine
