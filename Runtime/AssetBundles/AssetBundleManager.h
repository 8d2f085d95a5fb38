#pragma once
// The process-wide registry of loaded bundles: by name (and by the file name
// of the serialized file holding the bundle object), by scene path and by
// scene name; the pending asset loads; the dependency closure across
// bundles; scene lookups; and unloading a bundle.
#include <shared_mutex>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class AssetBundle;
class AssetBundleLoadAssetOperation;
class IAssetBundle;

class AssetBundleManager
{
public:
    void RegisterAssetBundle(AssetBundle& bundle);
    void UnregisterAssetBundle(AssetBundle& bundle);
    // Drops every registry entry that points at the bundle. The unload does it
    // before the bundle object is deleted; a bundle destroyed without
    // unloading (engine shutdown) does it from its destructor.
    void ForgetAssetBundle(AssetBundle* bundle);
    AssetBundle* FindBundleByName(const core::string& name);
    // Every bundle of the name registry once, in registry order (scene bundles are not in it).
    void GetAllAssetBundles(std::vector<AssetBundle*>& out);
    void AddLoadAssetOperation(AssetBundleLoadAssetOperation* operation);
    void RemoveLoadAssetOperation(AssetBundleLoadAssetOperation* operation);

    // Replaces `ids` by every id it needs, found through the bundle (may be
    // null) and the named dependency bundles, ascending and then sorted for
    // loading (scripts first; only scripts with scriptsOnly).
    void CollectDependencies(const AssetBundle* bundle, const std::vector<core::string>& dependencies, dynamic_array<int32_t>& ids,
                             bool scriptsOnly, bool lockHeld = false);
    // The same for the bundle with this instance id; warns and leaves the list when it is gone.
    void CollectDependenciesForBundleID(int32_t bundleInstanceID, dynamic_array<int32_t>& ids, bool scriptsOnly);
    void UnloadAllAssetBundles(bool unloadAllLoadedObjects);

    bool GetSceneFilePaths(const core::string& nameOrPath, core::string& scenePath, core::string& sceneFile, core::string& sharedAssetsFile);
    void CollectPendingLoadIDs(dynamic_array<int32_t>& out);

    size_t GetNameRegistrySize();

private:
    AssetBundle* FindBundleByNameLocked(const core::string& name);
    void InsertName(const core::string& name, AssetBundle* bundle);
    void EraseName(const core::string& name, AssetBundle* bundle);

    std::vector<std::pair<core::string, AssetBundle*>> m_Names; // sorted byte-wise
    std::unordered_set<AssetBundleLoadAssetOperation*> m_PendingLoads;
    std::unordered_map<core::string, AssetBundle*> m_ScenePaths;
    std::unordered_map<core::string, AssetBundle*> m_SceneNames;
    // Registered bundles by instance id: a reader holding m_Lock finds a bundle
    // here without the object lock, and the bundle outlives that reader.
    std::unordered_map<int32_t, AssetBundle*> m_Live;
    std::shared_mutex m_Lock;
};

AssetBundleManager& GetAssetBundleManager();
AssetBundleManager* GetAssetBundleManagerPtr();
void DestroyAssetBundleManager();

// Unloads a bundle: unregisters it, destroys the loaded objects of its files
// when asked (else only cuts them loose from their files), destroys the
// bundle object, unloads its files, unmounts its archive and deletes its
// converted copy.
void UnloadAssetBundle(AssetBundle& bundle, bool unloadAllLoadedObjects);

// The module's set-up: the manager, IAssetBundle, and the scene and object
// hooks through which other areas reach bundles. Idempotent.
void InitializeAssetBundleModule();
void CleanupAssetBundleModule();
IAssetBundle& GetAssetBundleInterface();
