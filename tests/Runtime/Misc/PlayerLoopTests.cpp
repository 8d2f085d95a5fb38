#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Input/TimeManagerFixture.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerLoop.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Trace;
std::vector<std::string> g_Errors;
void CaptureLog(const LogEntry& entry, LogType, bool) { g_Errors.push_back(entry.message); }

void PlayerUpdateTime()
{
    GetTimeManager().FrameTimingHook(kFrameTimingTimeUpdate);
    GetTimeManager().Update();
}
void FixedSystem() { g_Trace.push_back("fixed@" + std::to_string(GetTimeManager().GetActiveTime().time)); }
void UpdateSystem() { g_Trace.push_back(GetTimeManager().IsInFixedTimeStep() ? "update-in-fixed" : "update"); }
void LateSystem() { g_Trace.push_back("late"); }
void Recurse() { PlayerLoop(); }

class PlayerLoopTest : public TimeManagerFixture
{
protected:
    void SetUp() override
    {
        TimeManagerFixture::SetUp();
        PlayerLoopSlotTable& t = GetPlayerLoopSlotTable();
        t.callbacks[kPlayerLoop_Initialization_PlayerUpdateTime] = PlayerUpdateTime;
        t.callbacks[kPlayerLoop_FixedUpdate_ScriptRunBehaviourFixedUpdate] = FixedSystem;
        t.callbacks[kPlayerLoop_Update_ScriptRunBehaviourUpdate] = UpdateSystem;
        t.callbacks[kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate] = LateSystem;
        g_Trace.clear();
    }
    void TearDown() override
    {
        PlayerLoopSlotTable& t = GetPlayerLoopSlotTable();
        for (auto& c : t.callbacks)
            c = nullptr;
        ReleaseLoopDescriptions();
        TimeManagerFixture::TearDown();
    }
    void Frame(double real)
    {
        Now() += real;
        PlayerLoop();
    }
};
} // namespace

TEST_F(PlayerLoopTest, DefaultDescriptionShape)
{
    Frame(0.01);
    const PlayerLoopDescription& d = GetDefaultPlayerLoopDescription();
    ASSERT_EQ(d.size(), 118u);
    EXPECT_EQ(d[0].subtreeCount, 117u);
    const uint64_t expected[] = {5, 31, 12, 9, 4, 9, 40};
    size_t cursor = 1;
    for (int p = 0; p < 7; ++p)
    {
        EXPECT_EQ(d[cursor].subtreeCount, expected[p]) << p;
        EXPECT_EQ(d[cursor].loopCondition != nullptr, p == kPlayerLoopPhase_FixedUpdate);
        cursor += 1 + d[cursor].subtreeCount;
    }
    EXPECT_EQ(d[1 + 1].updateSlot, &GetPlayerLoopSlotTable().callbacks[0]);
}

TEST_F(PlayerLoopTest, FixedUpdateRunsOncePerDueStepInPhaseOrder)
{
    Frame(0.01); // first frame after reset: one fixed pass at time 0
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"fixed@0.000000", "update", "late"}));
    g_Trace.clear();
    Frame(0.01); // pause step: time 0.02, one due step
    Frame(0.06); // time 0.08: three due steps (0.04, 0.06, 0.08)
    const std::vector<std::string> expected = {"fixed@0.020000", "update", "late",
                                               "fixed@0.040000", "fixed@0.060000", "fixed@0.080000", "update", "late"};
    EXPECT_EQ(g_Trace, expected);
}

TEST_F(PlayerLoopTest, SlotsChangedAfterBuildTakeEffectAndRecursionIsRefused)
{
    Frame(0.01);
    g_Trace.clear();
    PlayerLoopSlotTable& t = GetPlayerLoopSlotTable();
    t.callbacks[kPlayerLoop_PreLateUpdate_ScriptRunBehaviourLateUpdate] = nullptr;
    t.callbacks[kPlayerLoop_PostLateUpdate_ProfilerEndFrame] = Recurse;
    RegisterLogCallback(CaptureLog);
    g_Errors.clear();
    Frame(0.0);
    UnregisterLogCallback(CaptureLog);
    ASSERT_FALSE(g_Trace.empty());
    EXPECT_EQ(g_Trace.back(), "update"); // the cleared late-update slot is skipped
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_NE(g_Errors[0].find("the PlayerLoop internal function has been called recursively"), std::string::npos);
    g_Trace.clear();
    Frame(0.0); // the guard was cleared: the next frame runs
    EXPECT_EQ(g_Trace.back(), "update");
}

namespace
{
void Marker() { g_Trace.push_back("script-loop"); }
PlayerLoopCallback g_MarkerSlot = Marker;
} // namespace

TEST_F(PlayerLoopTest, PendingDescriptionSwapsInAndQuitRevertsToDefault)
{
    auto publish = [] {
        PlayerLoopDescription& buffer = GetPlayerLoopScriptBufferForPublishing();
        buffer.resize(2);
        buffer[0].subtreeCount = 1;
        buffer[1].updateSlot = &g_MarkerSlot;
        SetPendingPlayerLoopDescription(buffer.data());
    };
    publish(); // before the first frame: the default replaces it
    Frame(0.01);
    EXPECT_EQ(GetCurrentPlayerLoopRoot(), GetDefaultPlayerLoopDescription().data());
    publish();
    g_Trace.clear();
    Frame(0.01);
    EXPECT_EQ(g_Trace, (std::vector<std::string>{"script-loop"}));
    GetGlobalCallbacks().playerQuit.Invoke();
    g_Trace.clear();
    Frame(0.01);
    EXPECT_EQ(g_Trace.back(), "late");
}

TEST_F(PlayerLoopTest, WorldPlayingIsCachedForTheFrame)
{
    static bool seen = false;
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_Update_ScriptRunDelayedTasks] = [] {
        LeavePlayingWorld();
        seen = IsWorldPlayingThisFrame();
    };
    Frame(0.01);
    EXPECT_TRUE(seen);
    Frame(0.01);
    EXPECT_FALSE(IsWorldPlayingThisFrame());
}
