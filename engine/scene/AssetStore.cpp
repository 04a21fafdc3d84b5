/*
 * Finds assets by type and normalised path, running the type's registered loader on a cache miss
 * and keeping the result for later calls.
 */
#include "engine/scene/AssetStore.h"

#include "engine/app/Engine.h"
#include "engine/scene/DataError.h"

namespace engine {

AssetStore& Engine::assets() {
    return system<AssetStore>();
}

// A function-local static is built on first use, so static initialisers in other source files can
// register loaders in whatever order they run.
std::map<std::type_index, AssetStore::Entry>& AssetStore::loaders() {
    static std::map<std::type_index, Entry> all;
    return all;
}

// Works on the text alone, so "audio/../audio/land.wav" and "audio/land.wav" share one cache key.
std::string AssetStore::normalize(const std::string& path) {
    return std::filesystem::path(path).lexically_normal().generic_string();
}

std::filesystem::path AssetStore::fullPath(const std::string& path) const {
    return engine().config().assetsDir / normalize(path);
}

bool AssetStore::isLoaded(std::type_index type, const std::string& path) const {
    return cache_.count({type, normalize(path)}) != 0;
}

std::shared_ptr<void> AssetStore::loadAny(std::type_index type, const std::string& path) {
    const std::string key = normalize(path);
    if (auto it = cache_.find({type, key}); it != cache_.end()) return it->second;
    const auto file = fullPath(key);
    auto loader = loaders().find(type);
    if (loader == loaders().end())
        throw DataError(file.string(), "/", std::string("no loader for asset type ") + type.name());
    // With an error code, a failed file query yields false and ends in DataError.
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) throw DataError(file.string(), "/", "file not found");
    auto asset = loader->second.load(file, *this);
    if (!asset) throw DataError(file.string(), "/", "could not be loaded");
    // Stored only after success, so a failed load is tried again next time.
    cache_[{type, key}] = asset;
    return asset;
}

} // namespace engine
