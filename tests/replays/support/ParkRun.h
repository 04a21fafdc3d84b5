#pragma once
// Runs a scripted ride on the fixture park through the headless game binary and reads its report.
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

namespace replay {

namespace fs = std::filesystem;

/// One run of the park: the script's events go in as JSON, the report comes back.
class ParkRun {
  public:
    /// A run named `name` (its scratch folder) of the park scene `scene`.
    explicit ParkRun(const std::string& name, std::string scene = "Park")
        : scene_(std::move(scene)),
          dir_(fs::temp_directory_path() / ("park_" + name + "_" + std::to_string(::getpid()))) {
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    ~ParkRun() { fs::remove_all(dir_); }
    ParkRun(const ParkRun&) = delete;
    ParkRun& operator=(const ParkRun&) = delete;

    /// Plays `events` (the script's event list) for `seconds` at 60 frames per second; true when
    /// the binary exited with 0. `error()` holds its stderr otherwise.
    bool play(const nlohmann::json& events, float seconds) {
        std::ofstream(dir_ / "script.json") << nlohmann::json{{"events", events}}.dump();
        const fs::path park = fs::path(PARKRIDER_TEST_FIXTURES) / "park";
        const std::string cmd =
            std::string("'") + PARKRIDER_BINARY + "' --headless --quiet --scene " + scene_ + " --assets '" +
            park.string() + "' --prefs '" + (dir_ / "prefs.json").string() + "' --script '" +
            (dir_ / "script.json").string() + "' --report '" + (dir_ / "report.json").string() +
            "' --seconds " + std::to_string(seconds) + " 2>'" + (dir_ / "err.txt").string() + "' >/dev/null";
        const int status = std::system(cmd.c_str());
        std::ifstream err(dir_ / "err.txt");
        error_.assign(std::istreambuf_iterator<char>(err), {});
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return false;
        std::ifstream in(dir_ / "report.json");
        report_ = nlohmann::json::parse(in);
        return true;
    }

    const nlohmann::json& report() const { return report_; }
    const nlohmann::json& rider() const { return report_.at("rider"); }
    const std::string& error() const { return error_; }
    /// Whether a debug log line starts with `prefix`.
    bool logged(const std::string& prefix) const {
        for (const auto& l : report_.at("log"))
            if (l.get<std::string>().rfind(prefix, 0) == 0) return true;
        return false;
    }

  private:
    std::string scene_;
    fs::path dir_;
    nlohmann::json report_;
    std::string error_;
};

/// A "set" event of the script.
inline nlohmann::json set(float t, const std::string& action, float value) {
    return {{"t", t}, {"set", action}, {"value", value}};
}
inline nlohmann::json set(float t, const std::string& action, float x, float y) {
    return {{"t", t}, {"set", action}, {"value", {x, y}}};
}

} // namespace replay
