#include "Runtime/Jobs/JobQueue.h"

#include "Runtime/Bootstrap/BootConfigParameters.h"
#include "Runtime/Logging/LogAssert.h"

#include <algorithm>
#include <cstdio>
#include <new>
#include <unistd.h>

// Group generations: with v the version of a fence, the group's tag is v - 2
// while pending, v - 1 once released, anything else once complete. Tags are
// compared in 32 bits.
namespace
{
const uint32_t kHeldByQueueBit = 0x80000000u;
const uint32_t kCountMask = 0x7FFFFFFFu;
const uint32_t kIndexMask = 0x1FFFFFFFu;
const uint32_t kIndexedCallBit = 0x20000000u;
const uint32_t kSlotHeldBit = 0x10000000u;
const char* const kJobQueueFile = "./Runtime/Jobs/Internal/JobQueue";

AtomicStack* g_GroupFreeList = nullptr;
AtomicStack* g_JobFreeList = nullptr;
JobQueue* g_JobQueue = nullptr;

thread_local bool t_IsWorker = false;
thread_local uint32_t t_JobThreadWord = 0;
} // namespace

// One per thread that blocks in a wait: dependents lists carry waiter nodes
// that signal it.
struct JobWaitSemaphore
{
    Semaphore semaphore;
};

namespace
{
thread_local JobWaitSemaphore* t_WaitSemaphore = nullptr;

struct WaitSemaphoreOwner
{
    ~WaitSemaphoreOwner()
    {
        if (t_WaitSemaphore)
        {
            t_WaitSemaphore->~JobWaitSemaphore();
            FreeWithLabel(t_WaitSemaphore, kMemThread);
            t_WaitSemaphore = nullptr;
        }
    }
};
thread_local WaitSemaphoreOwner t_WaitSemaphoreOwner;

JobWaitSemaphore* GetThreadWaitSemaphore()
{
    if (t_WaitSemaphore == nullptr)
    {
        (void)&t_WaitSemaphoreOwner; // make sure the owner exists on this thread
        void* mem = MallocWithLabel(sizeof(JobWaitSemaphore), 16, kMemThread, 0, __FILE__, __LINE__);
        t_WaitSemaphore = new (mem) JobWaitSemaphore();
    }
    return t_WaitSemaphore;
}

void SignalWaiter(void* record)
{
    static_cast<JobWaitSemaphore*>(record)->semaphore.Signal();
}

void NoOpJob(void*) {}

uint32_t Tag32(uint64_t tag)
{
    return uint32_t(tag);
}

JobInfo* AllocJobInfo()
{
    if (AtomicNode* n = g_JobFreeList->Pop())
        return static_cast<JobInfo*>(n);
    void* mem = MallocWithLabel(sizeof(JobInfo), 16, kMemThread, 0, __FILE__, __LINE__);
    JobInfo* info = new (mem) JobInfo();
    info->_next = nullptr;
    return info;
}

void FreeJobInfo(JobInfo* info)
{
    g_JobFreeList->Push(info);
}

void RecycleGroup(JobGroup* group)
{
    if (group->dependencyFences)
    {
        FreeWithLabel(group->dependencyFences, MemLabelIdentifier(group->dependencyFencesLabel));
        group->dependencyFences = nullptr;
    }
    g_GroupFreeList->Push(group->queueNode);
}

void CallJob(JobInfo* node)
{
    if (node->indexWord & kIndexedCallBit)
        reinterpret_cast<JobForEachFunc>(node->Function())(node->UserData(), node->indexWord & kIndexMask);
    else
        reinterpret_cast<JobFunc>(node->Function())(node->UserData());
}

// Job thread slots. Every thread that runs jobs holds one; the pool is sized
// from the threads that can ask for one (workers of every queue plus the
// threads that help while they wait), so it cannot run out.
struct SlotPool
{
    std::atomic<int32_t>* next = nullptr; // free chain: next free slot, -1 ends
    std::atomic<uint64_t> head{~0ull};    // low 32 bits: first free slot (or 0xFFFFFFFF), high: counter
    int capacity = 0;
};
SlotPool g_Slots;

// Made once, before the first worker starts, and never resized while job
// threads may hold slots.
void EnsureSlotPool(int capacity)
{
    if (g_Slots.capacity > 0)
        return;
    std::atomic<int32_t>* next = static_cast<std::atomic<int32_t>*>(
        MallocWithLabel(sizeof(std::atomic<int32_t>) * size_t(capacity), 16, kMemThread, 0, __FILE__, __LINE__));
    for (int i = 0; i < capacity; ++i)
        new (&next[i]) std::atomic<int32_t>(i + 1 < capacity ? i + 1 : -1);
    g_Slots.next = next;
    g_Slots.capacity = capacity;
    g_Slots.head.store(0);
}
} // namespace

int AcquireJobThreadSlot()
{
    uint64_t head = g_Slots.head.load(std::memory_order_acquire);
    for (;;)
    {
        const uint32_t slot = uint32_t(head);
        if (slot == 0xFFFFFFFFu || int(slot) >= g_Slots.capacity)
            return -1;
        const int32_t following = g_Slots.next[slot].load(std::memory_order_relaxed);
        const uint64_t desired = (((head >> 32) + 1) << 32) | uint32_t(following);
        if (g_Slots.head.compare_exchange_weak(head, desired, std::memory_order_acq_rel))
            return int(slot);
    }
}

void ReleaseJobThreadSlot(int slot)
{
    if (slot < 0 || slot >= g_Slots.capacity)
        return;
    uint64_t head = g_Slots.head.load(std::memory_order_acquire);
    for (;;)
    {
        g_Slots.next[slot].store(int32_t(uint32_t(head)) == -1 ? -1 : int32_t(uint32_t(head)), std::memory_order_relaxed);
        const uint64_t desired = (((head >> 32) + 1) << 32) | uint32_t(slot);
        if (g_Slots.head.compare_exchange_weak(head, desired, std::memory_order_acq_rel))
            return;
    }
}

int GetJobThreadSlotCapacity()
{
    return g_Slots.capacity;
}

uint32_t GetCurrentJobThreadWord()
{
    return t_JobThreadWord;
}

void SetCurrentJobThreadWord(uint32_t word)
{
    t_JobThreadWord = word;
}

bool IsJobWorkerThread()
{
    return t_IsWorker;
}

int ComputeJobThreadSlotCapacity(int processorCount, int firstQueueWorkers)
{
    // The process-wide queue, the background queue (16), the analytics
    // dispatcher (1) and room for the threads that help while they wait.
    const int workers = std::max(ComputeJobWorkerCount(-1, processorCount), firstQueueWorkers);
    return std::max(128, workers + 16 + 1 + 64);
}

int ComputeJobWorkerCount(int requested, int processorCount)
{
    int count = requested == -1 ? processorCount - 1 : requested;
    if (count < 0)
        count = 0;
    if (count > 128)
        count = 128;
    if (count < 1)
        count = 1;
    return count;
}

// JobQueue

JobQueue::JobQueue(int workerCount, uint32_t stackSize, int processorHint, const char* namePrefix, const char* nameSuffix)
    : m_WorkSemaphore(workerCount)
    , m_ReactivateSemaphore(workerCount)
    , m_NamePrefix(namePrefix)
    , m_NameSuffix(nameSuffix)
{
    // Every worker of every queue may hold a job thread slot at once: the
    // process-wide queue (up to 128), the background queue (16), the analytics
    // dispatcher (1) and any further pools. Size the pool for all of them; a
    // thread that still finds it empty runs without a slot instead of
    // overflowing it.
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    EnsureSlotPool(ComputeJobThreadSlotCapacity(processors > 0 ? int(processors) : 1, workerCount));

    m_GroupQueue = AtomicQueue::Create(kMemThread);
    m_RootGroup = CreateJobGroup(0, JobFence());
    m_RootVersion = Tag32(m_RootGroup->jobs.LoadTag()) + 2;

    m_WorkerCount = workerCount;
    m_ActivePair.store(uint64_t(uint32_t(workerCount)) << 32);
    void* mem = MallocWithLabel(sizeof(Worker) * size_t(std::max(workerCount, 1)), 16, kMemThread, 0, __FILE__, __LINE__);
    m_Workers = static_cast<Worker*>(mem);
    for (int i = 0; i < workerCount; ++i)
        new (&m_Workers[i]) Worker();
    for (int i = 0; i < workerCount; ++i)
    {
        Worker& w = m_Workers[i];
        w.queue = this;
        char name[64];
        snprintf(name, sizeof(name), "%s.%s %d", namePrefix, nameSuffix, i);
        w.thread.SetName(name);
        const int affinity = processorHint >= 0 ? int(1u << ((processorHint + i) & 31)) : -1;
        w.thread.Run(&WorkerEntry, &w, stackSize, affinity);
    }
}

JobQueue::~JobQueue()
{
    Shutdown(kQuitImmediately);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].~Worker();
    FreeWithLabel(m_Workers, kMemThread);
    m_Workers = nullptr;
}

void JobQueue::Shutdown(QuitMode mode)
{
    if (m_ShutDown)
        return;
    m_ShutDown = true;
    m_QuitMode.store(mode, std::memory_order_release);
    uint64_t pair = m_ActivePair.load();
    while (!m_ActivePair.compare_exchange_weak(pair, (uint64_t(uint32_t(m_WorkerCount)) << 32) | uint32_t(pair)))
    {
    }
    m_ReactivateSemaphore.Signal(m_WorkerCount);
    m_WorkSemaphore.Signal(m_WorkerCount);
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.WaitForExit(true);
    g_GroupFreeList->Push(m_RootGroup->queueNode);
    m_RootGroup = nullptr;
    // Jobs left unrun by an immediate stop go back to the free list.
    while (AtomicNode* n = m_ReadyJobs.Pop())
        g_JobFreeList->Push(n);
    // Group-queue nodes: the dummy goes with the queue; groups left in it (only
    // with mode 1) go back to the free list.
    while (AtomicNode* n = m_GroupQueue->Dequeue())
    {
        JobGroup* g = static_cast<JobGroup*>(n->data[0]);
        g->queueNode = n;
        g_GroupFreeList->Push(n);
    }
    AtomicQueue::Destroy(m_GroupQueue, kMemThread);
    m_GroupQueue = nullptr;
}

const Thread* JobQueue::GetWorkerThread(int i) const
{
    return i >= 0 && i < m_WorkerCount ? &m_Workers[i].thread : nullptr;
}

void JobQueue::SetThreadPriority(int priority)
{
    for (int i = 0; i < m_WorkerCount; ++i)
        m_Workers[i].thread.SetPriority(priority);
}

void JobQueue::SetThreadPriorityOf(ThreadId threadId, int priority)
{
    for (int i = 0; i < m_WorkerCount; ++i)
        if (pthread_equal(m_Workers[i].thread.GetThreadId(), threadId))
        {
            m_Workers[i].thread.SetPriority(priority);
            return;
        }
}

void JobQueue::SignalWorkers(int64_t n)
{
    const int64_t count = std::min<int64_t>(n, m_WorkerCount);
    if (count > 0)
        m_WorkSemaphore.Signal(int(count));
}

void JobQueue::EnqueueGroupChain(AtomicNode* first, AtomicNode* last)
{
    m_GroupQueue->EnqueueAll(first, last);
}

// A. Making a group
JobGroup* JobQueue::CreateJobGroup(uint32_t jobCount, const JobFence& dependency)
{
    AtomicNode* node = g_GroupFreeList->Pop();
    JobGroup* group;
    if (node)
    {
        group = static_cast<JobGroup*>(node->data[0]);
    }
    else
    {
        node = AllocAtomicNode();
        void* mem = MallocWithLabel(sizeof(JobGroup), 16, kMemThread, 0, __FILE__, __LINE__);
        group = new (mem) JobGroup();
        group->jobs.Init();
        node->data[0] = group;
    }
    group->queueNode = node;
    node->SetNext(nullptr);

    JobInfo* first = nullptr;
    JobInfo* prev = nullptr;
    for (uint32_t i = 0; i < jobCount; ++i)
    {
        JobInfo* info = AllocJobInfo();
        info->data[2] = group;
        info->indexWord = 0;
        if (prev)
            prev->SetNext(info);
        else
            first = info;
        prev = info;
    }
    if (prev)
        prev->SetNext(nullptr);
    group->lastJob = prev;
    group->remaining.store(jobCount, std::memory_order_relaxed);
    group->jobs.Reset(first, group->jobs.LoadTag());

    group->completion = nullptr;
    group->completionUserData = nullptr;
    group->dependencyFences = nullptr;
    // Read speculatively by threads walking dependency chains (the generation
    // tag decides whether what they read is used), hence the atomic stores.
    __atomic_store_n(&group->dependency.group, dependency.group, __ATOMIC_RELAXED);
    __atomic_store_n(&group->dependency.version, dependency.version, __ATOMIC_RELAXED);
    group->priority = 0;
    group->manual = 0;
    group->dependencyFenceCount = 0;
    return group;
}

void JobQueue::PushReady(JobInfo* first, JobInfo* last)
{
    m_ReadyJobs.PushAll(first, last);
}

// B. Scheduling a group
JobFence JobQueue::ScheduleGroup(JobGroup* group, int priority)
{
    if (group->jobs.Load() == nullptr)
        return JobFence();
    const uint32_t version = Tag32(group->jobs.LoadTag()) + 2;
    const uint32_t jobs = (group->remaining.load() & kCountMask) - (group->completion ? 1 : 0);
    AddPendingJobs(int32_t(jobs));
    group->priority = uint8_t(priority);
    if (priority == kJobPriorityHigh)
    {
        uint64_t tag;
        AtomicNode* head = group->jobs.LoadBoth(tag);
        JobInfo* last = group->lastJob;
        group->jobs.Reset(nullptr, tag + 1);
        if (IsRootOrEmpty(group->dependency))
            PushReady(static_cast<JobInfo*>(head), last);
        else
            AddDependentJobs(group->dependency, static_cast<JobInfo*>(head), last);
    }
    else
    {
        group->remaining.fetch_or(kHeldByQueueBit, std::memory_order_acq_rel);
        m_GroupQueue->Enqueue(group->queueNode);
    }
    SignalWorkers(jobs);
    return JobFence{group, version};
}

// C. Attaching jobs to a dependency
void JobQueue::AddDependentJobs(JobFence dependency, JobInfo* first, JobInfo* last)
{
    for (;;)
    {
        if (IsRootOrEmpty(dependency))
            break;
        JobGroup* d = dependency.group;
        const uint32_t v = dependency.version;
        // d may be recycled meanwhile: what is read here is used only when the
        // tag below still shows the fenced generation pending.
        const JobFence next{__atomic_load_n(&d->dependency.group, __ATOMIC_RELAXED),
                            __atomic_load_n(&d->dependency.version, __ATOMIC_RELAXED)};
        uint64_t tag;
        AtomicNode* head = d->jobs.LoadBoth(tag);
        if (Tag32(tag) == v - 2)
        {
            JobInfo* own = static_cast<JobInfo*>(d->jobs.Clear(head, tag));
            if (own)
            {
                JobInfo* ownLast = d->lastJob;
                // d is released now (tag v - 1): attach our chain as its dependent.
                d->jobs.Add(first, last, tag + 1);
                first = own;
                last = ownLast;
                dependency = next;
                continue;
            }
            if (d->jobs.Add(first, last, tag + 1))
                return;
            break;
        }
        if (Tag32(tag) == v - 1)
        {
            if (d->jobs.Add(first, last, tag))
                return;
        }
        break;
    }
    PushReady(first, last);
}

// E. Releasing dependents
void JobQueue::ReleaseDependents(AtomicNode* chain)
{
    JobInfo* jobsFirst = nullptr;
    JobInfo* jobsLast = nullptr;
    int64_t count = 0;
    AtomicNode* waitersFirst = nullptr;
    AtomicNode* waitersLast = nullptr;
    while (chain)
    {
        JobInfo* node = static_cast<JobInfo*>(chain);
        chain = chain->Next();
        if (node->Function() == reinterpret_cast<void*>(&SignalWaiter))
        {
            SignalWaiter(node->UserData());
            node->SetNext(nullptr);
            if (waitersLast)
                waitersLast->SetNext(node);
            else
                waitersFirst = node;
            waitersLast = node;
        }
        else
        {
            node->SetNext(nullptr);
            if (jobsLast)
                jobsLast->SetNext(node);
            else
                jobsFirst = node;
            jobsLast = node;
            ++count;
        }
    }
    if (jobsFirst)
    {
        PushReady(jobsFirst, jobsLast);
        SignalWorkers(count);
    }
    if (waitersFirst)
        g_JobFreeList->PushAll(waitersFirst, waitersLast);
}

// D. Executing a job
bool JobQueue::ExecuteJob(JobInfo* node, uint32_t completeTag, uint32_t countDelta)
{
    m_PendingJobs.fetch_sub(1, std::memory_order_acq_rel);
    JobGroup* group = node->Group();
    const JobFunc completion = group->completion;
    void* completionUserData = group->completionUserData;
    CallJob(node);
    uint32_t r = group->remaining.fetch_sub(countDelta, std::memory_order_acq_rel) - countDelta;
    if (completion && (r & kCountMask) == 1)
    {
        completion(completionUserData);
        r = group->remaining.fetch_sub(1, std::memory_order_acq_rel) - 1;
    }
    else if ((r & kCountMask) != 0)
    {
        FreeJobInfo(node);
        return false;
    }
    AtomicNode* dependents = group->jobs.Touch(completeTag);
    ReleaseDependents(dependents);
    if (r == 0)
        RecycleGroup(group);
    FreeJobInfo(node);
    return true;
}

// F. Releasing a pending group's jobs
int JobQueue::ReleaseGroupJobs(JobGroup* group, AtomicNode* head, uint64_t tag, uint32_t countDelta, bool runFirst)
{
    if (group->jobs.Clear(head, tag) != nullptr)
    {
        JobInfo* first = static_cast<JobInfo*>(head);
        JobInfo* last = group->lastJob;
        if (!IsRootOrEmpty(group->dependency))
        {
            AddDependentJobs(group->dependency, first, last);
        }
        else if (!runFirst)
        {
            PushReady(first, last);
            return -1;
        }
        else if (first == last)
        {
            ExecuteJob(first, Tag32(tag) + 2, countDelta);
            return 1;
        }
        else
        {
            PushReady(first->NextJob(), last);
            ExecuteJob(first, Tag32(tag) + 2, countDelta);
            return -1;
        }
    }
    if (countDelta & kHeldByQueueBit)
    {
        const uint32_t r = group->remaining.fetch_add(kHeldByQueueBit, std::memory_order_acq_rel) + kHeldByQueueBit;
        if (r == 0)
        {
            while (Tag32(group->jobs.LoadTag()) & 1u)
                Thread::YieldProcessor();
            RecycleGroup(group);
        }
    }
    return 0;
}

// G. Processing a queued group
bool JobQueue::ProcessQueuedGroup()
{
    AtomicNode* node = m_GroupQueue->Dequeue();
    if (node == nullptr)
        return false;
    JobGroup* group = static_cast<JobGroup*>(node->data[0]);
    group->queueNode = node;
    uint64_t tag;
    AtomicNode* head = group->jobs.LoadBoth(tag);
    if (head != nullptr && (Tag32(tag) & 1u) == 0)
    {
        ReleaseGroupJobs(group, head, tag, kHeldByQueueBit | 1u, true);
    }
    else
    {
        const uint32_t r = group->remaining.fetch_add(kHeldByQueueBit, std::memory_order_acq_rel) + kHeldByQueueBit;
        if (r == 0)
        {
            while (Tag32(group->jobs.LoadTag()) & 1u)
                Thread::YieldProcessor();
            RecycleGroup(group);
        }
    }
    return true;
}

bool JobQueue::ExecuteOneJob()
{
    if (AtomicNode* n = m_ReadyJobs.Pop())
    {
        JobInfo* job = static_cast<JobInfo*>(n);
        ExecuteJob(job, Tag32(job->Group()->jobs.LoadTag()) + 1, 1);
        return true;
    }
    return ProcessQueuedGroup();
}

// H. Worker loop
void* JobQueue::WorkerEntry(void* record)
{
    Worker* w = static_cast<Worker*>(record);
    w->queue->ProcessJobs();
    return nullptr;
}

void JobQueue::ProcessJobs()
{
    const int slot = AcquireJobThreadSlot();
    t_JobThreadWord = slot >= 0 ? (kSlotHeldBit | uint32_t(slot)) : 0;
    t_IsWorker = true;

    const int32_t maxIdleLoops = BootConfig::kMaxNumLoopsNoJobBeforeGoingIdle.Get();
    m_ActivePair.fetch_add(1);
    auto active = [this] { return int32_t(uint32_t(m_ActivePair.load())); };
    auto limit = [this] { return int32_t(m_ActivePair.load() >> 32); };

    if (m_QuitMode.load() != kQuitImmediately)
    {
        int idleLoops = 0;
        for (;;)
        {
            if (active() > limit())
            {
                m_ActivePair.fetch_sub(1);
                m_ReactivateSemaphore.WaitForSignal();
                m_ActivePair.fetch_add(1);
            }
            if (ExecuteOneJob())
            {
                idleLoops = 0;
            }
            else
            {
                if (m_QuitMode.load() == kQuitWhenIdle)
                    break;
                const int32_t pending = m_PendingJobs.load();
                const int32_t awake = active();
                if (idleLoops == maxIdleLoops || uint32_t(pending) < uint32_t(awake))
                {
                    m_ActivePair.fetch_sub(1);
                    m_WorkSemaphore.WaitForSignal();
                    m_ActivePair.fetch_add(1);
                    idleLoops = 0;
                }
                else
                {
                    Thread::Sleep(0.0);
                    ++idleLoops;
                }
            }
            if (m_QuitMode.load() == kQuitImmediately)
                break;
        }
    }
    m_ActivePair.fetch_sub(1);
    ReleaseJobThreadSlot(slot);
    t_JobThreadWord = 0;
}

// AttachWaiter
bool JobQueue::AttachWaiter(JobGroup* group, uint32_t version, JobWaitSemaphore* record)
{
    uint64_t tag;
    AtomicNode* head = group->jobs.LoadBoth(tag);
    if (Tag32(tag) == version - 2)
    {
        if (ReleaseGroupJobs(group, head, tag, 1, false) > 0)
            return false;
        head = group->jobs.LoadBoth(tag);
    }
    if (Tag32(tag) != version - 1)
        return false;
    JobInfo* waiter = AllocJobInfo();
    waiter->data[0] = reinterpret_cast<void*>(&SignalWaiter);
    waiter->data[1] = record;
    waiter->data[2] = nullptr;
    waiter->indexWord = 0;
    if (group->jobs.Add(waiter, waiter, tag))
        return true;
    FreeJobInfo(waiter);
    return false;
}

// I. Waiting for a fence
void JobQueue::WaitForJobGroup(JobGroup* group, uint32_t version, int mode)
{
    if (group == nullptr)
        return;
    uint64_t tag;
    AtomicNode* head = group->jobs.LoadBoth(tag);
    if (Tag32(tag) == version - 2)
    {
        if (ReleaseGroupJobs(group, head, tag, 1, mode == 0) == 1)
            return;
        tag = group->jobs.LoadTag();
    }
    bool blockAllowed = CurrentThreadIsMainThread();
    if (Tag32(tag) != version - 1)
        return;
    while (Tag32(group->jobs.LoadTag()) == version - 1)
    {
        if (mode == 1)
        {
            if (t_IsWorker)
                mode = 0;
            SignalWorkers(m_PendingJobs.load());
        }
        if (mode == 0)
        {
            if (AtomicNode* n = m_ReadyJobs.Pop())
            {
                JobInfo* job = static_cast<JobInfo*>(n);
                JobGroup* jobGroup = job->Group();
                const bool finished = ExecuteJob(job, Tag32(jobGroup->jobs.LoadTag()) + 1, 1);
                if (finished && jobGroup == group)
                    return;
                continue;
            }
        }
        if ((mode == 1 || blockAllowed) && !t_IsWorker)
        {
            JobWaitSemaphore* record = GetThreadWaitSemaphore();
            if (AttachWaiter(group, version, record))
                record->semaphore.WaitForSignal();
            blockAllowed = true;
        }
        else
        {
            Thread::YieldProcessor();
            blockAllowed = false;
        }
    }
}

// J. Waiting for several fences
JobFence JobQueue::ScheduleGroupAfterFences(JobFunc completion, void* userData, const JobFence* fences, int count,
                                            MemLabelIdentifier label)
{
    JobGroup* group = CreateJobGroup(uint32_t(count), JobFence());
    JobInfo* node = static_cast<JobInfo*>(group->jobs.Load());
    for (int i = 0; node; node = node->NextJob(), ++i)
    {
        node->data[0] = reinterpret_cast<void*>(&NoOpJob);
        node->data[1] = group;
        node->indexWord = uint32_t(i) | 0xE0000000u;
        node->indexWord &= ~kIndexedCallBit; // placeholders take no index
    }
    group->completion = completion;
    group->completionUserData = userData;
    if (completion)
        group->remaining.fetch_add(1);
    if (count > 0)
    {
        void* mem = MallocWithLabel(sizeof(JobFence) * size_t(count), 16, label, 0, __FILE__, __LINE__);
        group->dependencyFences = static_cast<JobFence*>(mem);
        for (int i = 0; i < count; ++i)
            group->dependencyFences[i] = fences[i];
    }
    group->dependencyFenceCount = count;
    group->dependencyFencesLabel = uint16_t(label);

    AddPendingJobs(count);
    uint64_t tag;
    AtomicNode* head = group->jobs.LoadBoth(tag);
    group->jobs.Reset(nullptr, tag + 1);
    JobInfo* cursor = static_cast<JobInfo*>(head);
    for (int i = 0; i < count; ++i)
    {
        JobInfo* next = cursor->NextJob();
        cursor->SetNext(nullptr);
        if (!IsRootOrEmpty(fences[i]))
            AddDependentJobs(fences[i], cursor, cursor);
        else
            PushReady(cursor, cursor);
        cursor = next;
    }
    SignalWorkers(count);
    return JobFence{group, Tag32(tag) + 2};
}

// L. Completing a manual fence
bool JobQueue::CompleteManualJobFenceGroup(const JobFence& fence)
{
    JobGroup* group = fence.group;
    if (group == nullptr)
        return false;
    const uint32_t v = fence.version;
    const uint64_t first = group->jobs.LoadTag();
    const uint8_t manual = group->manual;
    const uint64_t second = group->jobs.LoadTag();
    if (first != second)
    {
        DebugStringToFile("JobQueue::CompleteManualJobFenceGroup tag changed on another thread", kJobQueueFile, __LINE__, kError);
        return false;
    }
    if (Tag32(first) != v - 1 && Tag32(first) != v - 2)
    {
        DebugStringToFile("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed",
                          kJobQueueFile, __LINE__, kError);
        return false;
    }
    if (manual == 0)
    {
        DebugStringToFile("JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence", kJobQueueFile,
                          __LINE__, kError);
        return false;
    }
    AtomicNode* chain;
    for (;;)
    {
        uint64_t tag;
        AtomicNode* head = group->jobs.LoadBoth(tag);
        if (Tag32(tag) != v - 1)
        {
            DebugStringToFile("JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed.",
                              kJobQueueFile, __LINE__, kError);
            return false;
        }
        if (head == nullptr)
            continue; // a manual group always holds its own node; another thread is mid-change
        chain = group->jobs.Clear(head, tag);
        if (chain)
            break;
    }
    // Drop the group's own node from the chain.
    AtomicNode* prev = nullptr;
    for (AtomicNode* n = chain; n; prev = n, n = n->Next())
    {
        if (static_cast<JobInfo*>(n)->Group() == group)
        {
            if (prev)
                prev->SetNext(n->Next());
            else
                chain = n->Next();
            FreeJobInfo(static_cast<JobInfo*>(n));
            break;
        }
    }
    ReleaseDependents(chain);
    RecycleGroup(group);
    return true;
}

// JobFence

void JobFence::Complete(int mode)
{
    if (group && g_JobQueue)
        g_JobQueue->WaitForJobGroup(group, version, mode);
    Clear();
}

void JobFence::CompleteWithoutHelp()
{
    if (group && g_JobQueue)
        g_JobQueue->WaitForJobGroup(group, version, 1);
    Clear();
}

void JobFence::WaitNoClear() const
{
    if (group && g_JobQueue)
        g_JobQueue->WaitForJobGroup(group, version, 0);
}

bool JobFence::IsCompleted() const
{
    if (g_JobQueue == nullptr || group == nullptr)
        return true;
    const uint32_t tag = uint32_t(group->jobs.LoadTag());
    return tag != version - 2 && tag != version - 1;
}

// The process-wide queue

void CreateJobQueue(const char* namePrefix, const char* nameSuffix, int workerCount)
{
    if (g_JobQueue)
        return;
    if (g_GroupFreeList == nullptr)
    {
        g_GroupFreeList = new (MallocWithLabel(sizeof(AtomicStack), 16, kMemThread, 0, __FILE__, __LINE__)) AtomicStack();
        g_JobFreeList = new (MallocWithLabel(sizeof(AtomicStack), 16, kMemThread, 0, __FILE__, __LINE__)) AtomicStack();
    }
    const long processors = sysconf(_SC_NPROCESSORS_ONLN);
    const int count = ComputeJobWorkerCount(workerCount, processors > 0 ? int(processors) : 1);
    void* mem = MallocWithLabel(sizeof(JobQueue), alignof(JobQueue), kMemJobScheduler, 0, __FILE__, __LINE__);
    g_JobQueue = new (mem) JobQueue(count, 262144, -1, namePrefix, nameSuffix);
}

void DestroyJobQueue()
{
    if (g_JobQueue)
    {
        g_JobQueue->Shutdown(JobQueue::kQuitImmediately);
        g_JobQueue->~JobQueue();
        FreeWithLabel(g_JobQueue, kMemJobScheduler);
        g_JobQueue = nullptr;
    }
    if (g_GroupFreeList)
    {
        while (AtomicNode* n = g_GroupFreeList->Pop())
        {
            JobGroup* g = static_cast<JobGroup*>(n->data[0]);
            if (g->dependencyFences)
                FreeWithLabel(g->dependencyFences, MemLabelIdentifier(g->dependencyFencesLabel));
            g->~JobGroup();
            FreeWithLabel(g, kMemThread);
            FreeAtomicNode(n);
        }
        while (AtomicNode* n = g_JobFreeList->Pop())
        {
            static_cast<JobInfo*>(n)->~JobInfo();
            FreeWithLabel(n, kMemThread);
        }
        g_GroupFreeList->~AtomicStack();
        FreeWithLabel(g_GroupFreeList, kMemThread);
        g_JobFreeList->~AtomicStack();
        FreeWithLabel(g_JobFreeList, kMemThread);
        g_GroupFreeList = g_JobFreeList = nullptr;
    }
}

JobQueue* GetJobQueue()
{
    return g_JobQueue;
}

bool JobQueueExists()
{
    return g_JobQueue != nullptr;
}

bool ExecuteOneJobQueueJob()
{
    return g_JobQueue ? g_JobQueue->ExecuteOneJob() : false;
}

namespace
{
JobFence DefaultDependency(const JobFence& dependsOn, int flags)
{
    if (!dependsOn.IsEmpty())
        return dependsOn;
    return (flags & kJobNoDefaultDependency) ? JobFence() : g_JobQueue->RootFence();
}

void CompleteGiven(JobFence& fence)
{
    if (!fence.IsEmpty())
        fence.WaitNoClear();
    fence.Clear();
}
} // namespace

void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int flags)
{
    CompleteGiven(fence);
    JobGroup* group = g_JobQueue->CreateJobGroup(1, DefaultDependency(dependsOn, flags));
    JobInfo* job = static_cast<JobInfo*>(group->jobs.Load());
    job->data[0] = reinterpret_cast<void*>(function);
    job->data[1] = userData;
    job->indexWord = 0;
    fence = g_JobQueue->ScheduleGroup(group, flags & ~kJobNoDefaultDependency);
}

void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags)
{
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
}

JobFence ScheduleJobNoFence(JobFunc function, void* userData, int flags)
{
    JobFence fence;
    ScheduleJobDepends(fence, function, userData, JobFence(), flags);
    return fence;
}

void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                               const JobFence& dependsOn, JobFunc completion, int flags)
{
    CompleteGiven(fence);
    JobGroup* group = g_JobQueue->CreateJobGroup(count, DefaultDependency(dependsOn, flags));
    uint32_t i = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->jobs.Load()); job; job = job->NextJob(), ++i)
    {
        job->data[0] = reinterpret_cast<void*>(function);
        job->data[1] = userData;
        job->indexWord = (i & kIndexMask) | kIndexedCallBit;
    }
    if (completion && count > 0)
    {
        group->completion = completion;
        group->completionUserData = userData;
        group->remaining.fetch_add(1);
    }
    fence = g_JobQueue->ScheduleGroup(group, flags & ~kJobNoDefaultDependency);
    if (fence.IsEmpty())
        RecycleGroup(group); // nothing to run: the group goes straight back
}

void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc completion,
                        int flags)
{
    ScheduleJobForEachDepends(fence, function, userData, count, JobFence(), completion, flags);
}

void ScheduleDifferentJobsDepends(JobFence& fence, const JobDesc* jobs, int count, const JobFence& dependsOn, int flags)
{
    CompleteGiven(fence);
    if (count <= 0)
        return;
    JobGroup* group = g_JobQueue->CreateJobGroup(uint32_t(count), DefaultDependency(dependsOn, flags));
    int i = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->jobs.Load()); job; job = job->NextJob(), ++i)
    {
        job->data[0] = reinterpret_cast<void*>(jobs[i].function);
        job->data[1] = jobs[i].userData;
        job->indexWord = 0;
    }
    fence = g_JobQueue->ScheduleGroup(group, flags & ~kJobNoDefaultDependency);
}

void ScheduleDifferentJobs(JobFence& fence, const JobDesc* jobs, int count, int flags)
{
    ScheduleDifferentJobsDepends(fence, jobs, count, JobFence(), flags);
}

void CompleteAllFences(const JobFence* fences, int count)
{
    if (count <= 0 || g_JobQueue == nullptr)
        return;
    JobFence all = g_JobQueue->ScheduleGroupAfterFences(nullptr, nullptr, fences, count, kMemTempJobAlloc);
    all.Complete(0);
}

bool CompleteManualJobFence(JobFence& fence)
{
    if (g_JobQueue == nullptr || !g_JobQueue->CompleteManualJobFenceGroup(fence))
        return false;
    fence.Clear();
    return true;
}

JobFence CreateManualJobFence()
{
    JobGroup* group = g_JobQueue->CreateJobGroup(1, JobFence());
    JobInfo* own = static_cast<JobInfo*>(group->jobs.Load());
    own->data[0] = reinterpret_cast<void*>(&NoOpJob);
    own->data[1] = nullptr;
    group->manual = 1;
    uint64_t tag;
    AtomicNode* head = group->jobs.LoadBoth(tag);
    // Released at once; its own node waits in the dependents list until the
    // fence is completed by hand.
    group->jobs.Reset(head, tag + 1);
    return JobFence{group, Tag32(tag) + 2};
}
