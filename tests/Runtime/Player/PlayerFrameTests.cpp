#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"

namespace
{
// A device that can be lost, recover or refuse to, and records what the
// player asked of it.
class FakeDevice : public GfxDeviceNull
{
public:
    bool valid = true;
    bool recovers = false;        // HandleInvalidState brings it back
    bool claimsRecovery = false;  // HandleInvalidState answers true but stays lost
    GfxPresentTiming timing = kGfxPresentAfterDraw;
    int recoveries = 0;
    std::vector<std::string> calls;

    bool IsValidState() override { return valid; }
    bool HandleInvalidState() override
    {
        ++recoveries;
        if (recovers)
            valid = true;
        return valid || claimsRecovery;
    }
    void BeginFrame() override
    {
        calls.push_back("begin");
        GfxDeviceNull::BeginFrame();
    }
    void EndFrame() override
    {
        calls.push_back("end");
        GfxDeviceNull::EndFrame();
    }
    void PresentFrame(int display) override
    {
        calls.push_back("present " + std::to_string(display));
        GfxDeviceNull::PresentFrame(display);
    }
    GfxPresentTiming GetPresentTiming() const override { return timing; }
    void EndGeometryJobs(int32_t count) override { calls.push_back("end graphics jobs " + std::to_string(count)); }
};

std::vector<std::string> g_Log;
void CaptureLog(const LogEntry& entry, LogType, bool)
{
    if (entry.mode & kLog)
        g_Log.push_back(entry.message);
}

PlayerLoopCallback RowSystem(PlayerLoopSlot slot)
{
    int count = 0;
    const PlayerLoopSystemRow* rows = GetPlayerLoopSystemRows(&count);
    for (int i = 0; i < count; ++i)
        if (rows[i].slot == slot)
            return rows[i].system;
    return nullptr;
}

std::vector<int> g_PresentHook;

struct FixedTime : IDelayedCallTimeSource
{
    double GetFixedTime() const override { return 1; }
    double GetDynamicTime() const override { return 1; }
    double GetCurTime() const override { return 1; }
    int GetFrameCount() const override { return 10; }
};
int g_EndOfFrameCalls = 0;
int CountEndOfFrameCall(Object*, void*)
{
    ++g_EndOfFrameCalls;
    return 0;
}

class PlayerFrameTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        InitializeObjectModel();
        settings = Object::Produce<PlayerSettings>();
        SetManagerInContext(kPlayerSettings, settings);
        device = new FakeDevice();
        SetGfxDevice(device);
        g_Log.clear();
        g_PresentHook.clear();
        RegisterLogCallback(&CaptureLog);
        RenderThisFrame() = true;
        SetFramePendingPresent(false);
        SetPresentRequested(false);
    }
    void TearDown() override
    {
        UnregisterLogCallback(&CaptureLog);
        ResetPlayerStateForTests();
        DestroyGfxDevice();
        SetManagerInContext(kPlayerSettings, nullptr);
        Object::Delete(settings);
        CleanupObjectModel();
        RenderThisFrame() = true;
    }
    PlayerSettings* settings = nullptr;
    FakeDevice* device = nullptr;
};
} // namespace

TEST_F(PlayerFrameTest, LostDeviceSkipsTheFrameWithOneLogEntry)
{
    device->valid = false;
    PlayerRenderFrame(true);
    EXPECT_EQ(g_Log, std::vector<std::string>{ "Skipped rendering frame because GfxDevice is in invalid state (device lost)" });
    EXPECT_TRUE(device->calls.empty());
    EXPECT_FALSE(GetFramePendingPresent());

    // A device that claims recovery but stays lost cannot hold the frame forever.
    g_Log.clear();
    device->claimsRecovery = true;
    PlayerRenderFrame(true);
    EXPECT_EQ(g_Log.size(), 1u);
    EXPECT_LE(device->recoveries, 5);
    EXPECT_TRUE(device->calls.empty());
}

TEST_F(PlayerFrameTest, RecoveredDeviceRendersAndPresentsTheFrame)
{
    device->valid = false;
    device->recovers = true;
    settings->m_ActiveColorSpace = 1;
    GetPlayerFrameHooks().present = [](int before) { g_PresentHook.push_back(before); };
    PlayerRenderFrame(true);
    EXPECT_TRUE(g_Log.empty());
    EXPECT_EQ(device->recoveries, 1);
    EXPECT_EQ(device->calls, (std::vector<std::string>{ "begin", "end", "present -1" }));
    EXPECT_TRUE(device->GetSRGBWrite());
    EXPECT_EQ(g_PresentHook, (std::vector<int>{ 1, 0 }));
    EXPECT_FALSE(GetFramePendingPresent());

    // Without presenting the frame waits for the present system.
    device->calls.clear();
    settings->m_ActiveColorSpace = 0;
    PlayerRenderFrame(false);
    EXPECT_EQ(device->calls, (std::vector<std::string>{ "begin", "end" }));
    EXPECT_FALSE(device->GetSRGBWrite());
    EXPECT_TRUE(GetFramePendingPresent());
}

TEST_F(PlayerFrameTest, FrameSystemsDoNothingWhileRenderingIsOff)
{
    static int s_EndOfFrame, s_PostPresent;
    s_EndOfFrame = s_PostPresent = 0;
    GetPlayerFrameHooks().endOfFrame = [] { ++s_EndOfFrame; };
    GetPlayerFrameHooks().postPresent = [] { ++s_PostPresent; };
    const PlayerLoopSlot frameSlots[] = { kPlayerLoop_PostLateUpdate_FinishFrameRendering,
                                          kPlayerLoop_PostLateUpdate_PlayerSendFrameComplete,
                                          kPlayerLoop_PostLateUpdate_PresentAfterDraw,
                                          kPlayerLoop_PostLateUpdate_PlayerSendFramePostPresent };
    // A call waiting for the end of the frame (a coroutine's WaitForEndOfFrame).
    FixedTime time;
    SetDelayedCallTimeSource(&time);
    DelayedCallManager* calls = Object::Produce<DelayedCallManager>();
    SetManagerInContext(kDelayedCallManager, calls);
    g_EndOfFrameCalls = 0;
    calls->CallDelayed(&CountEndOfFrameCall, settings->GetInstanceID(), nullptr, nullptr, kDelayedCallPassLate, 0, 0);

    RenderThisFrame() = false;
    for (PlayerLoopSlot slot : frameSlots)
    {
        ASSERT_NE(RowSystem(slot), nullptr);
        RowSystem(slot)();
    }
    EXPECT_TRUE(device->calls.empty());
    EXPECT_EQ(s_EndOfFrame + s_PostPresent + g_EndOfFrameCalls, 0);

    RenderThisFrame() = true;
    for (PlayerLoopSlot slot : frameSlots)
        RowSystem(slot)();
    EXPECT_EQ(device->calls, (std::vector<std::string>{ "begin", "end", "present -1" }));
    EXPECT_EQ(s_EndOfFrame, 1);
    EXPECT_EQ(s_PostPresent, 1);
    EXPECT_EQ(device->GetOpenGpuSamples(), 0);
    EXPECT_EQ(device->GetFrameStats().gpuSamples, 1u);
    EXPECT_EQ(g_EndOfFrameCalls, 1);
    SetManagerInContext(kDelayedCallManager, nullptr);
    Object::Delete(calls);
    SetDelayedCallTimeSource(nullptr);
}

TEST_F(PlayerFrameTest, PresentBeforeUpdatePresentsOnlyARenderedFrame)
{
    device->timing = kGfxPresentBeforeUpdate;
    PlayerLoopCallback presentBefore = RowSystem(kPlayerLoop_EarlyUpdate_PresentBeforeUpdate);
    PlayerLoopCallback resetStats = RowSystem(kPlayerLoop_EarlyUpdate_ResetFrameStatsAfterPresent);
    PlayerLoopCallback presentAfter = RowSystem(kPlayerLoop_PostLateUpdate_PresentAfterDraw);
    PlayerLoopCallback endFrame = RowSystem(kPlayerLoop_PostLateUpdate_ProfilerEndFrame);
    ASSERT_TRUE(presentBefore && resetStats && presentAfter && endFrame);

    presentBefore();
    EXPECT_TRUE(device->calls.empty());
    PlayerRenderFrame(false);
    device->calls.clear();
    presentBefore();
    presentBefore();    // the flag was cleared by the first present
    EXPECT_EQ(device->calls, std::vector<std::string>{ "present -1" });
    resetStats();
    EXPECT_EQ(device->GetFrameStats().presents, 0u);

    // After drawing, a pending present request is honoured once.
    device->calls.clear();
    SetPresentRequested(true);
    presentAfter();
    presentAfter();
    EXPECT_EQ(device->calls, std::vector<std::string>{ "present -1" });
    endFrame();
    EXPECT_EQ(device->GetFrameTimingsFinished(), 0u);
    device->timing = kGfxPresentAfterDraw;
    endFrame();
    EXPECT_EQ(device->GetFrameTimingsFinished(), 1u);
}

TEST(PlayerFrameNoDevice, RenderWithoutDeviceIsAQuietNoOp)
{
    ASSERT_FALSE(IsGfxDevice());
    SetFramePendingPresent(false);
    PlayerRenderFrame(true);
    EXPECT_FALSE(GetFramePendingPresent());
}

TEST(PlayerLoopInstall, EngineStartInstallsThePlayersSystems)
{
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_PresentAfterDraw] = nullptr;
    ResetEngineStepHooks();
    EngineStepHooks& h = GetEngineStepHooks();
    for (int step = 0; step < kEngineCoreStepCount; ++step)
        if (step != kEngineStepClassStartupAndPlayerLoop)
            h.core[step] = nullptr;
    ASSERT_TRUE(InitializeEngine());
    EXPECT_EQ(GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_PresentAfterDraw],
              RowSystem(kPlayerLoop_PostLateUpdate_PresentAfterDraw));
    ResetEngineStepHooks();
    ResetEngineStartupStateForTests();
}

TEST_F(PlayerFrameTest, GraphicsJobsEndWithTheFrameOnlyWhenThatIsTheirSyncPoint)
{
    PlayerRenderFrame(false);
    EXPECT_EQ(device->calls, (std::vector<std::string>{"begin", "end"})) << "default: after the script update";

    device->calls.clear();
    device->SetGraphicsJobsSyncPoint(kGraphicsJobsSyncPointEndOfFrame);
    PlayerRenderFrame(false);
    EXPECT_EQ(device->calls, (std::vector<std::string>{"begin", "end graphics jobs 0", "end"}));
}
