#include "Runtime/Threads/Posix/PlatformThread.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dlfcn.h>
#include <sched.h>

#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/Thread.h"

static const char* const kPlatformThreadFile = "./Runtime/Threads/Posix/PlatformThread.cpp";

int MapThreadPriorityToPosix(int priority)
{
    switch (priority)
    {
        case 0: return 15;
        case 1: return 20;
        case 2: return 25;
        case 3: return 25;
        case 4: return 35;
        case 5: return 45;
        default: return 25;
    }
}

int MapPosixPriorityToThreadPriority(int posixPriority)
{
    switch (posixPriority)
    {
        case 15: return 0;
        case 20: return 1;
        case 25: return 2;
        case 35: return 4;
        case 45: return 5;
        default: return -1;
    }
}

void* PlatformThread::ThreadEntry(void* argument)
{
    Thread* thread = static_cast<Thread*>(argument);
    thread->m_PlatformThread.m_RunningId.store(pthread_self(), std::memory_order_release);
    MemoryManager::ThreadInitialize(thread->m_TempMemorySize);

    if (thread->m_Name[0] != '\0')
    {
        typedef int (*SetNameFunction)(pthread_t, const char*);
        if (SetNameFunction setName = (SetNameFunction)dlsym(RTLD_DEFAULT, "pthread_setname_np"))
        {
            // The platform keeps 15 characters and refuses longer names.
            char shortName[16];
            strncpy(shortName, thread->m_Name, 15);
            shortName[15] = '\0';
            setName(pthread_self(), shortName);
        }
    }

    void* result = thread->m_Entry(thread->m_UserData);
    thread->m_Running.store(false, std::memory_order_seq_cst);
    MemoryManager::ThreadCleanup();
    return result;
}

bool PlatformThread::Create(Thread* thread, uint32_t stackSize, int processor)
{
    m_SchedulingPriority = 0;
    m_Processor = processor;

    pthread_attr_t attr;
    pthread_attr_init(&attr);
    int result;
    if (stackSize != 0)
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        // Sanitizer builds pad every stack frame with red zones and shadow
        // bookkeeping; a stack sized for the plain build overflows there.
        stackSize *= 4;
#endif
        pthread_attr_setstacksize(&attr, stackSize);
        result = pthread_create(&m_Handle, &attr, ThreadEntry, thread);
    }
    else
    {
        sched_param param{};
        param.sched_priority = MapThreadPriorityToPosix(thread->GetPriority());
        pthread_attr_setschedpolicy(&attr, SCHED_RR);
        pthread_attr_setschedparam(&attr, &param);
        result = pthread_create(&m_Handle, &attr, ThreadEntry, thread);
        // Round-robin scheduling needs privileges this process may not have.
        // (Attributes without PTHREAD_EXPLICIT_SCHED are inherited anyway, so
        // this is the usual path; a refusal falls back to the default policy.)
        if (result == EPERM)
        {
            pthread_attr_destroy(&attr);
            pthread_attr_init(&attr);
            result = pthread_create(&m_Handle, &attr, ThreadEntry, thread);
        }
    }
    pthread_attr_destroy(&attr);
    if (result != 0)
    {
        m_Created.store(false, std::memory_order_release);
        return false;
    }
    m_Created.store(true, std::memory_order_release);

    int policy;
    sched_param param{};
    if (pthread_getschedparam(m_Handle, &policy, &param) == 0)
        m_SchedulingPriority = param.sched_priority;

    if (thread->GetPriority() != kNormalPriority)
        UpdatePriority(thread);
    return true;
}

void PlatformThread::UpdatePriority(Thread* thread)
{
    int policy;
    sched_param param{};
    if (pthread_getschedparam(m_Handle, &policy, &param) != 0)
        return;
    int target = MapThreadPriorityToPosix(thread->GetPriority());
    target = std::clamp(target, sched_get_priority_min(policy), sched_get_priority_max(policy));
    if (target == param.sched_priority)
        return;
    sched_param wanted{};
    wanted.sched_priority = target;
    pthread_setschedparam(m_Handle, policy, &wanted);
    sched_param readBack{};
    if (pthread_getschedparam(m_Handle, &policy, &readBack) != 0)
        return;
    m_SchedulingPriority = readBack.sched_priority;
    if (readBack.sched_priority != target)
    {
        int engine = MapPosixPriorityToThreadPriority(readBack.sched_priority);
        if (engine >= 0)
            thread->m_Priority.store(engine, std::memory_order_relaxed);
    }
}

int PlatformThread::Join(const Thread* thread)
{
    if (pthread_equal(m_RunningId.load(std::memory_order_acquire), pthread_self()))
    {
        CoreRuntimeLog(kCoreLogError, kPlatformThreadFile, __LINE__, "***Thread '%s' tried to join itself!***",
                       thread->GetName());
        // Joining oneself would deadlock; report it like the platform does.
        CoreRuntimeLog(kCoreLogError, kPlatformThreadFile, __LINE__, "Error joining threads: %d", EDEADLK);
        return EDEADLK;
    }
    if (!m_Created.load(std::memory_order_acquire))
        return 0;
    int result = pthread_join(m_Handle, nullptr);
    if (result != 0)
        CoreRuntimeLog(kCoreLogError, kPlatformThreadFile, __LINE__, "Error joining threads: %d", result);
    m_Created.store(false, std::memory_order_release);
    m_Handle = pthread_t{};
    m_RunningId.store(pthread_t{}, std::memory_order_relaxed);
    return result;
}
