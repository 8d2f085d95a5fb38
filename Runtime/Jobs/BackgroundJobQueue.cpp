#include "Runtime/Jobs/BackgroundJobQueue.h"

#include "Runtime/Jobs/BatchedJobs.h"

#include <new>

namespace
{
BackgroundJobQueue* g_BackgroundJobQueue = nullptr;

void RunPrioritizedBackgroundJob(void* userData)
{
    PrioritizedBackgroundJob& record = *static_cast<PrioritizedBackgroundJob*>(userData);
    JobQueue* pool = g_BackgroundJobQueue ? g_BackgroundJobQueue->GetThreadPool() : nullptr;
    record.lock.Lock();
    record.threadId = Thread::GetCurrentThreadID();
    if (record.priority != 0 && pool)
        pool->SetThreadPriorityOf(record.threadId, record.priority);
    record.running = true;
    record.lock.Unlock();

    record.function(record.userData);

    record.lock.Lock();
    if (record.priority != 0 && pool)
        pool->SetThreadPriorityOf(record.threadId, 0);
    record.running = false;
    record.lock.Unlock();
}
} // namespace

BackgroundJobQueue::BackgroundJobQueue()
{
    void* mem = MallocWithLabel(sizeof(JobQueue), alignof(JobQueue), kMemJobScheduler, 0, __FILE__, __LINE__);
    m_ThreadPool = new (mem) JobQueue(16, 32768, -1, "Background Job", "Worker");
    m_ThreadPool->SetThreadPriority(0);
    m_MainThreadJobs = AtomicQueue::Create(kMemThread);
}

BackgroundJobQueue::~BackgroundJobQueue()
{
    m_ThreadPool->Shutdown(JobQueue::kQuitWhenIdle);
    m_ThreadPool->~JobQueue();
    FreeWithLabel(m_ThreadPool, kMemJobScheduler);
    m_ThreadPool = nullptr;
    // Main-thread jobs still queued are dropped without running.
    while (AtomicNode* n = m_MainThreadJobs->Dequeue())
        m_FreeNodes.Push(n);
    while (AtomicNode* n = m_FreeNodes.Pop())
        FreeAtomicNode(n);
    AtomicQueue::Destroy(m_MainThreadJobs, kMemThread);
}

JobFence BackgroundJobQueue::ScheduleJob(JobFunc function, void* userData, const JobFence& dependsOn, int flags)
{
    JobGroup* group = m_ThreadPool->CreateJobGroup(1, dependsOn);
    JobInfo* job = static_cast<JobInfo*>(group->jobs.Load());
    job->data[0] = reinterpret_cast<void*>(function);
    job->data[1] = userData;
    job->indexWord = 0;
    return m_ThreadPool->ScheduleGroup(group, flags & ~kJobNoDefaultDependency);
}

JobFence BackgroundJobQueue::SchedulePrioritizedJob(PrioritizedBackgroundJob& record, const JobFence& dependsOn, int flags)
{
    return ScheduleJob(&RunPrioritizedBackgroundJob, &record, dependsOn, flags);
}

void BackgroundJobQueue::ScheduleMainThreadJob(JobFunc function, void* userData)
{
    AtomicNode* node = m_FreeNodes.Pop();
    if (node == nullptr)
        node = AllocAtomicNode();
    node->data[0] = reinterpret_cast<void*>(function);
    node->data[1] = userData;
    m_MainThreadJobs->Enqueue(node);
}

void BackgroundJobQueue::ExecuteMainThreadJobs()
{
    while (AtomicNode* node = m_MainThreadJobs->Dequeue())
    {
        JobFunc function = reinterpret_cast<JobFunc>(node->data[0]);
        void* userData = node->data[1];
        m_FreeNodes.Push(node);
        function(userData);
    }
}

void SetPrioritizedJobPriority(PrioritizedBackgroundJob& record, int32_t priority)
{
    if (priority == record.priority)
        return;
    record.lock.Lock();
    record.priority = priority;
    if (record.running && g_BackgroundJobQueue)
        g_BackgroundJobQueue->GetThreadPool()->SetThreadPriorityOf(record.threadId, priority);
    record.lock.Unlock();
}

void CreateBackgroundJobQueue()
{
    if (g_BackgroundJobQueue)
        return;
    void* mem = MallocWithLabel(sizeof(BackgroundJobQueue), alignof(BackgroundJobQueue), kMemThread, 0, __FILE__, __LINE__);
    g_BackgroundJobQueue = new (mem) BackgroundJobQueue();
}

void DestroyBackgroundJobQueue()
{
    if (!g_BackgroundJobQueue)
        return;
    g_BackgroundJobQueue->~BackgroundJobQueue();
    FreeWithLabel(g_BackgroundJobQueue, kMemThread);
    g_BackgroundJobQueue = nullptr;
}

BackgroundJobQueue* GetBackgroundJobQueue()
{
    return g_BackgroundJobQueue;
}

void InitializeJobSystem()
{
    CreateJobQueue("Job", "Worker", -1);
    CreateBackgroundJobQueue();
    CreateBatchedJobs();
}

void StopJobSystem()
{
    if (JobBatch* batch = GetBatchedJobs())
        batch->Kick();
    if (JobQueue* q = GetJobQueue())
        q->Shutdown(JobQueue::kQuitImmediately);
    if (g_BackgroundJobQueue)
        g_BackgroundJobQueue->GetThreadPool()->Shutdown(JobQueue::kQuitWhenIdle);
}

void ShutdownJobSystem()
{
    DestroyBatchedJobs();
    DestroyBackgroundJobQueue();
    DestroyJobQueue();
}
