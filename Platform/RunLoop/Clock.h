#pragma once
// Time source of the run-loop stand-in. The player runs on the monotonic
// system clock; tests use a manual clock that only moves when stepped, so
// delayed work, timers and display links are deterministic.
#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary fixed origin.
    virtual double Now() const = 0;
    // A manual clock never passes by itself: a run loop waiting on it steps it
    // to the next due time instead of sleeping.
    virtual bool IsManual() const { return false; }
    // Called by a run loop that waits on a manual clock.
    virtual void AdvanceTo(double t) {}
};

class SystemClock final : public Clock {
public:
    double Now() const override;
    static SystemClock& Instance();
};

class ManualClock final : public Clock {
public:
    explicit ManualClock(double start = 0.0) : m_Now(start) {}
    double Now() const override { return m_Now.load(std::memory_order_acquire); }
    bool IsManual() const override { return true; }
    void AdvanceTo(double t) override;
    void Advance(double dt) { AdvanceTo(Now() + dt); }

private:
    std::atomic<double> m_Now;
};

} // namespace platform
