#include "Runtime/Player/PlayerLifecycle.h"

#include <sys/stat.h>

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/Serialize/PathNamePersistentManager.h"
#include "Runtime/Serialize/PersistentManager.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
struct MarkerScope
{
    explicit MarkerScope(const ProfilerMarker& marker) : m(marker) { m.Begin(); }
    ~MarkerScope() { m.End(); }
    const ProfilerMarker& m;
};

bool s_RuntimeStarted = false;
std::string s_DataFolder;
PersistentManager* s_OwnedPersistentManager = nullptr;

std::string Join(const std::string& folder, const char* name)
{
    if (folder.empty() || folder.back() == '/')
        return folder + name;
    return folder + "/" + name;
}

// Through the file system, so that a mounted player data archive counts.
bool IsRegularFile(const std::string& path)
{
    if (FileSystemExists())
    {
        FileSystemEntry entry(path.c_str());
        if (entry.handler != nullptr && entry.Exists())
            return !entry.IsDirectory();
    }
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
const std::string& GetPlayerDataFolder()
{
    return s_DataFolder;
}

void StartEngineRuntime()
{
    if (s_RuntimeStarted)
        return;
    Thread::SetCurrentThreadAsMainThread();
    s_RuntimeStarted = true;
    GetMemoryManager();
    MemoryManager::ThreadInitialize(0x100000);
    if (!FileSystemExists())
        CreateFileSystem();
    // Registered runtime statics start by their order value.
    ExecuteInitializations();
}

bool IsEngineRuntimeStarted()
{
    return s_RuntimeStarted;
}

bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder)
{
    MarkerScope marker(gInitializePlayer);
    WaitForNativeDebugger();
    s_DataFolder = dataFolder;
    // The data folder is the file system's folder: the player's files name
    // each other by bare names ("level0", "sharedassets0.assets").
    VirtualFileSystem::SetCurrentDirectory(dataFolder.c_str());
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

    // Also installs the player's loop systems.
    if (!InitializeEngine())
    {
        printf_console("PlayerInitEngineNoGraphics: InitializeEngine failed\n");
        return false;
    }
    // A missing archive is no error: the data folder's own files are used.
    GetFileSystem().InstallPlayerDataArchive(dataFolder.c_str(), Join(dataFolder, "data.quelt3d").c_str());
    const std::string managers = Join(dataFolder, "globalgamemanagers");
    if (!IsRegularFile(managers))
    {
        printf_console("No GlobalGameManagers file was found at %s, quitting player!\n", dataFolder.c_str());
        return false;
    }
    // Under their bare names, like the scene files that refer to them: one
    // stream each, so a level's references find the objects already loaded.
    const std::string error = LoadGlobalManagersNoGraphics("globalgamemanagers");
    if (!error.empty())
    {
        // A damaged file may open and still fail to read: name it either way.
        printf_console("PlayerInitEngineNoGraphics: the global managers could not be loaded from %s\n", managers.c_str());
        printf_console("PlayerInitEngineNoGraphics settings: %s\n", error.c_str());
        return false;
    }
    GetGlobalCallbacks().EngineStartedNoGraphics.Invoke();
    return true;
}

bool PlayerInitEngineGraphics()
{
    MarkerScope marker(gInitializeGraphics);
    if (!InitializeEngineGraphics())
    {
        printf_console("PlayerInitEngineGraphics: InitializeEngineGraphics failed\n");
        return false;
    }
    if (IsGfxDevice())
    {
        const std::string reason = GetGfxDevice().GetUnsupportedGpuReason();
        if (!reason.empty())
        {
            printf_console("PlayerInitEngineGraphics: GPU not supported; %s\n", reason.c_str());
            return false;
        }
    }
    WaitForManagedDebugger();
    const std::string error = LoadGlobalManagersAndPreloadData("globalgamemanagers", "globalgamemanagers.assets",
                                                               0x000FFFFEu);    // slots 1-19
    if (!error.empty())
    {
        // The file the failure comes from, missing or not.
        const std::string assets = Join(s_DataFolder, "globalgamemanagers.assets");
        if (IsRegularFile(assets))
            printf_console("PlayerInitEngineGraphics: the manager assets could not be loaded from %s\n", assets.c_str());
        else
            printf_console("PlayerInitEngineGraphics: no file was found at %s\n", assets.c_str());
        printf_console("PlayerInitEngineGraphics: %s\n", error.c_str());
        return false;
    }
    if (IsGfxDevice())
    {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        GetGfxDevice().SetSRGBWrite(settings != nullptr && settings->GetActiveColorSpace() == 1);
    }
    GetGlobalCallbacks().GraphicsStarted.Invoke();
    return true;
}

LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous)
{
    MarkerScope marker(gLoadFirstScene);
    if (GetSceneManager() == nullptr)
        CreateSceneManager();
    RuntimeSceneManager& scenes = *GetSceneManager();
    scenes.CreateInitialScene();
    GetGlobalCallbacks().BeforeFirstSceneLoad.Invoke();

    // Whatever was kept from before the first scene is no longer kept.
    TransformRootList& kept = scenes.GetDontDestroyOnLoadScene().GetRoots();
    while (!kept.Empty())
        RemoveRootTransform(*kept.At(0));
    // The world runs from here: the first scene wakes into a playing world,
    // whose clocks start at this moment.
    EnterPlayingWorld();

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
    GetGlobalCallbacks().BeforePlayerShutdown.Invoke();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->ReleaseLoadingScenes();
    DestroyPreloadManager();
    PlayerPrefsSync();
    UnloadAllBuiltinResources();
    // Scripts still run while the world's objects are destroyed (OnDisable,
    // OnDestroy) and see it playing; it stops once they are gone.
    CleanupEngine();
    LeavePlayingWorld();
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
    DestroyFileSystem();
    s_DataFolder.clear();
    ReleaseLoopDescriptions();
    GetMemoryManager().FrameMaintenance(true);
}
} // namespace PlayerLifecycle
