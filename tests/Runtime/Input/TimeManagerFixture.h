#pragma once
// A running object model with a time manager in its manager slot, on a clock
// the test advances by hand.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Profiler/TimeSinceStartup.h"

#include <gtest/gtest.h>

class TimeManagerFixture : public ::testing::Test
{
protected:
    static double& Now()
    {
        static double now = 1000.0;
        return now;
    }
    static double FakeClock() { return Now(); }

    void SetUp() override
    {
        SetTimeSinceStartupClock(FakeClock);
        InitializeObjectModel();
        time = Object::Produce<TimeManager>();
        time->Reset();
        SetManagerInContext(kTimeManager, time);
        EnterPlayingWorld();
    }
    void TearDown() override
    {
        LeavePlayingWorld();
        SetManagerInContext(kTimeManager, nullptr);
        Object::Delete(time);
        CleanupObjectModel();
        SetTimeSinceStartupClock(nullptr);
    }

    TimeManager* time = nullptr;
};
