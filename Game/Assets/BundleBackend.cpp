#include "Game/Assets/BundleBackend.h"

#include "Game/Assets/CoroutineHost.h"
#include "Game/Script/ScriptArchive.h"

namespace game {
namespace {

class ArchiveBundle : public EngineBundle {
public:
    explicit ArchiveBundle(ScriptArchive archive) : archive_(std::move(archive)) {}

    void Unload(bool) override { unloaded_ = true; }
    bool IsUnloaded() const override { return unloaded_; }

    EngineAssetPtr LoadAsset(const std::string& name) override
    {
        if (unloaded_)
            return nullptr;
        const std::string* data = archive_.Find(name);
        return data ? Make(name, *data) : nullptr;
    }

    std::vector<EngineAssetPtr> LoadAssetWithSubAssets(const std::string& name) override
    {
        std::vector<EngineAssetPtr> out;
        if (unloaded_)
            return out;
        for (const auto& [entry, data] : archive_.Entries())
            if (name.empty() || entry == name || entry.rfind(name + "#", 0) == 0)
                out.push_back(Make(entry, data));
        return out;
    }

private:
    static EngineAssetPtr Make(const std::string& entry, const std::string& data)
    {
        auto asset = std::make_shared<EngineAsset>();
        const size_t hash = entry.find('#');
        if (hash == std::string::npos)
        {
            asset->name = entry;
            asset->className = "TextAsset";
        }
        else
        {
            asset->name = entry.substr(hash + 1);
            asset->className = "Sprite";
            asset->textureName = entry.substr(0, hash);
            // Sprite entries carry "<width>x<height>" of their texture.
            const size_t x = data.find('x');
            if (x != std::string::npos)
            {
                asset->textureWidth = std::atoi(data.substr(0, x).c_str());
                asset->textureHeight = std::atoi(data.substr(x + 1).c_str());
            }
        }
        asset->bytes = data;
        return asset;
    }

    ScriptArchive archive_;
    bool unloaded_ = false;
};

std::shared_ptr<BundleBackend>& Slot()
{
    static std::shared_ptr<BundleBackend> backend = std::make_shared<ArchiveBundleBackend>();
    return backend;
}

} // namespace

void BundleCreateRequest::OnCompleted(std::function<void(BundleCreateRequest&)> callback)
{
    if (isDone)
        callback(*this);
    else
        callbacks_.push_back(std::move(callback));
}

void BundleCreateRequest::Complete(EngineBundlePtr bundle)
{
    assetBundle = std::move(bundle);
    isDone = true;
    auto callbacks = std::move(callbacks_);
    for (auto& callback : callbacks)
        callback(*this);
}

void AssetLoadRequest::OnCompleted(std::function<void(AssetLoadRequest&)> callback)
{
    if (isDone)
        callback(*this);
    else
        callbacks_.push_back(std::move(callback));
}

void AssetLoadRequest::Complete(EngineAssetPtr single, std::vector<EngineAssetPtr> all)
{
    asset = std::move(single);
    allAssets = std::move(all);
    isDone = true;
    auto callbacks = std::move(callbacks_);
    for (auto& callback : callbacks)
        callback(*this);
}

EngineAssetPtr EngineBundle::LoadAssetOfType(const std::string& name, const std::string&)
{
    return LoadAsset(name);
}

std::vector<EngineAssetPtr> EngineBundle::LoadAssetWithSubAssetsOfType(const std::string& name, const std::string&)
{
    return LoadAssetWithSubAssets(name);
}

namespace {
// Runs the load on the next frame; the bundle is kept alive until then.
AssetLoadRequestPtr NextFrameLoad(std::function<void(AssetLoadRequest&)> load)
{
    auto request = std::make_shared<AssetLoadRequest>();
    CoroutineHost::Instance().Start([request, load = std::move(load), first = true]() mutable {
        if (first)
        {
            first = false;
            return true;
        }
        load(*request);
        return false;
    });
    return request;
}
} // namespace

AssetLoadRequestPtr EngineBundle::LoadAssetAsync(const std::string& name, const std::string& type)
{
    return NextFrameLoad([self = shared_from_this(), name, type](AssetLoadRequest& request) {
        request.Complete(self->LoadAssetOfType(name, type), {});
    });
}

AssetLoadRequestPtr EngineBundle::LoadAssetWithSubAssetsAsync(const std::string& name, const std::string& type)
{
    return NextFrameLoad([self = shared_from_this(), name, type](AssetLoadRequest& request) {
        request.Complete(nullptr, self->LoadAssetWithSubAssetsOfType(name, type));
    });
}

BundleBackend& BundleBackend::Current()
{
    return *Slot();
}

void BundleBackend::Install(std::shared_ptr<BundleBackend> backend)
{
    Slot() = backend ? std::move(backend) : std::make_shared<ArchiveBundleBackend>();
}

EngineBundlePtr ArchiveBundleBackend::LoadFromFile(const std::string& path)
{
    ++reads_;
    try
    {
        return std::make_shared<ArchiveBundle>(ScriptArchive::ReadFile(path));
    }
    catch (const std::exception&)
    {
        return nullptr;
    }
}

BundleCreateRequestPtr ArchiveBundleBackend::LoadFromFileAsync(const std::string& path)
{
    auto request = std::make_shared<BundleCreateRequest>();
    CoroutineHost::Instance().Start([this, request, path, first = true]() mutable {
        if (first)
        {
            first = false;
            return true;
        }
        request->Complete(LoadFromFile(path));
        return false;
    });
    return request;
}

} // namespace game
