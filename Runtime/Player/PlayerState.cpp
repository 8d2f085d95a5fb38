#include "Runtime/Player/PlayerState.h"

#include <cstring>
#include <vector>

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/Argv.h"

// The start-up steps' markers (used by the player's life cycle).
const ProfilerMarker gInitializePlayer(15, "Initialize Player", 8);
const ProfilerMarker gInitializeGraphics(0, "Initialize Graphics", 8);
const ProfilerMarker gLoadFirstScene(15, "LoadFirstScene", 8);
const ProfilerMarker gInitializeAllBuiltinResources(15, "Initialize All BuiltinResources", 8);

namespace
{
MessageIdentifier kApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts);
MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts);
MessageIdentifier kApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);

// The player's markers (category, name); all with flags 8.
const ProfilerMarker gPlayerInitState(16, "PlayerInitState", 8);
const ProfilerMarker gDevicePresent(0, "Device.Present", 8);
const ProfilerMarker gGraphicsPresentAndSync(0, "Graphics.PresentAndSync", 8);
const ProfilerMarker gPlayerEndOfFrame(1, "PlayerEndOfFrame", 8);
const ProfilerMarker gPlayerCleanupCachedData(4, "PlayerCleanupCachedData", 8);
const ProfilerMarker gXRWaitForTargetFPS(18, "XR.WaitForTargetFPS", 8);
const ProfilerMarker gLoadingUpdateWebStream(20, "Loading.UpdateWebStream", 8);
const ProfilerMarker gLoadingUpdatePreloading(20, "Loading.UpdatePreloading", 8);
const ProfilerMarker gCleanupUnusedCachedData(20, "Cleanup Unused Cached Data", 8);
const ProfilerMarker gProcessRemoteInput(16, "ProcessRemoteInput", 8);
const ProfilerMarker gGlobalEventQueue(20, "GlobalEventQueue", 8);
const ProfilerMarker gSwitchToStandaloneDefaultSettings(15, "SwitchToStandaloneDefaultSettings", 8);

bool s_Focus = true;
bool (*s_WantsToQuit)() = nullptr;

void SendToEveryActiveGameObject(const MessageIdentifier& message, intptr_t value)
{
    SendMessageToEveryActiveGameObject(message, value);
}

bool RenderingOn()
{
    return RenderThisFrame();
}

bool IsLinearColorSpace()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->GetActiveColorSpace() == 1;
}

// A device that answers "recovered" but stays invalid must not hold the frame forever.
const int kMaxRecoveryAttempts = 3;

bool EnsureValidDevice(GfxDevice& device)
{
    for (int attempt = 0; !device.IsValidState(); ++attempt)
    {
        if (attempt >= kMaxRecoveryAttempts || !device.HandleInvalidState())
        {
            LogString("Skipped rendering frame because GfxDevice is in invalid state (device lost)");
            return false;
        }
    }
    return true;
}

void GetDisplayRect(int index, GfxDisplayRect& rect)
{
    rect = GfxDisplayRect();
    rect.displayIndex = index;
    if (index == 0)
    {
        rect.width = GetScreenManager().GetWidth();
        rect.height = GetScreenManager().GetHeight();
    }
    else if (DisplayListEntry* entry = HostGetDisplay(index))
    {
        rect.width = entry->renderingWidth;
        rect.height = entry->renderingHeight;
    }
}

void RenderDisplay(GfxDevice& device, int index)
{
    const PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    const GfxViewMatrices saved = device.GetViewMatrices();
    if (hooks.adjustDisplayMatrices)
    {
        GfxViewMatrices adjusted = saved;
        hooks.adjustDisplayMatrices(index, adjusted.view, adjusted.projection);
        device.SetViewMatrices(adjusted);
    }
    if (hooks.renderSplashOrLastImage)
        hooks.renderSplashOrLastImage(index);
    ++device.GetFrameStats().displaysRendered;
    device.SetViewMatrices(saved);
}

// Player-loop systems.
void NoWork() {}

int PresentTiming()
{
    return IsGfxDevice() ? GetGfxDevice().GetPresentTiming() : -1;
}

void ExecuteMainThreadJobsSystem()
{
    if (BackgroundJobQueue* queue = GetBackgroundJobQueue())
        queue->ExecuteMainThreadJobs();
}

// The script side's queued continuations (tasks posted to its synchronization context).
void ScriptRunDelayedTasksSystem()
{
    if (GetScriptingManagerPtr() != nullptr)
        Scripting::QueltEngine::QueltSynchronizationContextProxy::ExecuteTasks(nullptr);
}

void PresentBeforeUpdateSystem()
{
    if (!IsBatchmode() && PresentTiming() == kGfxPresentBeforeUpdate && GetFramePendingPresent())
        PlayerPresentFrame();
}

void ResetFrameStatsAfterPresentSystem()
{
    if (PresentTiming() == kGfxPresentBeforeUpdate)
        GetGfxDevice().ResetFrameStats();
}

void PlayerCleanupCachedDataSystem()
{
    gPlayerCleanupCachedData.Begin();
    if (GetPlayerFrameHooks().cleanupCachedData)
        GetPlayerFrameHooks().cleanupCachedData(15);
    gPlayerCleanupCachedData.End();
}

void DeliverIosPlatformEventsSystem()
{
    DeliverPlatformEvents();
}

void PlayerSendFrameStartedSystem()
{
    for (auto hook : GetPlayerFrameHooks().frameStarted)
        if (hook)
            hook();
    GetPlayerStateCallbacks().beforeRender.Invoke();
}

void PlayerUpdateCanvasesSystem()
{
    for (auto hook : GetPlayerFrameHooks().updateCanvases)
        if (hook)
            hook();
}

void PlayerEmitCanvasGeometrySystem()
{
    for (auto hook : GetPlayerFrameHooks().emitCanvasGeometry)
        if (hook)
            hook();
}

void FinishFrameRenderingSystem()
{
    if (RenderingOn() && !IsBatchmode())
        PlayerRenderFrame(false);
}

void PlayerSendFrameCompleteSystem()
{
    if (!RenderingOn())
        return;
    gPlayerEndOfFrame.Begin();
    const bool device = IsGfxDevice();
    if (device)
        GetGfxDevice().BeginGpuSample();
    // Calls waiting for the end of the frame (coroutines' WaitForEndOfFrame).
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->Update(kDelayedCallPassLate);
    if (GetPlayerFrameHooks().endOfFrame)
        GetPlayerFrameHooks().endOfFrame();
    if (device)
        GetGfxDevice().EndGpuSample();
    gPlayerEndOfFrame.End();
}

void PresentAfterDrawSystem()
{
    if (!RenderingOn() || IsBatchmode())
        return;
    if (IsGfxDevice())
    {
        GfxDevice& device = GetGfxDevice();
        if (device.GetInsideFrame())
            device.EndFrame();
        const int timing = device.GetPresentTiming();
        if (timing == kGfxPresentAfterDraw || (timing == kGfxPresentBeforeUpdate && GetPresentRequested()))
            PlayerPresentFrame();
    }
    SetPresentRequested(false);
}

void PlayerSendFramePostPresentSystem()
{
    if (RenderingOn() && GetPlayerFrameHooks().postPresent)
        GetPlayerFrameHooks().postPresent();
}

void ProfilerEndFrameSystem()
{
    if (PresentTiming() == kGfxPresentAfterDraw)
        GetGfxDevice().FinishFrameTiming();
}


void UpdatePreloadingSystem()
{
    gLoadingUpdatePreloading.Begin();
    GetPreloadManager().UpdatePreloading();
    gLoadingUpdatePreloading.End();
}

void MemoryFrameMaintenanceSystem()
{
    GetMemoryManager().FrameMaintenance(false);
}

// The player's 44 rows in loop order. The input manager's own rows
// (UpdateInputManager, CheckTexFieldInput, ResetInputAxis, InputEndFrame) are
// written by the input start-up and left alone here.
const PlayerLoopSystemRow kRows[] = {
    { kPlayerLoop_Initialization_PlayerUpdateTime, nullptr },
    { kPlayerLoop_Initialization_AsyncUploadTimeSlicedUpdate, nullptr },
    { kPlayerLoop_EarlyUpdate_GpuTimestamp, &NoWork },
    { kPlayerLoop_EarlyUpdate_ExecuteMainThreadJobs, &ExecuteMainThreadJobsSystem },
    { kPlayerLoop_EarlyUpdate_ProcessMouseInWindow, nullptr },
    { kPlayerLoop_EarlyUpdate_ClearLines, &NoWork },
    { kPlayerLoop_EarlyUpdate_PresentBeforeUpdate, &PresentBeforeUpdateSystem },
    { kPlayerLoop_EarlyUpdate_ResetFrameStatsAfterPresent, &ResetFrameStatsAfterPresentSystem },
    { kPlayerLoop_EarlyUpdate_UpdateTextureStreamingManager, nullptr },
    { kPlayerLoop_EarlyUpdate_UpdatePreloading, &UpdatePreloadingSystem },
    { kPlayerLoop_EarlyUpdate_RendererNotifyInvisible, nullptr },
    { kPlayerLoop_EarlyUpdate_PlayerCleanupCachedData, &PlayerCleanupCachedDataSystem },
    { kPlayerLoop_EarlyUpdate_UpdateInputManager, nullptr },
    { kPlayerLoop_EarlyUpdate_ScriptRunDelayedStartupFrame, nullptr },
    { kPlayerLoop_EarlyUpdate_DeliverIosPlatformEvents, &DeliverIosPlatformEventsSystem },
    { kPlayerLoop_FixedUpdate_ClearLines, &NoWork },
    { kPlayerLoop_FixedUpdate_ScriptRunBehaviourFixedUpdate, nullptr },
    { kPlayerLoop_FixedUpdate_ScriptRunDelayedFixedFrameRate, nullptr },
    { kPlayerLoop_PreUpdate_CheckTexFieldInput, nullptr },
    { kPlayerLoop_Update_ScriptRunBehaviourUpdate, nullptr },
    { kPlayerLoop_Update_ScriptRunDelayedDynamicFrameRate, nullptr },
    { kPlayerLoop_Update_ScriptRunDelayedTasks, &ScriptRunDelayedTasksSystem },
    { kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerSendFrameStarted, &PlayerSendFrameStartedSystem },
    { kPlayerLoop_PostLateUpdate_ScriptRunDelayedDynamicFrameRate, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerUpdateCanvases, &PlayerUpdateCanvasesSystem },
    { kPlayerLoop_PostLateUpdate_UpdateCustomRenderTextures, nullptr },
    { kPlayerLoop_PostLateUpdate_UpdateAllRenderers, nullptr },
    { kPlayerLoop_PostLateUpdate_ProcessWebSendMessages, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerEmitCanvasGeometry, &PlayerEmitCanvasGeometrySystem },
    { kPlayerLoop_PostLateUpdate_FinishFrameRendering, &FinishFrameRenderingSystem },
    { kPlayerLoop_PostLateUpdate_BatchModeUpdate, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerSendFrameComplete, &PlayerSendFrameCompleteSystem },
    { kPlayerLoop_PostLateUpdate_PresentAfterDraw, &PresentAfterDrawSystem },
    { kPlayerLoop_PostLateUpdate_ClearImmediateRenderers, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerSendFramePostPresent, &PlayerSendFramePostPresentSystem },
    { kPlayerLoop_PostLateUpdate_UpdateResolution, nullptr },
    { kPlayerLoop_PostLateUpdate_InputEndFrame, nullptr },
    { kPlayerLoop_PostLateUpdate_TriggerEndOfFrameCallbacks, &TriggerEndOfFrameCallbacks },
    { kPlayerLoop_PostLateUpdate_GUIClearEvents, nullptr },
    { kPlayerLoop_PostLateUpdate_ShaderHandleErrors, nullptr },
    { kPlayerLoop_PostLateUpdate_ResetInputAxis, nullptr },
    { kPlayerLoop_PostLateUpdate_MemoryFrameMaintenance, &MemoryFrameMaintenanceSystem },
    { kPlayerLoop_PostLateUpdate_ProfilerEndFrame, &ProfilerEndFrameSystem },
};

// Installs the rows when the engine starts (InitializeEngine's class start-up step).
struct InstallerRegistration
{
    InstallerRegistration() { SetPlayerLoopSystemsInstaller(&InstallPlayerLoopSystems); }
} s_InstallerRegistration;
} // namespace

PlayerStateCallbacks& GetPlayerStateCallbacks()
{
    static PlayerStateCallbacks callbacks;
    return callbacks;
}

PlayerFrameHooks& GetPlayerFrameHooks()
{
    static PlayerFrameHooks hooks;
    return hooks;
}

void SendMessageToEveryActiveGameObject(const char* messageName, bool value)
{
    for (const MessageIdentifier* m : { &kApplicationPause, &kApplicationFocus, &kApplicationQuit })
        if (std::strcmp(m->messageName, messageName) == 0)
        {
            SendToEveryActiveGameObject(*m, value ? 1 : 0);
            return;
        }
}

void SetPlayerPause(int state, bool notify)
{
    const int current = GetPlayerPause();
    if (state == current || (state == 1 && current == 2) || GetBuildSettingsPtr() == nullptr)
        return;
    // No audio or director module in this build: nothing else to pause.
    if (TimeManager* time = GetTimeManagerIfExists())
        time->SetPause(state == 2);
    SetPlayerPauseValue(state);
    if ((state == 0 || state == 2) && notify)
        GetGlobalCallbacks().PlayerPauseChanged.Invoke(state == 2);
}

void SetPlayerFocus(bool focused, bool force)
{
    if (GetBuildSettingsPtr() == nullptr || (focused == s_Focus && !force))
        return;
    s_Focus = focused;
    if (!focused)
        HostInputReset();
    GetPlayerStateCallbacks().focusChanged.Invoke(focused);
    SendToEveryActiveGameObject(kApplicationFocus, focused ? 1 : 0);
}

bool GetPlayerFocus()
{
    return s_Focus;
}

bool GetRunInBackground()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void PlayerLowMemory()
{
    GetGlobalCallbacks().LowMemory.Invoke();
    if (GetScriptingManagerPtr() != nullptr)
        GetPlayerStateCallbacks().lowMemory.Invoke();
}

void SetWantsToQuitHandler(bool (*handler)())
{
    s_WantsToQuit = handler;
}

bool PlayerRequestQuit(bool force)
{
    if (GetPlayerSettingsPtr() == nullptr)
        return true;
    InputManager* input = GetInputManagerIfExists();
    if (input)
    {
        input->m_QuitRequested = true;
        input->m_ShouldQuit = true;
    }
    SendToEveryActiveGameObject(kApplicationQuit, 0);
    const bool wanted = s_WantsToQuit == nullptr || s_WantsToQuit();
    if (!wanted && !force && input)
        input->m_QuitRequested = input->m_ShouldQuit = false;
    const bool goesAhead = force || (input ? (input->m_QuitRequested || input->m_ShouldQuit) : wanted);
    if (!goesAhead)
        return false;
    GetPlayerStateCallbacks().quitting.Invoke();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Stop();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->ReleaseLoadingScenes();
    return true;
}

void PlayerRenderFrame(bool present)
{
    if (!IsGfxDevice())
        return;
    GfxDevice& device = GetGfxDevice();
    if (!EnsureValidDevice(device))
        return;
    device.SetSRGBWrite(IsLinearColorSpace());
    device.SetBackBufferActive();
    if (!device.GetInsideFrame())
        device.BeginFrame();
    const PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    for (int i = 0, n = GetDisplayCount(); i < n; ++i)
    {
        if (!IsDisplayActive(i))
            continue;
        GfxDisplayRect rect;
        GetDisplayRect(i, rect);
        device.SetDisplaySurface(rect);
        if (hooks.renderDisplay)
            hooks.renderDisplay(i);
        // No stereo display device on this platform: every display renders once.
        RenderDisplay(device, i);
    }
    // The frame's graphics jobs end here when the sync point is the frame's end.
    EndGraphicsJobsAtSyncPoint(kGraphicsJobsSyncPointEndOfFrame);
    device.EndFrame();
    device.SetBackBufferActive();
    SetFramePendingPresent(true);
    if (present)
        PlayerPresentFrame();
}

void PlayerPresentFrame()
{
    const PlayerFrameHooks& hooks = GetPlayerFrameHooks();
    if (hooks.present)
        hooks.present(1);
    if (IsGfxDevice())
    {
        gGraphicsPresentAndSync.Begin();
        GfxDevice& device = GetGfxDevice();
        device.FinishRendering(0);
        gDevicePresent.Begin();
        device.PresentFrame(-1);
        gDevicePresent.End();
        gGraphicsPresentAndSync.End();
    }
    SetFramePendingPresent(false);
    if (hooks.present)
        hooks.present(0);
}

const PlayerLoopSystemRow* GetPlayerLoopSystemRows(int* count)
{
    *count = int(sizeof(kRows) / sizeof(kRows[0]));
    return kRows;
}

int InstallPlayerLoopSystems()
{
    // The count is the table's: every row is visited once, whatever a
    // hand-kept number says.
    int written = 0;
    for (const PlayerLoopSystemRow& row : kRows)
        if (row.system != nullptr)
        {
            GetPlayerLoopSlotTable().callbacks[row.slot] = row.system;
            ++written;
        }
    return written;
}

void ResetPlayerStateForTests()
{
    s_Focus = true;
    s_WantsToQuit = nullptr;
    GetPlayerFrameHooks() = PlayerFrameHooks();
}
