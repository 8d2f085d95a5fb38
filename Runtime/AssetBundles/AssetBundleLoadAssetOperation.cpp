#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"

#include <algorithm>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
void SortUnique(dynamic_array<int32_t>& ids)
{
    if (ids.empty())
        return;
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
}

void LoadIDs(const dynamic_array<int32_t>& ids)
{
    PersistentManager* pm = GetPersistentManager();
    if (pm != nullptr && !ids.empty())
        pm->LoadObjectsAndFinish(ids.data(), ids.size());
}

// The script object of an id when its class is the requested one or derives from it.
ScriptingObjectPtr WrapperIfOfClass(int32_t id, ScriptingClassPtr requested)
{
    Object* object = id != 0 ? LoadObjectFromPersistentManager(id) : nullptr;
    if (object == nullptr || requested == nullptr)
        return nullptr;
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(wrapper), requested))
        return nullptr;
    return wrapper;
}

// The script objects of the ids that are of the requested class, in order
// (the first only, when single).
std::vector<ScriptingObjectPtr> KeepOfClass(const dynamic_array<int32_t>& ids, ScriptingClassPtr requested, bool single)
{
    std::vector<ScriptingObjectPtr> kept;
    for (int32_t id : ids)
        if (ScriptingObjectPtr wrapper = WrapperIfOfClass(id, requested))
        {
            kept.push_back(wrapper);
            if (single)
                break;
        }
    return kept;
}

// Scripts first, then the assets, then everything else they need.
void LoadInOrder(AssetBundle& bundle, const dynamic_array<int32_t>& preload, const dynamic_array<int32_t>& matched)
{
    AssetBundleManager& manager = GetAssetBundleManager();
    dynamic_array<int32_t> scripts(preload);
    manager.CollectDependencies(&bundle, bundle.m_Dependencies, scripts, true);
    LoadIDs(scripts);
    for (int32_t id : matched)
        LoadObjectFromPersistentManager(id);
    dynamic_array<int32_t> all(preload);
    manager.CollectDependencies(&bundle, bundle.m_Dependencies, all, false);
    LoadIDs(all);
}

std::vector<ScriptingObjectPtr> LoadSelected(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requested, bool single, bool emptyIsAll)
{
    AssetBundle::AssetRange range;
    if (emptyIsAll && name.empty())
        for (const auto& entry : bundle.m_Container)
            range.push_back(&entry.second);
    else
        bundle.LookupAsset(name, range);
    dynamic_array<int32_t> matched(kMemTempAlloc), preload(kMemTempAlloc);
    AssetBundleAssets::SelectAssets(bundle, range, requested, single, matched, preload);
    dynamic_array<int32_t> toLoad(kMemTempAlloc);
    for (int32_t id : preload)
        if (Object::FindLoadedObject(id) == nullptr)
            toLoad.push_back(id);
    SortUnique(toLoad);
    LoadInOrder(bundle, toLoad, matched);
    return KeepOfClass(matched, requested, single);
}
} // namespace

namespace AssetBundleAssets
{
void SelectAssets(const AssetBundle& bundle, const std::vector<const AssetInfo*>& range, ScriptingClassPtr requested, bool single,
                  dynamic_array<int32_t>& matched, dynamic_array<int32_t>& preload)
{
    for (const AssetInfo* info : range)
    {
        const int32_t id = info->asset.GetInstanceID();
        const Type* type = bundle.GetAssetType(id);
        if (type == nullptr || type->factory == nullptr)
            continue;
        ScriptingClassPtr klass = Scripting::GetScriptingClassForNativeType(type);
        const bool matches = klass != nullptr && requested != nullptr && ScriptingClassIsSubclassOf(klass, requested);
        if (!matches && !IsScriptObjectClass(type))
            continue;
        matched.push_back(id);
        bundle.AppendPreloadSlice(*info, preload);
        if (single && matches)
            break;
    }
}

ScriptingObjectPtr LoadAsset(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requested)
{
    std::vector<ScriptingObjectPtr> kept = LoadSelected(bundle, name, requested, true, false);
    return kept.empty() ? nullptr : kept[0];
}

std::vector<ScriptingObjectPtr> LoadAssetWithSubAssets(AssetBundle& bundle, const core::string& name, ScriptingClassPtr requested)
{
    return LoadSelected(bundle, name, requested, false, true);
}

ScriptingObjectPtr LoadMainObject(AssetBundle& bundle)
{
    const int32_t id = bundle.m_MainAsset.asset.GetInstanceID();
    if (Object* loaded = Object::FindLoadedObject(id))
        return Scripting::GetOrCreateScriptingWrapper(loaded);
    dynamic_array<int32_t> preload(kMemTempAlloc), matched(kMemTempAlloc);
    bundle.AppendPreloadSlice(bundle.m_MainAsset, preload);
    if (id != 0)
        matched.push_back(id);
    LoadInOrder(bundle, preload, matched);
    Object* main = id != 0 ? LoadObjectFromPersistentManager(id) : nullptr;
    return main != nullptr ? Scripting::GetOrCreateScriptingWrapper(main) : nullptr;
}

AssetBundleLoadAssetOperation* LoadAssetAsync(AssetBundle* bundle, int32_t bundleInstanceID, const core::string& bundleName,
                                              const core::string& name, ScriptingObjectPtr type, bool single)
{
    auto* op = AsyncOperation::Create<AssetBundleLoadAssetOperation>(kMemFile, bundleInstanceID, bundleName, name, type);
    GetAssetBundleManager().AddLoadAssetOperation(op);
    if (bundle != nullptr)
    {
        AssetBundle::AssetRange range;
        if (name.empty())
            for (const auto& entry : bundle->m_Container)
                range.push_back(&entry.second);
        else
            bundle->LookupAsset(name, range);
        SelectAssets(*bundle, range, op->GetRequestedClass(), single, op->GetMatchedAssets(), op->GetPreloadIDs());
    }
    else
        WarningStringMsg("AssetBundleRequest won't complete. Asset bundle %s was already unloaded.", bundleName.c_str());
    GetPreloadManager().AddToQueue(op);
    return op;
}
} // namespace AssetBundleAssets

AssetBundleLoadAssetOperation::AssetBundleLoadAssetOperation(MemLabelIdentifier label, int32_t bundleInstanceID, const core::string& bundleName,
                                                             const core::string& name, ScriptingObjectPtr type)
    : LoadOperation(label), m_BundleInstanceID(bundleInstanceID), m_BundleName(bundleName), m_AssetName(name),
      m_RequestedClass(type != nullptr ? ScriptingClassFromSystemType(type) : nullptr), m_MatchedAssets(kMemDynamicArray),
      m_PreloadIDs(kMemDynamicArray)
{
    if (type != nullptr)
        m_Type.AcquireStrong(type);
}

AssetBundleLoadAssetOperation::~AssetBundleLoadAssetOperation()
{
    if (AssetBundleManager* manager = GetAssetBundleManagerPtr())
        manager->RemoveLoadAssetOperation(this);
    m_Type.Release();
}

void AssetBundleLoadAssetOperation::CopyPreloadIDs(std::set<int32_t>& out)
{
    Mutex::AutoLock lock(m_PreloadMutex);
    out.insert(m_PreloadIDs.begin(), m_PreloadIDs.end());
}

void AssetBundleLoadAssetOperation::Perform()
{
    LockAssetCollection();
    dynamic_array<int32_t> toLoad(kMemTempAlloc), loaded(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_PreloadMutex);
        SortUnique(m_PreloadIDs);
        LockObjectCreation();
        for (int32_t id : m_PreloadIDs)
            (Object::IDToPointer(id, true) != nullptr ? loaded : toLoad).push_back(id);
        UnlockObjectCreation();
    }
    AssetBundleManager& manager = GetAssetBundleManager();
    manager.CollectDependenciesForBundleID(m_BundleInstanceID, toLoad, false);
    manager.CollectDependenciesForBundleID(m_BundleInstanceID, loaded, false);
    {
        Mutex::AutoLock lock(m_PreloadMutex);
        m_PreloadIDs.clear();
        m_PreloadIDs.insert(m_PreloadIDs.end(), toLoad.begin(), toLoad.end());
        m_PreloadIDs.insert(m_PreloadIDs.end(), loaded.begin(), loaded.end());
    }
    UnlockAssetCollection();
    GetInstanceIDs().assign(toLoad.begin(), toLoad.end());
    LoadOperation::Perform();
}

std::vector<ScriptingObjectPtr> AssetBundleLoadAssetOperation::Resolve(bool single)
{
    if (!IsDone())
        GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    return KeepOfClass(m_MatchedAssets, m_RequestedClass, single);
}

ScriptingObjectPtr AssetBundleLoadAssetOperation::GetLoadedAsset()
{
    std::vector<ScriptingObjectPtr> kept = Resolve(true);
    return kept.empty() ? nullptr : kept[0];
}

std::vector<ScriptingObjectPtr> AssetBundleLoadAssetOperation::GetAllLoadedAssets() { return Resolve(false); }
