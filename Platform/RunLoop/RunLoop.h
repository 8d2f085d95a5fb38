#pragma once
// The main run loop of the application-framework stand-in: a queue of posted
// work, work posted to run after a delay, cancellation, and waiting on a
// clock. Any thread may post; only the thread that runs the loop runs work.
#include "Platform/RunLoop/Clock.h"

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <utility>

namespace platform {

class RunLoop {
public:
    using Task = std::function<void()>;
    using TaskId = std::uint64_t; // 0 is never a valid id

    explicit RunLoop(Clock& clock = SystemClock::Instance());
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    // The process's main loop (system clock). The player's main runs it.
    static RunLoop& Main();

    Clock& GetClock() const { return m_Clock; }

    // Runs `task` on the loop after everything posted before it.
    TaskId Post(Task task);
    // Runs `task` once `delay` seconds have passed on the loop's clock; work
    // due at the same time runs in the order it was posted.
    TaskId PostAfter(double delaySeconds, Task task);
    // Removes work that has not started; false when it ran already or is unknown.
    bool Cancel(TaskId id);

    // Runs everything that was posted and due when the pass began, in due-time
    // then posting order; work posted by those tasks waits for the next pass,
    // so a task that re-posts itself cannot starve the loop. Returns the
    // number of tasks run.
    std::size_t RunUntilIdle();
    // Runs due work; when nothing is due, waits at most `maxWaitSeconds` for
    // work (on a manual clock: steps the clock to the next due time within
    // that span) and runs it. Returns the number of tasks run.
    std::size_t RunOnce(double maxWaitSeconds);
    // Runs the loop for `seconds` of clock time (on a manual clock: steps it
    // through every due time in order) or until Stop.
    void RunFor(double seconds);
    // Runs until Stop is called (from any thread, or from a task).
    void Run();
    void Stop();
    bool IsStopRequested() const;

    // Number of tasks waiting (due or not).
    std::size_t PendingCount() const;
    // The earliest due time of waiting work, or a negative value when none.
    double NextDueTime() const;

    bool IsRunningOnLoopThread() const;

private:
    struct Key {
        double due;
        TaskId id;
        bool operator<(const Key& o) const { return due < o.due || (due == o.due && id < o.id); }
    };
    bool PopDue(double now, TaskId lastId, Task& out);
    std::size_t WaitAndRun(double deadline);

    Clock& m_Clock;
    mutable std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::map<Key, Task> m_Tasks;
    std::map<TaskId, double> m_DueOf;
    TaskId m_NextId = 1;
    bool m_Stop = false;
    std::thread::id m_LoopThread;
};

} // namespace platform
