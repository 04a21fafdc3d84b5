/*
 * Keeps a map of text and 32-bit integers in step with a JSON file. Construction reads the file
 * once; after that the getters answer from memory, and a change to the map rewrites the whole file
 * through save. A file that cannot be used is renamed rather than deleted, and the store starts
 * empty.
 */
#include "engine/prefs/Preferences.h"

#include <fstream>
#include <limits>
#include <sstream>

#include "engine/app/Engine.h"
#include "engine/app/Files.h"
#include "engine/log/Log.h"

namespace engine {

Preferences& Engine::prefs() {
    return system<Preferences>();
}

std::filesystem::path Preferences::defaultFile() {
    return userDataDir() / "prefs.json";
}

Preferences::Preferences(Engine& e)
    : Preferences(e, e.config().prefsFile.empty() ? defaultFile() : e.config().prefsFile) {}

// file_ has to be set before load runs, because load and the helpers it calls all work on that
// path.
Preferences::Preferences(Engine& e, std::filesystem::path file) : System(e), file_(std::move(file)) {
    load();
}

// Takes the first free numbered name, so earlier set-aside files are kept: with .corrupt-1 and
// .corrupt-2 present, this one becomes .corrupt-3. The error_code overloads keep a file system
// failure from throwing out of the constructor; it ends in a warning instead.
void Preferences::setAside(const std::string& why) {
    std::filesystem::path aside;
    for (int n = 1;; ++n) {
        aside = file_.string() + ".corrupt-" + std::to_string(n);
        std::error_code ec;
        if (!std::filesystem::exists(aside, ec)) break;
    }
    std::error_code ec;
    std::filesystem::rename(file_, aside, ec);
    if (ec)
        Log::warning("prefs: " + file_.string() + ": " + why + "; it could not be moved aside (" +
                     ec.message() + "); starting with an empty store");
    else
        Log::warning("prefs: " + file_.string() + ": " + why + "; moved aside to " + aside.string() +
                     "; starting with an empty store");
}

void Preferences::load() {
    // Cleared first, so each early return below leaves an empty store.
    values_.clear();
    removeStaleTempFiles(file_);
    std::error_code ec;
    if (!std::filesystem::exists(file_, ec)) return; // first start
    // A directory opens like a file but reads as nothing: it is no store either.
    std::ifstream in(file_, std::ios::binary);
    if (!in || !std::filesystem::is_regular_file(file_, ec)) {
        setAside("cannot be read");
        return;
    }
    std::stringstream text;
    text << in.rdbuf();
    nlohmann::json doc;
    try {
        doc = nlohmann::json::parse(text.str());
    } catch (const nlohmann::json::parse_error&) {
        setAside("not valid JSON");
        return;
    }
    // Valid JSON can still be a bare number or an array, which has no keys to read.
    if (!doc.is_object()) {
        setAside("not a JSON object of keys");
        return;
    }
    for (auto& [key, v] : doc.items()) {
        if (v.is_string()) {
            values_[key] = v.get<std::string>();
        } else if (v.is_number_integer() && v.get<int64_t>() >= std::numeric_limits<int32_t>::min() &&
                   v.get<int64_t>() <= std::numeric_limits<int32_t>::max()) {
            // The range test comes before the narrowing: 2147483647 is kept, while 2147483648 and
            // 1.5 fall through to the warning.
            values_[key] = static_cast<int32_t>(v.get<int64_t>());
        } else {
            // An ignored key also leaves the file at the next save, which writes only what values_
            // holds.
            Log::warning("prefs: " + file_.string() + ": key \"" + key + "\" holds " + v.dump() +
                         ", which is neither text nor a 32-bit integer; ignored");
        }
    }
}

// The try also covers dump, which throws on text that is not valid UTF-8.
void Preferences::save() const {
    try {
        writeFileAtomic(file_, toJson().dump(2) + "\n");
    } catch (const std::exception& e) {
        // The value stays in memory; the game goes on without a saved store.
        Log::warning(std::string("prefs: ") + e.what());
    }
}

std::string Preferences::getString(const std::string& key, const std::string& fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    // get_if gives null when the value has the other type, so a stored integer yields the fallback
    // and is never converted to text.
    if (auto* s = std::get_if<std::string>(&it->second)) return *s;
    return fallback;
}

int32_t Preferences::getInt(const std::string& key, int32_t fallback) const {
    auto it = values_.find(key);
    if (it == values_.end()) return fallback;
    if (auto* i = std::get_if<int32_t>(&it->second)) return *i;
    return fallback;
}

void Preferences::setString(const std::string& key, const std::string& value) {
    values_[key] = value;
    save();
}

void Preferences::setInt(const std::string& key, int32_t value) {
    // Replaces the value whatever its type was, so a key that held text becomes an integer.
    values_[key] = value;
    save();
}

void Preferences::remove(const std::string& key) {
    // erase returns 0 for an absent key, and then the file is not rewritten.
    if (values_.erase(key)) save();
}

nlohmann::json Preferences::toJson() const {
    // Starts as an object so that an empty store is written as {}; a default json value would be
    // written as null, which load rejects.
    nlohmann::json out = nlohmann::json::object();
    for (auto& [k, v] : values_)
        std::visit([&out, &k](auto& x) { out[k] = x; }, v);
    return out;
}

} // namespace engine
