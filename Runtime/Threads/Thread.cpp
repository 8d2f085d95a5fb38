#include "Runtime/Threads/Thread.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <sched.h>

#include "Runtime/Allocator/CoreRuntimeLog.h"

namespace
{
// The thread that loads the library is the process's main thread until the
// engine's early start records it again.
pthread_t RecordLoadingThread()
{
    return pthread_self();
}
std::atomic<pthread_t> s_MainThreadId{RecordLoadingThread()};
}

Thread::Thread() = default;

Thread::~Thread() = default;

bool Thread::Run(EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    return StartPlatformThread(this, entry, userData, stackSize, processor);
}

bool StartPlatformThread(Thread* thread, Thread::EntryFunction entry, void* userData, uint32_t stackSize, int processor)
{
    thread->m_QuitRequested.store(false, std::memory_order_relaxed);
    thread->m_Entry = entry;
    thread->m_UserData = userData;
    thread->m_Running.store(true, std::memory_order_seq_cst);
    if (!thread->m_PlatformThread.Create(thread, stackSize, processor))
    {
        thread->m_Running.store(false, std::memory_order_seq_cst);
        CoreRuntimeLog(kCoreLogError, "./Runtime/Threads/Posix/PlatformThread.cpp", __LINE__,
                       "Could not create thread '%s'", thread->m_Name);
        return false;
    }
    return true;
}

int Thread::WaitForExit(bool signalQuit)
{
    if (m_Running.load(std::memory_order_acquire) && signalQuit)
        SignalQuit();
    int result = m_PlatformThread.Join(this);
    m_Running.store(false, std::memory_order_seq_cst);
    return result;
}

void Thread::SignalQuit()
{
    m_QuitRequested.store(true, std::memory_order_seq_cst);
}

void Thread::SetPriority(int priority)
{
    if (m_Priority.exchange(priority, std::memory_order_relaxed) == priority)
        return;
    if (m_Running.load(std::memory_order_acquire) && m_PlatformThread.IsCreated())
        m_PlatformThread.UpdatePriority(this);
}

void Thread::SetName(const char* name)
{
    if (name == nullptr)
        name = "";
    strncpy(m_Name, name, kMaxNameLength);
    m_Name[kMaxNameLength] = '\0';
}

void Thread::Sleep(double seconds)
{
    double whole = std::floor(seconds);
    timespec ts;
    ts.tv_sec = (time_t)whole;
    ts.tv_nsec = (long)((long long)((seconds - whole) * 1000000.0) * 1000);
    nanosleep(&ts, nullptr);
}

void Thread::YieldProcessor()
{
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

void Thread::YieldThread()
{
    sched_yield();
}

ThreadId Thread::GetCurrentThreadID()
{
    return pthread_self();
}

bool Thread::EqualsCurrentThreadID(ThreadId id)
{
    return pthread_equal(id, pthread_self()) != 0;
}

bool Thread::CurrentThreadIsMainThread()
{
    return pthread_equal(s_MainThreadId.load(std::memory_order_relaxed), pthread_self()) != 0;
}

void Thread::SetCurrentThreadAsMainThread()
{
    s_MainThreadId.store(pthread_self(), std::memory_order_relaxed);
}

ThreadId Thread::GetMainThreadID()
{
    return s_MainThreadId.load(std::memory_order_relaxed);
}
