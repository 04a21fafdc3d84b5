/*
 * Builds materials and textures from files and registers a loader for each with the asset system.
 * A material starts from the class defaults, and each key present in its JSON replaces one of
 * them. Problems such as a missing file or malformed JSON are raised as DataError with the file
 * and the place in it.
 */
#include "engine/render/Material.h"

#include <fstream>
#include <nlohmann/json.hpp>

#include "engine/app/Engine.h"
#include "engine/scene/AssetStore.h"
#include "engine/scene/DataError.h"

namespace engine {

namespace {
// Passes on the assets directory because a material can name a texture by a path relative to it.
std::shared_ptr<Material> loadMaterialAsset(const std::filesystem::path& file, AssetStore& store) {
    return Material::load(file, store.engine().config().assetsDir);
}
std::shared_ptr<Texture> loadTextureAsset(const std::filesystem::path& file, AssetStore&) {
    return Texture::load(file);
}
} // namespace

ENGINE_REGISTER_ASSET_LOADER(Material, loadMaterialAsset);
ENGINE_REGISTER_ASSET_LOADER(Texture, loadTextureAsset);

std::shared_ptr<Material> Material::load(const std::filesystem::path& file,
                                         const std::filesystem::path& assetsDir) {
    std::ifstream in(file);
    if (!in) throw DataError(file.string(), "/", "cannot open material file");
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(in);
    } catch (const nlohmann::json::parse_error& e) {
        throw DataError(file.string(), "/", std::string("malformed JSON: ") + e.what());
    }
    auto m = std::make_shared<Material>();
    m->name = file.stem().string();
    // An absent key leaves the default: a file with only "specular" keeps shininess at 24. A value
    // of another type throws, naming the key, such as /specular.
    auto num = [&](const char* key, float& out) {
        if (!j.contains(key)) return;
        if (!j[key].is_number()) throw DataError(file.string(), std::string("/") + key, "expected a number");
        out = j[key].get<float>();
    };
    if (j.contains("baseColor")) {
        const auto& c = j["baseColor"];
        // The size is checked before the elements are indexed below.
        if (!c.is_array() || (c.size() != 3 && c.size() != 4))
            throw DataError(file.string(), "/baseColor", "expected [r, g, b] or [r, g, b, a]");
        // Three numbers mean opaque: [1, 0, 0] becomes (1, 0, 0, 1).
        m->baseColor = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(),
                        c.size() == 4 ? c[3].get<float>() : 1.0f};
    }
    num("specular", m->specular);
    num("shininess", m->shininess);
    if (j.contains("unlit")) m->unlit = j["unlit"].get<bool>();
    if (j.contains("texture")) {
        if (!j["texture"].is_string()) throw DataError(file.string(), "/texture", "expected a path");
        // The path is joined to assetsDir, not to the material's own folder.
        m->texture = Texture::load(assetsDir / j["texture"].get<std::string>());
    }
    return m;
}

} // namespace engine
