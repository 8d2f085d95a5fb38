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

    TransformRootList& GetRoots() { return m_Roots; }
    dynamic_array<int32_t>& GetOwnedObjects() { return m_OwnedObjects; }
    // A scene whose files could not be read still completes; this tells it.
    bool HasLoadFailed() const { return m_LoadFailed; }
    void SetLoadFailed(bool failed) { m_LoadFailed = failed; }

    QueltScene(MemLabelIdentifier label, const core::string& path, const core::string& sharedAssets, int buildIndex);
    ~QueltScene() = default;

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount{ 1 };
    SceneHandle m_Handle;
    core::string m_Path;
    core::string m_Name;
    core::string m_SharedAssets;
    int m_BuildIndex;
    int m_State = kNotLoaded;
    TransformRootList m_Roots;
    dynamic_array<int32_t> m_OwnedObjects;
    bool m_LoadFailed = false;
};

// The last path component without its extension.
core::string GetSceneNameFromPath(const core::string& path);
