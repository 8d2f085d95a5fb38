#include "PlatformDependent/iPhonePlayer/Base/PlatformBase.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <sys/sysinfo.h>
#include <sys/time.h>
#include <typeinfo>
#include <cxxabi.h>

namespace PlatformThreadLocalKey
{
PlatformThreadLocalKeyHandle Create()
{
    pthread_key_t key;
    if (pthread_key_create(&key, nullptr) != 0)
        PlatformFatalError(0x1000001);
    return key;
}

void Destroy(PlatformThreadLocalKeyHandle key)
{
    pthread_key_delete(key);
}
}

MachTimebase GetMachTimebase()
{
    // The monotonic clock counts nanoseconds.
    return MachTimebase{1, 1};
}

uint64_t GetMachAbsoluteTime()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return (uint64_t)ts.tv_sec * 1000000000ull + (uint64_t)ts.tv_nsec;
}

static double ComputeTickFactor()
{
    MachTimebase timebase = GetMachTimebase();
    return (double)timebase.numer / (double)timebase.denom;
}
static const double s_TickFactor = ComputeTickFactor();

double GetMachTickFactor()
{
    return s_TickFactor;
}

namespace PlatformBaseInternal
{
// 128-bit pairs are read and written as one atomic value so that concurrent
// callers never see half of a pair.
static std::atomic<WallTime> s_LastSample{WallTime{0, 0}};
static std::atomic<WallTime> s_BootTime{WallTime{0, 0}};

double UptimeSeconds(WallTime now, WallTime boot)
{
    int64_t seconds = now.seconds - boot.seconds;
    int64_t micro = now.microseconds - boot.microseconds;
    if (micro < 0)
    {
        seconds -= 1;
        micro += 1000000;
    }
    return (double)seconds + (double)micro * 1e-6;
}

double SampleUptime(WallTime now, WallTime (*readBootTime)())
{
    WallTime last = s_LastSample.load();
    int64_t elapsed = (now.seconds - last.seconds) * 1000000 + (now.microseconds - last.microseconds);
    WallTime boot;
    if (elapsed >= 33001 || elapsed < 0)
    {
        boot = readBootTime();
        s_BootTime.store(boot);
    }
    else
    {
        boot = s_BootTime.load();
    }
    s_LastSample.store(now);
    return UptimeSeconds(now, boot);
}
}

// The boot time: the wall clock minus the time since boot including sleep.
static PlatformBaseInternal::WallTime ReadBootTime()
{
    timespec wall, boot;
    clock_gettime(CLOCK_REALTIME, &wall);
    clock_gettime(CLOCK_BOOTTIME, &boot);
    int64_t wallUs = (int64_t)wall.tv_sec * 1000000 + wall.tv_nsec / 1000;
    int64_t bootUs = (int64_t)boot.tv_sec * 1000000 + boot.tv_nsec / 1000;
    int64_t at = wallUs - bootUs;
    return PlatformBaseInternal::WallTime{at / 1000000, at % 1000000};
}

static double CurrentUptime()
{
    timeval tv;
    gettimeofday(&tv, nullptr);
    return PlatformBaseInternal::SampleUptime(PlatformBaseInternal::WallTime{tv.tv_sec, tv.tv_usec}, ReadBootTime);
}

double GetTimeSinceStartWithSleep()
{
    double uptime = CurrentUptime();
    static const double s_Origin = uptime;
    return uptime - s_Origin;
}

// Take the time origin at load.
[[maybe_unused]] static const double s_InitialTimeSinceStart = GetTimeSinceStartWithSleep();

void PlatformFatalError(uint32_t code)
{
    fprintf(stderr, "Fatal platform error 0x%x\n", code);
    fflush(stderr);
    abort();
}

static std::terminate_handler s_PreviousTerminateHandler = nullptr;

static void UncaughtExceptionLogger()
{
    if (std::exception_ptr current = std::current_exception())
    {
        const char* name = "unknown";
        const char* reason = "";
        std::type_info* type = abi::__cxa_current_exception_type();
        if (type)
            name = type->name();
        try
        {
            std::rethrow_exception(current);
        }
        catch (const std::exception& e)
        {
            reason = e.what();
        }
        catch (...)
        {
        }
        fprintf(stderr, "Uncaught exception: %s: %s\n\n", name, reason);
        fflush(stderr);
    }
    if (s_PreviousTerminateHandler)
        s_PreviousTerminateHandler();
    abort();
}

void InstallUncaughtExceptionLogger()
{
    std::terminate_handler previous = std::set_terminate(UncaughtExceptionLogger);
    if (previous != UncaughtExceptionLogger)
        s_PreviousTerminateHandler = previous;
}
