#pragma once
// Loaded assets by path. Each asset type brings its own loader (registered statically, like
// component types); the store caches what it loaded, so every reference to one path shares one
// asset for the life of the engine.
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <typeindex>
#include <utility>

#include "engine/app/System.h"

namespace engine {

class AssetStore : public System {
  public:
    /// Builds an asset from its file; throws DataError naming the file for bad content.
    template <class T>
    using Loader = std::function<std::shared_ptr<T>(const std::filesystem::path& fullPath, AssetStore&)>;
    using AnyLoader = std::function<std::shared_ptr<void>(const std::filesystem::path&, AssetStore&)>;

    explicit AssetStore(Engine& e) : System(e) {}

    /// Registers the loader of asset type T (call from a static initialiser).
    template <class T> static void registerLoader(Loader<T> load) {
        loaders()[typeid(T)] = {typeid(T).name(),
                                [load = std::move(load)](const std::filesystem::path& p, AssetStore& s) {
                                    return std::static_pointer_cast<void>(load(p, s));
                                }};
    }
    /// Whether a loader for this asset type is registered.
    static bool hasLoader(std::type_index type) { return loaders().count(type) != 0; }

    /// The asset of type T at `path` (relative to the assets folder), loaded on first use.
    /// Throws DataError when the file is missing or broken, or no loader knows the type.
    template <class T> std::shared_ptr<T> load(const std::string& path) {
        return std::static_pointer_cast<T>(loadAny(typeid(T), path));
    }
    /// Type-erased form of load().
    std::shared_ptr<void> loadAny(std::type_index type, const std::string& path);
    /// Puts an asset into the cache under `path` (assets built by code, tests).
    template <class T> void insert(const std::string& path, std::shared_ptr<T> asset) {
        cache_[{std::type_index(typeid(T)), normalize(path)}] = std::move(asset);
    }
    /// Whether the asset of that type and path is loaded.
    bool isLoaded(std::type_index type, const std::string& path) const;
    /// The file behind a relative asset path.
    std::filesystem::path fullPath(const std::string& path) const;
    /// Forgets every cached asset (holders keep theirs alive).
    void clear() { cache_.clear(); }

  private:
    struct Entry {
        std::string typeName;
        AnyLoader load;
    };
    static std::map<std::type_index, Entry>& loaders();
    static std::string normalize(const std::string& path);

    std::map<std::pair<std::type_index, std::string>, std::shared_ptr<void>> cache_;
};

/// Registers a loader for asset type `Type` from a static initialiser in its .cpp file:
/// `ENGINE_REGISTER_ASSET_LOADER(ActionSet, loadActionSet);`
#define ENGINE_REGISTER_ASSET_LOADER(Type, fn)                                                               \
    static const bool s_assetLoader_##Type = (::engine::AssetStore::registerLoader<Type>(fn), true)

} // namespace engine
