#pragma once
// One POSIX thread behind a Thread object.
#include <atomic>
#include <cstdint>
#include <pthread.h>

class Thread;

class PlatformThread
{
public:
    // Creates the thread; false (and no thread) when the platform refuses.
    bool Create(Thread* thread, uint32_t stackSize, int processor);
    // Joins; returns the join status (0 when there was no thread).
    int Join(const Thread* thread);
    // Applies an engine priority (0-5) to the running thread.
    void UpdatePriority(Thread* thread);

    bool IsCreated() const { return m_Created.load(std::memory_order_acquire); }
    pthread_t GetHandle() const { return m_Handle; }
    int GetSchedulingPriority() const { return m_SchedulingPriority; }

private:
    static void* ThreadEntry(void* thread);

    pthread_t m_Handle{};
    std::atomic<bool> m_Created{false};
    // The thread's own id, recorded by the thread itself as it starts (the
    // handle may not be stored yet when the new thread first runs).
    std::atomic<pthread_t> m_RunningId{};
    int m_SchedulingPriority = 0;
    int m_Processor = -1;
};

// Engine priority (0 lowest ... 5 highest, 2 normal) <-> POSIX priority.
int MapThreadPriorityToPosix(int priority);
// The engine priority for a POSIX priority the scheduler reported, or -1 when
// the value has no engine counterpart (the priority then stays as it was).
int MapPosixPriorityToThreadPriority(int posixPriority);
