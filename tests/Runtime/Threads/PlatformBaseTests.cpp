#include <gtest/gtest.h>

#include "PlatformDependent/iPhonePlayer/Base/PlatformBase.h"

using PlatformBaseInternal::WallTime;

TEST(PlatformBase, UptimeBorrowsASecondForNegativeMicroseconds)
{
    EXPECT_DOUBLE_EQ(PlatformBaseInternal::UptimeSeconds(WallTime{105, 100000}, WallTime{100, 300000}), 4.8);
    EXPECT_DOUBLE_EQ(PlatformBaseInternal::UptimeSeconds(WallTime{105, 500000}, WallTime{100, 250000}), 5.25);
}

namespace
{
int s_BootReads = 0;
WallTime CountingBootTime()
{
    ++s_BootReads;
    return WallTime{1000, 0};
}
}

TEST(PlatformBase, BootTimeIsReReadOnlyAfterThirtyThreeMilliseconds)
{
    PlatformBaseInternal::SampleUptime(WallTime{5000, 0}, CountingBootTime);
    s_BootReads = 0;
    PlatformBaseInternal::SampleUptime(WallTime{5000, 10000}, CountingBootTime); // 10 ms later
    EXPECT_EQ(s_BootReads, 0);
    double uptime = PlatformBaseInternal::SampleUptime(WallTime{5000, 50000}, CountingBootTime); // 40 ms later
    EXPECT_EQ(s_BootReads, 1);
    EXPECT_DOUBLE_EQ(uptime, 4000.05);
}

TEST(PlatformBase, TicksAndTimeSinceStartAdvance)
{
    MachTimebase timebase = GetMachTimebase();
    EXPECT_GT(timebase.numer, 0u);
    EXPECT_DOUBLE_EQ(GetMachTickFactor(), (double)timebase.numer / timebase.denom);
    uint64_t a = GetMachAbsoluteTime();
    uint64_t b = GetMachAbsoluteTime();
    EXPECT_GE(b, a);
    double t = GetTimeSinceStartWithSleep();
    EXPECT_GE(t, 0.0);
    EXPECT_LT(t, 3600.0);
}

TEST(PlatformBase, ThreadLocalKeysHoldPerThreadValues)
{
    PlatformThreadLocalKeyHandle key = PlatformThreadLocalKey::Create();
    int value = 5;
    PlatformThreadLocalKey::SetValue(key, &value);
    EXPECT_EQ(PlatformThreadLocalKey::GetValue(key), &value);
    PlatformThreadLocalKey::Destroy(key);
}

TEST(PlatformBase, FatalPlatformErrorAborts)
{
    EXPECT_DEATH(PlatformFatalError(0x1000001), "Fatal platform error 0x1000001");
}

#include <stdexcept>
#include <thread>

TEST(PlatformBase, UncaughtExceptionsAreLoggedBeforeTheProcessEnds)
{
    EXPECT_DEATH(
        {
            InstallUncaughtExceptionLogger();
            // An exception leaving a thread's function reaches the runtime uncaught.
            std::thread([] { throw std::runtime_error("boom"); }).join();
        },
        "Uncaught exception: .*runtime_error.*: boom");
}
