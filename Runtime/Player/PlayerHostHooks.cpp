#include "Runtime/Player/PlayerHostHooks.h"

#include "Runtime/Misc/Plugins.h"

#include <memory>

#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/IosGlesContext.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsUtilities.h"
#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/SceneManager/QueltScene.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneLoadServices.h"
#include "Runtime/SceneManager/SceneOperations.h"

namespace
{
// The first-scene operation as the host polls it; refreshed from the engine's
// operation on every preload update.
std::shared_ptr<FirstSceneOperation> s_FirstScene;
LoadSceneOperation* s_FirstSceneOperation = nullptr;

// The first scene is the active one once it is loaded.
bool FirstSceneFailed()
{
    RuntimeSceneManager* scenes = GetSceneManager();
    QueltScene* scene = scenes != nullptr ? scenes->GetActiveScene() : nullptr;
    return scene == nullptr || scene->HasLoadFailed();
}

void SyncFirstScene()
{
    if (!s_FirstScene || s_FirstSceneOperation == nullptr)
        return;
    s_FirstSceneOperation->SetAllowSceneActivation(s_FirstScene->allowSceneActivation);
    if (s_FirstSceneOperation->IsDone())
    {
        s_FirstScene->done = true;
        s_FirstScene->failed = FirstSceneFailed();
        s_FirstSceneOperation->Release();
        s_FirstSceneOperation = nullptr;
    }
}

// Device creation through the device's start-up order; the host answers
// which API it chose and creates the OpenGL ES device over its contexts. With
// Metal (a stand-in here, no Metal backend yet) the device records without an
// API behind it, reporting the Metal renderer.
GfxDevice* CreateGLESDeviceForHost(int32_t renderer)
{
    // Plug-ins learn of the device's start and shutdown with its renderer.
    SetGLESDeviceEventCallback([](int32_t type, int32_t event) { NotifyPluginsOfDeviceEvent(nullptr, type, event); });
    return GfxDeviceCreateGLES(renderer, IosGlesContext::GetHooks());
}

void InstallGraphicsJobsLoopHooks(bool install)
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    table.callbacks[kPlayerLoop_PreLateUpdate_EndGraphicsJobsAfterScriptUpdate] =
        install ? [] { EndGraphicsJobsAtSyncPoint(kGraphicsJobsSyncPointAfterScriptUpdate); } : PlayerLoopCallback(nullptr);
    table.callbacks[kPlayerLoop_PostLateUpdate_EndGraphicsJobsAfterScriptLateUpdate] =
        install ? [] { EndGraphicsJobsAtSyncPoint(kGraphicsJobsSyncPointAfterScriptLateUpdate); } : PlayerLoopCallback(nullptr);
}

bool CreatePlayerGfxDevice()
{
    GfxDeviceStartHooks& hooks = GetGfxDeviceStartHooks();
    hooks.renderingAPI = [] { return int32_t(HostRenderingAPI()); };
    hooks.createGLESDevice = &CreateGLESDeviceForHost;
    hooks.createMetalDevice = []() -> GfxDevice* { return new GfxDeviceNull(kGfxRendererMetal); };
    hooks.processorCount = [] { return int32_t(HostProcessorCount()); };
    hooks.installLoopHooks = &InstallGraphicsJobsLoopHooks;
    SetActiveColorSpaceQuery([] {
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        return settings != nullptr ? int32_t(settings->GetActiveColorSpace()) : int32_t(0);
    });
    return InitializeGfxDevice() != nullptr;
}
} // namespace

void InstallPlayerHostMessageHooks()
{
    HostEngineHooks& h = GetHostEngineHooks();
    h.sendMessageToEveryone = [](const char* message, bool value) { SendMessageToEveryActiveGameObject(message, value); };
    h.changePlayerFocus = [](bool focused) { SetPlayerFocus(focused, false); };
    h.engineLowMemory = [] { PlayerLowMemory(); };
    h.changePlayerPause = [](int state) { SetPlayerPause(state, true); };
    h.preloadUpdate = [] {
        GetPreloadManager().UpdatePreloading();
        SyncFirstScene();
    };
    // A single-mode scene change starts with no touches pending from the old scene.
    SceneModuleHooks scene = GetSceneModuleHooks();
    scene.prepareLevelChange = &HostInputReset;
    SetSceneModuleHooks(scene);
}

void InstallPlayerHostStartHooks()
{
    HostEngineHooks& h = GetHostEngineHooks();
    auto earlyStart = h.engineEarlyStart;
    h.engineEarlyStart = [earlyStart] {
        if (earlyStart)
            earlyStart();
        PlayerLifecycle::StartEngineRuntime();
    };
    h.playerInitEngineNoGraphics = [](const std::string& dataFolder, const std::string& bundlePath) {
        return PlayerLifecycle::PlayerInitEngineNoGraphics(dataFolder, bundlePath);
    };
    h.createGfxDevice = [] { return CreatePlayerGfxDevice(); };
    h.playerInitEngineGraphics = [] { return PlayerLifecycle::PlayerInitEngineGraphics(); };
    h.renderLoadingFrame = [] { PlayerRenderFrame(true); };
    h.releaseGfxDevice = [] { DestroyGfxDevice(); };
    h.startFirstSceneLoad = [](bool async) {
        s_FirstScene = std::make_shared<FirstSceneOperation>();
        s_FirstSceneOperation = PlayerLifecycle::PlayerLoadFirstScene(async);
        s_FirstScene->done = s_FirstSceneOperation == nullptr;
        s_FirstScene->failed = s_FirstScene->done && FirstSceneFailed();
        return s_FirstScene;
    };
    h.playerLoop = [] { PlayerLoop(); };
    h.engineCleanup = [](bool forced) { PlayerLifecycle::PlayerCleanup(forced); };
    h.engineFinalCleanup = [] { PlayerLifecycle::StopEngineRuntime(); };
}
