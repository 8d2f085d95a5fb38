#pragma once
// A semaphore whose count never rises above a cap: signalling n wakes at most
// the waiters that the rise releases, so repeated wake-ups of idle workers
// cannot pile up credit. A negative count is the number of blocked waiters.
#include "Runtime/Threads/Semaphore.h"

#include <algorithm>
#include <atomic>
#include <cstdint>

class CappedSemaphore
{
public:
    explicit CappedSemaphore(int64_t cap) : m_Cap(cap) {}

    void Signal(int n = 1)
    {
        if (n <= 0)
            return;
        int32_t count = m_Count.load(std::memory_order_relaxed);
        int32_t raised;
        do
        {
            if (count >= m_Cap)
                return;
            raised = int32_t(std::min<int64_t>(int64_t(count) + n, m_Cap));
        } while (!m_Count.compare_exchange_weak(count, raised, std::memory_order_acq_rel, std::memory_order_relaxed));
        // Waiters released: those counted below zero that the rise covers.
        const int32_t release = std::min(raised, int32_t(0)) - std::min(count, int32_t(0));
        for (int32_t i = 0; i < release; ++i)
            m_Semaphore.Signal();
    }

    void WaitForSignal()
    {
        if (m_Count.fetch_sub(1, std::memory_order_acq_rel) <= 0)
            m_Semaphore.WaitForSignal();
    }

private:
    std::atomic<int32_t> m_Count{0};
    int64_t m_Cap;
    Semaphore m_Semaphore;
};
