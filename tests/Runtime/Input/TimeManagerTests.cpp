#include "Runtime/Input/TimeManagerFixture.h"
#include "Runtime/Logging/LogAssert.h"

#include <string>
#include <vector>

namespace
{
std::vector<std::string> g_Errors;
void CaptureLog(const LogEntry& entry, LogType, bool) { g_Errors.push_back(entry.message); }

class TimeManagerTest : public TimeManagerFixture
{
protected:
    // One frame of `real` seconds of wall-clock time.
    void Frame(double real)
    {
        Now() += real;
        time->Update();
    }
    int FixedPasses()
    {
        int n = 0;
        while (time->StepFixedTime())
            ++n;
        return n;
    }
};
} // namespace

TEST_F(TimeManagerTest, FirstFramesAfterResetThenWallClock)
{
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    EXPECT_EQ(time->GetFrameCount(), 0);

    Frame(0.05); // keeps time
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    Frame(0.05); // first frame after pause: 0.02 x scale
    EXPECT_NEAR(time->GetCurTime(), 0.02, 1e-7);
    EXPECT_FLOAT_EQ(time->GetDeltaTime(), 0.02f);
    Frame(0.05); // follows the wall clock from here
    EXPECT_NEAR(time->GetDeltaTime(), 0.05, 1e-6);
    EXPECT_NEAR(time->GetActiveTime().unscaledDeltaTime, 0.05, 1e-6);
    EXPECT_NEAR(time->GetDynamicTimeHolder().smoothDeltaTime, 0.05, 1e-6); // weight restarted after the pause step
}

TEST_F(TimeManagerTest, StallIsCappedAndFixedStepsFollow)
{
    Frame(0.01);
    EXPECT_EQ(FixedPasses(), 1); // the first pass runs at fixed time 0
    EXPECT_EQ(time->GetFixedTimeHolder().time, 0.0);
    Frame(0.01);
    Frame(2.0); // a 2 s stall
    EXPECT_NEAR(time->GetCurTime(), 0.02 + 0.33333334, 1e-6);
    EXPECT_EQ(FixedPasses(), 17);
    EXPECT_FALSE(time->IsInFixedTimeStep());
    EXPECT_EQ(time->GetActiveTime().time, time->GetDynamicTimeHolder().time); // frame values active again
}

TEST_F(TimeManagerTest, TimeScaleZeroHalfAndNegative)
{
    struct Case { float scale; double real; double expectedDelta; };
    for (const Case c : {Case{0.5f, 0.02, 0.01}, Case{0.0f, 0.02, 0.0}, Case{2.0f, 0.01, 0.02}})
    {
        time->ResetTime(true);
        time->SetTimeScale(c.scale);
        Frame(0.01);
        Frame(0.01);
        Frame(c.real);
        EXPECT_NEAR(time->GetDeltaTime(), c.expectedDelta, 1e-6) << c.scale;
        EXPECT_NEAR(time->GetActiveTime().unscaledDeltaTime, c.real, 1e-6) << c.scale;
    }
    RegisterLogCallback(CaptureLog);
    g_Errors.clear();
    time->SetTimeScale(-1.0f);
    UnregisterLogCallback(CaptureLog);
    EXPECT_EQ(time->GetTimeScale(), 2.0f);
    ASSERT_EQ(g_Errors.size(), 1u);
    EXPECT_EQ(g_Errors[0], "Time.timeScale is out of range. The value cannot be less than 0.0");
}

TEST_F(TimeManagerTest, CaptureDeltaTimeAdvancesExactly)
{
    time->SetTimeScale(2.0f);
    time->SetCaptureDeltaTime(0.1f);
    for (int i = 0; i < 3; ++i)
        Frame(i == 1 ? 5.0 : 0.001);
    EXPECT_NEAR(time->GetCurTime(), 3 * 0.2, 1e-6);
}

TEST_F(TimeManagerTest, SettersClampAndRaiseCaps)
{
    time->SetFixedDeltaTime(0.0f);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 0.0001f);
    time->SetFixedDeltaTime(100.0f);
    EXPECT_FLOAT_EQ(time->GetFixedDeltaTime(), 10.0f);
    EXPECT_GE(time->GetMaximumDeltaTime(), 10.0f);
    time->SetFixedDeltaTime(0.02f);
    time->SetMaximumDeltaTime(0.001f);
    EXPECT_FLOAT_EQ(time->GetMaximumDeltaTime(), 0.02f);
    time->SetMaximumParticleDeltaTime(0.001f);
    EXPECT_FLOAT_EQ(time->GetMaximumParticleDeltaTime(), 0.02f);
}

TEST_F(TimeManagerTest, LevelLoadResetsTimeSinceLevelLoad)
{
    Frame(0.01);
    Frame(0.01);
    Frame(0.5);
    time->DidFinishLoadingLevel();
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    Frame(0.1); // keeps time
    EXPECT_EQ(time->GetTimeSinceLevelLoad(), 0.0);
    Frame(0.1); // 0.02 x scale
    EXPECT_NEAR(time->GetTimeSinceLevelLoad(), 0.02, 1e-6);
}

namespace
{
uint64_t g_GCBudget = 0;
int g_GCCalls = 0;
bool GCEnabled() { return true; }
void Collect(uint64_t ns) { g_GCBudget = ns; ++g_GCCalls; }
const IncrementalGCHooks kGCHooks = {GCEnabled, Collect};
} // namespace

TEST_F(TimeManagerTest, SpareFrameTimeGoesToTheCollectorOnceTheHistoryIsFull)
{
    SetIncrementalGCHooks(&kGCHooks);
    g_GCCalls = 0;
    for (int i = 0; i < 120; ++i)
    {
        time->FrameTimingHook(kFrameTimingFrameStart);
        Frame(0.016);
        time->FrameTimingHook(kFrameTimingFrameEnd);
        if (i < 98)
            EXPECT_EQ(g_GCCalls, 0) << i;
    }
    SetIncrementalGCHooks(nullptr);
    EXPECT_GT(g_GCCalls, 0);
    EXPECT_GE(g_GCBudget, 1000000u);
}

TEST(TargetFrameRate, DefaultsToMinusOneAndTellsTheHost)
{
    static int32_t told = 12345;
    EXPECT_EQ(GetTargetFrameRate(), -1);
    SetTargetFrameRateChangedCallback([](int32_t v) { told = v; });
    SetTargetFrameRate(0);
    EXPECT_EQ(told, 0);
    SetTargetFrameRate(-7);
    EXPECT_EQ(GetTargetFrameRate(), -7);
    SetTargetFrameRateChangedCallback(nullptr);
    SetTargetFrameRate(-1);
}

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/Scripting/EngineRegistration.h"

TEST_F(TimeManagerTest, ScriptApiReadsAndWritesTheClocksThroughInternalCalls)
{
    RegisterInternalCalls();
    auto call = [](const char* name) { return scriptruntime::LookupInternalCall(name); };
    auto setScale = reinterpret_cast<void (*)(float)>(call("QueltEngine.Time::set_timeScale"));
    auto getScale = reinterpret_cast<float (*)()>(call("QueltEngine.Time::get_timeScale"));
    auto getFrames = reinterpret_cast<int32_t (*)()>(call("QueltEngine.Time::get_frameCount"));
    auto getDelta = reinterpret_cast<float (*)()>(call("QueltEngine.Time::get_deltaTime"));
    auto setTarget = reinterpret_cast<void (*)(int32_t)>(call("QueltEngine.Application::set_targetFrameRate"));
    auto getTarget = reinterpret_cast<int32_t (*)()>(call("QueltEngine.Application::get_targetFrameRate"));
    ASSERT_TRUE(setScale && getScale && getFrames && getDelta && setTarget && getTarget);
    setScale(0.5f);
    EXPECT_EQ(getScale(), 0.5f);
    Frame(0.02);
    Frame(0.02);
    Frame(0.02);
    EXPECT_EQ(getFrames(), 3);
    EXPECT_NEAR(getDelta(), 0.01f, 1e-6);
    setTarget(30);
    EXPECT_EQ(getTarget(), 30);
    setTarget(-1);
}
