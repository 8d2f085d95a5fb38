#pragma once
// The Game Center service: one per process, made on first use. Queries answer
// from the platform's local player (false or the empty text when the platform
// has no Game Center). Asynchronous outcomes are queued under a lock, from any
// thread, and handed to the named GameCenterPlatform script methods on the
// main thread by ExecuteGameCenterCallbacks; an authentication that can be
// answered at once calls its script method directly.
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace GameKit
{
class Leaderboard;
}

// The native side of one script GcLeaderboard.
struct GameCenterLeaderboardRecord
{
    GameKit::Leaderboard* platformLeaderboard = nullptr; // retained; null until created
    ScriptingGCHandle scriptLeaderboard;                 // weak: the script object owns the record
};

namespace GameCenterScriptingGlue
{
bool IsAvailable();
void Authenticate();
bool GetAuthenticated();
bool GetIsUnderage();
core::string GetUserName();
core::string GetUserID();
ScriptingObjectPtr GetUserImage();
void LoadFriends(ScriptingObjectPtr callback);
void LoadAchievementDescriptions(ScriptingObjectPtr callback);
void LoadAchievements(ScriptingObjectPtr callback);
void ReportProgress(const char* identifier, ScriptingObjectPtr callback, double progress);
void ReportScore(int64_t score, const char* identifier, ScriptingObjectPtr callback);
void LoadScores(const char* identifier, ScriptingObjectPtr callback);
void LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback);
void ResetAllAchievements();
void SetShowDefaultAchievementBanner(bool show);
bool GetShowDefaultAchievementBanner();
void ShowAchievementsUI();
void ShowLeaderboardUI();
void ShowSpecificLeaderboardUI(const char* identifier, int32_t timeScope);

void InitLeaderboardRecord(GameCenterLeaderboardRecord& record);
void CreateLeaderboardAndLoadScores(GameCenterLeaderboardRecord& record, ScriptingArrayPtr userIDs, const char* identifier,
    int32_t rangeLocation, int32_t rangeLength, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback);
bool LeaderboardIsLoading(const GameCenterLeaderboardRecord& record);
void ReleaseLeaderboard(GameCenterLeaderboardRecord& record);

// The main-thread step: invokes every queued result in the order queued.
void ExecuteGameCenterCallbacks();
} // namespace GameCenterScriptingGlue
