#include "Modules/GameCenter/GameCenterScriptingGlue.h"

#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Platform/GameKit/GameKit.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/Generated/ScriptingRegistry.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "ScriptingRegistries/CoreScriptingRegistry.h"

namespace GameCenterScriptingGlue
{
namespace
{
// A result waiting for the main thread: the GameCenterPlatform method's record
// field, the callback held strongly until the method ran, and the outcome.
struct PendingResult
{
    enum Form
    {
        kBoolean,    // (callback,) success
        kIntAndText, // result 0/1, error text or null
    };
    const char* field = nullptr;
    Form form = kBoolean;
    bool hasCallback = false;
    ScriptingGCHandle callback;
    bool succeeded = false;
    bool hasText = false;
    std::string text;
};

struct Service
{
    std::mutex mutex;
    std::vector<PendingResult> pending;
    bool showBanner = false;
};

Service& Get()
{
    static Service service;
    return service;
}

ScriptingMethodPtr PlatformMethod(const char* field)
{
    void* const* slot = FindScriptingRecordSlot(GetGameCenterScriptingClasses(), GetGameCenterScriptingClassesTable(), field);
    return slot ? static_cast<ScriptingMethodPtr>(*slot) : nullptr;
}

void Queue(PendingResult result)
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().pending.push_back(std::move(result));
}

// The completion of one platform operation. The callback is held strongly from
// now (on the calling script thread) until its script method has run; the
// completion itself may run on any thread and only queues.
std::function<void(bool)> Completion(const char* field, ScriptingObjectPtr callback, bool hasCallback = true)
{
    PendingResult result;
    result.field = field;
    result.hasCallback = hasCallback;
    if (hasCallback && callback)
        result.callback.AcquireStrong(callback);
    return [result](bool succeeded) mutable {
        result.succeeded = succeeded;
        Queue(std::move(result));
    };
}

void Invoke(ScriptingMethodPtr method, PendingResult& result)
{
    ScriptingInvocation invocation(method);
    if (result.form == PendingResult::kIntAndText)
    {
        invocation.arguments.AddInt(result.succeeded ? 1 : 0);
        if (result.hasText)
            invocation.arguments.AddString(result.text.c_str());
        else
            invocation.arguments.AddString(static_cast<ScriptingStringPtr>(nullptr));
    }
    else
    {
        if (result.hasCallback)
            invocation.arguments.AddObject(result.callback.Resolve());
        invocation.arguments.AddBoolean(result.succeeded);
    }
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

PendingResult AuthenticationResult(bool authenticated, const char* error)
{
    PendingResult result;
    result.field = "gameCenterPlatformAuthenticateCallbackWrapper";
    result.form = PendingResult::kIntAndText;
    result.succeeded = authenticated;
    result.hasText = error != nullptr;
    result.text = error ? error : "";
    return result;
}

std::string TextOrNull(const char* text) { return text ? text : "(null)"; }

std::vector<std::string> StringsOf(ScriptingArrayPtr array)
{
    std::vector<std::string> texts;
    const int64_t count = array ? ScriptingArrayLength(array) : 0;
    for (int64_t i = 0; i < count; ++i)
    {
        ScriptingObjectPtr element = ScriptingArrayGetObject(array, static_cast<int32_t>(i));
        texts.push_back(element ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(element)).c_str() : "(null)");
    }
    return texts;
}
} // namespace

bool IsAvailable() { return GameKit::LocalPlayerClassExists(); }

void Authenticate()
{
    if (!IsAvailable())
    {
        PendingResult result = AuthenticationResult(false, "GameCenter is not supported");
        Invoke(PlatformMethod(result.field), result);
        return;
    }
    if (GameKit::GetLocalPlayer().authenticated)
    {
        PendingResult result = AuthenticationResult(true, nullptr);
        Invoke(PlatformMethod(result.field), result);
        return;
    }
    // The platform reports later, possibly on another thread: only queue.
    GameKit::SetAuthenticateHandler([](bool authenticated, const std::string& error) {
        Queue(AuthenticationResult(authenticated, authenticated || error.empty() ? nullptr : error.c_str()));
    });
}

bool GetAuthenticated() { return IsAvailable() && GameKit::GetLocalPlayer().authenticated; }
bool GetIsUnderage() { return IsAvailable() && GameKit::GetLocalPlayer().underage; }
core::string GetUserName() { return IsAvailable() ? core::string(GameKit::GetLocalPlayer().alias.c_str()) : core::string(); }
core::string GetUserID() { return IsAvailable() ? core::string(GameKit::GetLocalPlayer().playerID.c_str()) : core::string(); }
// No image is loaded on a platform without Game Center.
ScriptingObjectPtr GetUserImage() { return nullptr; }

void LoadFriends(ScriptingObjectPtr callback)
{
    GameKit::Perform("loadFriends", {}, Completion("gameCenterPlatformTriggerFriendsCallbackWrapper", callback));
}
void LoadAchievementDescriptions(ScriptingObjectPtr callback)
{
    GameKit::Perform("loadAchievementDescriptions", {}, Completion("gameCenterPlatformTriggerAchievementDescriptionCallback", callback));
}
void LoadAchievements(ScriptingObjectPtr callback)
{
    GameKit::Perform("loadAchievements", {}, Completion("gameCenterPlatformAchievementCallbackWrapper", callback));
}

void ReportProgress(const char* identifier, ScriptingObjectPtr callback, double progress)
{
    GameKit::Perform("reportProgress", {TextOrNull(identifier), std::to_string(progress)},
        Completion("gameCenterPlatformProgressCallbackWrapper", callback));
}

void ReportScore(int64_t score, const char* identifier, ScriptingObjectPtr callback)
{
    GameKit::Perform("reportScore", {std::to_string(score), TextOrNull(identifier)}, Completion("gameCenterPlatformScoreCallbackWrapper", callback));
}

void LoadScores(const char* identifier, ScriptingObjectPtr callback)
{
    GameKit::Perform("loadScores", {TextOrNull(identifier)}, Completion("gameCenterPlatformScoreLoaderCallbackWrapper", callback));
}

void LoadUsers(ScriptingArrayPtr userIDs, ScriptingObjectPtr callback)
{
    GameKit::Perform("loadUsers", StringsOf(userIDs), Completion("gameCenterPlatformTriggerUsersCallbackWrapper", callback));
}

void ResetAllAchievements()
{
    GameKit::Perform("resetAllAchievements", {}, Completion("gameCenterPlatformTriggerResetAchievementCallback", nullptr, false));
}

void SetShowDefaultAchievementBanner(bool show)
{
    GameKit::Record("showDefaultAchievementBanner", {show ? "true" : "false"});
    std::lock_guard<std::mutex> lock(Get().mutex);
    Get().showBanner = show;
}

bool GetShowDefaultAchievementBanner()
{
    std::lock_guard<std::mutex> lock(Get().mutex);
    return Get().showBanner;
}

void ShowAchievementsUI() { GameKit::Record("showAchievementsUI"); }
void ShowLeaderboardUI() { GameKit::Record("showLeaderboardUI", {"(null)", "2"}); }
void ShowSpecificLeaderboardUI(const char* identifier, int32_t timeScope)
{
    GameKit::Record("showLeaderboardUI", {TextOrNull(identifier), std::to_string(timeScope)});
}

void InitLeaderboardRecord(GameCenterLeaderboardRecord& record)
{
    record.platformLeaderboard = nullptr;
    record.scriptLeaderboard = ScriptingGCHandle();
}

void CreateLeaderboardAndLoadScores(GameCenterLeaderboardRecord& record, ScriptingArrayPtr userIDs, const char* identifier,
    int32_t rangeLocation, int32_t rangeLength, int32_t playerScope, int32_t timeScope, ScriptingObjectPtr callback)
{
    std::vector<std::string> ids = StringsOf(userIDs);
    std::vector<std::string> arguments = ids;
    for (const std::string& text : {TextOrNull(identifier), std::to_string(rangeLocation), std::to_string(rangeLength),
             std::to_string(playerScope), std::to_string(timeScope)})
        arguments.push_back(text);
    GameKit::Record("createLeaderboardAndLoadScores", arguments);
    if (!IsAvailable())
    {
        Completion("gameCenterPlatformLeaderboardCallbackWrapper", callback)(false);
        return;
    }
    GameKit::Leaderboard* leaderboard = new GameKit::Leaderboard(std::move(ids));
    leaderboard->identifier = identifier ? identifier : "";
    leaderboard->timeScope = timeScope;
    leaderboard->playerScope = playerScope;
    leaderboard->rangeLocation = rangeLocation;
    leaderboard->rangeLength = rangeLength;
    record.platformLeaderboard = leaderboard; // the creation reference is the record's
    leaderboard->LoadScores(Completion("gameCenterPlatformLeaderboardCallbackWrapper", callback));
}

bool LeaderboardIsLoading(const GameCenterLeaderboardRecord& record)
{
    return record.platformLeaderboard != nullptr && record.platformLeaderboard->IsLoading();
}

void ReleaseLeaderboard(GameCenterLeaderboardRecord& record)
{
    GameKit::Leaderboard* leaderboard = std::exchange(record.platformLeaderboard, nullptr);
    if (leaderboard)
        leaderboard->Release();
}

void ExecuteGameCenterCallbacks()
{
    std::vector<PendingResult> results;
    {
        std::lock_guard<std::mutex> lock(Get().mutex);
        results.swap(Get().pending);
    }
    for (PendingResult& result : results)
    {
        Invoke(PlatformMethod(result.field), result);
        result.callback.Release();
    }
}

namespace
{
void StepGameCenterCallbacks() { ExecuteGameCenterCallbacks(); }

// The module's set-up installs the step that delivers the queued results; its
// clean-up takes it out again.
void InstallStep()
{
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks] = &StepGameCenterCallbacks;
}

void RemoveStep()
{
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    if (table.callbacks[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks] == &StepGameCenterCallbacks)
        table.callbacks[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks] = nullptr;
}

struct RegisterWithModuleRegistry
{
    RegisterWithModuleRegistry() { SetEngineModuleSetup("GameCenter", &InstallStep, &RemoveStep); }
} s_Register;
} // namespace
} // namespace GameCenterScriptingGlue
