#include "Game/Assets/PipelineGameAssets.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "Game/Assets/BundleManager.h"
#include "Game/Assets/Nrbf.h"
#include "Game/Assets/ResourceManager.h"

namespace game {
namespace {

class Handle : public AssetBundleHandle {
public:
    explicit Handle(LoadedBundlePtr loaded) : loaded_(std::move(loaded)) {}
    bool Alive() const override { return loaded_->bundle && !loaded_->bundle->IsUnloaded(); }
    bool Contains(const std::string& assetName) const override
    {
        return Alive() && loaded_->bundle->LoadAsset(assetName) != nullptr;
    }

private:
    LoadedBundlePtr loaded_;
};

} // namespace

void PipelineGameAssets::LoadBundle(const std::string& bundleName, int flags,
                                    const std::function<void(std::shared_ptr<AssetBundleHandle>)>& done)
{
    std::string key = bundleName;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    BundleManager::Create().LoadBundle(
        key,
        [done](const LoadedBundlePtr& loaded) {
            if (done)
                done(loaded && loaded->bundle ? std::make_shared<Handle>(loaded) : nullptr);
        },
        flags);
}

void PipelineGameAssets::LoadAsset(const std::string& bundleName, const std::string& assetName, int flags,
                                   const std::function<void(const LoadedAsset*)>& done)
{
    ResourceManager::Create().LoadAsset(
        bundleName.c_str(), assetName,
        [done](const AssetEntryPtr& entry, const std::any&) {
            if (!done)
                return;
            if (!entry || !entry->asset)
                return done(nullptr);
            LoadedAsset asset;
            asset.isTextAsset = entry->asset->className == "TextAsset";
            asset.bytes = entry->asset->bytes;
            done(&asset);
        },
        flags);
}

std::optional<std::string> PipelineGameAssets::LoadResourceText(const std::string& path)
{
    if (!IsSafeRelativeName(path))
        return std::nullopt;
    std::ifstream in(resourceFolder_ + "/" + path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace game
