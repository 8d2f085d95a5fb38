#pragma once
// The one entry point through which game code and scripts load assets: a
// request names a bundle and an asset in it; the manager keeps a cache of
// loaded assets with reference counts, joins concurrent requests for one
// asset, has the bundle loaded by the bundle manager, loads the asset at once
// or across frames, and hands the result to every requester. Main thread only.
#include <any>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Game/Assets/BundleManager.h"

namespace game {

// Sprites by name, in insertion order.
class SpriteSet {
public:
    // False (and the set unchanged) when the name is already present.
    bool Add(const std::string& name, EngineAssetPtr sprite);
    const std::vector<std::pair<std::string, EngineAssetPtr>>& Sprites() const { return sprites_; }
    EngineAssetPtr Get(const std::string& name) const;
    // The texture the first sprite cuts from (its sprite object), or null.
    EngineAssetPtr FirstTexture() const;
    // Width times height of that texture; 0 when the set is empty.
    int64_t FirstTexturePixels() const;

private:
    std::vector<std::pair<std::string, EngineAssetPtr>> sprites_;
    std::map<std::string, size_t> index_;
};

struct AssetEntry {
    EngineAssetPtr asset;
    std::shared_ptr<SpriteSet> sprites;
    int32_t refCount = 0;
    int32_t flags = 1;
};
using AssetEntryPtr = std::shared_ptr<AssetEntry>;
using AssetCallback = std::function<void(const AssetEntryPtr&, const std::any&)>;

struct PendingAssetCallback {
    AssetCallback callback;
    std::any userData;
};

class ResourceManager {
public:
    // The fixed names of preloaded objects; a text component looks its font
    // up under the first.
    static constexpr const char* preloadNames[2] = {"MainFont", "TitleFont"};
    using ClearListener = std::shared_ptr<std::function<void()>>;
    // (bundle, asset): the cache and the joined requests keep the two names
    // apart, so "ab"+"c" and "a"+"bc" are different assets.
    using Key = std::pair<std::string, std::string>;

    static inline bool noLaunchFlow = false;
    static inline bool noDownload = false;

    static ResourceManager* Instance();
    static ResourceManager& Create();
    static void Destroy();

    // A null bundle name (nullptr) is refused with an error.
    void LoadAsset(const char* bundleName, const std::string& assetName, AssetCallback callback,
                   int32_t flags = LoadFlags::kDefault, std::any userData = {});
    void Release(const std::string& bundleName, const std::string& assetName);
    bool Remove(const std::string& bundleName, const std::string& assetName);
    void DropUnkept();
    // The low-memory handler: tells the clear listeners, then DropUnkept.
    void ClearAll();
    void AddClearListener(const ClearListener& listener);
    void RemoveClearListener(const ClearListener& listener);
    EngineAssetPtr GetPreloaded(const std::string& name) const;
    void Refresh() {}

    std::vector<ClearListener> clearListeners;
    std::map<Key, AssetEntryPtr> cache;
    std::map<std::string, EngineAssetPtr> preloaded;
    std::map<Key, std::vector<PendingAssetCallback>> pending;

private:
    ResourceManager() = default;
    bool GetCachedAndRef(const Key& key, int32_t flags, const AssetCallback& callback, const std::any& userData);
    void LoadAssetFromBundle(const LoadedBundle& bundle, const Key& key, int32_t flags);
    void StartAssetRoutine(const LoadedBundlePtr& bundle, const Key& key, int32_t flags);
    void InvokePending(const Key& key, const AssetEntryPtr& entry);
    void AddToCache(const Key& key, const AssetEntryPtr& entry, int32_t flags);
};

} // namespace game
