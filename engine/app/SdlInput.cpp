/*
 * Translates each SDL event into calls on the sinks the caller supplies: named control values for
 * keys and gamepads, pointer events for mouse and touch, plus quit and resize. Lookup functions
 * turn key and button codes into control paths, and codes without a path are dropped. Pointer
 * dispatch is a separate step: one process-wide handler, replaced by each new installation,
 * receives the events that are passed to dispatchPointer.
 */
#include "engine/app/SdlInput.h"

#include <SDL2/SDL.h>

#include <algorithm>
#include <cctype>

namespace engine {

namespace {
PointerHandler& pointerHandler() {
    static PointerHandler h;
    return h;
}
} // namespace

void setPointerHandler(PointerHandler handler) {
    pointerHandler() = std::move(handler);
}

void dispatchPointer(Engine& engine, const PointerEvent& e) {
    if (pointerHandler()) pointerHandler()(engine, e);
}

// Scancodes name physical key positions, so the letters follow the US layout whatever layout the
// user has chosen. An empty result tells handleSdlEvent to ignore the key.
std::string keyboardControlPath(int sc) {
    const auto code = static_cast<SDL_Scancode>(sc);
    // SDL numbers the letters consecutively, so the offset from A gives the character: C is 2 past
    // A and becomes 'c'. The digits 1 to 9 work the same way, but SDL places 0 after 9, so it
    // needs its own case below.
    if (code >= SDL_SCANCODE_A && code <= SDL_SCANCODE_Z)
        return std::string("<Keyboard>/") + char('a' + (code - SDL_SCANCODE_A));
    if (code >= SDL_SCANCODE_1 && code <= SDL_SCANCODE_9)
        return std::string("<Keyboard>/") + char('1' + (code - SDL_SCANCODE_1));
    switch (code) {
    case SDL_SCANCODE_0:
        return "<Keyboard>/0";
    case SDL_SCANCODE_SPACE:
        return "<Keyboard>/space";
    case SDL_SCANCODE_RETURN:
        return "<Keyboard>/enter";
    case SDL_SCANCODE_ESCAPE:
        return "<Keyboard>/escape";
    case SDL_SCANCODE_TAB:
        return "<Keyboard>/tab";
    case SDL_SCANCODE_BACKSPACE:
        return "<Keyboard>/backspace";
    case SDL_SCANCODE_LEFT:
        return "<Keyboard>/leftArrow";
    case SDL_SCANCODE_RIGHT:
        return "<Keyboard>/rightArrow";
    case SDL_SCANCODE_UP:
        return "<Keyboard>/upArrow";
    case SDL_SCANCODE_DOWN:
        return "<Keyboard>/downArrow";
    case SDL_SCANCODE_LSHIFT:
        return "<Keyboard>/leftShift";
    case SDL_SCANCODE_RSHIFT:
        return "<Keyboard>/rightShift";
    case SDL_SCANCODE_LCTRL:
        return "<Keyboard>/leftCtrl";
    case SDL_SCANCODE_RCTRL:
        return "<Keyboard>/rightCtrl";
    case SDL_SCANCODE_LALT:
        return "<Keyboard>/leftAlt";
    case SDL_SCANCODE_RALT:
        return "<Keyboard>/rightAlt";
    default:
        return {};
    }
}

namespace {
// Buttons are named by position on the pad, not by their printed letter. Null marks a button
// without a path, which the caller must test before building a string from it.
const char* buttonPath(Uint8 b) {
    switch (b) {
    case SDL_CONTROLLER_BUTTON_A:
        return "<Gamepad>/buttonSouth";
    case SDL_CONTROLLER_BUTTON_B:
        return "<Gamepad>/buttonEast";
    case SDL_CONTROLLER_BUTTON_X:
        return "<Gamepad>/buttonWest";
    case SDL_CONTROLLER_BUTTON_Y:
        return "<Gamepad>/buttonNorth";
    case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
        return "<Gamepad>/leftShoulder";
    case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
        return "<Gamepad>/rightShoulder";
    case SDL_CONTROLLER_BUTTON_START:
        return "<Gamepad>/start";
    case SDL_CONTROLLER_BUTTON_BACK:
        return "<Gamepad>/select";
    case SDL_CONTROLLER_BUTTON_DPAD_UP:
        return "<Gamepad>/dpad/up";
    case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
        return "<Gamepad>/dpad/down";
    case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
        return "<Gamepad>/dpad/left";
    case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
        return "<Gamepad>/dpad/right";
    default:
        return nullptr;
    }
}

// Stick axes: SDL's y grows downward, ours grows upward. A small dead zone keeps a resting stick at 0.
float stickValue(Sint16 raw, bool invert) {
    // The raw range is lopsided: -32768 / 32767 falls just below -1, and the clamp brings it back.
    float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    // Raw 4000 is about 0.12 and becomes 0. Values outside the zone are not rescaled, so 5000
    // comes through as about 0.153.
    if (std::abs(v) < 0.15f) v = 0.0f;
    return invert ? -v : v;
}
} // namespace

// Any sink may be left empty, so each is tested before its call; calling an empty std::function
// would throw.
void handleSdlEvent(const SDL_Event& e, const SdlInputSinks& sinks, int windowWidth, int windowHeight) {
    switch (e.type) {
    case SDL_QUIT:
        if (sinks.quit) sinks.quit();
        break;
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED && sinks.resized)
            sinks.resized(e.window.data1, e.window.data2);
        break;
    case SDL_KEYDOWN:
    case SDL_KEYUP: {
        // A held key makes SDL send repeated key-down events. Dropping them leaves one 1.0 for the
        // press and one 0.0 for the release.
        if (e.key.repeat) break;
        const std::string path = keyboardControlPath(e.key.keysym.scancode);
        if (!path.empty() && sinks.control) sinks.control(path, e.type == SDL_KEYDOWN ? 1.0f : 0.0f);
        break;
    }
    case SDL_CONTROLLERDEVICEADDED:
        // For this event, which is a device index, as the open call expects. SDL sends button and
        // axis events only for controllers that have been opened.
        SDL_GameControllerOpen(e.cdevice.which);
        break;
    case SDL_CONTROLLERBUTTONDOWN:
    case SDL_CONTROLLERBUTTONUP:
        if (const char* p = buttonPath(e.cbutton.button); p && sinks.control)
            sinks.control(p, e.type == SDL_CONTROLLERBUTTONDOWN ? 1.0f : 0.0f);
        break;
    case SDL_CONTROLLERAXISMOTION: {
        if (!sinks.control) break;
        const Sint16 v = e.caxis.value;
        // Only the two vertical axes are inverted: a left stick pushed fully up arrives as a
        // negative raw value and is reported as 1.
        switch (e.caxis.axis) {
        case SDL_CONTROLLER_AXIS_LEFTX:
            sinks.control("<Gamepad>/leftStick/x", stickValue(v, false));
            break;
        case SDL_CONTROLLER_AXIS_LEFTY:
            sinks.control("<Gamepad>/leftStick/y", stickValue(v, true));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTX:
            sinks.control("<Gamepad>/rightStick/x", stickValue(v, false));
            break;
        case SDL_CONTROLLER_AXIS_RIGHTY:
            sinks.control("<Gamepad>/rightStick/y", stickValue(v, true));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERLEFT:
            // Triggers rest at 0 and reach 32767, so they map to 0..1 with no dead zone; raw 16384
            // gives about 0.5. The max cuts off negative readings.
            sinks.control("<Gamepad>/leftTrigger", std::max(0.0f, float(v) / 32767.0f));
            break;
        case SDL_CONTROLLER_AXIS_TRIGGERRIGHT:
            sinks.control("<Gamepad>/rightTrigger", std::max(0.0f, float(v) / 32767.0f));
            break;
        default:
            break;
        }
        break;
    }
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP:
        // SDL can also report a touch as mouse events under this special id. Skipping them stops
        // one touch from arriving twice, once as pointer 0 and once as a finger.
        if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT || !sinks.pointer)
            break;
        sinks.pointer({e.type == SDL_MOUSEBUTTONDOWN ? PointerEvent::Kind::Down : PointerEvent::Kind::Up, 0,
                       float(e.button.x), float(e.button.y)});
        break;
    case SDL_MOUSEMOTION:
        if (e.motion.which == SDL_TOUCH_MOUSEID || !sinks.pointer) break;
        // Mouse moves count only while the left button is held, so the mouse behaves like a
        // finger, which has no hover.
        if (e.motion.state & SDL_BUTTON_LMASK)
            sinks.pointer({PointerEvent::Kind::Move, 0, float(e.motion.x), float(e.motion.y)});
        break;
    case SDL_FINGERDOWN:
    case SDL_FINGERUP:
    case SDL_FINGERMOTION: {
        if (!sinks.pointer) break;
        const auto kind = e.type == SDL_FINGERDOWN ? PointerEvent::Kind::Down
                          : e.type == SDL_FINGERUP ? PointerEvent::Kind::Up
                                                   : PointerEvent::Kind::Move;
        // Finger positions are fractions of the window, unlike mouse positions: (0.25, 0.5) in a
        // 1280 x 720 window becomes (320, 360). Adding 1 after the remainder keeps finger ids off
        // 0, the mouse's id; finger id 2003 becomes 4.
        sinks.pointer({kind, int(e.tfinger.fingerId % 1000) + 1, e.tfinger.x * float(windowWidth),
                       e.tfinger.y * float(windowHeight)});
        break;
    }
    default:
        break;
    }
}

} // namespace engine
