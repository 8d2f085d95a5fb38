#pragma once
// A one-word reader-writer spin lock: 0 free, a positive value counts the
// readers, -15 marks the writer. Readers exclude the writer, the writer
// excludes everyone; no fairness. Guards short sections only (allocator
// statistics, runtime statics).
#include <atomic>
#include <cstdint>
#include <sched.h>

class ReadWriteSpinLock
{
public:
    static constexpr int64_t kWriterValue = -15;

    void ReadLock()
    {
        int64_t expected = 0;
        if (m_Value.compare_exchange_strong(expected, 1, std::memory_order_acquire, std::memory_order_relaxed))
            return;
        for (;;)
        {
            if (expected == kWriterValue)
            {
                SpinWhileWriter();
                expected = 0;
            }
            if (m_Value.compare_exchange_weak(expected, expected + 1, std::memory_order_acquire,
                                              std::memory_order_relaxed))
                return;
        }
    }

    void ReadUnlock() { m_Value.fetch_sub(1, std::memory_order_release); }

    void WriteLock()
    {
        int spins = 0;
        for (;;)
        {
            int64_t expected = 0;
            if (m_Value.compare_exchange_weak(expected, kWriterValue, std::memory_order_acquire,
                                              std::memory_order_relaxed))
                return;
            Pause(spins);
        }
    }

    void WriteUnlock() { m_Value.store(0, std::memory_order_release); }

    // Current word, for tests and assertions.
    int64_t GetValue() const { return m_Value.load(std::memory_order_relaxed); }

    class AutoReadLock
    {
    public:
        explicit AutoReadLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.ReadLock(); }
        ~AutoReadLock() { m_Lock.ReadUnlock(); }

    private:
        ReadWriteSpinLock& m_Lock;
    };

    class AutoWriteLock
    {
    public:
        explicit AutoWriteLock(ReadWriteSpinLock& lock) : m_Lock(lock) { m_Lock.WriteLock(); }
        ~AutoWriteLock() { m_Lock.WriteUnlock(); }

    private:
        ReadWriteSpinLock& m_Lock;
    };

private:
    static void Pause(int& spins)
    {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
        if (++spins >= 100)
        {
            spins = 0;
            sched_yield();
        }
    }

    void SpinWhileWriter()
    {
        int spins = 0;
        while (m_Value.load(std::memory_order_relaxed) == kWriterValue)
            Pause(spins);
    }

    std::atomic<int64_t> m_Value{0};
};
