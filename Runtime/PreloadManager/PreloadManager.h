#pragma once
// The process-wide queue of asynchronous load and unload operations. One
// loading thread, "Loading.PreloadManager", runs each operation's expensive
// part (Perform) in priority order; the main thread integrates finished work
// in time slices each frame within the background-loading budget.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "Platform/RunLoop/Clock.h"
#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/AsyncOperation.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

class PreloadManagerOperation : public AsyncOperation
{
public:
    enum Status
    {
        kQueued = 0,
        kThreadPartDone = 1,
        kCompleted = 2,
    };

    explicit PreloadManagerOperation(MemLabelIdentifier label) : AsyncOperation(label) {}

    bool IsDone() override { return m_Status.load(std::memory_order_acquire) == kCompleted; }
    float GetProgress() override { return m_Progress.load(std::memory_order_relaxed); }
    int GetPriority() override { return m_Priority.load(std::memory_order_relaxed); }
    void SetPriority(int priority) override { m_Priority.store(priority, std::memory_order_relaxed); }

    // Durations in milliseconds: thread part, completion step, time slices, since start.
    virtual void ReportTimings(float, float, float, float) {}
    // The loading-thread work.
    virtual void Perform() = 0;
    // Main-thread work within a budget; true when nothing is left to integrate.
    virtual bool IntegrateTimeSliced(int) { return true; }
    // The final main-thread step, run once.
    virtual void IntegrateMainThread() {}
    // True makes the manager finish all queued work in the next update.
    virtual bool MustCompleteNextFrame() { return false; }
    // False holds the loading thread until this operation has completed on the main thread.
    virtual bool CanLoadingThreadContinue() { return true; }
    virtual core::string GetDebugName() { return core::string(); }

    int GetStatus() const { return m_Status.load(std::memory_order_acquire); }
    void SetStatus(int status) { m_Status.store(status, std::memory_order_release); }
    void SetProgress(float progress) { m_Progress.store(progress, std::memory_order_relaxed); }

    // Ticks are nanoseconds of the manager's clock.
    uint64_t m_StartTime = 0;
    uint64_t m_TimeSlicedTime = 0;
    uint64_t m_ThreadTime = 0;

private:
    std::atomic<int> m_Status{kQueued};
    std::atomic<int> m_Priority{0};
    std::atomic<float> m_Progress{0.0f};
};

class PreloadManager
{
public:
    enum StepFlags
    {
        kStepForced = 1 << 0,      // stopping
        kStepSynchronous = 1 << 1, // waiting for everything
    };

    PreloadManager();
    ~PreloadManager();
    PreloadManager(const PreloadManager&) = delete;
    PreloadManager& operator=(const PreloadManager&) = delete;

    // Any thread: takes a reference and queues the operation.
    void AddToQueue(PreloadManagerOperation* operation);
    // Main thread, once per frame.
    void UpdatePreloading();
    void WaitForAllAsyncOperationsToComplete();
    bool IsLoadingOrQueued();
    // The background-loading priority (0 to 4); applied to the running thread at once.
    int GetThreadPriority() const { return m_Priority.load(std::memory_order_relaxed); }
    void SetThreadPriority(int priority);
    // Budget in milliseconds for a background-loading priority.
    static int GetBudgetForPriority(int priority);
    // Ends the thread, finishing outstanding work unless skip-drain is set;
    // operations that never started are dropped and their cleanup runs.
    void Stop();
    void SetSkipDrain(bool skip) { m_SkipDrain = skip; }
    bool IsThreadRunning() const { return m_Thread.IsRunning(); }

    // One step of main-thread integration; true when an operation completed.
    bool Step(int flags, int budgetMs);

    // The clock that budgets and timings are measured on (the system clock by default).
    void SetClock(platform::Clock* clock) { m_Clock = clock ? clock : &m_SystemClock; }
    uint64_t NowTicks() const { return uint64_t(m_Clock->Now() * 1e9); }

    size_t GetPendingCount();
    size_t GetIntegratingCount();

    const platform::Clock& GetClock() const { return *m_Clock; }

    // Invoked on the loading thread once per wake-up.
    CallbackArray<> PreloadThreadIteration;
    // Invoked with true when main-thread loading work holds up the frame.
    CallbackArray<bool> LoadingTick;

private:
    static void* ThreadEntry(void* self);
    void ThreadLoop();
    void StartThreadIfNeeded();
    PreloadManagerOperation* PickNextOperation();

    // Main-thread waits sleep on the loading thread's progress instead of
    // polling: the count goes up whenever a thread part finishes and when the
    // loop ends.
    uint64_t ThreadProgress();
    void NotifyThreadProgress(bool loopEnded);
    void WaitForThreadProgress(uint64_t seen);
    bool HasThreadLoopEnded();
    // True when the head of the integration queue waits only on main-thread work.
    bool IsHeadReadyForMainThread();
    // After a step that completed nothing: waits for the loading thread when
    // the head waits on it, else gives the loading thread a turn.
    void WaitBeforeNextStep(uint64_t seen);

    Thread m_Thread;
    Semaphore m_WorkSemaphore;
    Semaphore m_IntegrationSemaphore;
    Mutex m_QueueMutex;
    Mutex m_GateMutex;
    dynamic_array<PreloadManagerOperation*> m_Pending;
    dynamic_array<PreloadManagerOperation*> m_Integrating;
    std::atomic<int> m_Priority{1};
    bool m_SkipDrain = false;
    platform::SystemClock m_SystemClock;
    std::mutex m_ProgressMutex;
    std::condition_variable m_ProgressChanged;
    uint64_t m_ThreadProgress = 0;
    bool m_ThreadLoopEnded = false;
    platform::Clock* m_Clock;
};

// The single manager, created on first use (its thread starts with the first work).
PreloadManager& GetPreloadManager();
PreloadManager* GetPreloadManagerPtr();
void DestroyPreloadManager();
