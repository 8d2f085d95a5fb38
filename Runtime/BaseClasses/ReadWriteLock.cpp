#include "Runtime/BaseClasses/ReadWriteLock.h"

void ReadWriteLock::ReadLock()
{
    uint64_t old = m_Status.load(std::memory_order_relaxed);
    uint64_t next;
    do
    {
        next = Writers(old) > 0 ? old + kWaitingOne : old + kReaderOne;
    } while (!m_Status.compare_exchange_weak(old, next, std::memory_order_acquire, std::memory_order_relaxed));
    if (Writers(old) > 0)
        m_ReadSemaphore.WaitForSignal();
}

void ReadWriteLock::ReadUnlock()
{
    const uint64_t old = m_Status.fetch_sub(kReaderOne, std::memory_order_release);
    if (Readers(old) == 1 && Writers(old) > 0)
        m_WriteSemaphore.Signal();
}

void ReadWriteLock::WriteLock()
{
    const uint64_t old = m_Status.fetch_add(kWriterOne, std::memory_order_acquire);
    if (Readers(old) > 0 || Writers(old) > 0)
        m_WriteSemaphore.WaitForSignal();
}

void ReadWriteLock::WriteUnlock()
{
    uint64_t old = m_Status.load(std::memory_order_relaxed);
    uint64_t next;
    uint64_t waiting;
    do
    {
        next = old - kWriterOne;
        waiting = Waiting(old);
        if (waiting > 0)
            next = (next & ~(kCountMask << 21) & ~kCountMask) | waiting;
    } while (!m_Status.compare_exchange_weak(old, next, std::memory_order_release, std::memory_order_relaxed));
    if (waiting > 0)
        for (uint64_t i = 0; i < waiting; ++i)
            m_ReadSemaphore.Signal();
    else if (Writers(old) > 1)
        m_WriteSemaphore.Signal();
}
