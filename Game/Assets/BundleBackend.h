#pragma once
// What the bundle and resource managers need of the engine's asset bundles:
// reading a bundle file synchronously or across frames, loading assets (one,
// one with its sub-assets, or all) and unloading. The player installs the
// engine's (EngineBundleBackend, Game/Assets/Engine); ArchiveBundleBackend reads bundles written by the project's
// archive writer (ScriptArchive), the format tools and tests publish.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace game {

// A loaded engine object.
struct EngineAsset {
    std::string name;
    std::string className; // "Sprite", "TextAsset", "Texture2D", ...
    std::string bytes;
    // The texture a sprite cuts from (width, height in pixels), when known.
    int textureWidth = 0;
    int textureHeight = 0;
    std::string textureName;
    // The engine object's instance id; 0 when the asset is no engine object.
    int32_t instanceID = 0;
};
using EngineAssetPtr = std::shared_ptr<EngineAsset>;

// An asynchronous asset load; completes on a later frame (main thread).
class AssetLoadRequest {
public:
    bool isDone = false;
    // The single form's asset, or null.
    EngineAssetPtr asset;
    // The sub-asset form's assets; empty when the bundle has no such asset.
    std::vector<EngineAssetPtr> allAssets;
    // Subscribers run once on completion (at once when already done).
    void OnCompleted(std::function<void(AssetLoadRequest&)> callback);
    void Complete(EngineAssetPtr single, std::vector<EngineAssetPtr> all);

private:
    std::vector<std::function<void(AssetLoadRequest&)>> callbacks_;
};
using AssetLoadRequestPtr = std::shared_ptr<AssetLoadRequest>;

class EngineBundle : public std::enable_shared_from_this<EngineBundle> {
public:
    virtual ~EngineBundle() = default;
    virtual void Unload(bool unloadAllObjects) = 0;
    virtual bool IsUnloaded() const = 0;
    // The asset of the name, or null.
    virtual EngineAssetPtr LoadAsset(const std::string& name) = 0;
    // The asset with its sub-assets; an empty name gives every asset of the
    // bundle. Empty when the bundle has no such asset.
    virtual std::vector<EngineAssetPtr> LoadAssetWithSubAssets(const std::string& name) = 0;

    // The typed forms: only objects of the class named ("Object": any
    // object). Bundles whose format records no classes answer as the untyped
    // forms and leave the filtering to the caller.
    virtual EngineAssetPtr LoadAssetOfType(const std::string& name, const std::string& type);
    virtual std::vector<EngineAssetPtr> LoadAssetWithSubAssetsOfType(const std::string& name, const std::string& type);
    // Asynchronous forms of the typed loads. By default the load runs on the
    // next frame of the coroutine host.
    virtual AssetLoadRequestPtr LoadAssetAsync(const std::string& name, const std::string& type);
    virtual AssetLoadRequestPtr LoadAssetWithSubAssetsAsync(const std::string& name, const std::string& type);
};
using EngineBundlePtr = std::shared_ptr<EngineBundle>;

// An asynchronous bundle read; completes on a later frame (main thread).
class BundleCreateRequest {
public:
    bool isDone = false;
    EngineBundlePtr assetBundle;
    // Subscribers run once on completion (at once when already done).
    void OnCompleted(std::function<void(BundleCreateRequest&)> callback);
    void Complete(EngineBundlePtr bundle);

private:
    std::vector<std::function<void(BundleCreateRequest&)>> callbacks_;
};
using BundleCreateRequestPtr = std::shared_ptr<BundleCreateRequest>;

class BundleBackend {
public:
    virtual ~BundleBackend() = default;
    // The bundle of the file, or null (missing or unreadable file).
    virtual EngineBundlePtr LoadFromFile(const std::string& path) = 0;
    virtual BundleCreateRequestPtr LoadFromFileAsync(const std::string& path) = 0;

    static BundleBackend& Current();
    static void Install(std::shared_ptr<BundleBackend> backend);
};

// Bundles in the archive format: every entry is an asset; an entry named
// "<asset>#<sprite>" is a sprite cut from <asset>. Asynchronous reads finish
// on the next frame of the coroutine host.
class ArchiveBundleBackend : public BundleBackend {
public:
    EngineBundlePtr LoadFromFile(const std::string& path) override;
    BundleCreateRequestPtr LoadFromFileAsync(const std::string& path) override;
    int FileReads() const { return reads_; }

private:
    int reads_ = 0;
};

} // namespace game
