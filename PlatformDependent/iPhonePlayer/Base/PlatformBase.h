#pragma once
// Process-level services of the host layer: thread-local storage keys, the
// monotonic tick counter and its conversion, time since start that also counts
// the time the machine slept, the fatal platform error and the logger for
// exceptions that reach the runtime uncaught. Safe to call from any thread.
#include <cstdint>
#include <pthread.h>

typedef pthread_key_t PlatformThreadLocalKeyHandle;

namespace PlatformThreadLocalKey
{
// A new key without destructor; a fatal platform error (0x1000001) when the
// process has no key left.
PlatformThreadLocalKeyHandle Create();
void Destroy(PlatformThreadLocalKeyHandle key);
inline void* GetValue(PlatformThreadLocalKeyHandle key)
{
    return pthread_getspecific(key);
}
inline void SetValue(PlatformThreadLocalKeyHandle key, void* value)
{
    pthread_setspecific(key, value);
}
}

struct MachTimebase
{
    uint32_t numer;
    uint32_t denom;
};

// Nanoseconds per tick = numer / denom. Ticks come from the monotonic clock.
MachTimebase GetMachTimebase();
uint64_t GetMachAbsoluteTime();
// Nanoseconds per tick, computed at static initialisation.
double GetMachTickFactor();

// Seconds since the process started, from the wall clock minus the boot time,
// so that it keeps counting while the machine sleeps.
double GetTimeSinceStartWithSleep();

// Ends the process (abort).
[[noreturn]] void PlatformFatalError(uint32_t code);

// Installs the logger for exceptions that escape to the runtime: it prints
// "Uncaught exception: <type>: <what>" and hands over to the handler that was
// installed before.
void InstallUncaughtExceptionLogger();

namespace PlatformBaseInternal
{
struct WallTime
{
    int64_t seconds;
    int64_t microseconds;
};
// The uptime rule on explicit values (for tests): (now - boot) in seconds,
// borrowing a second when the microsecond difference is negative.
double UptimeSeconds(WallTime now, WallTime boot);
// The time-since-start step with an explicit wall time and a boot-time
// source; returns the uptime (not yet offset by the origin). Re-reads the boot
// time when at least 33001 microseconds passed since the last sample.
double SampleUptime(WallTime now, WallTime (*readBootTime)());
}
