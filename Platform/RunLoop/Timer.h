#pragma once
// Timers and the display link of the application-framework stand-in, both
// driven by a RunLoop and its clock.
#include "Platform/RunLoop/RunLoop.h"

#include <functional>
#include <memory>

namespace platform {

// A timer fires on its run loop after `interval` seconds, once or repeatedly.
// A repeating timer keeps its schedule (fire times are start + n * interval);
// fire times that passed while the loop was busy are skipped, not replayed.
class Timer : public std::enable_shared_from_this<Timer> {
public:
    using Callback = std::function<void(Timer&)>;

    static std::shared_ptr<Timer> Schedule(RunLoop& loop, double interval, bool repeats, Callback callback);

    void Invalidate();
    bool IsValid() const { return m_Valid; }
    double Interval() const { return m_Interval; }
    // Fire time of the next tick (clock seconds).
    double FireDate() const { return m_FireDate; }

private:
    Timer(RunLoop& loop, double interval, bool repeats, Callback callback);
    void Arm();
    void Fire();

    RunLoop& m_Loop;
    double m_Interval;
    bool m_Repeats;
    Callback m_Callback;
    bool m_Valid = true;
    double m_FireDate = 0.0;
    RunLoop::TaskId m_Pending = 0;
};

// Calls its target once per display refresh. The refresh grid is the screen's
// maximum rate; the link fires on the refresh closest to its preferred rate
// (0 or less: every refresh). A paused link restarts its schedule on resume.
class DisplayLink {
public:
    using Callback = std::function<void(DisplayLink&)>;

    DisplayLink(RunLoop& loop, Callback callback, int maximumFramesPerSecond = 60);
    ~DisplayLink();
    DisplayLink(const DisplayLink&) = delete;
    DisplayLink& operator=(const DisplayLink&) = delete;

    void SetPreferredFramesPerSecond(int fps);
    int PreferredFramesPerSecond() const { return m_Preferred; }
    int MaximumFramesPerSecond() const { return m_Maximum; }
    // The rate the link actually fires at.
    double EffectiveFramesPerSecond() const;

    void SetPaused(bool paused);
    bool IsPaused() const { return m_Paused; }
    // Removes the link from its run loop for good.
    void Invalidate();
    bool IsValid() const { return m_Installed; }

    // Time of the refresh that fired last, its successor, and one frame's span.
    double Timestamp() const { return m_Timestamp; }
    double TargetTimestamp() const { return m_Timestamp + Duration(); }
    double Duration() const { return 1.0 / EffectiveFramesPerSecond(); }
    std::uint64_t FrameCount() const { return m_Frames; }

private:
    void Restart();

    RunLoop& m_Loop;
    Callback m_Callback;
    int m_Maximum;
    int m_Preferred = 0;
    bool m_Paused = false;
    double m_Timestamp = 0.0;
    std::uint64_t m_Frames = 0;
    bool m_Installed = true;
    std::shared_ptr<Timer> m_Timer;
};

} // namespace platform
