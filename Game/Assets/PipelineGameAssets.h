#pragma once
// The script host's view of the asset pipeline: bundles through the bundle
// manager, assets through the resource manager, built-in resources from the
// application's resource folder. The start-up code installs it with
// GameAssets::Set in place of the folder stand-in.
#include <string>

#include "Game/Script/GameAssets.h"

namespace game {

class PipelineGameAssets : public GameAssets {
public:
    explicit PipelineGameAssets(std::string resourceFolder) : resourceFolder_(std::move(resourceFolder)) {}

    void LoadBundle(const std::string& bundleName, int flags,
                    const std::function<void(std::shared_ptr<AssetBundleHandle>)>& done) override;
    void LoadAsset(const std::string& bundleName, const std::string& assetName, int flags,
                   const std::function<void(const LoadedAsset*)>& done) override;
    std::optional<std::string> LoadResourceText(const std::string& path) override;

private:
    std::string resourceFolder_;
};

} // namespace game
