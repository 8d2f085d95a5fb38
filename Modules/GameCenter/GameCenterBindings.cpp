// The internal calls of the script API's GameCenterPlatform and GcLeaderboard.
// Each converts its script arguments and hands them to the Game Center service.
//
// A GcLeaderboard holds its native record as an IntPtr that script code hands
// back. That value is a token, never reused, looked up in the table of live
// records: a stale, forged or already disposed value finds nothing and is
// refused, so no record is read after it was freed or freed twice. The table
// is locked because a script object may dispose its record from any thread.
#include "Modules/GameCenter/GameCenterBindings.h"

#include <map>
#include <memory>
#include <mutex>

#include "Modules/GameCenter/GameCenterScriptingGlue.h"
#include "Modules/IMGUI/ManagedStringArgument.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
// Null for a null script string, else its UTF-8 text (valid while `argument` lives).
const char* TextOrNull(ManagedStringArgument& argument)
{
    return argument.GetScriptingString() ? argument.ToNative().c_str() : nullptr;
}

ScriptingStringPtr NewScriptString(const core::string& text) { return Scripting::NewStringWithLength(text.c_str(), text.size()); }

struct LeaderboardTable
{
    std::mutex mutex;
    std::map<uintptr_t, std::unique_ptr<GameCenterLeaderboardRecord>> live;
    uintptr_t nextToken = 0x1000; // never 0: null means no record
};

LeaderboardTable& Leaderboards()
{
    static LeaderboardTable table;
    return table;
}

// The live record a token names, or null; the caller holds the table's lock.
GameCenterLeaderboardRecord* FindLocked(void* token)
{
    auto it = Leaderboards().live.find(reinterpret_cast<uintptr_t>(token));
    return it == Leaderboards().live.end() ? nullptr : it->second.get();
}
} // namespace

namespace GameCenterPlatform
{
namespace
{
void Authenticate() { GameCenterScriptingGlue::Authenticate(); }
bool GetAuthenticated() { return GameCenterScriptingGlue::GetAuthenticated(); }
ScriptingStringPtr Internal_UserName() { return NewScriptString(GameCenterScriptingGlue::GetUserName()); }
ScriptingStringPtr Internal_UserID() { return NewScriptString(GameCenterScriptingGlue::GetUserID()); }
bool GetIsUnderage() { return GameCenterScriptingGlue::GetIsUnderage(); }

ScriptingObjectPtr GetUserImage()
{
    ScriptingObjectPtr image = GameCenterScriptingGlue::GetUserImage();
    if (image == nullptr)
        return nullptr;
    ::Object* native = static_cast<::Object*>(ScriptingObjectGetCachedPtr(image));
    return native ? Scripting::GetOrCreateScriptingWrapper(native) : image;
}

void LoadFriends(ScriptingObjectPtr callback) { GameCenterScriptingGlue::LoadFriends(callback); }
void InternalLoadAchievementDescriptions(ScriptingObjectPtr callback) { GameCenterScriptingGlue::LoadAchievementDescriptions(callback); }
void InternalLoadAchievements(ScriptingObjectPtr callback) { GameCenterScriptingGlue::LoadAchievements(callback); }

void InternalReportProgress(ScriptingStringPtr identifier, double progress, ScriptingObjectPtr callback)
{
    ManagedStringArgument id(identifier);
    GameCenterScriptingGlue::ReportProgress(TextOrNull(id), callback, progress);
}

void InternalReportScore(int64_t score, ScriptingStringPtr identifier, ScriptingObjectPtr callback)
{
    ManagedStringArgument id(identifier);
    GameCenterScriptingGlue::ReportScore(score, TextOrNull(id), callback);
}

void InternalLoadScores(ScriptingStringPtr identifier, ScriptingObjectPtr callback)
{
    ManagedStringArgument id(identifier);
    GameCenterScriptingGlue::LoadScores(TextOrNull(id), callback);
}

void Internal_ShowAchievementsUI() { GameCenterScriptingGlue::ShowAchievementsUI(); }
void Internal_ShowLeaderboardUI() { GameCenterScriptingGlue::ShowLeaderboardUI(); }
void Internal_LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback) { GameCenterScriptingGlue::LoadUsers(userIDs, callback); }
void ResetAllAchievements() { GameCenterScriptingGlue::ResetAllAchievements(); }
void ShowDefaultAchievementBanner(bool value) { GameCenterScriptingGlue::SetShowDefaultAchievementBanner(value); }

void ShowSpecificLeaderboardUI(ScriptingStringPtr identifier, int32_t timeScope)
{
    ManagedStringArgument id(identifier);
    GameCenterScriptingGlue::ShowSpecificLeaderboardUI(TextOrNull(id), timeScope);
}

#define GAME_CENTER(NAME) QUELT_INTERNAL_CALL("QueltEngine.SocialPlatforms.GameCenter.GameCenterPlatform::" #NAME, &NAME)
GAME_CENTER(Authenticate);
GAME_CENTER(GetAuthenticated);
GAME_CENTER(Internal_UserName);
GAME_CENTER(Internal_UserID);
GAME_CENTER(GetIsUnderage);
GAME_CENTER(GetUserImage);
GAME_CENTER(LoadFriends);
GAME_CENTER(InternalLoadAchievementDescriptions);
GAME_CENTER(InternalLoadAchievements);
GAME_CENTER(InternalReportProgress);
GAME_CENTER(InternalReportScore);
GAME_CENTER(InternalLoadScores);
GAME_CENTER(Internal_ShowAchievementsUI);
GAME_CENTER(Internal_ShowLeaderboardUI);
GAME_CENTER(Internal_LoadUsers);
GAME_CENTER(ResetAllAchievements);
GAME_CENTER(ShowDefaultAchievementBanner);
GAME_CENTER(ShowSpecificLeaderboardUI);
#undef GAME_CENTER
} // namespace
} // namespace GameCenterPlatform

namespace GcLeaderboard
{
void* GcLeaderboard_LoadScores(ScriptingObjectPtr leaderboard, ScriptingStringPtr identifier, int32_t i1, int32_t i2,
    ScriptingArrayPtr userIDs, int32_t i3, int32_t i4, ScriptingObjectPtr callback)
{
    ManagedStringArgument id(identifier);
    const core::string text = identifier ? id.ToNative() : core::string();
    auto owned = std::make_unique<GameCenterLeaderboardRecord>();
    GameCenterLeaderboardRecord& record = *owned;
    GameCenterScriptingGlue::InitLeaderboardRecord(record);
    // Weak: the script object owns the record, so the record must not keep it alive.
    if (leaderboard)
        record.scriptLeaderboard.AcquireWeak(leaderboard);
    // Filled before it is published, so no disposal can reach a half-made record.
    GameCenterScriptingGlue::CreateLeaderboardAndLoadScores(record, userIDs, text.c_str(), i1, i2, i3, i4, callback);
    LeaderboardTable& table = Leaderboards();
    std::lock_guard<std::mutex> lock(table.mutex);
    const uintptr_t token = table.nextToken++;
    table.live.emplace(token, std::move(owned));
    return reinterpret_cast<void*>(token);
}

bool GcLeaderboard_Loading(void* token)
{
    std::lock_guard<std::mutex> lock(Leaderboards().mutex);
    const GameCenterLeaderboardRecord* record = FindLocked(token);
    return record != nullptr && GameCenterScriptingGlue::LeaderboardIsLoading(*record);
}

void GcLeaderboard_Dispose(void* token)
{
    if (token == nullptr)
        return;
    std::unique_ptr<GameCenterLeaderboardRecord> record;
    {
        LeaderboardTable& table = Leaderboards();
        std::lock_guard<std::mutex> lock(table.mutex);
        auto it = table.live.find(reinterpret_cast<uintptr_t>(token));
        if (it != table.live.end())
        {
            record = std::move(it->second);
            table.live.erase(it);
        }
    }
    if (record == nullptr)
    {
        ErrorString("GcLeaderboard_Dispose: the leaderboard pointer does not name a live leaderboard; nothing was freed");
        return;
    }
    GameCenterScriptingGlue::ReleaseLeaderboard(*record);
    record->scriptLeaderboard.Release();
}

ScriptingObjectPtr ScriptObjectOf(void* token)
{
    std::lock_guard<std::mutex> lock(Leaderboards().mutex);
    const GameCenterLeaderboardRecord* record = FindLocked(token);
    return record ? record->scriptLeaderboard.Resolve() : nullptr;
}

size_t LiveRecordCount()
{
    std::lock_guard<std::mutex> lock(Leaderboards().mutex);
    return Leaderboards().live.size();
}

namespace
{
#define GC_LEADERBOARD(NAME) QUELT_INTERNAL_CALL("QueltEngine.SocialPlatforms.GameCenter.GcLeaderboard::" #NAME, &NAME)
GC_LEADERBOARD(GcLeaderboard_LoadScores);
GC_LEADERBOARD(GcLeaderboard_Loading);
GC_LEADERBOARD(GcLeaderboard_Dispose);
#undef GC_LEADERBOARD
} // namespace
} // namespace GcLeaderboard
