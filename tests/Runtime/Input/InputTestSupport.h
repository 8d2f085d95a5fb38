#pragma once
// An input manager and time manager in their context slots, driven by a manual
// clock at 60 frames per second.
#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Profiler/TimeSinceStartup.h"

inline double& InputTestNow()
{
    static double now = 1000.0;
    return now;
}

class InputTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        SetTimeSinceStartupClock([] { return InputTestNow(); });
        InitializeObjectModel();
        time = Object::Produce<TimeManager>();
        time->Reset();
        SetManagerInContext(kTimeManager, time);
        EnterPlayingWorld();
        input = Object::Produce<InputManager>();
        SetManagerInContext(kInputManager, input);
        // The first frames after a reset do not advance by the real time.
        for (int i = 0; i < 3; ++i)
            Tick();
    }
    void TearDown() override
    {
        LeavePlayingWorld();
        SetManagerInContext(kInputManager, nullptr);
        SetManagerInContext(kTimeManager, nullptr);
        Object::Delete(input);
        Object::Delete(time);
        CleanupObjectModel();
        SetTimeSinceStartupClock(nullptr);
    }
    void Tick()
    {
        InputTestNow() += 1.0 / 60.0;
        time->Update();
    }
    // One frame: the clock advances 1/60 s, the axes update, the frame's edges clear.
    void Frame()
    {
        Tick();
        ASSERT_NEAR(time->GetDeltaTime(), 1.0f / 60.0f, 1e-6f);
        input->ProcessInput();
        input->EndFrame();
    }

    TimeManager* time = nullptr;
    InputManager* input = nullptr;
};
