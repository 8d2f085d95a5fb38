#include "Runtime/PreloadManager/PreloadManager.h"

#include <atomic>
#include <cstdlib>
#include <mutex>

#include "Runtime/Bootstrap/BootConfig.h"

namespace
{
// Background jobs (asynchronous bundle loads) may be the first to ask for the
// manager, racing the main thread: creation happens once, under a lock.
std::atomic<PreloadManager*> s_PreloadManager{nullptr};
std::mutex s_PreloadManagerCreation;

double TicksToMs(uint64_t ticks)
{
    return double(ticks) / 1000000.0;
}
} // namespace

PreloadManager& GetPreloadManager()
{
    PreloadManager* manager = s_PreloadManager.load(std::memory_order_acquire);
    if (manager != nullptr)
        return *manager;
    std::lock_guard<std::mutex> lock(s_PreloadManagerCreation);
    manager = s_PreloadManager.load(std::memory_order_relaxed);
    if (manager == nullptr)
    {
        manager = QUELT_NEW(PreloadManager, kMemNewDelete)();
        s_PreloadManager.store(manager, std::memory_order_release);
    }
    return *manager;
}

PreloadManager* GetPreloadManagerPtr()
{
    return s_PreloadManager.load(std::memory_order_acquire);
}

void DestroyPreloadManager()
{
    std::lock_guard<std::mutex> lock(s_PreloadManagerCreation);
    PreloadManager* manager = s_PreloadManager.load(std::memory_order_relaxed);
    if (manager == nullptr)
        return;
    manager->Stop();
    QUELT_DELETE(manager, kMemNewDelete);
    s_PreloadManager.store(nullptr, std::memory_order_release);
}

PreloadManager::PreloadManager() : m_Pending(kMemDynamicArray), m_Integrating(kMemDynamicArray), m_Clock(&m_SystemClock)
{
    m_Thread.SetName("Loading.PreloadManager");
    m_Thread.SetPriority(1);
}

PreloadManager::~PreloadManager()
{
    Stop();
}

void PreloadManager::AddToQueue(PreloadManagerOperation* operation)
{
    operation->Retain();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_Pending.push_back(operation);
    }
    m_WorkSemaphore.Signal();
}

bool PreloadManager::IsLoadingOrQueued()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Pending.size() != 0 || m_Integrating.size() != 0;
}

size_t PreloadManager::GetPendingCount()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Pending.size();
}

size_t PreloadManager::GetIntegratingCount()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Integrating.size();
}

void PreloadManager::SetThreadPriority(int priority)
{
    m_Priority.store(priority, std::memory_order_relaxed);
    m_Thread.SetPriority(priority);
}

int PreloadManager::GetBudgetForPriority(int priority)
{
    switch (priority)
    {
        case 0: return 2;
        case 1: return 4;
        case 2: return 10;
        case 3: return 4;
        case 4: return 50;
        default: return 4;
    }
}

PreloadManagerOperation* PreloadManager::PickNextOperation()
{
    Mutex::AutoLock lock(m_QueueMutex);
    if (m_Pending.size() == 0)
        return nullptr;
    size_t best = 0;
    int bestPriority = m_Pending[0]->GetPriority();
    for (size_t i = 1; i < m_Pending.size(); ++i)
    {
        const int p = m_Pending[i]->GetPriority();
        if (p > bestPriority)
        {
            best = i;
            bestPriority = p;
        }
    }
    PreloadManagerOperation* op = m_Pending[best];
    m_Pending.erase(m_Pending.begin() + best);
    m_Integrating.push_back(op);
    return op;
}

void* PreloadManager::ThreadEntry(void* self)
{
    static_cast<PreloadManager*>(self)->ThreadLoop();
    return nullptr;
}

void PreloadManager::ThreadLoop()
{
    for (;;)
    {
        m_WorkSemaphore.WaitForSignal(-1);
        m_GateMutex.Lock();
        m_GateMutex.Unlock();
        PreloadThreadIteration.Invoke();
        if (m_Thread.IsQuitSignaled())
        {
            NotifyThreadProgress(true);
            break;
        }
        PreloadManagerOperation* op = PickNextOperation();
        if (op == nullptr)
            continue;
        op->m_StartTime = NowTicks();
        op->Perform();
        op->m_ThreadTime = NowTicks() - op->m_StartTime;
        const bool canContinue = op->CanLoadingThreadContinue();
        op->SetStatus(PreloadManagerOperation::kThreadPartDone);
        NotifyThreadProgress(false);
        if (!canContinue)
            m_IntegrationSemaphore.WaitForSignal(-1);
    }
}

void PreloadManager::StartThreadIfNeeded()
{
    if (m_Thread.IsRunning())
        return;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Pending.size() == 0)
            return;
    }
    const char* stack = BootConfig::GetValue("preload-manager-thread-stack-size");
    const long stackSize = stack ? std::strtol(stack, nullptr, 10) : 0;
    {
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        m_ThreadLoopEnded = false;
    }
    m_Thread.SetTempMemorySize(0x40000);
    m_Thread.SetPriority(m_Priority.load());
    m_Thread.Run(&PreloadManager::ThreadEntry, this, stackSize > 0 ? uint32_t(stackSize) : 0);
}

bool PreloadManager::Step(int flags, int budgetMs)
{
    if (!(flags & kStepForced))
        StartThreadIfNeeded();

    PreloadManagerOperation* op;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        if (m_Integrating.size() == 0)
            return false;
        op = m_Integrating[0];
    }
    const int status = op->GetStatus();
    const uint64_t sliceStart = NowTicks();
    const bool integrated = op->IntegrateTimeSliced(budgetMs);
    op->m_TimeSlicedTime += NowTicks() - sliceStart;
    if (!integrated)
        return false;
    if (status != PreloadManagerOperation::kThreadPartDone)
        return false;
    if (!(flags & (kStepForced | kStepSynchronous)) && !op->GetAllowSceneActivation())
        return false;

    const uint64_t completionStart = NowTicks();
    {
        Mutex::AutoLock lock(m_QueueMutex);
        m_Integrating.erase(m_Integrating.begin());
    }
    op->IntegrateMainThread();
    if (!op->CanLoadingThreadContinue())
        m_IntegrationSemaphore.Signal();
    const uint64_t now = NowTicks();
    op->ReportTimings(float(TicksToMs(op->m_ThreadTime)), float(TicksToMs(now - completionStart)),
                      float(TicksToMs(op->m_TimeSlicedTime)), float(TicksToMs(now - op->m_StartTime)));
    op->SetStatus(PreloadManagerOperation::kCompleted);
    op->InvokeCompletionEvent();
    op->Release();
    return true;
}

void PreloadManager::UpdatePreloading()
{
    bool mustComplete = false;
    {
        Mutex::AutoLock lock(m_QueueMutex);
        for (size_t i = 0; i < m_Pending.size() && !mustComplete; ++i)
            mustComplete = m_Pending[i]->MustCompleteNextFrame();
        for (size_t i = 0; i < m_Integrating.size() && !mustComplete; ++i)
            mustComplete = m_Integrating[i]->MustCompleteNextFrame();
    }
    if (mustComplete)
    {
        WaitForAllAsyncOperationsToComplete();
        return;
    }
    const int budget = GetBudgetForPriority(GetThreadPriority());
    const uint64_t start = NowTicks();
    int remaining = budget;
    do
    {
        if (!Step(0, remaining))
            break;
        remaining = budget - int(TicksToMs(NowTicks() - start) + 0.5);
    } while (remaining > 0);
    LoadingTick.Invoke(false);
}

void PreloadManager::WaitForAllAsyncOperationsToComplete()
{
    const int previous = GetThreadPriority();
    SetThreadPriority(4);
    while (IsLoadingOrQueued())
    {
        const uint64_t seen = ThreadProgress();
        if (!Step(kStepSynchronous, 16))
            WaitBeforeNextStep(seen);
        LoadingTick.Invoke(IsLoadingOrQueued());
    }
    SetThreadPriority(previous);
}

void PreloadManager::Stop()
{
    if (m_Thread.IsRunning())
    {
        m_Thread.SignalQuit();
        m_WorkSemaphore.Signal();
        if (!m_SkipDrain)
        {
            for (;;)
            {
                const uint64_t seen = ThreadProgress();
                bool integrating;
                {
                    Mutex::AutoLock lock(m_QueueMutex);
                    integrating = m_Integrating.size() != 0;
                }
                if (HasThreadLoopEnded() && !integrating)
                    break;
                if (!Step(kStepForced, 2147483647))
                    WaitBeforeNextStep(seen);
            }
        }
        m_Thread.WaitForExit(true);
    }
    // Operations that never started: their cleanup runs once, then the
    // manager's reference goes.
    dynamic_array<PreloadManagerOperation*> dropped(kMemTempAlloc);
    {
        Mutex::AutoLock lock(m_QueueMutex);
        dropped.swap(m_Pending);
    }
    for (PreloadManagerOperation* op : dropped)
    {
        op->CancelCompletionCallback();
        op->Release();
    }
}

uint64_t PreloadManager::ThreadProgress()
{
    std::lock_guard<std::mutex> lock(m_ProgressMutex);
    return m_ThreadProgress;
}

void PreloadManager::NotifyThreadProgress(bool loopEnded)
{
    {
        std::lock_guard<std::mutex> lock(m_ProgressMutex);
        ++m_ThreadProgress;
        m_ThreadLoopEnded = m_ThreadLoopEnded || loopEnded;
    }
    m_ProgressChanged.notify_all();
}

void PreloadManager::WaitForThreadProgress(uint64_t seen)
{
    std::unique_lock<std::mutex> lock(m_ProgressMutex);
    m_ProgressChanged.wait(lock, [&] { return m_ThreadProgress != seen; });
}

bool PreloadManager::HasThreadLoopEnded()
{
    std::lock_guard<std::mutex> lock(m_ProgressMutex);
    return m_ThreadLoopEnded;
}

bool PreloadManager::IsHeadReadyForMainThread()
{
    Mutex::AutoLock lock(m_QueueMutex);
    return m_Integrating.size() != 0 && m_Integrating[0]->GetStatus() == PreloadManagerOperation::kThreadPartDone;
}

void PreloadManager::WaitBeforeNextStep(uint64_t seen)
{
    // A finished thread part whose integration did not end in this step (its
    // budget ran out, or the loading thread held the integration lock for a
    // moment) is stepped again at once.
    if (IsHeadReadyForMainThread())
        Thread::YieldThread();
    else
        WaitForThreadProgress(seen);
}
