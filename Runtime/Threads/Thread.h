#pragma once
// Engine threads: one Thread object wraps one POSIX thread, names it, gives it
// its own "TempAlloc" stack allocator for its lifetime and maps the engine's
// six-step priority onto the scheduler. Also the calling thread's identity and
// the main-thread test.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <pthread.h>

#include "Runtime/Threads/Posix/PlatformThread.h"

typedef pthread_t ThreadId;

enum ThreadPriority
{
    kLowestPriority = 0,
    kBelowNormalPriority = 1,
    kNormalPriority = 2,
    kAboveNormalPriority = 3,
    kHighPriority = 4,
    kHighestPriority = 5,
};

class Thread
{
public:
    typedef void* (*EntryFunction)(void* userData);
    static constexpr size_t kDefaultTempMemorySize = 65536;
    static constexpr size_t kMaxNameLength = 63;

    Thread();
    // Does not join: call WaitForExit first.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // Starts the thread (StartPlatformThread); false when it could not be created.
    bool Run(EntryFunction entry, void* userData, uint32_t stackSize = 0, int processor = -1);
    // Raises the quit request first when signalQuit is true; joins; returns the join status.
    int WaitForExit(bool signalQuit = true);
    void SignalQuit();
    bool IsQuitSignaled() const { return m_QuitRequested.load(std::memory_order_acquire); }
    bool IsRunning() const { return m_Running.load(std::memory_order_acquire); }

    void SetPriority(int priority);
    int GetPriority() const { return m_Priority.load(std::memory_order_relaxed); }

    // Size of the thread's temporary-memory stack allocator.
    void SetTempMemorySize(size_t size) { m_TempMemorySize = size; }
    size_t GetTempMemorySize() const { return m_TempMemorySize; }

    // The name given to the platform thread when it starts (the platform keeps
    // at most 15 characters of it).
    void SetName(const char* name);
    const char* GetName() const { return m_Name; }

    PlatformThread& GetPlatformThread() { return m_PlatformThread; }
    ThreadId GetThreadId() const { return m_PlatformThread.GetHandle(); }

    static void Sleep(double seconds);
    static void YieldProcessor();
    static void YieldThread();
    static ThreadId GetCurrentThreadID();
    static bool EqualsCurrentThreadID(ThreadId id);
    static bool CurrentThreadIsMainThread();
    // Records the calling thread as the main thread (engine early start; the
    // library also records the thread that loads it).
    static void SetCurrentThreadAsMainThread();
    static ThreadId GetMainThreadID();

private:
    friend class PlatformThread;
    friend bool StartPlatformThread(Thread*, EntryFunction, void*, uint32_t, int);

    PlatformThread m_PlatformThread;
    void* m_UserData = nullptr;
    EntryFunction m_Entry = nullptr;
    std::atomic<bool> m_Running{false};
    std::atomic<bool> m_QuitRequested{false};
    std::atomic<int> m_Priority{kNormalPriority};
    size_t m_TempMemorySize = kDefaultTempMemorySize;
    char m_Name[kMaxNameLength + 1] = {};
};

// Clears the quit request, stores entry and user data, marks the thread running
// and creates the platform thread (stack size 0 = platform default). When the
// platform refuses, logs an error, clears running and returns false.
bool StartPlatformThread(Thread* thread, Thread::EntryFunction entry, void* userData, uint32_t stackSize, int processor);

inline bool CurrentThreadIsMainThread()
{
    return Thread::CurrentThreadIsMainThread();
}
