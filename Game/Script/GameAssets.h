#pragma once
// What the script host needs of the game's asset pipeline: the bundle
// manager (load a bundle by name; flag 8 loads synchronously), the resource
// manager (load a named asset from a bundle) and the application's built-in
// resources. The pipeline installs its implementation with GameAssets::Set;
// FolderGameAssets serves bundles that are script archives in a folder and
// resources from a folder (tests, tools and the player until the pipeline lands).
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "Game/Script/ScriptArchive.h"

namespace game {

// A loaded asset bundle as the bundle manager hands it out.
class AssetBundleHandle {
public:
    virtual ~AssetBundleHandle() = default;
    // False once the bundle was unloaded (the engine object is gone).
    virtual bool Alive() const = 0;
    virtual bool Contains(const std::string& assetName) const = 0;
};

// A settings asset (an engine scriptable object of the game's data).
class SettingsAsset {
public:
    virtual ~SettingsAsset() = default;
};

// A loaded asset: text assets carry bytes, settings assets their object.
struct LoadedAsset {
    bool isTextAsset = false;
    std::string bytes;
    std::shared_ptr<SettingsAsset> settings;
};

class GameAssets {
public:
    static constexpr int kFlagSynchronous = 8;

    virtual ~GameAssets() = default;

    // BundleManager.Load: answers with the bundle or null (unknown name, or a
    // load already running); with kFlagSynchronous before returning.
    virtual void LoadBundle(const std::string& bundleName, int flags,
                            const std::function<void(std::shared_ptr<AssetBundleHandle>)>& done) = 0;
    // ResourceManager.LoadAsset: answers with the asset or null.
    virtual void LoadAsset(const std::string& bundleName, const std::string& assetName, int flags,
                           const std::function<void(const LoadedAsset*)>& done) = 0;
    // Resources.Load as a text asset: its bytes, or nothing.
    virtual std::optional<std::string> LoadResourceText(const std::string& path) = 0;

    static std::shared_ptr<GameAssets> Get();
    static void Set(std::shared_ptr<GameAssets> assets);
};

// Bundles are script archives "<bundleFolder>/<name>" (names lower-cased, no
// folder parts); resources are files "<resourceFolder>/<path>".
class FolderGameAssets : public GameAssets {
public:
    FolderGameAssets(std::string bundleFolder, std::string resourceFolder);

    void LoadBundle(const std::string& bundleName, int flags,
                    const std::function<void(std::shared_ptr<AssetBundleHandle>)>& done) override;
    void LoadAsset(const std::string& bundleName, const std::string& assetName, int flags,
                   const std::function<void(const LoadedAsset*)>& done) override;
    std::optional<std::string> LoadResourceText(const std::string& path) override;

    // Unloads every bundle (their handles report !Alive()).
    void UnloadAll();
    int BundleLoads() const { return bundleLoads_; }

private:
    class Bundle;
    std::shared_ptr<Bundle> Open(const std::string& bundleName);

    std::string bundleFolder_;
    std::string resourceFolder_;
    std::map<std::string, std::shared_ptr<Bundle>> loaded_;
    int bundleLoads_ = 0;
};

} // namespace game
