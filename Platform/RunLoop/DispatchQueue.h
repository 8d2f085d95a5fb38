#pragma once
// Background queues of the stand-in: a serial queue runs its work in order on
// one named thread; a concurrent queue spreads work over a few threads.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace platform {

class DispatchQueue {
public:
    using Task = std::function<void()>;

    // threads == 1 makes a serial queue.
    explicit DispatchQueue(std::string label, unsigned threads = 1);
    ~DispatchQueue(); // finishes queued work, then joins
    DispatchQueue(const DispatchQueue&) = delete;
    DispatchQueue& operator=(const DispatchQueue&) = delete;

    // The shared concurrent queue for background work ("global queue").
    static DispatchQueue& Global();

    const std::string& Label() const { return m_Label; }
    void Async(Task task);
    // Runs `task` on the queue and waits for it. Calling it from the queue's
    // own thread runs the task at once instead of deadlocking.
    void Sync(Task task);
    // Waits until everything queued so far has run.
    void WaitIdle();
    bool IsCurrent() const;

private:
    void Worker(unsigned index);

    std::string m_Label;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::condition_variable m_IdleCond;
    std::deque<Task> m_Tasks;
    unsigned m_Busy = 0;
    bool m_Quit = false;
    std::vector<std::thread> m_Threads;
};

} // namespace platform
