#pragma once
// Input scripts: { "events": [ { "t": 2.0, "click": "GOTIT" },
//                              { "t": 4.0, "set": "Acceleration", "value": 1 },
//                              { "t": 6.0, "set": "Move", "value": [-1, 0] } ] }
// `t` is unscaled seconds from the start of the run; a set value holds until set again.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/math/Vec2.h"

namespace engine {
class Engine;
}

namespace parkrider {

struct ScriptEvent {
    double t = 0.0;        ///< Unscaled seconds from the start (s).
    std::string click;     ///< Element name for a click event.
    std::string set;       ///< Action name for a set event.
    engine::Vec2 value{};  ///< The value set (x only for float actions).
    bool isVector = false; ///< The value was written as [x, y].
    std::string place;     ///< "/events/3", for errors.
};

class Script {
  public:
    /// Reads a script file; throws DataError naming the file and place.
    static Script load(const std::filesystem::path& file);

    /// Plays every event due at unscaled time `now` (s). Throws DataError for a click that finds
    /// no element.
    void playUntil(engine::Engine& engine, double now);
    bool empty() const { return events_.empty(); }

  private:
    std::string file_;
    std::vector<ScriptEvent> events_;
    std::size_t next_ = 0;
};

/// Writes the input of a played session in the script format (--record).
class Recorder {
  public:
    /// Compares every action's value with the last recorded one and records changes at `now` (s).
    void sample(engine::Engine& engine, double now);
    void addClick(double now, const std::string& name);
    void write(const std::filesystem::path& file) const;

  private:
    nlohmann::json events_ = nlohmann::json::array();
    std::vector<std::pair<std::string, engine::Vec2>> last_;
};

} // namespace parkrider
