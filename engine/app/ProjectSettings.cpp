/*
 * Builds the project settings in two stages: the constructor fills in working defaults, then load
 * overwrites only what the JSON file mentions. Loading reads simple values first, then layer
 * names, then the collision pairs that may use those names, then quality levels and the default
 * index into them. Values pass through a small checker that throws a DataError with the file and
 * the JSON path when the type is wrong. The collision queries work on one 32-bit mask per layer,
 * and the setter writes both masks of a pair so they stay symmetric.
 */
#include "engine/app/ProjectSettings.h"

#include "engine/scene/DataError.h"
#include "engine/scene/JsonFile.h"

namespace engine {

using nlohmann::json;

// With all 32 bits set in each mask, layers collide until a pair is switched off. The three levels
// must cover index 2, the initial defaultQuality, so that a file without quality settings still
// passes the range check in load.
ProjectSettings::ProjectSettings() {
    layerCollisions.fill(0xFFFFFFFFu);
    layerNames[0] = "Default";
    qualityLevels = {{"Low", false, 0.6f, false, 1, 1024},
                     {"Medium", true, 0.85f, false, 2, 1024},
                     {"Normal", true, 1.0f, true, 4, 2048}};
}

// An empty name gives -1 even though unnamed layers hold empty strings; without that test it would
// match the first unnamed layer. When two layers share a name, the lowest index wins.
int ProjectSettings::layerByName(const std::string& name) const {
    for (int i = 0; i < kLayerCount; ++i)
        if (!name.empty() && layerNames[i] == name) return i;
    return -1;
}

bool ProjectSettings::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    // The range check above also keeps the shift defined, as b must stay below 32. For a = 1, b =
    // 3 this reads bit 3 of mask 1.
    return (layerCollisions[a] >> b) & 1u;
}

void ProjectSettings::setLayersCollide(int a, int b, bool on) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    if (on) {
        // Both directions are written because layersCollide looks only at the mask of its first
        // argument. Switching off 1 and 3 clears 0x8 in mask 1 and 0x2 in mask 3. The literal is
        // unsigned so that bit 31 can be shifted into place.
        layerCollisions[a] |= 1u << b;
        layerCollisions[b] |= 1u << a;
    } else {
        layerCollisions[a] &= ~(1u << b);
        layerCollisions[b] &= ~(1u << a);
    }
}

namespace {
// Tests the JSON kind before converting, so a mismatch surfaces as a DataError with a path and not
// as the JSON library's own exception. The object and list checks return the same reference they
// were given, so the document must outlive the result.
struct Reader {
    std::string file;
    [[noreturn]] void fail(const std::string& path, const std::string& what) const {
        throw DataError(file, path, what);
    }
    float number(const json& v, const std::string& path) const {
        if (!v.is_number()) fail(path, "expected a number, got " + jsonKind(v));
        return v.get<float>();
    }
    int integer(const json& v, const std::string& path) const {
        // Stricter than number(): 60 passes, but 60.0 is stored as a floating-point value and is
        // refused.
        if (!v.is_number_integer()) fail(path, "expected an integer, got " + jsonKind(v));
        return v.get<int>();
    }
    std::string text(const json& v, const std::string& path) const {
        if (!v.is_string()) fail(path, "expected text, got " + jsonKind(v));
        return v.get<std::string>();
    }
    bool boolean(const json& v, const std::string& path) const {
        if (!v.is_boolean()) fail(path, "expected true or false, got " + jsonKind(v));
        return v.get<bool>();
    }
    const json& object(const json& v, const std::string& path) const {
        if (!v.is_object()) fail(path, "expected an object, got " + jsonKind(v));
        return v;
    }
    const json& list(const json& v, const std::string& path) const {
        if (!v.is_array()) fail(path, "expected a list, got " + jsonKind(v));
        return v;
    }
};

// A layer in the collision list: an index, a layer name, or "*" for every layer.
std::vector<int> layersOf(const Reader& r, const ProjectSettings& s, const json& v, const std::string& path) {
    // Tested before the name lookup, so a layer that is itself named "*" can be picked only by its
    // index.
    if (v.is_string() && v.get<std::string>() == "*") {
        std::vector<int> all;
        for (int i = 0; i < ProjectSettings::kLayerCount; ++i)
            all.push_back(i);
        return all;
    }
    if (v.is_string()) {
        const int l = s.layerByName(v.get<std::string>());
        if (l < 0) r.fail(path, "no layer named \"" + v.get<std::string>() + "\"");
        return {l};
    }
    const int l = r.integer(v, path);
    if (l < 0 || l >= ProjectSettings::kLayerCount) r.fail(path, "layer must be 0..31");
    return {l};
}
} // namespace

ProjectSettings ProjectSettings::load(const std::filesystem::path& file) {
    const json doc = readJsonFile(file);
    Reader r{file.string()};
    r.object(doc, "/");
    ProjectSettings s;
    for (auto& [key, v] : doc.items()) {
        const std::string path = jsonPath("/", key);
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test. Such comment keys are accepted at the top level only; inside window, layers or a
        // quality level they are rejected like other unknown keys.
        if (key.rfind("//", 0) == 0) continue; // comment
        if (key == "firstScene") {
            s.firstScene = r.text(v, path);
        } else if (key == "physicsStep") {
            s.physicsStep = r.number(v, path);
            // The negated comparison also refuses NaN, which a plain test for <= 0 would let
            // through.
            if (!(s.physicsStep > 0.0f)) r.fail(path, "the physics step must be above 0 s");
        } else if (key == "gravity") {
            if (!v.is_array() || v.size() != 3) r.fail(path, "expected [x, y, z]");
            s.gravity = {r.number(v[0], path + "/0"), r.number(v[1], path + "/1"),
                         r.number(v[2], path + "/2")};
        } else if (key == "targetFrameRate") {
            s.targetFrameRate = r.integer(v, path);
        } else if (key == "window") {
            r.object(v, path);
            for (auto& [wk, wv] : v.items()) {
                if (wk == "width")
                    s.windowWidth = r.integer(wv, jsonPath(path, wk));
                else if (wk == "height")
                    s.windowHeight = r.integer(wv, jsonPath(path, wk));
                else
                    r.fail(jsonPath(path, wk), "unknown setting \"" + wk + "\"");
            }
            // Checked after both keys are read, against the combined result: a file giving only
            // width 800 keeps the default height and yields 800 x 720.
            if (s.windowWidth <= 0 || s.windowHeight <= 0) r.fail(path, "window size must be positive");
        }
    }
    // Layers before the matrix: the matrix may name them.
    if (doc.contains("layers")) {
        const std::string path = "/layers";
        r.object(doc["layers"], path);
        // A layers block replaces the whole name table, so "Default" is lost too unless the file
        // lists index 0 again.
        s.layerNames.fill("");
        for (auto& [k, v] : doc["layers"].items()) {
            int index = -1;
            try {
                std::size_t used = 0;
                index = std::stoi(k, &used);
                // stoi stops at the first character it can't use: "3a" gives 3 with one character
                // used out of two, so it is refused. A key with no digits at all throws and ends
                // up as -1 as well.
                if (used != k.size()) index = -1;
            } catch (const std::exception&) {
                index = -1;
            }
            if (index < 0 || index >= kLayerCount) r.fail(jsonPath(path, k), "layer keys are indices 0..31");
            s.layerNames[index] = r.text(v, jsonPath(path, k));
        }
    }
    if (doc.contains("layerCollisionsOff")) {
        const std::string path = "/layerCollisionsOff";
        // The document is const, and indexing a const object with an absent key is undefined,
        // hence the contains test before each of these blocks.
        const json& pairs = r.list(doc["layerCollisionsOff"], path);
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const std::string p = jsonPath(path, i);
            if (!pairs[i].is_array() || pairs[i].size() != 2) r.fail(p, "expected a pair [layerA, layerB]");
            // Each side may expand to several layers, and all combinations are switched off. ["*",
            // 5] clears layer 5 against all 32 layers, itself included.
            for (int a : layersOf(r, s, pairs[i][0], p + "/0"))
                for (int b : layersOf(r, s, pairs[i][1], p + "/1"))
                    s.setLayersCollide(a, b, false);
        }
    }
    if (doc.contains("qualityLevels")) {
        const std::string path = "/qualityLevels";
        const json& levels = r.list(doc["qualityLevels"], path);
        // The file's list replaces the built-in levels and is not merged with them. A field left
        // out of an entry takes the default of QualityLevel, not the value of the built-in level
        // at that index.
        s.qualityLevels.clear();
        for (std::size_t i = 0; i < levels.size(); ++i) {
            const std::string p = jsonPath(path, i);
            QualityLevel q;
            for (auto& [k, v] : r.object(levels[i], p).items()) {
                const std::string kp = jsonPath(p, k);
                if (k == "name")
                    q.name = r.text(v, kp);
                else if (k == "shadows")
                    q.shadows = r.boolean(v, kp);
                else if (k == "renderScale")
                    q.renderScale = r.number(v, kp);
                else if (k == "particles")
                    q.particles = r.boolean(v, kp);
                else if (k == "msaa")
                    q.msaa = static_cast<int>(r.number(v, kp));
                else if (k == "shadowMapSize")
                    q.shadowMapSize = static_cast<int>(r.number(v, kp));
                else
                    r.fail(kp, "unknown setting \"" + k + "\"");
            }
            s.qualityLevels.push_back(q);
        }
        if (s.qualityLevels.empty()) r.fail(path, "at least one quality level is needed");
    }
    if (doc.contains("defaultQuality"))
        s.defaultQuality = r.integer(doc["defaultQuality"], "/defaultQuality");
    // Runs even when the file sets no defaultQuality, since a shorter list can invalidate the
    // default: two levels with the index still at 2 fails here.
    if (s.defaultQuality < 0 || s.defaultQuality >= static_cast<int>(s.qualityLevels.size()))
        r.fail("/defaultQuality", "no quality level " + std::to_string(s.defaultQuality));
    // A new top-level key must be added here as well as where it is read, or files using it are
    // rejected.
    static const char* const kKnown[] = {"firstScene",      "physicsStep",    "gravity",
                                         "targetFrameRate", "window",         "layers",
                                         "qualityLevels",   "defaultQuality", "layerCollisionsOff"};
    for (auto& [key, v] : doc.items()) {
        if (key.rfind("//", 0) == 0) continue;
        bool known = false;
        for (const char* k : kKnown)
            known = known || key == k;
        if (!known) r.fail(jsonPath("/", key), "unknown setting \"" + key + "\"");
    }
    return s;
}

} // namespace engine
