#include "Platform/RunLoop/RunLoop.h"

#include <algorithm>
#include <chrono>
#include <limits>

namespace platform {

RunLoop::RunLoop(Clock& clock) : m_Clock(clock) {}

RunLoop& RunLoop::Main()
{
    // Never destroyed: a transfer finishing on a worker thread after the
    // process's static destructors have run still posts into a live loop.
    static RunLoop& loop = *new RunLoop(SystemClock::Instance());
    return loop;
}

RunLoop::TaskId RunLoop::Post(Task task)
{
    return PostAfter(0.0, std::move(task));
}

RunLoop::TaskId RunLoop::PostAfter(double delaySeconds, Task task)
{
    if (!(delaySeconds > 0.0))
        delaySeconds = 0.0; // negative and NaN delays mean "as soon as possible"
    std::lock_guard<std::mutex> lock(m_Mutex);
    const TaskId id = m_NextId++;
    const double due = m_Clock.Now() + delaySeconds;
    m_Tasks.emplace(Key{due, id}, std::move(task));
    m_DueOf.emplace(id, due);
    m_Cond.notify_all();
    return id;
}

bool RunLoop::Cancel(TaskId id)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_DueOf.find(id);
    if (it == m_DueOf.end())
        return false;
    m_Tasks.erase(Key{it->second, id});
    m_DueOf.erase(it);
    return true;
}

bool RunLoop::PopDue(double now, TaskId lastId, Task& out)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto it = m_Tasks.begin();
    while (it != m_Tasks.end() && it->first.due <= now && it->first.id > lastId)
        ++it; // posted during this pass: left for the next one
    if (it == m_Tasks.end() || it->first.due > now)
        return false;
    out = std::move(it->second);
    m_DueOf.erase(it->first.id);
    m_Tasks.erase(it);
    return true;
}

std::size_t RunLoop::RunUntilIdle()
{
    TaskId lastId;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_LoopThread = std::this_thread::get_id();
        lastId = m_NextId - 1;
    }
    std::size_t count = 0;
    Task task;
    while (!IsStopRequested() && PopDue(m_Clock.Now(), lastId, task)) {
        task();
        task = nullptr;
        ++count;
    }
    return count;
}

std::size_t RunLoop::WaitAndRun(double deadline)
{
    if (m_Clock.IsManual()) {
        double next = NextDueTime();
        if (next < 0.0 && deadline == std::numeric_limits<double>::infinity()) {
            // Nothing will ever fall due by itself: wait for a post or Stop.
            std::unique_lock<std::mutex> lock(m_Mutex);
            m_Cond.wait(lock, [this] { return m_Stop || !m_Tasks.empty(); });
            if (m_Stop)
                return 0;
            next = m_Tasks.begin()->first.due;
        }
        m_Clock.AdvanceTo(next >= 0.0 && next <= deadline ? next : deadline);
        return RunUntilIdle();
    }
    {
        std::unique_lock<std::mutex> lock(m_Mutex);
        for (;;) {
            if (m_Stop)
                return 0;
            const double now = m_Clock.Now();
            double wakeAt = deadline;
            if (!m_Tasks.empty()) {
                const double due = m_Tasks.begin()->first.due;
                if (due <= now)
                    break;
                if (due < wakeAt)
                    wakeAt = due;
            }
            if (now >= wakeAt)
                break;
            if (wakeAt == std::numeric_limits<double>::infinity())
                m_Cond.wait(lock);
            else
                m_Cond.wait_for(lock, std::chrono::duration<double>(std::min(wakeAt - now, 3600.0)));
        }
    }
    return RunUntilIdle();
}

std::size_t RunLoop::RunOnce(double maxWaitSeconds)
{
    std::size_t ran = RunUntilIdle();
    if (ran > 0 || IsStopRequested())
        return ran;
    return WaitAndRun(m_Clock.Now() + (maxWaitSeconds > 0.0 ? maxWaitSeconds : 0.0));
}

void RunLoop::RunFor(double seconds)
{
    const double end = m_Clock.Now() + (seconds > 0.0 ? seconds : 0.0);
    RunUntilIdle();
    while (!IsStopRequested() && m_Clock.Now() < end)
        WaitAndRun(end);
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = false;
}

void RunLoop::Run()
{
    while (!IsStopRequested())
        WaitAndRun(std::numeric_limits<double>::infinity());
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = false;
}

void RunLoop::Stop()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Stop = true;
    m_Cond.notify_all();
}

bool RunLoop::IsStopRequested() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Stop;
}

std::size_t RunLoop::PendingCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Tasks.size();
}

double RunLoop::NextDueTime() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Tasks.empty() ? -1.0 : m_Tasks.begin()->first.due;
}

bool RunLoop::IsRunningOnLoopThread() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_LoopThread == std::this_thread::get_id();
}

} // namespace platform
