#include "Runtime/AssetBundles/AssetBundleManager.h"

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <tuple>

#include "Runtime/AssetBundles/AssetBundle.h"
#include "Runtime/AssetBundles/AssetBundleArchive.h"
#include "Runtime/AssetBundles/AssetBundleLoadAssetOperation.h"
#include "Runtime/AssetBundles/IAssetBundle.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Misc/ModuleInterfaces.h"
#include "Runtime/PreloadManager/PreloadData.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Utilities/PathNameUtility.h"
#include "Runtime/Utilities/Word.h"
#include "Runtime/VirtualFileSystem/ArchiveFileSystem/ArchiveStorageReader.h"
#include "Runtime/VirtualFileSystem/AssetBundleFileSystem/AssetBundleFileSystem.h"

namespace
{
AssetBundleManager* s_Manager = nullptr;
std::mutex s_ManagerMutex;

bool NameLess(const core::string& a, const core::string& b) { return AssetNameLess()(a, b); }

core::string LowerASCII(const core::string& text)
{
    core::string out(text);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = ToLowerASCII(out[i]);
    return out;
}

// The file name without extension, lower-cased, of the serialized file that holds the bundle object.
core::string BundleFileKey(const AssetBundle& bundle)
{
    PersistentManager* pm = GetPersistentManager();
    if (pm == nullptr)
        return core::string();
    const core::string path = pm->GetStreamPathOfInstance(bundle.GetInstanceID());
    if (path.empty())
        return core::string();
    return LowerASCII(DeletePathNameExtension(GetLastPathNameComponent(path)));
}

std::vector<core::string> ScenePathsOf(const AssetBundle& bundle)
{
    return bundle.GetAllScenePaths();
}

bool IsLoaded(int32_t id) { return Object::FindLoadedObject(id) != nullptr; }
} // namespace

AssetBundleManager& GetAssetBundleManager()
{
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    if (s_Manager == nullptr)
        s_Manager = new AssetBundleManager();
    return *s_Manager;
}

AssetBundleManager* GetAssetBundleManagerPtr() { return s_Manager; }

void DestroyAssetBundleManager()
{
    std::lock_guard<std::mutex> lock(s_ManagerMutex);
    delete s_Manager;
    s_Manager = nullptr;
}

AssetBundle* AssetBundleManager::FindBundleByNameLocked(const core::string& name)
{
    auto it = std::lower_bound(m_Names.begin(), m_Names.end(), name,
                               [](const std::pair<core::string, AssetBundle*>& e, const core::string& n) { return NameLess(e.first, n); });
    return it != m_Names.end() && it->first == name ? it->second : nullptr;
}

void AssetBundleManager::InsertName(const core::string& name, AssetBundle* bundle)
{
    auto it = std::lower_bound(m_Names.begin(), m_Names.end(), name,
                               [](const std::pair<core::string, AssetBundle*>& e, const core::string& n) { return NameLess(e.first, n); });
    if (it != m_Names.end() && it->first == name)
        it->second = bundle;
    else
        m_Names.insert(it, std::make_pair(name, bundle));
}

void AssetBundleManager::EraseName(const core::string& name, AssetBundle* bundle)
{
    auto it = std::lower_bound(m_Names.begin(), m_Names.end(), name,
                               [](const std::pair<core::string, AssetBundle*>& e, const core::string& n) { return NameLess(e.first, n); });
    if (it != m_Names.end() && it->first == name && it->second == bundle)
        m_Names.erase(it);
}

void AssetBundleManager::RegisterAssetBundle(AssetBundle& bundle)
{
    const std::vector<core::string> scenes = ScenePathsOf(bundle);
    const core::string fileKey = BundleFileKey(bundle);
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_Live[bundle.GetInstanceID()] = &bundle;
    bundle.m_InRegistry = true;
    if (!bundle.m_IsStreamedSceneAssetBundle)
    {
        InsertName(bundle.m_AssetBundleName, &bundle);
        if (!fileKey.empty())
            InsertName(fileKey, &bundle);
    }
    for (const core::string& path : scenes)
    {
        auto inserted = m_ScenePaths.emplace(path, &bundle);
        if (inserted.second)
            m_SceneNames.emplace(DeletePathNameExtension(GetLastPathNameComponent(path)), &bundle);
        else if (inserted.first->second != &bundle)
            WarningStringMsg("Scene '%s' from AssetBundle '%s' is already registered with another AssetBundle '%s'.", path.c_str(),
                             bundle.GetName(), inserted.first->second->GetName());
    }
}

void AssetBundleManager::UnregisterAssetBundle(AssetBundle& bundle)
{
    const std::vector<core::string> scenes = ScenePathsOf(bundle);
    const core::string fileKey = BundleFileKey(bundle);
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    EraseName(bundle.m_AssetBundleName, &bundle);
    if (!fileKey.empty())
        EraseName(fileKey, &bundle);
    for (const core::string& path : scenes)
    {
        auto it = m_ScenePaths.find(path);
        if (it != m_ScenePaths.end() && it->second == &bundle)
            m_ScenePaths.erase(it);
        auto name = m_SceneNames.find(DeletePathNameExtension(GetLastPathNameComponent(path)));
        if (name != m_SceneNames.end() && name->second == &bundle)
            m_SceneNames.erase(name);
    }
}

void AssetBundleManager::ForgetAssetBundle(AssetBundle* bundle)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    bundle->m_InRegistry = false;
    for (auto it = m_Live.begin(); it != m_Live.end();)
        it = it->second == bundle ? m_Live.erase(it) : std::next(it);
    m_Names.erase(std::remove_if(m_Names.begin(), m_Names.end(), [bundle](const auto& e) { return e.second == bundle; }), m_Names.end());
    for (auto* map : {&m_ScenePaths, &m_SceneNames})
        for (auto it = map->begin(); it != map->end();)
            it = it->second == bundle ? map->erase(it) : std::next(it);
}

AssetBundle* AssetBundleManager::FindBundleByName(const core::string& name)
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    return FindBundleByNameLocked(name);
}

void AssetBundleManager::GetAllAssetBundles(std::vector<AssetBundle*>& out)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    for (const auto& entry : m_Names)
        if (std::find(out.begin(), out.end(), entry.second) == out.end())
            out.push_back(entry.second);
}

size_t AssetBundleManager::GetNameRegistrySize()
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    return m_Names.size();
}

void AssetBundleManager::AddLoadAssetOperation(AssetBundleLoadAssetOperation* operation)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_PendingLoads.insert(operation);
}

void AssetBundleManager::RemoveLoadAssetOperation(AssetBundleLoadAssetOperation* operation)
{
    std::unique_lock<std::shared_mutex> lock(m_Lock);
    m_PendingLoads.erase(operation);
}

void AssetBundleManager::CollectDependencies(const AssetBundle* bundle, const std::vector<core::string>& dependencies,
                                             dynamic_array<int32_t>& ids, bool scriptsOnly, bool lockHeld)
{
    if (ids.empty())
        return;
    struct Pending
    {
        int32_t id;
        const AssetBundle* bundle;
        const std::vector<core::string>* names;
    };
    std::set<int32_t> visited;
    std::vector<Pending> stack;
    for (int32_t id : ids)
    {
        if (!visited.insert(id).second || IsLoaded(id))
            continue;
        stack.push_back({id, bundle, &dependencies});
    }
    dynamic_array<int32_t> scratch(kMemTempAlloc);
    while (!stack.empty())
    {
        const Pending p = stack.back();
        stack.pop_back();
        const AssetBundle* found = nullptr;
        if (p.bundle != nullptr && p.bundle->GetPreloadSlice(p.id, scratch))
            found = p.bundle;
        for (size_t i = 0; found == nullptr && p.names != nullptr && i < p.names->size(); ++i)
        {
            AssetBundle* candidate = nullptr;
            if (lockHeld)
                candidate = FindBundleByNameLocked((*p.names)[i]);
            else
            {
                std::shared_lock<std::shared_mutex> lock(m_Lock);
                candidate = FindBundleByNameLocked((*p.names)[i]);
            }
            if (candidate != nullptr && candidate->GetPreloadSlice(p.id, scratch))
                found = candidate;
        }
        if (found != nullptr)
            for (int32_t id : scratch)
                if (!visited.count(id) && !IsLoaded(id))
                {
                    visited.insert(id);
                    stack.push_back({id, found, &found->m_Dependencies});
                }
        scratch.clear();
    }
    ids.clear();
    for (int32_t id : visited)
        ids.push_back(id);
    SortObjectsForLoading(ids, scriptsOnly);
}

void AssetBundleManager::CollectDependenciesForBundleID(int32_t bundleInstanceID, dynamic_array<int32_t>& ids, bool scriptsOnly)
{
    // The bundle comes from the registry, not the object table: its unload
    // forgets it here (waiting for this lock) before deleting it under the
    // object lock, so it stays alive while the lock is held, and this reader
    // never waits for the object lock while an unload waits for this one.
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    auto live = m_Live.find(bundleInstanceID);
    AssetBundle* bundle = live != m_Live.end() ? live->second : nullptr;
    if (bundle == nullptr)
    {
        WarningString("Asset bundle was already unloaded.");
        return;
    }
    CollectDependencies(bundle, bundle->m_Dependencies, ids, scriptsOnly, true);
}

void AssetBundleManager::UnloadAllAssetBundles(bool unloadAllLoadedObjects)
{
    std::vector<AssetBundle*> bundles;
    GetAllAssetBundles(bundles);
    for (AssetBundle* bundle : bundles)
        UnloadAssetBundle(*bundle, unloadAllLoadedObjects);
}

bool AssetBundleManager::GetSceneFilePaths(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFile,
                                           core::string& sharedAssetsFile)
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    AssetBundle* bundle = nullptr;
    if (nameOrPath.find('/') == core::string::npos)
    {
        auto it = m_SceneNames.find(nameOrPath);
        if (it != m_SceneNames.end())
        {
            bundle = it->second;
            for (const auto& entry : bundle->m_Container)
            {
                const core::string base = DeletePathNameExtension(GetLastPathNameComponent(entry.first));
                if (base.size() == nameOrPath.size() && LowerASCII(base) == LowerASCII(nameOrPath))
                {
                    scenePath = entry.first;
                    break;
                }
            }
        }
    }
    else
    {
        core::string path = nameOrPath;
        if (!(BeginsWithCaseInsensitive(path.c_str(), "Assets/") && EndsWith(path, ".quelt")))
        {
            if (!BeginsWithCaseInsensitive(path.c_str(), "Assets/"))
                path = core::string("Assets/") + path;
            if (!EndsWith(path, ".quelt"))
                path += ".quelt";
        }
        auto it = m_ScenePaths.find(path);
        if (it != m_ScenePaths.end())
        {
            bundle = it->second;
            scenePath = it->first;
        }
    }
    if (bundle == nullptr || bundle->m_Archive == nullptr || bundle->m_Archive->GetNodes().empty())
        return false;
    const core::string mountFolder = GetArchiveMountFolder(*bundle->m_Archive);
    core::string base;
    auto hash = bundle->m_SceneHashes.find(scenePath);
    if (hash != bundle->m_SceneHashes.end())
        base = hash->second;
    else
    {
        base = GetLastPathNameComponent(nameOrPath);
        if (LowerASCII(GetPathNameExtension(base)) == "quelt")
            base = DeletePathNameExtension(base);
        base = core::string("BuildPlayer-") + base;
    }
    sceneFile = AppendPathName(mountFolder, base);
    sharedAssetsFile = AppendPathNameExtension(sceneFile, "sharedAssets");
    return true;
}

void AssetBundleManager::CollectPendingLoadIDs(dynamic_array<int32_t>& out)
{
    std::shared_lock<std::shared_mutex> lock(m_Lock);
    if (m_PendingLoads.empty())
        return;
    std::set<int32_t> ids;
    for (AssetBundleLoadAssetOperation* operation : m_PendingLoads)
        operation->CopyPreloadIDs(ids);
    for (int32_t id : ids)
        out.push_back(id);
}

void UnloadAssetBundle(AssetBundle& bundleArgument, bool unloadAllLoadedObjects)
{
    const int32_t bundleID = bundleArgument.GetInstanceID();
    Object* resolved = Object::FindLoadedObject(bundleID);
    AssetBundle* bundle = resolved != nullptr && resolved->Is<AssetBundle>() ? static_cast<AssetBundle*>(resolved) : &bundleArgument;
    GetAssetBundleManager().UnregisterAssetBundle(*bundle);
    // Out of the registry before its object is deleted: deleting holds the
    // object lock, which loads holding the registry lock may be waiting for.
    GetAssetBundleManager().ForgetAssetBundle(bundle);
    if (bundle->m_Archive == nullptr)
    {
        ErrorString("Resource file has already been unloaded.");
        return;
    }
    ArchiveStorageReader* archive = bundle->m_Archive;
    bundle->m_Archive = nullptr;
    const core::string conversionFolder = bundle->m_ConversionFolder;
    bundle->m_ConversionFolder = core::string();

    PersistentManager* pm = GetPersistentManager();
    std::vector<core::string> serializedFiles;
    for (const ArchiveStorageNode& node : archive->GetNodes())
    {
        if ((node.flags & kArchiveNodeSerializedFile) == 0)
            continue;
        const core::string path = GetArchiveEntryPath(*archive, node.path);
        serializedFiles.push_back(path);
        if (pm == nullptr)
            continue;
        if (unloadAllLoadedObjects)
        {
            dynamic_array<int32_t> ids(kMemTempAlloc);
            pm->ListLoadedInstanceIdsOfStream(path, ids);
            std::vector<Object*> objects;
            LockObjectCreation();
            for (int32_t id : ids)
                if (Object* o = Object::IDToPointer(id, true))
                    if (id != bundleID)
                        objects.push_back(o);
            UnlockObjectCreation();
            // Components added at run time to the bundle's game objects go with them.
            for (Object* o : objects)
                if (GameObject* go = o->Is<GameObject>() ? static_cast<GameObject*>(o) : nullptr)
                    for (size_t i = go->GetComponentCount(); i-- > 0;)
                    {
                        Component* component = go->GetComponentAtIndex(i);
                        if (component != nullptr && !component->IsPersistent())
                        {
                            go->RemoveComponentAtIndex(i);
                            Object::Delete(component);
                        }
                    }
            for (int32_t id : ids)
                if (id != bundleID && Object::FindLoadedObject(id) != nullptr)
                    Object::DestroyByInstanceID(id, false);
        }
        // Objects still loaded stay alive but are no longer tied to the file.
        pm->ForgetFileInstanceIDs(path);
    }

    if (pm != nullptr)
        pm->MakeObjectUnpersistent(bundleID, 0);
    Object::Delete(bundle);

    if (pm != nullptr)
        for (const core::string& path : serializedFiles)
            pm->UnloadStream(path, true);

    GetAssetBundleFileSystem()->UnmountArchiveReader(archive);
    archive->Release();

    if (!conversionFolder.empty())
    {
        GetFileSystem().DeletePath(conversionFolder.c_str(), true);
        GetFileSystem().ReleaseMemoryFileSystem();
    }
}

// ---------------------------------------------------------------- module

namespace
{
class AssetBundleInterfaceImpl : public IAssetBundle
{
public:
    const char* GetArchivePrefix() override { return kAssetBundleMountPoint; }
    bool GetSceneFilePaths(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFile,
                           core::string& sharedAssetsFile) override
    {
        return GetAssetBundleManager().GetSceneFilePaths(nameOrPath, scenePath, sceneFile, sharedAssetsFile);
    }
    void CollectDependencies(const std::vector<core::string>& dependencies, dynamic_array<int32_t>& ids, bool scriptsOnly) override
    {
        GetAssetBundleManager().CollectDependencies(nullptr, dependencies, ids, scriptsOnly);
    }
    void CollectPendingLoadIDs(dynamic_array<int32_t>& out) override { GetAssetBundleManager().CollectPendingLoadIDs(out); }
    bool IsAssetBundleType(const Type* type) override { return type == AssetBundle::GetTypeStatic(); }
    bool GetPreloadIDsForName(Object* object, const core::string& name, dynamic_array<int32_t>& out) override
    {
        if (object == nullptr || !object->Is<AssetBundle>())
            return false;
        const AssetBundle& bundle = *static_cast<AssetBundle*>(object);
        AssetBundle::AssetRange range;
        bundle.LookupAsset(name, range);
        for (const AssetInfo* info : range)
            bundle.AppendPreloadSlice(*info, out);
        return !range.empty();
    }
};

AssetBundleInterfaceImpl s_Interface;
bool s_ModuleInitialized = false;

bool FindBundleScene(const core::string& name, core::string& path, core::string& levelFile, core::string& sharedAssetsFile)
{
    return GetAssetBundleManager().GetSceneFilePaths(name, path, levelFile, sharedAssetsFile);
}

void AddPreloadDependencies(PreloadData& data, dynamic_array<int32_t>& preload)
{
    std::vector<core::string> dependencies;
    for (const core::string& name : data.m_Dependencies)
        dependencies.push_back(name);
    if (!dependencies.empty())
        GetAssetBundleManager().CollectDependencies(nullptr, dependencies, preload, false);
}

void ListObjectsInUse(std::vector<int32_t>& out)
{
    dynamic_array<int32_t> ids(kMemTempAlloc);
    GetAssetBundleManager().CollectPendingLoadIDs(ids);
    out.insert(out.end(), ids.begin(), ids.end());
}

struct InstallModuleSetup
{
    InstallModuleSetup() { SetEngineModuleSetup("AssetBundle", &InitializeAssetBundleModule, &CleanupAssetBundleModule); }
} s_InstallModuleSetup;
} // namespace

IAssetBundle& GetAssetBundleInterface() { return s_Interface; }

void InitializeAssetBundleModule()
{
    if (s_ModuleInitialized)
        return;
    s_ModuleInitialized = true;
    GetAssetBundleManager();
    SetIAssetBundle(&s_Interface);
    SceneModuleHooks scene = GetSceneModuleHooks();
    scene.findBundleScene = &FindBundleScene;
    scene.addPreloadDependencies = &AddPreloadDependencies;
    SetSceneModuleHooks(scene);
    AssetBundleObjectHooks objects = GetAssetBundleObjectHooks();
    objects.IsAssetBundleType = [](const Type* type) { return type != nullptr && type->IsDerivedFrom(AssetBundle::GetTypeStatic()); };
    objects.ListObjectsInUse = &ListObjectsInUse;
    SetAssetBundleObjectHooks(objects);
}

void CleanupAssetBundleModule()
{
    if (!s_ModuleInitialized)
        return;
    s_ModuleInitialized = false;
    SceneModuleHooks scene = GetSceneModuleHooks();
    scene.findBundleScene = nullptr;
    scene.addPreloadDependencies = nullptr;
    SetSceneModuleHooks(scene);
    AssetBundleObjectHooks objects = GetAssetBundleObjectHooks();
    objects.IsAssetBundleType = nullptr;
    objects.ListObjectsInUse = nullptr;
    SetAssetBundleObjectHooks(objects);
    DestroyAssetBundleManager();
}
