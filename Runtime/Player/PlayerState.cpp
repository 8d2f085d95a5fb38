#include "Runtime/Player/PlayerState.h"

#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/MessageIdentifier.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EndOfFrameCallback.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerMarker.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"

namespace
{
MessageIdentifier kApplicationPause("OnApplicationPause", MessageIdentifier::kSendToScripts);
MessageIdentifier kApplicationFocus("OnApplicationFocus", MessageIdentifier::kSendToScripts);
MessageIdentifier kApplicationQuit("OnApplicationQuit", MessageIdentifier::kSendToScripts);

// The player's markers (category, name); all with flags 8.
const ProfilerMarker gInitializePlayer(15, "Initialize Player", 8);
const ProfilerMarker gInitializeGraphics(0, "Initialize Graphics", 8);
const ProfilerMarker gLoadFirstScene(15, "LoadFirstScene", 8);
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
const ProfilerMarker gInitializeAllBuiltinResources(15, "Initialize All BuiltinResources", 8);

bool s_Focus = true;
bool (*s_WantsToQuit)() = nullptr;

void SendToEveryActiveGameObject(const MessageIdentifier& message, intptr_t value)
{
    // Receivers may activate or deactivate objects: collect first.
    std::vector<GameObject*> targets;
    for (int list = 0; list < 2; ++list)
        for (size_t i = 0, n = CountActiveGameObjects(list); i < n; ++i)
            if (GameObject* go = GetActiveGameObjectAt(list, i))
                targets.push_back(go);
    for (GameObject* go : targets)
    {
        MessageData data(nullptr, value);
        go->SendMessage(message, data);
    }
}

void NoWork() {}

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
    { kPlayerLoop_EarlyUpdate_ExecuteMainThreadJobs, nullptr },
    { kPlayerLoop_EarlyUpdate_ProcessMouseInWindow, nullptr },
    { kPlayerLoop_EarlyUpdate_ClearLines, &NoWork },
    { kPlayerLoop_EarlyUpdate_PresentBeforeUpdate, nullptr },
    { kPlayerLoop_EarlyUpdate_ResetFrameStatsAfterPresent, nullptr },
    { kPlayerLoop_EarlyUpdate_UpdateTextureStreamingManager, nullptr },
    { kPlayerLoop_EarlyUpdate_UpdatePreloading, &UpdatePreloadingSystem },
    { kPlayerLoop_EarlyUpdate_RendererNotifyInvisible, nullptr },
    { kPlayerLoop_EarlyUpdate_PlayerCleanupCachedData, nullptr },
    { kPlayerLoop_EarlyUpdate_UpdateInputManager, nullptr },
    { kPlayerLoop_EarlyUpdate_ScriptRunDelayedStartupFrame, nullptr },
    { kPlayerLoop_EarlyUpdate_DeliverIosPlatformEvents, nullptr },
    { kPlayerLoop_FixedUpdate_ClearLines, &NoWork },
    { kPlayerLoop_FixedUpdate_ScriptRunBehaviourFixedUpdate, nullptr },
    { kPlayerLoop_FixedUpdate_ScriptRunDelayedFixedFrameRate, nullptr },
    { kPlayerLoop_PreUpdate_CheckTexFieldInput, nullptr },
    { kPlayerLoop_Update_ScriptRunBehaviourUpdate, nullptr },
    { kPlayerLoop_Update_ScriptRunDelayedDynamicFrameRate, nullptr },
    { kPlayerLoop_Update_ScriptRunDelayedTasks, nullptr },
    { kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerSendFrameStarted, nullptr },
    { kPlayerLoop_PostLateUpdate_ScriptRunDelayedDynamicFrameRate, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerUpdateCanvases, nullptr },
    { kPlayerLoop_PostLateUpdate_UpdateCustomRenderTextures, nullptr },
    { kPlayerLoop_PostLateUpdate_UpdateAllRenderers, nullptr },
    { kPlayerLoop_PostLateUpdate_ProcessWebSendMessages, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerEmitCanvasGeometry, nullptr },
    { kPlayerLoop_PostLateUpdate_FinishFrameRendering, nullptr },
    { kPlayerLoop_PostLateUpdate_BatchModeUpdate, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerSendFrameComplete, nullptr },
    { kPlayerLoop_PostLateUpdate_PresentAfterDraw, nullptr },
    { kPlayerLoop_PostLateUpdate_ClearImmediateRenderers, nullptr },
    { kPlayerLoop_PostLateUpdate_PlayerSendFramePostPresent, nullptr },
    { kPlayerLoop_PostLateUpdate_UpdateResolution, nullptr },
    { kPlayerLoop_PostLateUpdate_InputEndFrame, nullptr },
    { kPlayerLoop_PostLateUpdate_TriggerEndOfFrameCallbacks, &TriggerEndOfFrameCallbacks },
    { kPlayerLoop_PostLateUpdate_GUIClearEvents, nullptr },
    { kPlayerLoop_PostLateUpdate_ShaderHandleErrors, nullptr },
    { kPlayerLoop_PostLateUpdate_ResetInputAxis, nullptr },
    { kPlayerLoop_PostLateUpdate_MemoryFrameMaintenance, &MemoryFrameMaintenanceSystem },
    { kPlayerLoop_PostLateUpdate_ProfilerEndFrame, nullptr },
};
} // namespace

PlayerStateCallbacks& GetPlayerStateCallbacks()
{
    static PlayerStateCallbacks callbacks;
    return callbacks;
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
    SetPlayerPauseValue(state);
    if ((state == 0 || state == 2) && notify)
        GetPlayerStateCallbacks().playerPauseChanged.Invoke(state == 2);
}

void SetPlayerFocus(bool focused, bool force)
{
    if (GetBuildSettingsPtr() == nullptr || (focused == s_Focus && !force))
        return;
    s_Focus = focused;
    GetPlayerStateCallbacks().focusChanged.Invoke(focused);
    SendToEveryActiveGameObject(kApplicationFocus, focused ? 1 : 0);
}

bool GetPlayerFocus()
{
    return s_Focus;
}

void PlayerLowMemory()
{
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
    SendToEveryActiveGameObject(kApplicationQuit, 0);
    const bool wanted = s_WantsToQuit == nullptr || s_WantsToQuit();
    if (!wanted && !force)
        return false;
    GetPlayerStateCallbacks().quitting.Invoke();
    if (PreloadManager* preload = GetPreloadManagerPtr())
        preload->Stop();
    if (RuntimeSceneManager* scenes = GetSceneManager())
        scenes->ReleaseLoadingScenes();
    return true;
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
