/*
 * Checks that a control path names a known device and a control on it, so a misspelt binding is
 * caught when it is read instead of silently reading 0. checkPath picks the device by its prefix
 * and looks the remainder up in that device's fixed names, with exact case. On-screen names are
 * open, so there only an empty name is refused.
 */
#include "engine/input/ControlPaths.h"

#include <set>

namespace engine::controls {

namespace {
// Built once, on first use, and shared by later calls.
const std::set<std::string>& keyboardKeys() {
    static const std::set<std::string> keys = [] {
        std::set<std::string> k = {"space",     "enter",      "escape",    "tab",       "backspace",
                                   "leftShift", "rightShift", "leftCtrl",  "rightCtrl", "leftAlt",
                                   "rightAlt",  "upArrow",    "downArrow", "leftArrow", "rightArrow"};
        for (char c = 'a'; c <= 'z'; ++c)
            k.insert(std::string(1, c));
        for (char c = '0'; c <= '9'; ++c)
            k.insert(std::string(1, c));
        return k;
    }();
    return keys;
}
// Names containing a slash are single entries: what follows the device prefix is compared whole,
// never split.
const std::set<std::string>& gamepadControls() {
    static const std::set<std::string> c = {
        "leftStick/x",  "leftStick/y",   "rightStick/x", "rightStick/y",   "leftTrigger",
        "rightTrigger", "buttonSouth",   "buttonEast",   "buttonWest",     "buttonNorth",
        "leftShoulder", "rightShoulder", "start",        "select",         "dpad/up",
        "dpad/down",    "dpad/left",     "dpad/right",   "leftStickPress", "rightStickPress"};
    return c;
}
bool startsWith(const std::string& s, const char* p) {
    return s.rfind(p, 0) == 0;
}
} // namespace

std::string checkPath(const std::string& path, bool asStick) {
    auto known = [&](const std::set<std::string>& names, const std::string& rest) {
        // "leftStick" passes as a stick because "leftStick/x" and "leftStick/y" are both listed;
        // "dpad" has no such pair and fails.
        if (asStick) return names.count(rest + "/x") && names.count(rest + "/y");
        return names.count(rest) != 0;
    };
    if (startsWith(path, kKeyboard)) {
        const std::string rest = path.substr(std::char_traits<char>::length(kKeyboard));
        // Keys have no axis pair, so a stick request is refused even for a listed key.
        return !asStick && known(keyboardKeys(), rest) ? "" : "no keyboard key \"" + rest + "\"";
    }
    if (startsWith(path, kGamepad)) {
        const std::string rest = path.substr(std::char_traits<char>::length(kGamepad));
        return known(gamepadControls(), rest) ? "" : "no gamepad control \"" + rest + "\"";
    }
    if (startsWith(path, kMouse)) {
        const std::string rest = path.substr(std::char_traits<char>::length(kMouse));
        return !asStick && (rest == "leftButton" || rest == "rightButton" || rest == "middleButton")
                   ? ""
                   : "no mouse control \"" + rest + "\"";
    }
    if (startsWith(path, kOnScreen)) {
        // asStick plays no part here: there is no list that could tell a stick from a button.
        return path.size() > std::char_traits<char>::length(kOnScreen) ? ""
                                                                       : "an on-screen control needs a name";
    }
    return "unknown device in \"" + path + "\" (<Keyboard>, <Gamepad>, <OnScreen> or <Mouse>)";
}

} // namespace engine::controls
