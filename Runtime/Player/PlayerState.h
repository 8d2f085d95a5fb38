#pragma once
// The player's pause, focus, low-memory and quit entries (called by the host
// and the engine's cleanup) and the player's own player-loop systems.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Misc/PlayerLoop.h"

struct PlayerStateCallbacks
{
    CallbackArray<bool> playerPauseChanged;    // true when paused
    CallbackArray<> lowMemory;
    CallbackArray<bool> focusChanged;          // the script side's focus event
    CallbackArray<> quitting;                  // the script side's quitting event
};
PlayerStateCallbacks& GetPlayerStateCallbacks();

// state: 0 running, 2 paused (1 while paused is ignored).
void SetPlayerPause(int state, bool notify);
void SetPlayerFocus(bool focused, bool force);
bool GetPlayerFocus();
void PlayerLowMemory();
// True when the quit goes ahead; "OnApplicationQuit" is sent either way.
bool PlayerRequestQuit(bool force);
// The script side's answer to "is quitting wanted" (none: yes).
void SetWantsToQuitHandler(bool (*handler)());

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
