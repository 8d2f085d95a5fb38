#pragma once
// The engine's side of the player's life cycle, called by the host exactly
// once each, in this order: StartEngineRuntime (process start),
// PlayerInitEngineNoGraphics (launch), PlayerInitEngineGraphics (first
// activation), PlayerLoadFirstScene ("level0"), frames, PlayerCleanup,
// StopEngineRuntime. A false start result makes the host exit with status 1;
// the reason is printed to the console here.
//
// The inner steps of engine start and stop are Runtime/Misc/EngineStartup's;
// this unit puts the files, managers and scenes around them.

#include <string>

class LoadSceneOperation;

// In a namespace of their own: the host layer's dispatchers that call these
// steps through its engine hooks carry the same names.
namespace PlayerLifecycle
{

// The steps fire the global callback lists EngineStartedNoGraphics,
// GraphicsStarted, BeforeFirstSceneLoad and BeforePlayerShutdown
// (Runtime/Core/Callbacks/GlobalCallbacks.h).

void StartEngineRuntime();
bool IsEngineRuntimeStarted();
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& applicationFolder);
bool PlayerInitEngineGraphics();
// Asynchronous: the queued operation (the caller owns one reference). Synchronous:
// null once the first scene is loaded and active.
LoadSceneOperation* PlayerLoadFirstScene(bool asynchronous);
// False when scripts cancelled a quit that was not forced.
bool PlayerCleanup(bool forceQuit);
void StopEngineRuntime();

// The data folder the engine was started with ("" before and after).
const std::string& GetPlayerDataFolder();
} // namespace PlayerLifecycle
