#pragma once

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

namespace scriptruntime
{
struct String;
}

// Process-wide values that the host frame, the player module and the
// rendering steps use to coordinate one frame. Main thread only.
struct PlayerFrameState
{
    uint8_t presentRequested = 1;     // a present of the last rendered frame is still owed
    uint8_t framePendingPresent = 1;  // a rendered frame waits to be presented
    uint8_t frameRenders = 1;         // this frame renders (the host passes "do not skip")
    int32_t playerPause = 0;          // see PlayerPauseState
};

enum PlayerPauseState
{
    kPlayerRunning = 0,
    kPlayerPaused = 1,
    kPlayerPausedForQuit = 2
};

PlayerFrameState& GetPlayerFrameState();

inline bool GetPresentRequested() { return GetPlayerFrameState().presentRequested != 0; }
inline void SetPresentRequested(bool value) { GetPlayerFrameState().presentRequested = value ? 1 : 0; }
inline bool GetFramePendingPresent() { return GetPlayerFrameState().framePendingPresent != 0; }
inline void SetFramePendingPresent(bool value) { GetPlayerFrameState().framePendingPresent = value ? 1 : 0; }
inline bool GetFrameRenders() { return GetPlayerFrameState().frameRenders != 0; }
inline void SetFrameRenders(bool value) { GetPlayerFrameState().frameRenders = value ? 1 : 0; }

// The setter only stores the value; the pause rules belong to the player.
inline int32_t GetPlayerPause() { return GetPlayerFrameState().playerPause; }
inline void SetPlayerPauseValue(int32_t value) { GetPlayerFrameState().playerPause = value; }

// Fixed platform answers of the script API and analytics.
int32_t GetRuntimePlatform();        // 8
const char* GetPlatformName();       // "iPhonePlayer"
int32_t GetOperatingSystemFamily();  // 0
bool SupportsAccelerometer();
bool SupportsLocationService();

// Code of a system-language number ("af" .. "zh-hant"); "" for any other number.
core::string GetLanguageCode(int32_t systemLanguage);

// Shader property id of a script string; -1 for a null string.
int32_t ScriptStringToPropertyId(const scriptruntime::String* name);
