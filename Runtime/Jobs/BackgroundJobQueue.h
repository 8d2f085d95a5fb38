#pragma once
// A second job queue with 16 low-priority threads for long-running work, and a
// queue of small jobs that the main thread runs once per frame.
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Threads/Mutex.h"

class BackgroundJobQueue;

struct PrioritizedBackgroundJob
{
    JobFunc function = nullptr;
    void* userData = nullptr;
    Mutex lock;
    int32_t priority = 0;
    bool running = false;
    ThreadId threadId{};
};

class BackgroundJobQueue
{
public:
    BackgroundJobQueue();
    ~BackgroundJobQueue();
    BackgroundJobQueue(const BackgroundJobQueue&) = delete;
    BackgroundJobQueue& operator=(const BackgroundJobQueue&) = delete;

    // An empty dependsOn means none.
    JobFence ScheduleJob(JobFunc function, void* userData, const JobFence& dependsOn = JobFence(), int flags = 0);
    JobFence SchedulePrioritizedJob(PrioritizedBackgroundJob& record, const JobFence& dependsOn = JobFence(), int flags = 0);
    // Any thread.
    void ScheduleMainThreadJob(JobFunc function, void* userData);
    // Main thread, once per frame.
    void ExecuteMainThreadJobs();

    JobQueue* GetThreadPool() { return m_ThreadPool; }

private:
    JobQueue* m_ThreadPool;
    AtomicQueue* m_MainThreadJobs;
    AtomicStack m_FreeNodes;
};

void SetPrioritizedJobPriority(PrioritizedBackgroundJob& record, int32_t priority);

void CreateBackgroundJobQueue();
void DestroyBackgroundJobQueue();
BackgroundJobQueue* GetBackgroundJobQueue();

// The whole job system: the process-wide queue ("Job.Worker N"), the
// background queue and the process-wide batch.
void InitializeJobSystem();
void StopJobSystem();
void ShutdownJobSystem();
