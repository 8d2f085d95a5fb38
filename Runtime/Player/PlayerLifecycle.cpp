#include "Runtime/Player/PlayerLifecycle.h"

#include <sys/stat.h>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"

namespace
{
bool s_RuntimeStarted = false;
std::string s_DataFolder;
PersistentManager* s_OwnedPersistentManager = nullptr;

std::string Join(const std::string& folder, const char* name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

bool IsRegularFile(const std::string& path)
{
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

core::string LowerAscii(const char* text)
{
    core::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return out;
}
} // namespace

namespace PlayerLifecycle
{
PlayerLifecycleCallbacks& GetPlayerLifecycleCallbacks()
{
    static PlayerLifecycleCallbacks callbacks;
    return callbacks;
}

const std::string& GetPlayerDataFolder()
{
    return s_DataFolder;
}

void StartEngineRuntime()
{
    if (s_RuntimeStarted)
        return;
    s_RuntimeStarted = true;
    // Registered runtime statics start by their order value.
    ExecuteInitializations();
}

bool IsEngineRuntimeStarted()
{
    return s_RuntimeStarted;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    WaitForNativeDebugger();
    s_DataFolder = dataFolder;
    if (GetPersistentManager() == nullptr)
    {
        // Also the object model's loader and the time-sliced integration: a
        // reference to an object in a file must load it.
        s_OwnedPersistentManager = CreatePathNamePersistentManager();
    }
    PersistentManager* pm = GetPersistentManager();
    pm->SetStreamPathRemap(core::string("library/quelt default resources"),
                           core::string(Join(applicationFolder, "Data/quelt default resources").c_str()));
    pm->SetStreamPathRemap(LowerAscii("Resources/quelt_builtin_extra"), core::string("Resources/quelt_builtin_extra"));

    if (!InitializeEngineCore())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    InstallPlayerLoopSystems();
    const std::string managers = Join(dataFolder, "globalgamemanagers");
    if (!IsRegularFile(managers))
    {
        printf_console("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    const std::string error = LoadGlobalManagersNoGraphics(managers);
    if (!error.empty())
    {
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetPlayerLifecycleCallbacks().engineStartedNoGraphics.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    if (!InitializeEngineGraphicsCore())
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    if (BuiltinResourceManager* builtin = GetBuiltinResourceManager(); builtin && !builtin->IsInitialized())
        builtin->InitializeResources();
    WaitForManagedDebugger();
    const std::string error = LoadGlobalManagersAndPreloadData(Join(s_DataFolder, "globalgamemanagers"),
                                                               Join(s_DataFolder, "globalgamemanagers.assets"),
                                                               0x000FFFFEu);    // slots 1-19
    if (!error.empty())
    {
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    GetPlayerLifecycleCallbacks().graphicsStarted.Invoke();
    return true;
}

LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous)
{
    if (GetSceneManager() == nullptr)
        CreateSceneManager();
    RuntimeSceneManager& scenes = *GetSceneManager();
    scenes.CreateInitialScene();
    GetPlayerLifecycleCallbacks().beforeFirstSceneLoad.Invoke();

    // Whatever was kept from before the first scene is no longer kept.
    TransformRootList& kept = scenes.GetDontDestroyOnLoadScene().GetRoots();
    while (!kept.Empty())
        RemoveRootTransform(*kept.At(0));

    BuildSettings* settings = GetBuildSettingsPtr();
    const core::string path = settings != nullptr && !settings->scenes.empty() ? settings->scenes[0] : core::string();
    LoadSceneParameters parameters;
    parameters.loadMode = kLoadSceneFirst;
    parameters.localPhysicsMode = 0;
    parameters.mustCompleteNextFrame = !asynchronous;
    if (asynchronous)
        return scenes.LoadSceneAsync(path, core::string("level0"), core::string("sharedassets0.assets"), 0, parameters);
    scenes.LoadScene(path, core::string("level0"), core::string("sharedassets0.assets"), 0, parameters);
    return nullptr;
}

bool PlayerCleanup(bool forceQuit)
{
    SetPlayerPauseValue(2);
    if (!PlayerRequestQuit(forceQuit))
    {
        SetPlayerPauseValue(0);
        return false;
    }
    GetPlayerLifecycleCallbacks().beforePlayerShutdown.Invoke();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->ReleaseLoadingScenes();
    DestroyPreloadManager();
    UnloadAllBuiltinResources();
    CleanupEngineCore();
    if (s_OwnedPersistentManager != nullptr)
    {
        DestroyPersistentManager();
        s_OwnedPersistentManager = nullptr;
    }
    return true;
}

void StopEngineRuntime()
{
    if (!s_RuntimeStarted)
        return;
    s_RuntimeStarted = false;
    // Registered runtime statics stop in the reverse order.
    ExecuteCleanup();
    s_DataFolder.clear();
    ReleaseLoopDescriptions();
}
} // namespace PlayerLifecycle
