#pragma once
// The player's pause, focus, low-memory and quit entries (called by the host
// and the engine's cleanup), the plain frame render used while the player loop
// does not run yet, and the player's own player-loop systems.
//
// The engine-wide events go out on the global callback lists
// (GetGlobalCallbacks().PlayerPauseChanged and .LowMemory); the script side's
// events are the lists below.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Profiler/ProfilerMarker.h"

struct PlayerStateCallbacks
{
    CallbackArray<bool> focusChanged;          // the script side's focus event
    CallbackArray<> lowMemory;                 // the script side's low-memory event
    CallbackArray<> quitting;                  // the script side's quitting event
    CallbackArray<> beforeRender;              // the script side's before-render event
};
PlayerStateCallbacks& GetPlayerStateCallbacks();

// Optional hooks other modules install; each is called only when set.
struct PlayerFrameHooks
{
    void (*renderDisplay)(int displayIndex) = nullptr;
    void (*adjustDisplayMatrices)(int displayIndex, float* view, float* projection) = nullptr;
    // Draws the splash screen or the last image on the display.
    void (*renderSplashOrLastImage)(int displayIndex) = nullptr;
    void (*frameStarted[3])() = {};            // the player's own before-render event runs after these
    void (*endOfFrame)() = nullptr;
    void (*postPresent)() = nullptr;
    void (*updateCanvases[2])() = {};
    void (*emitCanvasGeometry[2])() = {};
    void (*cleanupCachedData)(int unusedFrames) = nullptr;
    void (*present)(int beforePresent) = nullptr; // 1 before the device presents, 0 after
};
PlayerFrameHooks& GetPlayerFrameHooks();

// state: 0 running, 2 paused (1 while paused is ignored).
void SetPlayerPause(int state, bool notify);
void SetPlayerFocus(bool focused, bool force);
// The native side of Application.isFocused.
bool GetPlayerFocus();
void PlayerLowMemory();
// True when the quit goes ahead; "OnApplicationQuit" is sent either way.
bool PlayerRequestQuit(bool force);
// The script side's answer to "is quitting wanted" (none: yes).
void SetWantsToQuitHandler(bool (*handler)());
// The native side of Application.runInBackground: false without player settings.
bool GetRunInBackground();

// The plain frame render: every active display once (a lost device skips the
// frame with a log entry); presents when `present` is set.
void PlayerRenderFrame(bool present);
// Presents the rendered frame on every display and clears the frame-rendered flag.
void PlayerPresentFrame();

// Sends a message with a bool argument (or none) to every active game object.
void SendMessageToEveryActiveGameObject(const char* messageName, bool value);

// The player's rows of the default loop: (slot, system). Rows whose service
// this build does not have carry no system and leave their slot as it is.
struct PlayerLoopSystemRow
{
    PlayerLoopSlot slot;
    PlayerLoopCallback system;
};
const PlayerLoopSystemRow* GetPlayerLoopSystemRows(int* count);
// Writes every row that has a system into its slot; returns how many were written.
int InstallPlayerLoopSystems();

// Markers of the start-up steps.
extern const ProfilerMarker gInitializePlayer;
extern const ProfilerMarker gInitializeGraphics;
extern const ProfilerMarker gLoadFirstScene;
extern const ProfilerMarker gInitializeAllBuiltinResources;

// Tests: focus back to 1, hooks and quit handler cleared.
void ResetPlayerStateForTests();
