#pragma once
// A running object model with a time manager in its manager slot, on a clock
// the test advances by hand.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Input/TimeManager.h"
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
        SetIsWorldPlaying(true);
        time = Object::Produce<TimeManager>();
        time->Reset();
        time->ResetTime(true);
        SetManagerInContext(kTimeManager, time);
    }
    void TearDown() override
    {
        SetManagerInContext(kTimeManager, nullptr);
        Object::Delete(time);
        CleanupObjectModel();
        SetTimeSinceStartupClock(nullptr);
    }

    TimeManager* time = nullptr;
};
