#include "Game/Script/GameAssets.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>

#include "Game/Core/GameLog.h"

namespace game {
namespace {

std::mutex& AssetsLock()
{
    static std::mutex lock;
    return lock;
}
std::shared_ptr<GameAssets>& AssetsSlot()
{
    static std::shared_ptr<GameAssets> slot;
    return slot;
}

// A name that stays inside its folder: no separators, not "." or "..".
bool PlainName(const std::string& name)
{
    return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\") == std::string::npos &&
           name.find('\0') == std::string::npos;
}

} // namespace

std::shared_ptr<GameAssets> GameAssets::Get()
{
    std::lock_guard<std::mutex> guard(AssetsLock());
    return AssetsSlot();
}

void GameAssets::Set(std::shared_ptr<GameAssets> assets)
{
    std::lock_guard<std::mutex> guard(AssetsLock());
    AssetsSlot() = std::move(assets);
}

class FolderGameAssets::Bundle : public AssetBundleHandle {
public:
    explicit Bundle(ScriptArchive archive) : archive(std::move(archive)) {}
    bool Alive() const override { return alive; }
    bool Contains(const std::string& assetName) const override { return alive && archive.Contains(assetName); }
    ScriptArchive archive;
    bool alive = true;
};

FolderGameAssets::FolderGameAssets(std::string bundleFolder, std::string resourceFolder)
    : bundleFolder_(std::move(bundleFolder)), resourceFolder_(std::move(resourceFolder))
{
}

std::shared_ptr<FolderGameAssets::Bundle> FolderGameAssets::Open(const std::string& bundleName)
{
    std::string name = bundleName;
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (auto found = loaded_.find(name); found != loaded_.end())
        return found->second;
    if (!PlainName(name))
        return nullptr;
    const std::string path = bundleFolder_ + "/" + name;
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return nullptr;
    try
    {
        auto bundle = std::make_shared<Bundle>(ScriptArchive::ReadFile(path));
        ++bundleLoads_;
        loaded_[name] = bundle;
        return bundle;
    }
    catch (const ScriptArchiveError& e)
    {
        GameLog::Error("bundle " + name + " cannot be read: " + e.what());
        return nullptr;
    }
}

void FolderGameAssets::LoadBundle(const std::string& bundleName, int,
                                  const std::function<void(std::shared_ptr<AssetBundleHandle>)>& done)
{
    done(Open(bundleName));
}

void FolderGameAssets::LoadAsset(const std::string& bundleName, const std::string& assetName, int,
                                 const std::function<void(const LoadedAsset*)>& done)
{
    std::shared_ptr<Bundle> bundle = Open(bundleName);
    const std::string* data = bundle && bundle->alive ? bundle->archive.Find(assetName) : nullptr;
    if (data == nullptr)
    {
        done(nullptr);
        return;
    }
    LoadedAsset asset{true, *data};
    done(&asset);
}

std::optional<std::string> FolderGameAssets::LoadResourceText(const std::string& path)
{
    // Resource paths are relative and stay inside the resource folder.
    if (path.empty() || path.front() == '/' || path.find("..") != std::string::npos || path.find('\0') != std::string::npos)
        return std::nullopt;
    std::ifstream in(resourceFolder_ + "/" + path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream content;
    content << in.rdbuf();
    return content.str();
}

void FolderGameAssets::UnloadAll()
{
    for (auto& [name, bundle] : loaded_)
        bundle->alive = false;
    loaded_.clear();
}

} // namespace game
