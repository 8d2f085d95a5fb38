#include "Runtime/Misc/EngineStartup.h"

#include "Runtime/Misc/BuiltinResourceManager.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Bootstrap/BootConfigParameters.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char* const kEngineVersion = "4027.1.16e2";

bool s_NativeDebuggerPrompted = false;
bool s_ManagedDebuggerPrompted = false;
bool s_GraphicsInitialized = false;
bool s_GraphicsSettingsCallbackRegistered = false;
bool s_LightingCallbackRegistered = false;
bool s_TextFieldInputAtFrameStart = false;
bool s_QuitRequested = false;
int s_QuitExitCode = 0;
int (*s_PlayerLoopSystemsInstaller)() = nullptr;

void OnIncompatibleBuildData()
{
    RequestEngineQuit(1);
}

bool StdinIsTerminal()
{
    return isatty(STDIN_FILENO) != 0;
}
bool (*s_HasTerminal)() = &StdinIsTerminal;

void RegisterClassesAndObjectModel()
{
    InitializeObjectModel();
}

void ClassStartupAndPlayerLoop()
{
    RegisterInternalCalls();
    RegisterInputPlayerLoopSystems();
    if (s_PlayerLoopSystemsInstaller)
        s_PlayerLoopSystemsInstaller();
}

bool HasGfxDevice()
{
    return IsGfxDevice();
}

void SetDeviceLinearColorSpace(bool linear)
{
    if (IsGfxDevice())
        GetGfxDevice().SetSRGBWrite(linear);
}

void InstallDefaults(EngineStepHooks& h)
{
    h = EngineStepHooks{};
    h.core[kEngineStepRecordMainThread] = &Thread::SetCurrentThreadAsMainThread;
    h.core[kEngineStepInitializeJobSystem] = &InitializeJobSystem;
    h.core[kEngineStepRegisterClasses] = &RegisterClassesAndObjectModel;
    h.core[kEngineStepClassStartupAndPlayerLoop] = &ClassStartupAndPlayerLoop;
    h.cleanup[kCleanupStepShutdownCoreState] = &CleanupObjectModel;
    h.cleanup[kCleanupStepShutdownCoreServices] = &ShutdownJobSystem;
    h.hasGfxDevice = &HasGfxDevice;
    h.setGfxDeviceLinearColorSpace = &SetDeviceLinearColorSpace;
}

EngineStepHooks& Hooks()
{
    static EngineStepHooks* hooks = [] {
        EngineStepHooks* h = new EngineStepHooks();
        InstallDefaults(*h);
        return h;
    }();
    return *hooks;
}

void Run(EngineStepFunction f)
{
    if (f)
        f();
}

// A debugger prompt blocks until dismissed; a run without a terminal (tests,
// services, batch runs) has no one to dismiss it, so it only logs the message.
void ShowDebuggerPrompt(const char* message)
{
    if (!s_HasTerminal || !s_HasTerminal())
    {
        printf_console("%s (no terminal: not waiting)\n", message);
        return;
    }
    if (Hooks().showDebuggerWaitPrompt)
    {
        Hooks().showDebuggerWaitPrompt(message);
        return;
    }
    std::fprintf(stderr, "%s. Press Enter to continue.\n", message);
    int c;
    while ((c = std::getchar()) != '\n' && c != EOF)
    {
    }
}

void ApplyGraphicsSettingsOnFirstScene()
{
    Run(Hooks().graphics[kGraphicsStepApplyGraphicsSettings]);
}

// Player-loop systems of the input manager.
void UpdateInputManagerSystem()
{
    if (!IsWorldPlayingThisFrame())
        return;
    if (InputManager* input = GetInputManagerIfExists())
        input->ProcessInput();
}

void CheckTexFieldInputSystem()
{
    InputManager* input = GetInputManagerIfExists();
    s_TextFieldInputAtFrameStart = input != nullptr && input->textFieldInput;
}

void ResetInputAxisSystem()
{
    InputManager* input = GetInputManagerIfExists();
    if (input != nullptr && input->textFieldInput && !s_TextFieldInputAtFrameStart)
        input->ResetInputAxes();
}

void InputEndFrameSystem()
{
    if (InputManager* input = GetInputManagerIfExists())
        input->EndFrame();
}

// The frame clock advances once per frame, first of all systems.
void PlayerUpdateTimeSystem()
{
    if (TimeManager* time = GetTimeManagerIfExists())
        time->Update();
}

void GUIClearEventsSystem()
{
    GetGUIEventManager().Clear();
}

// Deletes the objects of the ids that are still alive.
void DeleteStillAlive(const std::vector<int32_t>& ids)
{
    for (int32_t id : ids)
        if (Object* o = Object::FindLoadedObject(id))
            Object::Delete(o);
}

std::vector<int32_t> CollectObjects(bool (*keep)(Object&))
{
    std::vector<Object*> all;
    Object::FindObjectsOfType(Object::GetTypeStatic(), all, true);
    std::vector<int32_t> ids;
    for (Object* o : all)
        if (keep(*o))
            ids.push_back(o->GetInstanceID());
    return ids;
}
} // namespace

EngineStepHooks& GetEngineStepHooks()
{
    return Hooks();
}

void ResetEngineStepHooks()
{
    InstallDefaults(Hooks());
}

void SetHasTerminalQuery(bool (*query)())
{
    s_HasTerminal = query ? query : &StdinIsTerminal;
}

void RequestEngineQuit(int exitCode)
{
    if (!s_QuitRequested)
        ErrorString(Format("The player's data cannot be used; the engine shuts down (exit status %d).", exitCode).c_str());
    s_QuitRequested = true;
    s_QuitExitCode = exitCode;
}

bool IsEngineQuitRequested(int* exitCode)
{
    if (exitCode)
        *exitCode = s_QuitExitCode;
    return s_QuitRequested;
}

void EnterPlayingWorld()
{
    SetIsWorldPlaying(true);
    if (TimeManager* time = GetTimeManagerIfExists())
        time->ResetTime(true);
}

void LeavePlayingWorld()
{
    SetIsWorldPlaying(false);
}

void ResetEngineStartupStateForTests()
{
    s_QuitRequested = false;
    s_QuitExitCode = 0;
    SetIncompatibleBuildDataHandler(nullptr);
    s_NativeDebuggerPrompted = s_ManagedDebuggerPrompted = false;
    s_GraphicsInitialized = false;
    if (s_GraphicsSettingsCallbackRegistered)
        GetGlobalCallbacks().initialSceneLoaded.Unregister(&ApplyGraphicsSettingsOnFirstScene);
    s_GraphicsSettingsCallbackRegistered = false;
    s_LightingCallbackRegistered = false;
}

void WaitForNativeDebugger()
{
    if (s_NativeDebuggerPrompted)
        return;
    s_NativeDebuggerPrompted = true;
    if (BootConfig::kWaitForNativeDebugger.Get())
        ShowDebuggerPrompt("You can attach a native debugger now if you want");
}

void WaitForManagedDebugger()
{
    if (s_ManagedDebuggerPrompted)
        return;
    s_ManagedDebuggerPrompted = true;
    if (std::getenv("QUELT_GIVE_CHANCE_TO_ATTACH_DEBUGGER") != nullptr || BootConfig::kWaitForManagedDebugger.Get())
        ShowDebuggerPrompt("You can attach a managed debugger now if you want");
}

bool InitializeEngineCore()
{
    SetIncompatibleBuildDataHandler(&OnIncompatibleBuildData);
    for (int step = 0; step < kEngineCoreStepCount; ++step)
        Run(Hooks().core[step]);
    return true;
}

bool InitializeEngineGraphicsCore()
{
    if (s_GraphicsInitialized)
        return true;
    s_GraphicsInitialized = true;
    printf_console("Initialize engine version: %s\n", kEngineVersion);
    EngineStepHooks& h = Hooks();
    Run(h.graphics[kGraphicsStepInitializeGraphicsParts]);
    // The built-in resources resolve against the default resources file from here on.
    if (!AreBuiltinResourcesInitialized())
        InitializeBuiltinResources();
    if (h.hasGraphicsSettings && h.hasGraphicsSettings())
    {
        if (!s_GraphicsSettingsCallbackRegistered)
        {
            s_GraphicsSettingsCallbackRegistered = true;
            GetGlobalCallbacks().initialSceneLoaded.Register(&ApplyGraphicsSettingsOnFirstScene);
        }
        Run(h.graphics[kGraphicsStepApplyGraphicsSettings]);
    }
    if (!s_LightingCallbackRegistered)
    {
        s_LightingCallbackRegistered = true;
        Run(h.graphics[kGraphicsStepRegisterLightingRefresh]);
    }
    if (h.setGfxDeviceLinearColorSpace)
    {
        PlayerSettings* settings = GetPlayerSettingsPtr();
        h.setGfxDeviceLinearColorSpace(settings != nullptr && settings->GetActiveColorSpace() == 1);
    }
    GetGlobalCallbacks().initializedGraphics.Invoke();
    return true;
}

void CleanupEngineGraphics()
{
    if (!s_GraphicsInitialized)
        return;
    Run(Hooks().releaseBuiltinGraphicsResources);
    s_GraphicsInitialized = false;
}

void CleanupAllObjects()
{
    EngineStepHooks& h = Hooks();
    GlobalCallbacks& callbacks = GetGlobalCallbacks();
    callbacks.beforeCleanup.Invoke();
    Run(h.objects[kObjectsStepDestroyRootGameObjects]);
    Run(h.objects[kObjectsStepReleaseScriptComponents]);

    LockObjectCreation();
    Run(h.objects[kObjectsStepTextRenderingCleanup]);
    UnlockObjectCreation();

    // Objects are collected first and deleted one by one (each delete takes the
    // object lock itself); an object a previous delete took along is skipped.
    DeleteStillAlive(CollectObjects([](Object& o) {
        return !o.Is(GameManager::GetTypeStatic()) && !Object::IsDontUnloadFlagSet(&o);
    }));
    callbacks.afterObjectsCleanup.Invoke();
    DeleteStillAlive(CollectObjects([](Object& o) { return !o.Is(GameManager::GetTypeStatic()); }));
    for (int slot = kManagerCount - 1; slot >= 1; --slot)
    {
        if (Object* manager = GetManagerPtrFromContext(slot))
        {
            SetManagerInContext(slot, nullptr);
            Object::Delete(manager);
        }
    }
    DeleteStillAlive(CollectObjects([](Object&) { return true; }));
    SetManagerInContext(kPlayerSettings, nullptr);

    LockObjectCreation();
    Run(h.objects[kObjectsStepReleaseRemainingClass]);
    UnlockObjectCreation();
    callbacks.afterCleanup.Invoke();
}

void CleanupEngineCore()
{
    EngineStepHooks& h = Hooks();
    if (h.hasGfxDevice && h.hasGfxDevice())
        Run(h.cleanup[kCleanupStepCompleteGfxFences]);
    CleanupAllObjects();
    Run(h.cleanup[kCleanupStepShutdownCoreState]);
    Run(h.cleanup[kCleanupStepShutdownModuleManager]);
    Run(h.cleanup[kCleanupStepReleaseGraphicsManagers]);
    CleanupEngineGraphics();
    Run(h.cleanup[kCleanupStepStopBatchDelete]);
    Run(h.cleanup[kCleanupStepShutdownCoreServices]);
}

void FinishLevelLoad(int)
{
    GetGlobalCallbacks().afterSceneLoaded.Invoke();
    Run(Hooks().levelLoad[kLevelLoadStepResetRenderBuffers]);
    if (Object* physics = GetManagerPtrFromContext(kPhysicsManager))
        physics->AwakeFromLoad(kDefaultAwakeFromLoad);
    Run(Hooks().levelLoad[kLevelLoadStepRunDelayedCalls]);
    Run(Hooks().levelLoad[kLevelLoadStepApplyQualityLevel]);
}

void SetPlayerLoopSystemsInstaller(int (*installer)())
{
    s_PlayerLoopSystemsInstaller = installer;
}

void RegisterInputPlayerLoopSystems()
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    table.callbacks[kPlayerLoop_Initialization_PlayerUpdateTime] = &PlayerUpdateTimeSystem;
    table.callbacks[kPlayerLoop_EarlyUpdate_UpdateInputManager] = &UpdateInputManagerSystem;
    table.callbacks[kPlayerLoop_PreUpdate_CheckTexFieldInput] = &CheckTexFieldInputSystem;
    table.callbacks[kPlayerLoop_PostLateUpdate_ResetInputAxis] = &ResetInputAxisSystem;
    table.callbacks[kPlayerLoop_PostLateUpdate_InputEndFrame] = &InputEndFrameSystem;
    table.callbacks[kPlayerLoop_PostLateUpdate_GUIClearEvents] = &GUIClearEventsSystem;
}
