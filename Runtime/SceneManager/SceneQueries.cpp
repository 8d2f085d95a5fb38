#include "Runtime/SceneManager/SceneQueries.h"

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/SceneManager/QueltScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
QueltScene* SceneOf(SceneHandle handle)
{
    RuntimeSceneManager* manager = GetSceneManager();
    return manager != nullptr && handle != 0 ? manager->GetSceneByHandle(handle) : nullptr;
}
} // namespace

const char* GetSceneNameByHandle(SceneHandle handle)
{
    QueltScene* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetName().c_str() : nullptr;
}

int GetSceneBuildIndexByHandle(SceneHandle handle)
{
    QueltScene* scene = SceneOf(handle);
    return scene != nullptr ? scene->GetBuildIndex() : -1;
}

int GetSceneCountInBuildSettings()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr ? settings->GetSceneCount() : 0;
}

SceneHandle GetActiveSceneHandle()
{
    RuntimeSceneManager* manager = GetSceneManager();
    QueltScene* active = manager != nullptr ? manager->GetActiveScene() : nullptr;
    return active != nullptr ? active->GetHandle() : 0;
}
