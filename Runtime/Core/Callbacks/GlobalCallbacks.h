#pragma once
// The engine-wide callback lists: subsystems learn about each other's events
// (a scene was loaded, the graphics device was reset, a log entry went out...)
// by registering plain functions on one of these lists. Each list is invoked
// by the code that owns its event.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Logging/LogAssert.h"

struct GlobalCallbacks
{
    // Log entries that ask to be forwarded (entry, log type, is-main-thread).
    CallbackArray<const LogEntry&, LogType, bool> logMessage;

    CallbackArray<> playerQuit;
    CallbackArray<> beforeGraphicsDeviceCreated;
    CallbackArray<> initializedGraphics;
    CallbackArray<> graphicsCapsFinalized;
    CallbackArray<> initialSceneLoaded;
    CallbackArray<int> sceneIntegration;       // load kind
    CallbackArray<> afterSceneLoaded;
    CallbackArray<> sceneUnloaded;
    CallbackArray<> beforeLevelLoad;
    CallbackArray<> garbageCollectSharedAssetsMarkRoots;
    CallbackArray<int> deviceEvent;             // event kind
    CallbackArray<> beforeCleanup;
    CallbackArray<> afterObjectsCleanup;
    CallbackArray<> afterCleanup;
    CallbackArray<> resetTime;
    CallbackArray<> beforeScriptDomainTeardown;
    CallbackArray<> afterScriptsReloaded;

    // The player's life-cycle events, under the names their subscribers know
    // them by. EngineStartedNoGraphics: the global managers are loaded;
    // GraphicsStarted: the manager assets are loaded and the device set up;
    // BeforeFirstSceneLoad: the initial empty scene is active;
    // BeforePlayerShutdown: the quit went ahead, nothing is torn down yet.
    CallbackArray<> EngineStartedNoGraphics;
    CallbackArray<> GraphicsStarted;
    CallbackArray<> BeforeFirstSceneLoad;
    CallbackArray<> BeforePlayerShutdown;
    CallbackArray<bool> PlayerPauseChanged; // paused
    CallbackArray<> LowMemory;
};

GlobalCallbacks& GetGlobalCallbacks();
