#pragma once
// Native side of the script classes SceneManager and Scene (namespace
// "QueltEngine.SceneManagement") and of the scene parts of Camera,
// Application and Object. Bound by name ("QueltEngine.SceneManagement.
// SceneManager::get_sceneCount" ...) when the engine registers its internal
// calls. Scenes reach scripts as their handle; 0 is the invalid scene.
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

// The script value types passed by reference.
struct ScriptScene
{
    int32_t m_Handle;
};

struct ScriptLoadSceneParameters
{
    int32_t m_LoadSceneMode;    // 1 additive, anything else single
    int32_t m_LocalPhysicsMode; // bit 0 a 2D physics scene, bit 1 a 3D physics scene
};

namespace SceneManagerBindings
{
namespace QueltEngine
{
namespace SceneManagement
{
struct SceneManager
{
    static int32_t get_sceneCount();
    // Number of scene paths in the build settings.
    static int32_t get_sceneCountInBuildSettings();
    // An index outside the scene list raises IndexOutOfRangeException (the
    // out handle set to the invalid scene first).
    static void GetSceneAt_Injected(int32_t index, ScriptScene* ret);
    static void GetActiveScene_Injected(ScriptScene* ret);
    // The load's script-side AsyncOperation, or null after the load's error.
    static ScriptingObjectPtr LoadSceneAsyncNameIndexInternal_Injected(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                                       ScriptLoadSceneParameters* parameters,
                                                                       bool mustCompleteNextFrame);
    // The scene by build index, or for index -1 by name (a name with "/" is a
    // path: see NormalizeUnloadScenePath); unloaded now or queued. outSuccess
    // tells whether it was. No such scene raises ArgumentException; an
    // immediate unload inside physics callbacks raises InvalidOperationException.
    static ScriptingObjectPtr UnloadSceneNameIndexInternal(ScriptingStringPtr sceneName, int32_t sceneBuildIndex,
                                                           bool immediately, int32_t options, bool* outSuccess);
};

struct Scene
{
    // Null for a handle that names no scene.
    static ScriptingStringPtr GetNameInternal(int32_t sceneHandle);
    // -1 for a handle that names no scene.
    static int32_t GetBuildIndexInternal(int32_t sceneHandle);
};
} // namespace SceneManagement

struct Camera
{
    static void set_scene_Injected(ScriptingObjectPtr self, ScriptScene* value);
};

struct Application
{
    static bool CanStreamedLevelBeLoaded(ScriptingStringPtr levelName);
};

struct Object
{
    static bool DontDestroyOnLoad(ScriptingObjectPtr target);
};
} // namespace QueltEngine
} // namespace SceneManagerBindings

// The path an unload by a name with "/" looks for: "Assets/" in front unless
// it already starts so (any letter case), ".quelt" appended unless present.
core::string NormalizeUnloadScenePath(const core::string& name);

// Number of scene paths in the build settings (0 without build settings).
int32_t GetNumScenesInBuildSettings();

// The camera's scene (the camera module installs it; until then the call does nothing).
typedef void (*CameraSceneSetter)(::Object& camera, int32_t sceneHandle);
void SetCameraSceneSetter(CameraSceneSetter setter);
