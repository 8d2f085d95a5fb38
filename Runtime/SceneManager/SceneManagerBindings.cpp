#include "Runtime/SceneManager/SceneManagerBindings.h"

#include <cctype>
#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";

CameraSceneSetter s_SetCameraScene = nullptr;

// The script-side AsyncOperation of an operation; it keeps the reference the
// caller hands over and gives it up when the script object goes away.
// Without the script class the reference is dropped (the queued operation
// runs on) and scripts get null.
ScriptingObjectPtr WrapOperation(AsyncOperation* operation)
{
    if (operation == nullptr)
        return nullptr;
    ScriptingClassPtr klass = FindScriptingClass(kCoreModule, "QueltEngine", "AsyncOperation");
    ScriptingFieldPtr pointerField = klass ? ScriptingClassGetField(klass, "m_Ptr") : nullptr;
    if (pointerField == nullptr)
    {
        operation->Release();
        return nullptr;
    }
    ScriptingObjectPtr wrapper = Scripting::NewObject(klass);
    *reinterpret_cast<void**>(reinterpret_cast<char*>(wrapper) + ScriptingFieldGetOffset(pointerField)) = operation;
    operation->SetCachedScriptingObject(wrapper);
    return wrapper;
}

bool StartsWithNoCase(const core::string& text, const char* prefix)
{
    const size_t n = std::strlen(prefix);
    if (text.size() < n)
        return false;
    for (size_t i = 0; i < n; ++i)
        if (std::tolower(static_cast<unsigned char>(text[i])) != std::tolower(static_cast<unsigned char>(prefix[i])))
            return false;
    return true;
}

QueltScene* FindScene(int32_t handle)
{
    RuntimeSceneManager* manager = GetSceneManager();
    return manager ? manager->GetSceneByHandle(handle) : nullptr;
}
} // namespace

core::string NormalizeUnloadScenePath(const core::string& name)
{
    core::string path = name;
    if (!StartsWithNoCase(path, "Assets/"))
        path = core::string("Assets/") + path;
    static const char kExtension[] = ".quelt";
    const size_t n = sizeof(kExtension) - 1;
    if (path.size() < n || std::strcmp(path.c_str() + path.size() - n, kExtension) != 0)
        path.append(kExtension, n);
    return path;
}

int32_t GetNumScenesInBuildSettings()
{
    BuildSettings* settings = GetBuildSettingsPtr();
    return settings ? settings->GetSceneCount() : 0;
}

void SetCameraSceneSetter(CameraSceneSetter setter)
{
    s_SetCameraScene = setter;
}

namespace SceneManagerBindings
{
namespace QueltEngine
{
namespace SceneManagement
{
int32_t SceneManager::get_sceneCount()
{
    RuntimeSceneManager* manager = GetSceneManager();
    return manager ? manager->GetSceneCount() : 0;
}

int32_t SceneManager::get_sceneCountInBuildSettings()
{
    return GetNumScenesInBuildSettings();
}

void SceneManager::GetSceneAt_Injected(int32_t index, ScriptScene* ret)
{
    RuntimeSceneManager* manager = GetSceneManager();
    const int32_t count = manager ? manager->GetSceneCount() : 0;
    if (index < 0 || index >= count)
    {
        if (ret != nullptr)
            ret->m_Handle = 0;
        Scripting::RaiseIndexOutOfRangeException("Scene index \"%d\" is out of range.", index);
    }
    QueltScene* scene = manager->GetSceneAt(index);
    if (ret != nullptr)
        ret->m_Handle = scene ? scene->GetHandle() : 0;
}

void SceneManager::GetActiveScene_Injected(ScriptScene* ret)
{
    RuntimeSceneManager* manager = GetSceneManager();
    QueltScene* scene = manager ? manager->GetActiveScene() : nullptr;
    if (ret != nullptr)
        ret->m_Handle = scene ? scene->GetHandle() : 0;
}

ScriptingObjectPtr SceneManager::LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName,
                                                                          int32_t sceneBuildIndex,
                                                                          ScriptLoadSceneParameters* parameters,
                                                                          bool mustCompleteNextFrame)
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager == nullptr)
        return nullptr;
    const ScriptLoadSceneParameters given = parameters ? *parameters : ScriptLoadSceneParameters{ 0, 0 };
    LoadSceneOperation* operation =
        manager->LoadSceneAsyncNameIndexInternal(Scripting::StringToCore(sceneName), sceneBuildIndex,
                                                 given.m_LoadSceneMode, given.m_LocalPhysicsMode, mustCompleteNextFrame);
    return WrapOperation(operation);
}

ScriptingObjectPtr SceneManager::UnloadSceneNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                              bool immediately, int32_t options, bool* outSuccess)
{
    if (outSuccess != nullptr)
        *outSuccess = false;
    if (immediately && (GetExecutionRestrictions() & 1) != 0)
        Scripting::RaiseInvalidOperationException(
            "Scene cannot be unloaded synchronous during physics callbacks, use UnloadSceneAsync(...)");
    RuntimeSceneManager* manager = GetSceneManager();
    QueltScene* scene = nullptr;
    if (manager != nullptr)
    {
        if (sceneBuildIndex == -1)
        {
            const core::string name = Scripting::StringToCore(sceneName);
            if (name.find('/') == core::string::npos)
                scene = manager->GetSceneByName(name);
            else
                scene = manager->GetSceneByPath(NormalizeUnloadScenePath(name));
        }
        else
            scene = manager->GetSceneByBuildIndex(sceneBuildIndex);
    }
    if (scene == nullptr)
        Scripting::RaiseArgumentException("Scene to unload is invalid");
    if (immediately)
    {
        const bool unloaded = manager->UnloadSceneImmediate(scene, options);
        if (outSuccess != nullptr)
            *outSuccess = unloaded;
        return nullptr;
    }
    UnloadSceneOperation* operation = manager->UnloadSceneAsync(scene, options);
    if (operation == nullptr)
        return nullptr;
    if (outSuccess != nullptr)
        *outSuccess = true;
    return WrapOperation(operation);
}

ScriptingStringPtr Scene::GetNameInternal(int32_t sceneHandle)
{
    QueltScene* scene = FindScene(sceneHandle);
    return scene ? Scripting::NewStringUTF8(scene->GetName().c_str()) : nullptr;
}

int32_t Scene::GetBuildIndexInternal(int32_t sceneHandle)
{
    QueltScene* scene = FindScene(sceneHandle);
    return scene ? scene->GetBuildIndex() : -1;
}
} // namespace SceneManagement

void Camera::set_scene_Injected(ScriptingObjectPtr self, ScriptScene* value)
{
    ::Object& camera = Scripting::GetNativeOrRaise<::Object>(self);
    if (s_SetCameraScene != nullptr)
        s_SetCameraScene(camera, value ? value->m_Handle : 0);
}

bool Application::CanStreamedLevelBeLoaded(ScriptingStringPtr levelName)
{
    RuntimeSceneManager* manager = GetSceneManager();
    if (manager == nullptr)
        return false;
    int buildIndex = -1;
    core::string path, levelFile, sharedAssets;
    return manager->ResolveScene(Scripting::StringToCore(levelName), buildIndex, path, levelFile, sharedAssets);
}

bool Object::DontDestroyOnLoad(ScriptingObjectPtr target)
{
    ::Object* object = static_cast<::Object*>(ScriptingObjectGetCachedPtr(target));
    RuntimeSceneManager* manager = GetSceneManager();
    return object != nullptr && manager != nullptr && manager->DontDestroyOnLoad(*object);
}
} // namespace QueltEngine
} // namespace SceneManagerBindings

using namespace SceneManagerBindings::QueltEngine;
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.SceneManager::get_sceneCount", &SceneManagement::SceneManager::get_sceneCount);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.SceneManager::get_sceneCountInBuildSettings",
                    &SceneManagement::SceneManager::get_sceneCountInBuildSettings);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.SceneManager::GetSceneAt_Injected",
                    &SceneManagement::SceneManager::GetSceneAt_Injected);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.SceneManager::GetActiveScene_Injected",
                    &SceneManagement::SceneManager::GetActiveScene_Injected);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.SceneManager::LoadSceneAsyncNameIndexInternal_Injected",
                    &SceneManagement::SceneManager::LoadSceneAsyncNameIndexInternal_Injected);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.SceneManager::UnloadSceneNameIndexInternal",
                    &SceneManagement::SceneManager::UnloadSceneNameIndexInternal);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.Scene::GetNameInternal", &SceneManagement::Scene::GetNameInternal);
QUELT_INTERNAL_CALL("QueltEngine.SceneManagement.Scene::GetBuildIndexInternal",
                    &SceneManagement::Scene::GetBuildIndexInternal);
QUELT_INTERNAL_CALL("QueltEngine.Camera::set_scene_Injected", &Camera::set_scene_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Application::CanStreamedLevelBeLoaded", &Application::CanStreamedLevelBeLoaded);
QUELT_INTERNAL_CALL("QueltEngine.Object::DontDestroyOnLoad", &SceneManagerBindings::QueltEngine::Object::DontDestroyOnLoad);
