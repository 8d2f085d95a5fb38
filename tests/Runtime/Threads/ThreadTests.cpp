#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <pthread.h>
#include <sys/syscall.h>
#include <time.h>
#include <unistd.h>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/StackAllocator.h"
#include "Runtime/Allocator/TLSAllocator.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"

TEST(Thread, PriorityMapsBothWays)
{
    const int forward[][2] = {{0, 15}, {1, 20}, {2, 25}, {3, 25}, {4, 35}, {5, 45}, {6, 25}, {-1, 25}};
    for (auto& c : forward)
        EXPECT_EQ(MapThreadPriorityToPosix(c[0]), c[1]) << c[0];
    const int backward[][2] = {{15, 0}, {20, 1}, {25, 2}, {35, 4}, {45, 5}, {31, -1}, {0, -1}};
    for (auto& c : backward)
        EXPECT_EQ(MapPosixPriorityToThreadPriority(c[0]), c[1]) << c[0];
}

TEST(Thread, MainThreadIsTheLoadingThread)
{
    EXPECT_TRUE(CurrentThreadIsMainThread());
    EXPECT_TRUE(Thread::EqualsCurrentThreadID(Thread::GetCurrentThreadID()));
    bool otherIsMain = true;
    Thread thread;
    thread.Run(
        [](void* out) -> void* {
            *(bool*)out = Thread::CurrentThreadIsMainThread();
            return nullptr;
        },
        &otherIsMain);
    thread.WaitForExit(false);
    EXPECT_FALSE(otherIsMain);
}

namespace
{
struct WorkerState
{
    Thread* thread;
    char name[16];
    bool hadStackAllocator;
    size_t stackCapacity;
    std::atomic<int> loops{0};
};

void* NamedWorker(void* data)
{
    WorkerState* state = (WorkerState*)data;
    pthread_getname_np(pthread_self(), state->name, sizeof(state->name));
    auto* tls = static_cast<TLSAllocator<StackAllocator>*>(GetMemoryManager().GetPerThreadAllocator());
    StackAllocator* stack = tls ? tls->GetCurrentAllocator() : nullptr;
    state->hadStackAllocator = stack != nullptr;
    state->stackCapacity = stack ? stack->GetCapacity() : 0;
    void* scratch = MallocWithLabel(1000, 16, kMemTempAlloc, kAllocateOptionNone, __FILE__, __LINE__);
    FreeWithLabel(scratch, kMemTempAlloc);
    while (!state->thread->IsQuitSignaled())
    {
        state->loops.fetch_add(1);
        Thread::Sleep(0.0001);
    }
    return (void*)0x1234;
}
}

class ThreadWithManager : public ::testing::Test
{
protected:
    void SetUp() override { MemoryManager::ThreadInitialize(1024 * 1024); }
    void TearDown() override { MemoryManager::ThreadCleanup(); }
};

TEST_F(ThreadWithManager, ThreadsAreNamedGetTheirTemporaryMemoryAndQuitOnRequest)
{
    Thread thread;
    WorkerState state{&thread, {}, false, 0};
    thread.SetName("Loading.AsyncRead.WithAVeryLongName");
    thread.SetTempMemorySize(32768);
    ASSERT_TRUE(thread.Run(NamedWorker, &state));
    EXPECT_TRUE(thread.IsRunning());
    while (state.loops.load() == 0)
        Thread::YieldThread();
    EXPECT_EQ(thread.WaitForExit(true), 0);
    EXPECT_FALSE(thread.IsRunning());
    EXPECT_STREQ(state.name, "Loading.AsyncRe");
    EXPECT_TRUE(state.hadStackAllocator);
    EXPECT_EQ(state.stackCapacity, 32768u);
    // The thread's stack allocator is gone with it.
    EXPECT_EQ(GetMemoryManager().GetPerThreadAllocator()->GetReservedMemorySize(), 1024u * 1024);

    // A joined thread can be started again; an empty name keeps the default.
    Thread second;
    WorkerState secondState{&second, {}, false, 0};
    ASSERT_TRUE(second.Run(NamedWorker, &secondState, 256 * 1024));
    // WaitForExit(false) waits for a quit raised by someone else.
    Thread raiser;
    raiser.Run(
        [](void* t) -> void* {
            Thread::Sleep(0.01);
            ((Thread*)t)->SignalQuit();
            return nullptr;
        },
        &second);
    second.WaitForExit(false);
    raiser.WaitForExit(false);
    EXPECT_TRUE(second.IsQuitSignaled());
    EXPECT_STRNE(secondState.name, "");
}

TEST(Thread, SetPriorityKeepsTheEngineValueWhenTheSchedulerCannotChange)
{
    Thread thread;
    std::atomic<bool> stop{false};
    thread.Run(
        [](void* flag) -> void* {
            while (!((std::atomic<bool>*)flag)->load())
                Thread::Sleep(0.0005);
            return nullptr;
        },
        &stop);
    thread.SetPriority(3);
    EXPECT_EQ(thread.GetPriority(), 3);
    stop = true;
    thread.WaitForExit(false);
}

TEST(Thread, JoiningItselfIsReportedAndDoesNotHang)
{
    Thread thread;
    std::atomic<int> result{-1};
    struct Args
    {
        Thread* thread;
        std::atomic<int>* result;
    } args{&thread, &result};
    thread.SetName("selfjoin");
    thread.Run(
        [](void* a) -> void* {
            Args* args = (Args*)a;
            args->result->store(args->thread->GetPlatformThread().Join(args->thread));
            return nullptr;
        },
        &args);
    while (result.load() == -1)
        Thread::YieldThread();
    EXPECT_NE(result.load(), 0);
    EXPECT_EQ(thread.WaitForExit(false), 0);
}

namespace
{
// The test program's own nanosleep stands in for the C library's (the engine
// library calls it through its import table): it records what the calling
// thread asked for while recording is on, then sleeps through the system call.
thread_local bool t_RecordSleeps = false;
thread_local std::vector<timespec> t_Sleeps;
} // namespace

extern "C" int nanosleep(const timespec* request, timespec* remaining)
{
    if (t_RecordSleeps)
        t_Sleeps.push_back(*request);
    return static_cast<int>(syscall(SYS_nanosleep, request, remaining));
}

TEST(Thread, SleepSplitsSecondsAndMicroseconds)
{
    struct Case
    {
        double seconds;
        long sec;
        long nsec;
    };
    // Whole seconds round toward minus infinity; the rest is cut to whole
    // microseconds.
    const Case cases[] = {
        {0.0000015, 0, 1000}, {0.25, 0, 250000000}, {1.0000019, 1, 1000}, {0.0, 0, 0}, {-0.5, -1, 500000000},
    };
    for (const Case& c : cases)
    {
        t_Sleeps.clear();
        t_RecordSleeps = true;
        Thread::Sleep(c.seconds);
        t_RecordSleeps = false;
        ASSERT_EQ(t_Sleeps.size(), 1u) << c.seconds; // one call
        EXPECT_EQ(t_Sleeps[0].tv_sec, c.sec) << c.seconds;
        EXPECT_EQ(t_Sleeps[0].tv_nsec, c.nsec) << c.seconds;
    }
}

TEST(Mutex, IsRecursiveAndExcludesOtherThreads)
{
    Mutex mutex;
    mutex.Lock();
    EXPECT_TRUE(mutex.TryLock());
    bool otherGotIt = true;
    Thread other;
    struct Args
    {
        Mutex* mutex;
        bool* got;
    } args{&mutex, &otherGotIt};
    other.Run(
        [](void* a) -> void* {
            Args* args = (Args*)a;
            *args->got = args->mutex->TryLock();
            if (*args->got)
                args->mutex->Unlock();
            return nullptr;
        },
        &args);
    other.WaitForExit(false);
    EXPECT_FALSE(otherGotIt);
    mutex.Unlock();
    mutex.Unlock();
    mutex.BlockUntilUnlocked();
}

TEST(Mutex, TwoThreadsIncrementUnderTheLock)
{
    struct Shared
    {
        Mutex mutex;
        long counter = 0;
    } shared;
    auto work = [](void* s) -> void* {
        Shared* shared = (Shared*)s;
        for (int i = 0; i < 100000; ++i)
        {
            Mutex::AutoLock lock(shared->mutex);
            ++shared->counter;
        }
        return nullptr;
    };
    Thread a, b;
    a.Run(work, &shared);
    b.Run(work, &shared);
    a.WaitForExit(false);
    b.WaitForExit(false);
    EXPECT_EQ(shared.counter, 200000);
}

TEST(ReadWriteSpinLock, ReadersShareAndTheWriterExcludesThem)
{
    ReadWriteSpinLock lock;
    lock.ReadLock();
    lock.ReadLock();
    EXPECT_EQ(lock.GetValue(), 2);
    std::atomic<bool> writerIn{false};
    struct Args
    {
        ReadWriteSpinLock* lock;
        std::atomic<bool>* in;
    } args{&lock, &writerIn};
    Thread writer;
    writer.Run(
        [](void* a) -> void* {
            Args* args = (Args*)a;
            args->lock->WriteLock();
            args->in->store(true);
            args->lock->WriteUnlock();
            return nullptr;
        },
        &args);
    Thread::Sleep(0.005);
    EXPECT_FALSE(writerIn.load());
    lock.ReadUnlock();
    Thread::Sleep(0.002);
    EXPECT_FALSE(writerIn.load());
    lock.ReadUnlock();
    writer.WaitForExit(false);
    EXPECT_TRUE(writerIn.load());
    EXPECT_EQ(lock.GetValue(), 0);
}

TEST(ReadWriteSpinLock, TwoThreadStressKeepsPairsConsistent)
{
    struct Shared
    {
        ReadWriteSpinLock lock;
        long a = 0, b = 0;
        std::atomic<long> mismatches{0};
    } shared;
    auto writer = [](void* s) -> void* {
        Shared* shared = (Shared*)s;
        for (int i = 0; i < 50000; ++i)
        {
            ReadWriteSpinLock::AutoWriteLock lock(shared->lock);
            ++shared->a;
            ++shared->b;
        }
        return nullptr;
    };
    auto reader = [](void* s) -> void* {
        Shared* shared = (Shared*)s;
        for (int i = 0; i < 50000; ++i)
        {
            ReadWriteSpinLock::AutoReadLock lock(shared->lock);
            if (shared->a != shared->b)
                shared->mismatches.fetch_add(1);
        }
        return nullptr;
    };
    Thread w, r;
    w.Run(writer, &shared);
    r.Run(reader, &shared);
    w.WaitForExit(false);
    r.WaitForExit(false);
    EXPECT_EQ(shared.a, 50000);
    EXPECT_EQ(shared.mismatches.load(), 0);
}

TEST(Semaphore, SignalLetsTheNextWaitPassAndTimeoutsExpire)
{
    Semaphore semaphore;
    EXPECT_FALSE(semaphore.WaitForSignal(1));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(0));
    semaphore.Signal();
    EXPECT_TRUE(semaphore.WaitForSignal(-1));
}
