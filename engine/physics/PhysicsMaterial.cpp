/*
 * Reads a physics material from a JSON file into a shared PhysicsMaterial and registers that
 * reader as the asset loader for the type. The load is strict: the file must open, parse and hold
 * an object with known keys before a field is read, and each value is then checked on its own.
 * Failures are thrown as DataError with the file and a path to the key.
 */
#include "engine/physics/PhysicsMaterial.h"

#include <fmt/format.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "engine/scene/AssetStore.h"
#include "engine/scene/DataError.h"
#include "engine/scene/Schema.h"

namespace engine {

// A new property has to be added in load as well, or its key is rejected there as unknown.
void PhysicsMaterial::describe(Schema& s) {
    s.field("friction", friction);
    s.field("bounciness", bounciness);
    s.field("frictionCombine", frictionCombine);
    s.field("bounceCombine", bounceCombine);
}

namespace {

float readCoefficient(const nlohmann::json& j, const char* key, float fallback, float maxValue,
                      const std::string& file) {
    if (!j.contains(key)) return fallback;
    const auto& v = j.at(key);
    if (!v.is_number()) throw DataError(file, std::string("/") + key, "expected a number");
    const float f = v.get<float>();
    // Written as a negated range test so that NaN, which fails both comparisons, is refused too.
    if (!(f >= 0.0f && f <= maxValue))
        throw DataError(file, std::string("/") + key, fmt::format("must lie in 0..{:g}", maxValue));
    return f;
}

// The index of the matching name becomes the enum value, so the name table must keep the enum's
// order: "Multiply" is entry 2 and yields CombineMode 2. A value that is not a string falls
// through to the throw.
CombineMode readCombine(const nlohmann::json& j, const char* key, const std::string& file) {
    if (!j.contains(key)) return CombineMode::Average;
    const auto& v = j.at(key);
    const auto names = enumMemberNames(CombineMode{});
    if (v.is_string())
        for (std::size_t i = 0; i < names.size(); ++i)
            if (v.get<std::string>() == names[i]) return static_cast<CombineMode>(i);
    throw DataError(file, std::string("/") + key, "expected one of Average, Minimum, Multiply, Maximum");
}

} // namespace

std::shared_ptr<PhysicsMaterial> PhysicsMaterial::load(const std::filesystem::path& path) {
    const std::string file = path.string();
    std::ifstream in(path);
    if (!in) throw DataError(file, "/", "cannot open the file");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file, "/", std::string("not valid JSON: ") + e.what());
    }
    if (!j.is_object()) throw DataError(file, "/", "expected an object");
    for (const auto& [key, value] : j.items()) {
        // A misspelt key would otherwise leave its default in force unnoticed.
        if (key != "friction" && key != "bounciness" && key != "frictionCombine" && key != "bounceCombine")
            throw DataError(file, "/" + key, "unknown key");
    }
    auto m = std::make_shared<PhysicsMaterial>();
    // The member's own default is the fallback, so a file without "friction" yields 0.6.
    m->friction = readCoefficient(j, "friction", m->friction, 100.0f, file);
    m->bounciness = readCoefficient(j, "bounciness", m->bounciness, 1.0f, file);
    m->frictionCombine = readCombine(j, "frictionCombine", file);
    m->bounceCombine = readCombine(j, "bounceCombine", file);
    return m;
}

namespace {
std::shared_ptr<PhysicsMaterial> loadMaterialAsset(const std::filesystem::path& file, AssetStore&) {
    return PhysicsMaterial::load(file);
}
} // namespace

ENGINE_REGISTER_ASSET_LOADER(PhysicsMaterial, loadMaterialAsset);

} // namespace engine
