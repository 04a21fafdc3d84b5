#pragma once
// An action set asset (JSON): named actions with their kinds and bindings.
//
//   { "actions": [
//       { "name": "Move", "kind": "vector2", "bindings": [
//           { "composite": "2d", "up": "<Keyboard>/w", "down": "<Keyboard>/s",
//             "left": "<Keyboard>/a", "right": "<Keyboard>/d" },
//           { "composite": "axes", "x": "<Gamepad>/leftStick/x", "y": "<Gamepad>/leftStick/y",
//             "deadzone": 0.15 },
//           "<OnScreen>/Stick" ] },
//       { "name": "Jump", "kind": "button", "pressThreshold": 0.5,
//         "bindings": [ "<Keyboard>/space", { "path": "<Gamepad>/buttonSouth" } ] },
//       { "name": "Steer", "kind": "value",
//         "bindings": [ { "composite": "1d", "negative": "<Keyboard>/a", "positive": "<Keyboard>/d" } ] } ] }
//
// A binding is a control path, or an object: { "path" }, { "composite": "2d", up/down/left/right },
// { "composite": "axes", x/y } or { "composite": "1d", negative/positive }, each with optional
// "deadzone" and "scale".
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/input/InputAction.h"

namespace engine {

class ActionSet {
  public:
    /// Builds a set from its JSON; throws DataError naming `file` and the place of a bad entry.
    static std::shared_ptr<ActionSet> fromJson(const nlohmann::json& doc, const std::string& file);
    /// Reads a set from a file.
    static std::shared_ptr<ActionSet> loadFile(const std::filesystem::path& file);

    /// The action of that name; null (and a warning log line) when the set has none.
    InputAction* find(const std::string& name) const;
    /// Every action, in file order.
    const std::vector<std::unique_ptr<InputAction>>& actions() const { return actions_; }
    void enableAll();
    void disableAll();
    /// The file the set came from.
    const std::string& source() const { return source_; }

  private:
    std::string source_;
    std::vector<std::unique_ptr<InputAction>> actions_;
};

} // namespace engine
