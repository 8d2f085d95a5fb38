#include "Platform/RunLoop/Clock.h"

#include <time.h>

namespace platform {

double SystemClock::Now() const
{
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) * 1e-9;
}

SystemClock& SystemClock::Instance()
{
    // Never destroyed: transfer and queue threads that outlive the process's
    // static destructors still read the time.
    static SystemClock& clock = *new SystemClock();
    return clock;
}

void ManualClock::AdvanceTo(double t)
{
    double cur = m_Now.load(std::memory_order_acquire);
    // Time never runs backwards.
    while (t > cur && !m_Now.compare_exchange_weak(cur, t, std::memory_order_acq_rel)) {}
}

} // namespace platform
