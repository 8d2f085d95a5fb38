#pragma once
// A reader-writer lock: readers run together, a writer waits until the active
// readers leave, readers that arrive while a writer is registered wait. One
// packed 64-bit word holds the active readers (bits 0-20), the waiting readers
// (bits 21-41) and the writers (bit 42 up); waiters sleep on two semaphores.
#include <atomic>
#include <cstdint>

#include "Runtime/Threads/Semaphore.h"

class ReadWriteLock
{
public:
    void ReadLock();
    void ReadUnlock();
    void WriteLock();
    void WriteUnlock();

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteLock& l) : m_Lock(l) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }

    private:
        ReadWriteLock& m_Lock;
    };
    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteLock& l) : m_Lock(l) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }

    private:
        ReadWriteLock& m_Lock;
    };

private:
    static constexpr uint64_t kReaderOne = 1ull;
    static constexpr uint64_t kWaitingOne = 1ull << 21;
    static constexpr uint64_t kWriterOne = 1ull << 42;
    static constexpr uint64_t kCountMask = (1ull << 21) - 1;
    static uint64_t Readers(uint64_t s) { return s & kCountMask; }
    static uint64_t Waiting(uint64_t s) { return (s >> 21) & kCountMask; }
    static uint64_t Writers(uint64_t s) { return s >> 42; }

    std::atomic<uint64_t> m_Status{0};
    Semaphore m_ReadSemaphore;
    Semaphore m_WriteSemaphore;
};
