#include "Game/Assets/BundleManager.h"

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {

std::unique_ptr<BundleManager>& Slot()
{
    static std::unique_ptr<BundleManager> manager;
    return manager;
}

bool IEquals(char a, char b)
{
    return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
}

} // namespace

bool StartsWithNoCase(const std::string& text, const std::string& prefix)
{
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), IEquals);
}

bool EndsWithNoCase(const std::string& text, const std::string& suffix)
{
    return text.size() >= suffix.size() && std::equal(suffix.begin(), suffix.end(), text.end() - suffix.size(), IEquals);
}

BundleManager* BundleManager::Instance()
{
    return Slot().get();
}

BundleManager& BundleManager::Create()
{
    if (!Slot())
        Slot().reset(new BundleManager());
    return *Slot();
}

void BundleManager::Destroy()
{
    Slot().reset();
}

void BundleManager::SetBundleInfos(std::map<std::string, BundleInfoPtr> table)
{
    for (auto it = table.begin(); it != table.end();)
    {
        const BundleInfoPtr& info = it->second;
        bool safe = info && IsSafeRelativeName(info->name);
        if (safe)
            for (const std::string& dependency : info->dependencies)
                safe = safe && IsSafeRelativeName(dependency);
        if (!safe)
        {
            GameLog::Error("BundleManager: refused the record of " + it->first.substr(0, 128) +
                           ": its file names leave the bundle folder");
            it = table.erase(it);
        }
        else
            ++it;
    }
    infos = std::move(table);
    for (const auto& [key, info] : infos)
        keysByName[info->name] = key;
}

BundleInfoPtr BundleManager::GetBundleInfo(const std::string& key) const
{
    auto found = infos.find(key);
    return found == infos.end() ? nullptr : found->second;
}

LoadedBundlePtr BundleManager::GetLoadedBundle(const std::string& name) const
{
    auto found = loaded.find(name);
    return found == loaded.end() ? nullptr : found->second;
}

BundleInfoPtr BundleManager::InfoOfName(const std::string& name) const
{
    auto key = keysByName.find(name);
    return key == keysByName.end() ? nullptr : GetBundleInfo(key->second);
}

std::string BundleManager::GetBundlePath(const std::string& name) const
{
    BundleInfoPtr info = InfoOfName(name);
    if (info && info->downloaded)
        return AssetPaths::downloadFolder + name;
    return AssetPaths::builtinFolder + name;
}

bool BundleManager::IsInDownloadFolder(const std::string& name) const
{
    std::error_code ec;
    return std::filesystem::exists(AssetPaths::downloadFolder + name, ec) && !DownloadQueue::Instance().IsQueued(name);
}

bool BundleManager::IsOnDemand(const std::string& name)
{
    return EndsWithNoCase(name, AssetPaths::bundleSuffix) || StartsWithNoCase(name, kOnDemandPrefix);
}

bool BundleManager::IsOnDemandByConfig(const std::string& name)
{
    return SdkSettings::Instance()->resourceMode == SdkSettings::kOnDemandResourceMode &&
           name.rfind(kConfigOnDemandPrefix, 0) == 0;
}

bool BundleManager::IsReady(const BundleInfo& info) const
{
    if (failures.count(info.name))
        return true;
    if (!loaded.count(info.name))
        return false;
    for (auto it = info.dependencies.rbegin(); it != info.dependencies.rend(); ++it)
    {
        if (failures.count(*it))
            return true;
        if (!loaded.count(*it))
            return false;
    }
    return true;
}

void BundleManager::LoadBundle(const std::string& key, BundleCallback callback, int32_t flags)
{
    BundleInfoPtr info = GetBundleInfo(key);
    if (!info || failures.count(info->name))
    {
        if (callback)
            callback(nullptr);
        return;
    }
    if (IsReady(*info))
    {
        LoadedBundlePtr entry = GetLoadedBundle(info->name);
        entry->refCount += 1;
        if (callback)
            callback(entry);
        return;
    }
    const auto& deps = info->dependencies;
    if (flags & LoadFlags::kSync)
    {
        bool allowed = true;
        const bool onDemand = IsOnDemand(info->name);
        auto blocks = [&](const std::string& name) {
            return (onDemand && !IsInDownloadFolder(name)) || loading.count(name) != 0;
        };
        for (auto it = deps.rbegin(); it != deps.rend() && allowed; ++it)
            allowed = !blocks(*it);
        if (allowed)
            allowed = !blocks(info->name);
        if (!allowed)
            flags &= ~LoadFlags::kSync;
    }
    if (flags & LoadFlags::kSync)
    {
        auto take = [&](const std::string& name) {
            LoadedBundlePtr entry = GetLoadedBundle(name);
            if (!entry)
                entry = AddLoadedBundle(name, BundleBackend::Current().LoadFromFile(GetBundlePath(name)), flags);
            entry->refCount += 1;
            return entry;
        };
        for (auto it = deps.rbegin(); it != deps.rend(); ++it)
            take(*it);
        LoadedBundlePtr main = take(info->name);
        if (callback)
            callback(main);
        return;
    }
    for (auto it = deps.rbegin(); it != deps.rend(); ++it)
    {
        if (LoadedBundlePtr entry = GetLoadedBundle(*it))
            entry->refCount += 1;
        else if (!loading.count(*it))
            StartAsyncLoad(*it, flags);
    }
    if (!loaded.count(info->name))
        StartAsyncLoad(info->name, flags);
    waiters[info->name].push_back(BundleWaiter{info, std::move(callback)});
}

void BundleManager::StartAsyncLoad(const std::string& name, int32_t flags)
{
    if (!ResourceManager::noDownload && (IsOnDemand(name) || IsOnDemandByConfig(name)) && !IsInDownloadFolder(name))
    {
        DownloadThenLoad(name, flags);
        return;
    }
    if (!CanStartLoad(name))
        return;
    BeginFileLoad(name, flags);
}

void BundleManager::BeginFileLoad(const std::string& name, int32_t flags)
{
    auto operation = std::make_shared<BundleLoadOperation>();
    operation->name = name;
    operation->flags = flags;
    operation->onDone = [this](BundleLoadOperation& op) { OnBundleLoaded(op); };
    operation->request = BundleBackend::Current().LoadFromFileAsync(GetBundlePath(name));
    loading[name] = operation;
    std::weak_ptr<BundleLoadOperation> weak = operation;
    operation->request->OnCompleted([weak](BundleCreateRequest&) {
        if (auto op = weak.lock())
        {
            auto onDone = std::move(op->onDone);
            if (onDone)
                onDone(*op);
        }
    });
}

void BundleManager::OnBundleLoaded(BundleLoadOperation& operation)
{
    const std::string name = operation.name;
    auto keep = loading[name]; // the operation lives until this returns
    if (operation.request->assetBundle)
        AddLoadedBundle(name, operation.request->assetBundle, operation.flags)->refCount += 1;
    else
        failures[name] = name + kFailureSuffix;
    loading.erase(name);
    FlushWaiters();
}

void BundleManager::DownloadThenLoad(const std::string& name, int32_t flags)
{
    auto request = std::make_shared<DownloadRequest>();
    request->name = name;
    if (BundleInfoPtr info = InfoOfName(name))
    {
        if (info->size > 0)
            request->expectedSize = info->size;
        request->sha256 = info->sha256;
    }
    request->onFinished = [this, name, flags](const DownloadErrorPtr& error, uint64_t) {
        if (Slot().get() != this)
            return;
        const bool present = IsInDownloadFolder(name);
        if ((!error || !error->notFound) && present)
        {
            if (CanStartLoad(name) && IsInDownloadFolder(name))
                BeginFileLoad(name, flags);
            return;
        }
        failures[name] = error ? error->message : name + kFailureSuffix;
        FlushWaiters();
    };
    DownloadQueue::Instance().Enqueue(request, ((flags >> 7) & 1) != 0);
}

void BundleManager::FlushWaiters()
{
    readyNames.clear();
    for (const auto& [name, list] : waiters)
        if (!list.empty() && IsReady(*list.front().info))
            readyNames.push_back(name);
    const std::vector<std::string> names = readyNames;
    for (auto it = names.rbegin(); it != names.rend(); ++it)
    {
        auto found = waiters.find(*it);
        if (found == waiters.end())
            continue;
        std::vector<BundleWaiter> list = std::move(found->second);
        waiters.erase(found);
        for (auto w = list.rbegin(); w != list.rend(); ++w)
        {
            if (!w->callback)
                continue;
            if (failures.count(w->info->name))
                w->callback(nullptr);
            else
                w->callback(GetLoadedBundle(w->info->name));
        }
    }
    // A failure must not outlive the requests it answered: once nobody
    // waits, a later request tries the file again.
    ClearFailuresWhenIdle();
}

LoadedBundlePtr BundleManager::AddLoadedBundle(const std::string& name, EngineBundlePtr bundle, int32_t flags)
{
    auto entry = std::make_shared<LoadedBundle>();
    entry->name = name;
    entry->bundle = std::move(bundle);
    entry->flags = flags;
    loaded[name] = entry;
    return entry;
}

void BundleManager::AddRef(const std::string& key)
{
    if (BundleInfoPtr info = GetBundleInfo(key))
        if (LoadedBundlePtr entry = GetLoadedBundle(info->name))
            entry->refCount += 1;
}

void BundleManager::UnloadBundle(const std::string& key, bool unloadAllObjects)
{
    BundleInfoPtr info = GetBundleInfo(key);
    if (!info)
        return;
    ReleaseBundle(info->name, unloadAllObjects);
    for (auto it = info->dependencies.rbegin(); it != info->dependencies.rend(); ++it)
        ReleaseBundle(*it, unloadAllObjects);
}

void BundleManager::ReleaseBundle(const std::string& name, bool unloadAllObjects)
{
    LoadedBundlePtr entry = GetLoadedBundle(name);
    if (!entry || (entry->flags & LoadFlags::kResident))
        return;
    entry->refCount -= 1;
    if (entry->refCount <= 0)
    {
        if (entry->bundle)
            entry->bundle->Unload(unloadAllObjects);
        loaded.erase(name);
    }
}

void BundleManager::ForceUnloadBundle(const std::string& key, bool unloadAllObjects)
{
    BundleInfoPtr info = GetBundleInfo(key);
    if (!info)
        return;
    UnloadBundleNow(info->name, unloadAllObjects);
    for (auto it = info->dependencies.rbegin(); it != info->dependencies.rend(); ++it)
        ReleaseBundle(*it, unloadAllObjects);
}

void BundleManager::UnloadBundleNow(const std::string& name, bool unloadAllObjects)
{
    LoadedBundlePtr entry = GetLoadedBundle(name);
    if (!entry || (entry->flags & LoadFlags::kResident))
        return;
    if (entry->bundle)
        entry->bundle->Unload(unloadAllObjects);
    loaded.erase(name);
}

void BundleManager::UnloadSceneBundles()
{
    std::vector<std::string> names;
    for (const auto& [name, entry] : loaded)
        if (entry->flags & LoadFlags::kSceneScoped)
            names.push_back(name);
    for (auto it = names.rbegin(); it != names.rend(); ++it)
    {
        auto key = keysByName.find(*it);
        UnloadBundle(key == keysByName.end() ? std::string() : key->second, false);
    }
}

BundleHolder::~BundleHolder()
{
    std::string key = key_;
    std::transform(key.begin(), key.end(), key.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (BundleManager* manager = BundleManager::Instance())
        manager->UnloadBundle(key, false);
}

void BundleManager::ClearFailuresWhenIdle()
{
    if (waiters.empty())
        failures.clear();
}

} // namespace game
