#include "Runtime/SceneManager/RuntimeSceneManager.h"

#include <new>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"

namespace
{
RuntimeSceneManager* s_SceneManager = nullptr;

void CreateSceneManager(void*)
{
    if (s_SceneManager)
        return;
    void* memory = MallocWithLabel(sizeof(RuntimeSceneManager), alignof(RuntimeSceneManager), kMemSceneManager,
                                   kAllocateOptionNone, "./Runtime/SceneManager/RuntimeSceneManager", __LINE__);
    s_SceneManager = new (memory) RuntimeSceneManager();
}

void DestroySceneManager(void*)
{
    if (!s_SceneManager)
        return;
    s_SceneManager->~RuntimeSceneManager();
    FreeWithLabel(s_SceneManager, kMemSceneManager);
    s_SceneManager = nullptr;
}

// Static initialisation of this unit: the scene manager joins the engine's
// start and stop steps (order 0); at process exit the record leaves the list.
RuntimeInitializeAndCleanupHandle s_SceneManagerRegistration(CreateSceneManager, DestroySceneManager, 0);
}  // namespace

RuntimeSceneManager* GetSceneManager()
{
    return s_SceneManager;
}
