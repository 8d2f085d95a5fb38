#include "Platform/RunLoop/DispatchQueue.h"

#include <pthread.h>

namespace platform {

namespace {
thread_local const DispatchQueue* t_CurrentQueue = nullptr;
}

DispatchQueue::DispatchQueue(std::string label, unsigned threads) : m_Label(std::move(label))
{
    if (threads == 0)
        threads = 1;
    for (unsigned i = 0; i < threads; ++i)
        m_Threads.emplace_back([this, i] { Worker(i); });
}

DispatchQueue::~DispatchQueue()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Quit = true;
    }
    m_Cond.notify_all();
    for (auto& t : m_Threads)
        t.join();
}

DispatchQueue& DispatchQueue::Global()
{
    static DispatchQueue queue("global", 4);
    return queue;
}

void DispatchQueue::Async(Task task)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Tasks.push_back(std::move(task));
    }
    m_Cond.notify_one();
}

void DispatchQueue::Sync(Task task)
{
    if (IsCurrent()) {
        task();
        return;
    }
    std::mutex doneMutex;
    std::condition_variable doneCond;
    bool done = false;
    Async([&] {
        task();
        std::lock_guard<std::mutex> lock(doneMutex);
        done = true;
        doneCond.notify_all();
    });
    std::unique_lock<std::mutex> lock(doneMutex);
    doneCond.wait(lock, [&] { return done; });
}

void DispatchQueue::WaitIdle()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_IdleCond.wait(lock, [this] { return m_Tasks.empty() && m_Busy == 0; });
}

bool DispatchQueue::IsCurrent() const
{
    return t_CurrentQueue == this;
}

void DispatchQueue::Worker(unsigned index)
{
    t_CurrentQueue = this;
    std::string name = m_Label.substr(0, 15); // the kernel keeps 15 characters
    pthread_setname_np(pthread_self(), name.c_str());
    std::unique_lock<std::mutex> lock(m_Mutex);
    for (;;) {
        m_Cond.wait(lock, [this] { return m_Quit || !m_Tasks.empty(); });
        if (m_Tasks.empty()) // quitting, and everything queued has run
            return;
        Task task = std::move(m_Tasks.front());
        m_Tasks.pop_front();
        ++m_Busy;
        lock.unlock();
        task();
        task = nullptr;
        lock.lock();
        --m_Busy;
        if (m_Tasks.empty() && m_Busy == 0)
            m_IdleCond.notify_all();
    }
}

} // namespace platform
