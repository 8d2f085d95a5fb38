#pragma once
// The internal calls of the script API's GameCenterPlatform and GcLeaderboard.
// Script code reaches all 21 by their registered names; the leaderboard calls
// and two queries are named here for the engine's own checks.
#include <cstddef>
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

namespace GcLeaderboard
{
// Makes a native leaderboard record and starts its score load; the result is
// the IntPtr the script object keeps until it disposes it.
void* GcLeaderboard_LoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr identifier, int32_t i1, int32_t i2,
    ScriptingArrayPtr userIDs, int32_t i3, int32_t i4, ScriptingObjectPtr callback);
// Whether the record's platform leaderboard is loading; false for a record
// without one and for a value that names no live record.
bool GcLeaderboard_Loading(void* record);
// Frees the record; null does nothing, a value that names no live record is refused.
void GcLeaderboard_Dispose(void* record);

// The script GcLeaderboard a live record belongs to (null when collected or unknown).
ScriptingObjectPtr ScriptObjectOf(void* record);
size_t LiveRecordCount();
} // namespace GcLeaderboard
