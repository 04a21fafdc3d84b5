#pragma once
// Names of device controls. Back ends report control values under these paths through
// InputSystem::setControl; action-set bindings name them.
//
//   "<Keyboard>/KEY"   KEY: a..z, 0..9, space, enter, escape, tab, backspace, leftShift, rightShift,
//                      leftCtrl, rightCtrl, leftAlt, rightAlt, upArrow, downArrow, leftArrow, rightArrow
//                      (1 while held, 0 when up)
//   "<Gamepad>/CTRL"   CTRL: leftStick/x, leftStick/y, rightStick/x, rightStick/y (-1..1, y up),
//                      leftTrigger, rightTrigger (0..1), buttonSouth, buttonEast, buttonWest,
//                      buttonNorth, leftShoulder, rightShoulder, start, select, leftStickPress,
//                      rightStickPress, dpad/up, dpad/down, dpad/left, dpad/right (0 or 1)
//   "<OnScreen>/NAME"  on-screen controls of the touch layer, by name: a stick reports NAME/x and
//                      NAME/y (-1..1), a button NAME (0 or 1); e.g. "<OnScreen>/Stick/x",
//                      "<OnScreen>/JumpButton"
//   "<Mouse>/CTRL"     CTRL: leftButton, rightButton, middleButton (0 or 1)
//
// A binding on a 2D action that names a stick without an axis ("<Gamepad>/leftStick",
// "<OnScreen>/Stick") reads its /x and /y controls.
#include <string>

namespace engine::controls {

inline constexpr const char* kKeyboard = "<Keyboard>/";
inline constexpr const char* kGamepad = "<Gamepad>/";
inline constexpr const char* kOnScreen = "<OnScreen>/";
inline constexpr const char* kMouse = "<Mouse>/";

/// Empty when `path` is a control this engine knows (or could know: on-screen names are free);
/// otherwise what is wrong with it.
std::string checkPath(const std::string& path, bool asStick = false);

} // namespace engine::controls
