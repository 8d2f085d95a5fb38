#include "Game/Assets/ResourceManager.h"

#include <algorithm>
#include <cctype>

#include "Game/Core/GameLog.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

namespace game {
namespace {

std::unique_ptr<ResourceManager>& Slot()
{
    static std::unique_ptr<ResourceManager> manager;
    return manager;
}

// The engine classes the loads ask for.
constexpr const char* kSpriteType = "Sprite";
constexpr const char* kObjectType = "Object";

std::string Lower(std::string text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

std::shared_ptr<SpriteSet> FillSet(const std::vector<EngineAssetPtr>& objects, bool keepOthersAsNull)
{
    auto set = std::make_shared<SpriteSet>();
    for (auto it = objects.rbegin(); it != objects.rend(); ++it)
    {
        if (!*it)
            continue;
        const bool sprite = (*it)->className == "Sprite";
        if (!sprite && !keepOthersAsNull)
            continue;
        if (!set->Add((*it)->name, sprite ? *it : nullptr))
            GameLog::Warning("ResourceManager: two sprites named " + (*it)->name + "; the first is kept");
    }
    return set;
}

} // namespace

bool SpriteSet::Add(const std::string& name, EngineAssetPtr sprite)
{
    if (index_.count(name))
        return false;
    index_[name] = sprites_.size();
    sprites_.emplace_back(name, std::move(sprite));
    return true;
}

EngineAssetPtr SpriteSet::Get(const std::string& name) const
{
    auto found = index_.find(name);
    return found == index_.end() ? nullptr : sprites_[found->second].second;
}

EngineAssetPtr SpriteSet::FirstTexture() const
{
    return sprites_.empty() ? nullptr : sprites_.front().second;
}

int64_t SpriteSet::FirstTexturePixels() const
{
    EngineAssetPtr first = FirstTexture();
    return first ? static_cast<int64_t>(first->textureWidth) * first->textureHeight : 0;
}

ResourceManager* ResourceManager::Instance()
{
    return Slot().get();
}

namespace {
void OnLowMemory()
{
    if (ResourceManager* resources = ResourceManager::Instance())
        resources->ClearAll();
}
} // namespace

ResourceManager& ResourceManager::Create()
{
    if (!Slot())
    {
        Slot().reset(new ResourceManager());
        // The engine's low-memory notification clears the cache (subscribed once).
        GetGlobalCallbacks().LowMemory.Unregister(&OnLowMemory);
        GetGlobalCallbacks().LowMemory.Register(&OnLowMemory);
    }
    return *Slot();
}

void ResourceManager::Destroy()
{
    GetGlobalCallbacks().LowMemory.Unregister(&OnLowMemory);
    Slot().reset();
}

bool ResourceManager::GetCachedAndRef(const Key& key, int32_t flags, const AssetCallback& callback,
                                      const std::any& userData)
{
    auto found = cache.find(key);
    if (found == cache.end())
        return false;
    AssetEntryPtr entry = found->second;
    entry->refCount += 1;
    entry->flags |= flags;
    if (callback)
        callback(entry, userData);
    return true;
}

void ResourceManager::LoadAsset(const char* bundleName, const std::string& assetName, AssetCallback callback,
                                int32_t flags, std::any userData)
{
    if (bundleName == nullptr)
    {
        GameLog::Error("ResourceManager.LoadAsset: no bundle name for " + assetName);
        return;
    }
    const std::string bundle = Lower(bundleName);
    const Key key{bundle, assetName};
    if (GetCachedAndRef(key, flags, callback, userData))
        return;
    auto waiting = pending.find(key);
    if (waiting != pending.end())
    {
        waiting->second.push_back(PendingAssetCallback{std::move(callback), std::move(userData)});
        return;
    }
    pending[key].push_back(PendingAssetCallback{std::move(callback), std::move(userData)});
    BundleManager& bundles = BundleManager::Create();
    bundles.LoadBundle(
        bundle,
        [this, key, flags](const LoadedBundlePtr& loaded) {
            if (Slot().get() != this)
                return;
            if (!loaded || !loaded->bundle)
            {
                InvokePending(key, nullptr);
                return;
            }
            if (flags & LoadFlags::kRoutine)
                StartAssetRoutine(loaded, key, flags);
            else
                LoadAssetFromBundle(*loaded, key, flags);
        },
        flags);
}

void ResourceManager::LoadAssetFromBundle(const LoadedBundle& bundle, const Key& key, int32_t flags)
{
    AssetEntryPtr entry;
    if (flags & (LoadFlags::kSubAssetSprites | LoadFlags::kAllSprites))
    {
        const std::string name = (flags & LoadFlags::kSubAssetSprites) ? key.second : std::string();
        const auto objects = bundle.bundle->LoadAssetWithSubAssetsOfType(name, kSpriteType);
        if (!objects.empty())
        {
            entry = std::make_shared<AssetEntry>();
            entry->sprites = FillSet(objects, false);
            entry->flags = flags;
        }
    }
    else if (EngineAssetPtr asset = bundle.bundle->LoadAssetOfType(key.second, kObjectType))
    {
        entry = std::make_shared<AssetEntry>();
        entry->asset = asset;
        entry->flags = flags;
    }
    InvokePending(key, entry);
    AddToCache(key, entry, flags);
}

void ResourceManager::StartAssetRoutine(const LoadedBundlePtr& bundle, const Key& key, int32_t flags)
{
    // The engine's asynchronous asset request finishes on a later frame; the
    // routine resumes when it has.
    auto finish = [this, bundle, key, flags](AssetLoadRequest& request) {
        if (Slot().get() != this)
            return;
        if (flags & LoadFlags::kSubAssetSprites)
        {
            AssetEntryPtr entry;
            if (!request.allAssets.empty())
            {
                entry = std::make_shared<AssetEntry>();
                entry->sprites = FillSet(request.allAssets, true);
                entry->flags = flags;
            }
            InvokePending(key, entry);
            AddToCache(key, entry, flags);
        }
        else if (flags & LoadFlags::kAllSprites)
            LoadAssetFromBundle(*bundle, key, flags & ~LoadFlags::kSubAssetSprites);
        else
        {
            AssetEntryPtr entry;
            if (request.asset)
            {
                entry = std::make_shared<AssetEntry>();
                entry->asset = request.asset;
                entry->flags = flags;
            }
            InvokePending(key, entry);
            if (!entry)
                GameLog::Error("ResourceManager: bundle " + key.first + " has no asset " + key.second);
            AddToCache(key, entry, flags);
        }
    };
    AssetLoadRequestPtr request = (flags & LoadFlags::kSubAssetSprites)
                                      ? bundle->bundle->LoadAssetWithSubAssetsAsync(key.second, kSpriteType)
                                      : bundle->bundle->LoadAssetAsync(key.second, kObjectType);
    if (!request)
    {
        InvokePending(key, nullptr);
        return;
    }
    request->OnCompleted(std::move(finish));
}

void ResourceManager::InvokePending(const Key& key, const AssetEntryPtr& entry)
{
    auto found = pending.find(key);
    if (found == pending.end())
        return;
    // Requests appended by a callback are answered in the same pass.
    for (size_t i = 0; i < pending[key].size(); ++i)
    {
        PendingAssetCallback item = pending[key][i];
        if (item.callback)
            item.callback(entry, item.userData);
    }
    pending.erase(key);
}

void ResourceManager::AddToCache(const Key& key, const AssetEntryPtr& entry, int32_t flags)
{
    if ((flags & LoadFlags::kNoCache) || !entry)
        return;
    cache[key] = entry;
}

void ResourceManager::Release(const std::string& bundleName, const std::string& assetName)
{
    auto found = cache.find(Key{bundleName, assetName});
    if (found == cache.end())
        return;
    found->second->refCount -= 1;
    if (found->second->refCount <= 0)
        cache.erase(found);
}

bool ResourceManager::Remove(const std::string& bundleName, const std::string& assetName)
{
    return cache.erase(Key{bundleName, assetName}) != 0;
}

void ResourceManager::DropUnkept()
{
    for (auto it = cache.begin(); it != cache.end();)
        if (it->second->flags & LoadFlags::kResident)
            ++it;
        else
            it = cache.erase(it);
}

void ResourceManager::ClearAll()
{
    const auto listeners = clearListeners;
    for (const ClearListener& listener : listeners)
        if (listener && *listener)
            (*listener)();
    DropUnkept();
}

void ResourceManager::AddClearListener(const ClearListener& listener)
{
    RemoveClearListener(listener);
    clearListeners.push_back(listener);
}

void ResourceManager::RemoveClearListener(const ClearListener& listener)
{
    clearListeners.erase(std::remove(clearListeners.begin(), clearListeners.end(), listener), clearListeners.end());
}

EngineAssetPtr ResourceManager::GetPreloaded(const std::string& name) const
{
    auto found = preloaded.find(name);
    return found == preloaded.end() ? nullptr : found->second;
}

} // namespace game
