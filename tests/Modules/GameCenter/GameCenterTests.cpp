// Game Center internal calls over the recording stand-in of the platform's game
// service: what reaches the service, what script code gets back and when, and
// the life of a native leaderboard record.
#include "Runtime/Scripting/ScriptingTestSupport.h"

#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "Modules/GameCenter/GameCenterBindings.h"
#include "Modules/GameCenter/GameCenterScriptingGlue.h"
#include "Platform/GameKit/GameKit.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "ScriptingRegistries/CoreScriptingRegistry.h"

namespace
{
using scriptruntime::ClassDecl;
using scriptruntime::Object;
using scriptruntime::String;
using Calls = std::vector<GameKit::RecordedCall>;
using Heard = std::vector<std::string>;

// What the script-side GameCenterPlatform methods received, in order.
Heard g_Heard;

std::string Text(String* s) { return s ? Scripting::StringToCore(reinterpret_cast<ScriptingStringPtr>(s)).c_str() : "<null>"; }

void AuthenticateCallbackWrapper(int32_t result, String* error)
{
    g_Heard.push_back("authenticate " + std::to_string(result) + " " + Text(error));
}
void TriggerResetAchievementCallback(bool ok) { g_Heard.push_back("reset " + std::to_string(ok)); }

// The wrappers that hand an outcome to a script callback: "<name> <callback> <outcome>".
#define CALLBACK_WRAPPER(NAME)                                                                                  \
    void NAME(Object* callback, bool ok)                                                                        \
    {                                                                                                           \
        g_Heard.push_back(std::string(#NAME) + (callback ? " callback " : " none ") + std::to_string(ok));       \
    }
CALLBACK_WRAPPER(TriggerFriendsCallbackWrapper)
CALLBACK_WRAPPER(TriggerAchievementDescriptionCallback)
CALLBACK_WRAPPER(AchievementCallbackWrapper)
CALLBACK_WRAPPER(ProgressCallbackWrapper)
CALLBACK_WRAPPER(ScoreCallbackWrapper)
CALLBACK_WRAPPER(ScoreLoaderCallbackWrapper)
CALLBACK_WRAPPER(TriggerUsersCallbackWrapper)
CALLBACK_WRAPPER(LeaderboardCallbackWrapper)
#undef CALLBACK_WRAPPER

template <typename F>
F Call(const std::string& name)
{
    F f = reinterpret_cast<F>(const_cast<void*>(scriptruntime::ResolveInternalCall(name.c_str())));
    EXPECT_NE(f, nullptr) << name;
    return f;
}

std::string Platform(const char* method) { return std::string("QueltEngine.SocialPlatforms.GameCenter.GameCenterPlatform::") + method; }

using LoadScoresCall = void* (*)(ScriptingObjectPtr, ScriptingStringPtr, int32_t, int32_t, ScriptingArrayPtr, int32_t, int32_t, ScriptingObjectPtr);
const char kLoadScores[] = "QueltEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_LoadScores(System.Object,System.String,"
                           "System.Int32,System.Int32,System.String[],System.Int32,System.Int32,System.Object)";
const char kLoading[] = "QueltEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Loading(System.IntPtr)";
const char kDispose[] = "QueltEngine.SocialPlatforms.GameCenter.GcLeaderboard::GcLeaderboard_Dispose(System.IntPtr)";
ScriptingArrayPtr Strings(std::vector<const char*> texts) { return Scripting::StringVectorToArray(texts); }
ScriptingStringPtr S(const char* text) { return Scripting::NewStringUTF8(text); }

const char kRefused[] = "GcLeaderboard_Dispose: the leaderboard pointer does not name a live leaderboard; nothing was freed";

class GameCenterTest : public ScriptingTest
{
protected:
    void SetUp() override
    {
        ScriptingTest::SetUp();
        static bool declared = false;
        if (!declared)
        {
            declared = true;
            std::vector<ClassDecl> decls;
            decls.emplace_back("GameCenterTest.dll", "QueltEngine.SocialPlatforms.GameCenter", "GameCenterPlatform");
            ClassDecl& platform = decls.back();
            platform.Method<&AuthenticateCallbackWrapper>("AuthenticateCallbackWrapper");
            platform.Method<&TriggerResetAchievementCallback>("TriggerResetAchievementCallback");
            platform.Method<&TriggerFriendsCallbackWrapper>("TriggerFriendsCallbackWrapper");
            platform.Method<&TriggerAchievementDescriptionCallback>("TriggerAchievementDescriptionCallback");
            platform.Method<&AchievementCallbackWrapper>("AchievementCallbackWrapper");
            platform.Method<&ProgressCallbackWrapper>("ProgressCallbackWrapper");
            platform.Method<&ScoreCallbackWrapper>("ScoreCallbackWrapper");
            platform.Method<&ScoreLoaderCallbackWrapper>("ScoreLoaderCallbackWrapper");
            platform.Method<&TriggerUsersCallbackWrapper>("TriggerUsersCallbackWrapper");
            platform.Method<&LeaderboardCallbackWrapper>("LeaderboardCallbackWrapper");
            decls.emplace_back("GameCenterTest.dll", "QueltEngine.SocialPlatforms.GameCenter", "GcLeaderboard");
            scriptruntime::DeclareClasses(std::move(decls));
        }
        manager->AddSlot("QueltEngine.GameCenterModule.dll", scriptruntime::LoadAssembly("GameCenterTest.dll"), 2);
        CleanupGameCenterScriptingClasses();
        RegisterInternalCalls();
        ResetPlatform(false);
        GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
        g_Heard.clear();
        Captured().clear();
    }
    void TearDown() override
    {
        GameKit::CompletePendingOperations(false);
        GameKit::CompletePendingLoads(false);
        GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
        CleanupGameCenterScriptingClasses();
        ResetPlatform(false);
        ScriptingTest::TearDown();
    }
    static void ResetPlatform(bool available, GameKit::LocalPlayer player = {})
    {
        GameKit::SetLocalPlayerClassExists(available);
        GameKit::SetLocalPlayer(player);
        GameKit::SetAuthenticateHandler(nullptr);
        GameKit::TakeRecordedCalls();
    }
    ScriptingObjectPtr NewScriptObject(const char* className)
    {
        return Scripting::NewObject(FindScriptingClass("QueltEngine.GameCenterModule.dll", "QueltEngine.SocialPlatforms.GameCenter", className));
    }
};

// Each asynchronous call: what the service hears and which script method gets the outcome.
struct Operation
{
    const char* name;
    std::function<void(ScriptingObjectPtr callback)> call;
    GameKit::RecordedCall reaches;
    std::string reported; // without the outcome digit
};

std::vector<Operation> AsynchronousOperations()
{
    using O = ScriptingObjectPtr;
    return {
        {"LoadFriends", [](O cb) { Call<void (*)(O)>(Platform("LoadFriends(System.Object)"))(cb); }, {"loadFriends", {}},
            "TriggerFriendsCallbackWrapper callback "},
        {"InternalLoadAchievementDescriptions",
            [](O cb) { Call<void (*)(O)>(Platform("InternalLoadAchievementDescriptions(System.Object)"))(cb); },
            {"loadAchievementDescriptions", {}}, "TriggerAchievementDescriptionCallback callback "},
        {"InternalLoadAchievements", [](O cb) { Call<void (*)(O)>(Platform("InternalLoadAchievements(System.Object)"))(cb); },
            {"loadAchievements", {}}, "AchievementCallbackWrapper callback "},
        {"InternalReportProgress",
            [](O cb) {
                Call<void (*)(ScriptingStringPtr, double, O)>(Platform("InternalReportProgress(System.String,System.Double,System.Object)"))(
                    S("ach.first"), 50.5, cb);
            },
            {"reportProgress", {"ach.first", "50.500000"}}, "ProgressCallbackWrapper callback "},
        {"InternalReportProgress null id",
            [](O cb) {
                Call<void (*)(ScriptingStringPtr, double, O)>(Platform("InternalReportProgress(System.String,System.Double,System.Object)"))(
                    nullptr, 100.0, cb);
            },
            {"reportProgress", {"(null)", "100.000000"}}, "ProgressCallbackWrapper callback "},
        {"InternalReportScore",
            [](O cb) {
                Call<void (*)(int64_t, ScriptingStringPtr, O)>(Platform("InternalReportScore(System.Int64,System.String,System.Object)"))(
                    int64_t(1) << 40, S("board \"\xc3\xa9\""), cb);
            },
            {"reportScore", {"1099511627776", "board \"\xc3\xa9\""}}, "ScoreCallbackWrapper callback "},
        {"InternalReportScore null id",
            [](O cb) {
                Call<void (*)(int64_t, ScriptingStringPtr, O)>(Platform("InternalReportScore(System.Int64,System.String,System.Object)"))(
                    -7, nullptr, cb);
            },
            {"reportScore", {"-7", "(null)"}}, "ScoreCallbackWrapper callback "},
        {"InternalLoadScores",
            [](O cb) { Call<void (*)(ScriptingStringPtr, O)>(Platform("InternalLoadScores(System.String,System.Object)"))(nullptr, cb); },
            {"loadScores", {"(null)"}}, "ScoreLoaderCallbackWrapper callback "},
        {"Internal_LoadUsers",
            [](O cb) {
                Call<void (*)(ScriptingArrayPtr, O)>(Platform("Internal_LoadUsers(System.String[],System.Object)"))(
                    Strings({"G:1", "G:2"}), cb);
            },
            {"loadUsers", {"G:1", "G:2"}}, "TriggerUsersCallbackWrapper callback "},
        {"ResetAllAchievements", [](O) { Call<void (*)()>(Platform("ResetAllAchievements()"))(); }, {"resetAllAchievements", {}}, "reset "},
    };
}

TEST_F(GameCenterTest, WithoutGameCenterEveryCallReachesTheServiceAndFailsInTheMainThreadStep)
{
    Call<void (*)()>(Platform("Authenticate()"))();
    EXPECT_EQ(g_Heard, (Heard{"authenticate 0 GameCenter is not supported"})) << "answered at once";
    EXPECT_FALSE(Call<bool (*)()>(Platform("GetAuthenticated()"))());
    EXPECT_FALSE(Call<bool (*)()>(Platform("GetIsUnderage()"))());
    for (const char* name : {"Internal_UserName()", "Internal_UserID()"})
    {
        ScriptingStringPtr text = Call<ScriptingStringPtr (*)()>(Platform(name))();
        ASSERT_NE(text, nullptr) << name << ": an empty string, not null";
        EXPECT_EQ(ScriptingStringGetLength(text), 0) << name;
    }
    EXPECT_EQ(Call<ScriptingObjectPtr (*)()>(Platform("GetUserImage()"))(), nullptr);
    g_Heard.clear();

    ScriptingObjectPtr callback = NewScriptObject("GcLeaderboard");
    for (const Operation& op : AsynchronousOperations())
    {
        SCOPED_TRACE(op.name);
        op.call(callback);
        EXPECT_EQ(GameKit::TakeRecordedCalls(), Calls{op.reaches});
        EXPECT_TRUE(g_Heard.empty()) << "results wait for the main-thread step";
        GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
        EXPECT_EQ(g_Heard, Heard{op.reported + "0"});
        g_Heard.clear();
        GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
        EXPECT_TRUE(g_Heard.empty()) << "each result is handed over once";
    }

    // The switch and the views reach the service at once and report nothing.
    auto banner = Call<void (*)(bool)>(Platform("ShowDefaultAchievementBanner(System.Boolean)"));
    banner(true);
    EXPECT_TRUE(GameCenterScriptingGlue::GetShowDefaultAchievementBanner());
    banner(false);
    EXPECT_FALSE(GameCenterScriptingGlue::GetShowDefaultAchievementBanner());
    Call<void (*)(ScriptingStringPtr, int32_t)>(Platform("ShowSpecificLeaderboardUI(System.String,System.Int32)"))(S("weekly"), 1);
    Call<void (*)(ScriptingStringPtr, int32_t)>(Platform("ShowSpecificLeaderboardUI(System.String,System.Int32)"))(nullptr, 0);
    Call<void (*)()>(Platform("Internal_ShowLeaderboardUI()"))();
    Call<void (*)()>(Platform("Internal_ShowAchievementsUI()"))();
    EXPECT_EQ(GameKit::TakeRecordedCalls(), (Calls{
                                                 {"showDefaultAchievementBanner", {"true"}},
                                                 {"showDefaultAchievementBanner", {"false"}},
                                                 {"showLeaderboardUI", {"weekly", "1"}},
                                                 {"showLeaderboardUI", {"(null)", "0"}},
                                                 {"showLeaderboardUI", {"(null)", "2"}},
                                                 {"showAchievementsUI", {}},
                                             }));
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_TRUE(g_Heard.empty());
}

TEST_F(GameCenterTest, WithGameCenterResultsArriveWhenThePlatformFinishesFromAnyThread)
{
    ResetPlatform(true, GameKit::LocalPlayer{false, true, "Ren\xc3\xa9", "G:42"});
    EXPECT_TRUE(Call<bool (*)()>(Platform("GetIsUnderage()"))());
    EXPECT_EQ(Scripting::StringToCore(Call<ScriptingStringPtr (*)()>(Platform("Internal_UserName()"))()), core::string("Ren\xc3\xa9"));
    EXPECT_EQ(Scripting::StringToCore(Call<ScriptingStringPtr (*)()>(Platform("Internal_UserID()"))()), core::string("G:42"));

    // Not yet authenticated: the platform's handler answers later, on its own thread.
    auto authenticate = Call<void (*)()>(Platform("Authenticate()"));
    authenticate();
    EXPECT_EQ(GameKit::TakeRecordedCalls(), (Calls{{"authenticate", {}}}));
    std::thread([] { GameKit::CompleteAuthentication(false, "cancelled"); }).join();
    EXPECT_TRUE(g_Heard.empty());
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_EQ(g_Heard, (Heard{"authenticate 0 cancelled"}));
    std::thread([] { GameKit::CompleteAuthentication(true, ""); }).join();
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_EQ(g_Heard.back(), "authenticate 1 <null>");
    EXPECT_TRUE(Call<bool (*)()>(Platform("GetAuthenticated()"))());
    // Already authenticated: answered at once.
    g_Heard.clear();
    authenticate();
    EXPECT_EQ(g_Heard, (Heard{"authenticate 1 <null>"}));
    EXPECT_TRUE(GameKit::TakeRecordedCalls().empty());
    g_Heard.clear();

    // Every operation waits for the platform; its callback is held while it waits.
    Heard expected;
    for (const Operation& op : AsynchronousOperations())
    {
        op.call(NewScriptObject("GcLeaderboard"));
        expected.push_back(op.reported + "1");
    }
    ScriptingGCCollect();
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_TRUE(g_Heard.empty());
    std::thread([] { GameKit::CompletePendingOperations(true); }).join();
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_EQ(g_Heard, expected) << "in the order asked, each with its callback alive";
}

TEST_F(GameCenterTest, LeaderboardRecordGoesFromCreateToDisposeAndRefusesUnknownPointers)
{
    ResetPlatform(true);
    auto loadScores = Call<LoadScoresCall>(kLoadScores);
    auto loading = Call<bool (*)(void*)>(kLoading);
    auto dispose = Call<void (*)(void*)>(kDispose);
    ScriptingObjectPtr leaderboard = NewScriptObject("GcLeaderboard");
    ScriptingGCHandle keepLeaderboard;
    keepLeaderboard.AcquireStrong(leaderboard); // the script side's own reference
    const size_t liveBefore = GcLeaderboard::LiveRecordCount();

    void* record = loadScores(leaderboard, nullptr, 1, 25, Strings({"G:1", "G:2"}), 0, 2, NewScriptObject("GcLeaderboard"));
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(GameKit::TakeRecordedCalls(), (Calls{{"createLeaderboardAndLoadScores", {"G:1", "G:2", "", "1", "25", "0", "2"}}}))
        << "a null identifier becomes the empty text; then range location, length, player scope, time scope";
    EXPECT_EQ(GcLeaderboard::ScriptObjectOf(record), leaderboard);
    EXPECT_TRUE(loading(record));
    EXPECT_EQ(GameKit::LiveLeaderboards(), 1);

    // The platform finishes the load on its own thread; script code hears it in the step.
    ScriptingGCCollect();
    std::thread([] { GameKit::CompletePendingLoads(true); }).join();
    EXPECT_FALSE(loading(record));
    EXPECT_TRUE(g_Heard.empty());
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_EQ(g_Heard, (Heard{"LeaderboardCallbackWrapper callback 1"}));

    dispose(record);
    EXPECT_EQ(GameKit::LiveLeaderboards(), 0) << "disposal released the platform leaderboard";
    EXPECT_EQ(GcLeaderboard::LiveRecordCount(), liveBefore);
    EXPECT_EQ(CountCaptured(kRefused), 0);

    // Disposed and forged pointers: nothing is read or freed. Null does nothing.
    for (void* pointer : {record, reinterpret_cast<void*>(uintptr_t(0xdeadbeef))})
    {
        EXPECT_FALSE(loading(pointer));
        EXPECT_EQ(GcLeaderboard::ScriptObjectOf(pointer), nullptr);
        Captured().clear();
        dispose(pointer);
        EXPECT_EQ(CountCaptured(kRefused), 1);
    }
    Captured().clear();
    dispose(nullptr);
    EXPECT_TRUE(Captured().empty());

    // A new record never takes a disposed one's value: a stale pointer cannot free it.
    void* next = loadScores(leaderboard, S("weekly"), 1, 10, nullptr, 1, 0, nullptr);
    EXPECT_EQ(GameKit::TakeRecordedCalls(), (Calls{{"createLeaderboardAndLoadScores", {"weekly", "1", "10", "1", "0"}}}));
    EXPECT_NE(next, record);
    dispose(record);
    EXPECT_TRUE(loading(next));
    // The record holds its script object weakly: once the script side lets go, it is collected.
    keepLeaderboard.Release();
    ScriptingGCCollect();
    EXPECT_EQ(GcLeaderboard::ScriptObjectOf(next), nullptr);
    dispose(next);
    EXPECT_EQ(GcLeaderboard::LiveRecordCount(), liveBefore);
    // A load still in flight keeps its disposed leaderboard until the platform finishes it.
    EXPECT_EQ(GameKit::LiveLeaderboards(), 1);
    GameKit::CompletePendingLoads(false);
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_EQ(g_Heard.back(), "LeaderboardCallbackWrapper none 0");
    EXPECT_EQ(GameKit::LiveLeaderboards(), 0);

    // Without Game Center no platform leaderboard is made: never loading, disposal frees the record alone.
    ResetPlatform(false);
    void* empty = loadScores(NewScriptObject("GcLeaderboard"), nullptr, 1, 10, nullptr, 0, 0, NewScriptObject("GcLeaderboard"));
    EXPECT_FALSE(loading(empty));
    GameCenterScriptingGlue::ExecuteGameCenterCallbacks();
    EXPECT_EQ(g_Heard.back(), "LeaderboardCallbackWrapper callback 0");
    dispose(empty);
    EXPECT_EQ(GcLeaderboard::LiveRecordCount(), liveBefore);
    EXPECT_EQ(GameKit::LiveLeaderboards(), 0);
}

TEST_F(GameCenterTest, TheModuleSetUpInstallsTheStepThatDeliversResults)
{
    EngineModuleRecord* module = FindEngineModuleRecord("GameCenter");
    ASSERT_NE(module, nullptr);
    ASSERT_NE(module->setup, nullptr);
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    table.callbacks[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks] = nullptr;
    module->setup();
    auto step = table.callbacks[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks];
    ASSERT_NE(step, nullptr);

    Call<void (*)()>(Platform("ResetAllAchievements()"))();
    EXPECT_TRUE(g_Heard.empty());
    step();
    EXPECT_EQ(g_Heard, (Heard{"reset 0"}));
    module->teardown();
    EXPECT_EQ(table.callbacks[kPlayerLoop_PostLateUpdate_ExecuteGameCenterCallbacks], nullptr);
}
} // namespace
