#pragma once
// A scene at run time: a reference-counted record with its path, name,
// shared-assets file, build index, state and the list of its root transforms.
// Load operations hold a reference on the loading thread, so the count is atomic.

#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Transform/TransformScene.h"
#include "Runtime/Utilities/dynamic_array.h"

class AwakeFromLoadQueue;

class QueltScene
{
public:
    enum LoadingState
    {
        kNotLoaded = 0,
        kLoading = 1,
        kLoaded = 2,
        kUnloading = 3,
    };

    static QueltScene* Create(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssets,
                              int buildIndex);

    void AddRef() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The last reference frees the scene.
    void Release();
    int GetRefCount() const { return m_RefCount.load(std::memory_order_acquire); }

    SceneHandle GetHandle() const { return m_Handle; }
    const core::string& GetPath() const { return m_Path; }
    const core::string& GetName() const { return m_Name; }
    const core::string& GetSharedAssetsFile() const { return m_SharedAssets; }
    int GetBuildIndex() const { return m_BuildIndex; }
    int GetLoadingState() const { return m_State; }
    void SetLoadingState(int state) { m_State = state; }
    bool IsLoaded() const { return m_State == kLoaded; }

    // The per-scene managers' instance ids, in manager-table slot order (20 to 23).
    int32_t GetManagerID(int index) const { return m_Managers[index]; }
    void SetManagerID(int index, int32_t instanceID) { m_Managers[index] = instanceID; }
    // Puts the four managers into manager-table slots 20 to 23.
    void SetManagersInContext() const;
    // Loaded managers of the load's awake queue become the scene's; classes
    // without one get a new manager with default settings.
    void RegisterLoadedManagers(AwakeFromLoadQueue* awakeQueue);
    // Destroys the four managers and clears their ids.
    void DestroyManagers();
    // Forgets the managers without destroying them (the world is being torn down).
    void ClearManagers();

    TransformRootList& GetRoots() { return m_Roots; }
    uint64_t GetSortingKey() const { return m_SortingKey; }
    void SetSortingKey(uint64_t key) { m_SortingKey = key; }
    // Physics scene handles (-1 when none) for 3D and 2D physics.
    int32_t GetPhysicsScene() const { return m_PhysicsScene; }
    int32_t GetPhysicsScene2D() const { return m_PhysicsScene2D; }
    void SetPhysicsScenes(int32_t scene3D, int32_t scene2D)
    {
        m_PhysicsScene = scene3D;
        m_PhysicsScene2D = scene2D;
    }
    dynamic_array<int32_t>& GetOwnedObjects() { return m_OwnedObjects; }
    // A scene whose files could not be read still completes; this tells it.
    bool HasLoadFailed() const { return m_LoadFailed; }
    void SetLoadFailed(bool failed) { m_LoadFailed = failed; }

    QueltScene(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssets, int buildIndex);
    ~QueltScene();

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount{ 1 };
    SceneHandle m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssets;
    int m_BuildIndex;
    int m_State = kNotLoaded;
    int32_t m_Managers[4] = { 0, 0, 0, 0 };
    TransformRootList m_Roots;
    uint64_t m_SortingKey = 0;
    int32_t m_PhysicsScene = -1;
    int32_t m_PhysicsScene2D = -1;
    dynamic_array<int32_t> m_OwnedObjects;
    bool m_LoadFailed = false;
};

// The last path component without its extension.
core::string GetSceneNameFromPath(const core::string& path);
