#include "Platform/RunLoop/Timer.h"

#include <cmath>

namespace platform {

std::shared_ptr<Timer> Timer::Schedule(RunLoop& loop, double interval, bool repeats, Callback callback)
{
    std::shared_ptr<Timer> timer(new Timer(loop, interval, repeats, std::move(callback)));
    timer->m_FireDate = loop.GetClock().Now() + timer->m_Interval;
    timer->Arm();
    return timer;
}

Timer::Timer(RunLoop& loop, double interval, bool repeats, Callback callback)
    : m_Loop(loop)
    , m_Interval(interval > 0.0001 ? interval : 0.0001) // like the platform: no busy timers
    , m_Repeats(repeats)
    , m_Callback(std::move(callback))
{
}

void Timer::Arm()
{
    std::weak_ptr<Timer> weak = weak_from_this();
    const double delay = m_FireDate - m_Loop.GetClock().Now();
    m_Pending = m_Loop.PostAfter(delay, [weak] {
        if (auto self = weak.lock())
            self->Fire();
    });
}

void Timer::Fire()
{
    m_Pending = 0;
    if (!m_Valid)
        return;
    auto keepAlive = shared_from_this(); // the callback may drop the last owner
    if (m_Repeats) {
        const double now = m_Loop.GetClock().Now();
        double next = m_FireDate + m_Interval;
        if (next <= now) // skip the ticks missed while the loop was busy
            next = m_FireDate + m_Interval * (std::floor((now - m_FireDate) / m_Interval) + 1.0);
        m_FireDate = next;
    } else {
        m_Valid = false;
    }
    m_Callback(*this);
    if (m_Repeats && m_Valid && m_Pending == 0)
        Arm();
}

void Timer::Invalidate()
{
    m_Valid = false;
    if (m_Pending != 0) {
        m_Loop.Cancel(m_Pending);
        m_Pending = 0;
    }
}

DisplayLink::DisplayLink(RunLoop& loop, Callback callback, int maximumFramesPerSecond)
    : m_Loop(loop)
    , m_Callback(std::move(callback))
    , m_Maximum(maximumFramesPerSecond > 0 ? maximumFramesPerSecond : 60)
{
    Restart();
}

DisplayLink::~DisplayLink()
{
    Invalidate();
}

double DisplayLink::EffectiveFramesPerSecond() const
{
    if (m_Preferred <= 0 || m_Preferred >= m_Maximum)
        return m_Maximum;
    // Fire on every n-th refresh of the screen's grid.
    const int every = static_cast<int>(std::lround(double(m_Maximum) / m_Preferred));
    return double(m_Maximum) / (every > 0 ? every : 1);
}

void DisplayLink::SetPreferredFramesPerSecond(int fps)
{
    if (fps == m_Preferred)
        return;
    m_Preferred = fps;
    if (IsValid())
        Restart();
}

void DisplayLink::SetPaused(bool paused)
{
    if (paused == m_Paused)
        return;
    m_Paused = paused;
    if (IsValid())
        Restart();
}

void DisplayLink::Invalidate()
{
    m_Installed = false;
    if (m_Timer) {
        m_Timer->Invalidate();
        m_Timer.reset();
    }
}

void DisplayLink::Restart()
{
    if (m_Timer) {
        m_Timer->Invalidate();
        m_Timer.reset();
    }
    if (m_Paused || !m_Installed)
        return;
    m_Timer = Timer::Schedule(m_Loop, 1.0 / EffectiveFramesPerSecond(), true, [this](Timer&) {
        m_Timestamp = m_Loop.GetClock().Now();
        ++m_Frames;
        m_Callback(*this);
    });
}

} // namespace platform
