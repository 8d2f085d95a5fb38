#pragma once
// The engine's start and stop steps, in their fixed order: the optional waits
// for a debugger, the core start without graphics, the graphics start, the
// destruction of all objects and the teardown of the engine's services.
//
// Each step that belongs to another subsystem is a hook in EngineStepHooks:
// the defaults call what this build has (main thread, job system, object
// model, internal calls, player-loop slots of input); a subsystem that is not
// built leaves its hook empty and the step is skipped. The order is this
// file's; the inner work of each step is its owner's.

enum EngineCoreStep
{
    kEngineStepRecordMainThread = 0,
    kEngineStepInitializeJobSystem,
    kEngineStepStartBatchDelete,
    kEngineStepRegisterClasses,
    kEngineStepBaseObjectServices,
    kEngineStepManagedAttributes,
    kEngineStepAsyncReadManager,
    kEngineStepMessageHandlers,
    kEngineStepRenderBufferManager,
    kEngineStepModuleManager,
    kEngineStepScreenManager,
    kEngineStepClassStartupAndPlayerLoop,
    kEngineCoreStepCount
};

enum EngineGraphicsStep
{
    kGraphicsStepInitializeGraphicsParts = 0, // shader pass context, type and message graphics parts, built-in resources, default shader state
    kGraphicsStepApplyGraphicsSettings,       // when graphics settings exist (also registered once for the first scene load)
    kGraphicsStepRegisterLightingRefresh,     // once
    kGraphicsStepCount
};

enum EngineCleanupStep
{
    kCleanupStepCompleteGfxFences = 0,
    kCleanupStepShutdownCoreState,       // persistent manager, script manager, messages, type system
    kCleanupStepShutdownModuleManager,
    kCleanupStepReleaseGraphicsManagers,
    kCleanupStepStopBatchDelete,
    kCleanupStepShutdownCoreServices,    // remaining core services and the job system
    kCleanupStepCount
};

enum CleanupObjectsStep
{
    kObjectsStepDestroyRootGameObjects = 0, // two passes, with the destroy checks
    kObjectsStepReleaseScriptComponents,
    kObjectsStepTextRenderingCleanup,       // under the object lock
    kObjectsStepReleaseRemainingClass,      // under the object lock
    kCleanupObjectsStepCount
};

enum LevelLoadStep
{
    kLevelLoadStepResetRenderBuffers = 0, // and the device's cached state
    kLevelLoadStepRunDelayedCalls,        // due delayed calls, mode 16
    kLevelLoadStepApplyQualityLevel,
    kLevelLoadStepCount
};

typedef void (*EngineStepFunction)();

struct EngineStepHooks
{
    EngineStepFunction core[kEngineCoreStepCount];
    EngineStepFunction graphics[kGraphicsStepCount];
    EngineStepFunction cleanup[kCleanupStepCount];
    EngineStepFunction objects[kCleanupObjectsStepCount];
    EngineStepFunction levelLoad[kLevelLoadStepCount];
    // The graphics device: whether one exists, and its colour-space switch.
    bool (*hasGfxDevice)();
    void (*setGfxDeviceLinearColorSpace)(bool linear);
    EngineStepFunction releaseBuiltinGraphicsResources; // and the shader pass context; a threaded device finishes first
    bool (*hasGraphicsSettings)();
    // The host's blocking prompt; shown only when the process has a terminal.
    void (*showDebuggerWaitPrompt)(const char* message);
};

// The hooks with their defaults installed (the first call installs them).
EngineStepHooks& GetEngineStepHooks();
void ResetEngineStepHooks();

void WaitForNativeDebugger();
void WaitForManagedDebugger();
// The engine's ordered start and stop steps.
bool InitializeEngineCore();
bool InitializeEngineGraphicsCore();
void CleanupEngineGraphics();
void CleanupAllObjects();
void CleanupEngineCore();
// The names the player's life cycle calls them by.
inline bool InitializeEngine() { return InitializeEngineCore(); }
inline bool InitializeEngineGraphics() { return InitializeEngineGraphicsCore(); }
inline void CleanupEngine() { CleanupEngineCore(); }
void FinishLevelLoad(int argument);

// A start-up step found the player's data unusable (build settings written by
// an engine too old): the host shuts the engine down in order and exits with
// the code instead of the process ending in the middle of loading.
// InitializeEngine installs this as the build settings' refusal handler.
void RequestEngineQuit(int exitCode);
bool IsEngineQuitRequested(int* exitCode = nullptr);

// The world plays from the load of the first scene until the player shuts
// down: fixed steps and fixed-step waits run, the input manager and mouse
// events are updated, scripts may destroy objects. Entering restarts the
// clocks for a playing world (time and frame count from 0); the player enters
// where it loads its first scene and leaves on shutdown, and tests that need
// a running world enter it through the same call.
void EnterPlayingWorld();
void LeavePlayingWorld();

// Tests: forget the once-per-process states (debugger prompts, graphics flag, callbacks).
void ResetEngineStartupStateForTests();
// Whether the process's standard input is a terminal (overridable for tests).
void SetHasTerminalQuery(bool (*query)());

// The player-loop systems of the input manager, written into their slots by the
// class start-up step.
void RegisterInputPlayerLoopSystems();
// The player's own loop systems: the player library sets its installer when it
// is loaded, and InitializeEngine's class start-up step runs it after the
// input systems. Survives ResetEngineStepHooks.
void SetPlayerLoopSystemsInstaller(int (*installer)());
