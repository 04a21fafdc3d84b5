#pragma once
// The preferences store: text and integer values by key, kept in one JSON file that is rewritten
// atomically on every write, so the game can be killed at any moment without losing the store.
#include <cstdint>
#include <filesystem>
#include <map>
#include <string>
#include <variant>

#include <nlohmann/json.hpp>

#include "engine/app/System.h"

namespace engine {

class Preferences : public System {
  public:
    /// Opens the store of EngineConfig::prefsFile (or the user's data directory).
    explicit Preferences(Engine& e);
    /// Opens the store kept in `file` (tests, tools).
    Preferences(Engine& e, std::filesystem::path file);

    /// The text stored under `key`; `fallback` when absent or not text.
    std::string getString(const std::string& key, const std::string& fallback = "") const;
    /// The integer stored under `key`; `fallback` when absent or not an integer (text "5" is absent).
    int32_t getInt(const std::string& key, int32_t fallback = 0) const;
    /// Stores text and writes the file.
    void setString(const std::string& key, const std::string& value);
    /// Stores an integer and writes the file.
    void setInt(const std::string& key, int32_t value);
    /// Whether any value is stored under `key`.
    bool has(const std::string& key) const { return values_.count(key) != 0; }
    /// Removes a key and writes the file.
    void remove(const std::string& key);

    /// Every key and value, as the runner's report shows them.
    nlohmann::json toJson() const;
    /// The file behind the store.
    const std::filesystem::path& file() const { return file_; }

    /// The default file: <user data dir>/prefs.json.
    static std::filesystem::path defaultFile();

  private:
    void load();
    void save() const;
    void setAside(const std::string& why);

    std::filesystem::path file_;
    std::map<std::string, std::variant<std::string, int32_t>> values_;
};

} // namespace engine
