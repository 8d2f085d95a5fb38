#include "Runtime/Profiler/TimeSinceStartup.h"

#include <atomic>
#include <time.h>

namespace
{
double MonotonicSeconds()
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

struct StartupClock
{
    std::atomic<double (*)()> clock{&MonotonicSeconds};
    std::atomic<double> origin{-1.0};
    std::atomic<double> elapsedBeforeSwitch{0.0};
};

StartupClock& Clock()
{
    static StartupClock clock;
    return clock;
}
} // namespace

double GetTimeSinceStartup()
{
    StartupClock& c = Clock();
    const double now = c.clock.load(std::memory_order_acquire)();
    double origin = c.origin.load(std::memory_order_acquire);
    if (origin < 0.0)
    {
        double expected = -1.0;
        c.origin.compare_exchange_strong(expected, now, std::memory_order_acq_rel);
        origin = c.origin.load(std::memory_order_acquire);
    }
    return c.elapsedBeforeSwitch.load(std::memory_order_acquire) + (now - origin);
}

void SetTimeSinceStartupClock(double (*clock)())
{
    StartupClock& c = Clock();
    const double elapsed = GetTimeSinceStartup();
    c.clock.store(clock ? clock : &MonotonicSeconds, std::memory_order_release);
    c.elapsedBeforeSwitch.store(elapsed, std::memory_order_release);
    c.origin.store(-1.0, std::memory_order_release);
}
