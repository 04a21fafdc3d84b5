#pragma once
#include <memory>
#include <string>
#include <typeindex>

namespace engine {

/// A reference from scene data to a loaded asset ("asset:audio/land.wav"); empty when unset.
class AssetRefBase {
  public:
    virtual ~AssetRefBase() = default;
    virtual std::type_index assetType() const = 0;
    virtual void setLoaded(std::shared_ptr<void> asset) = 0;
    /// The loaded asset, type-erased (null when unset).
    virtual std::shared_ptr<void> loadedAsset() const { return nullptr; }
    /// Path relative to the assets folder, as written in the data.
    std::string path;
};

template <class T> class AssetRef : public AssetRefBase {
  public:
    AssetRef() = default;
    explicit AssetRef(std::shared_ptr<T> a) : asset_(std::move(a)) {}
    std::type_index assetType() const override { return typeid(T); }
    void setLoaded(std::shared_ptr<void> asset) override { asset_ = std::static_pointer_cast<T>(asset); }
    std::shared_ptr<void> loadedAsset() const override { return asset_; }
    T* get() const { return asset_.get(); }
    T* operator->() const { return asset_.get(); }
    T& operator*() const { return *asset_; }
    explicit operator bool() const { return asset_ != nullptr; }
    const std::shared_ptr<T>& shared() const { return asset_; }
    void set(std::shared_ptr<T> a) { asset_ = std::move(a); }

  private:
    std::shared_ptr<T> asset_;
};

} // namespace engine
