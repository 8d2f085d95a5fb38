#pragma once
// The job system: small units of work (a function and a user-data pointer)
// scheduled in groups and run on a pool of worker threads. Scheduling returns
// a JobFence naming the group and the generation of it that was scheduled; a
// later group may depend on a fence, and any thread may wait for one, running
// released jobs itself while it waits. Groups and job nodes are recycled
// through lock-free free lists and never freed while the system runs, so a
// fence stays valid after its group has been reused: the group's generation
// tag tells whether the fenced work finished.
#include "Runtime/Jobs/AtomicStack.h"
#include "Runtime/Jobs/CappedSemaphore.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"

#include <atomic>
#include <cstdint>

struct JobGroup;
class JobQueue;

typedef void (*JobFunc)(void* userData);
typedef void (*JobForEachFunc)(void* userData, uint32_t index);

struct JobFence
{
    JobGroup* group = nullptr;
    uint32_t version = 0;

    bool IsEmpty() const { return group == nullptr; }
    void Clear() { group = nullptr; version = 0; }
    // Waits (helping when mode is 0), then clears the fence.
    void Complete(int mode = 0);
    void CompleteWithoutHelp();
    void WaitNoClear() const;
    bool IsCompleted() const;
    bool operator==(const JobFence& o) const { return group == o.group && version == o.version; }
};

struct JobDesc
{
    JobFunc function;
    void* userData;
};

enum JobScheduleFlags
{
    kJobPriorityNormal = 0,
    kJobPriorityHigh = 1,
    kJobNoDefaultDependency = 2,
};

// One job node. The queue-node header's link is the job's next link; its
// payload words hold the function, the user data and the owning group.
struct JobInfo : AtomicNode
{
    uint32_t indexWord; // bits 0-28 the index; bit 29: the function takes the index

    JobInfo* NextJob() const { return static_cast<JobInfo*>(Next()); }
    void* Function() const { return data[0]; }
    void* UserData() const { return data[1]; }
    JobGroup* Group() const { return static_cast<JobGroup*>(data[2]); }
};

struct alignas(16) JobGroup
{
    AtomicList jobs;                     // own jobs while pending, dependents once released; tag = generation
    std::atomic<uint32_t> remaining{0};  // unfinished nodes (+1 with a completion); bit 31: held by the group queue
    JobInfo* lastJob = nullptr;
    JobFunc completion = nullptr;
    void* completionUserData = nullptr;
    AtomicNode* queueNode = nullptr;     // its payload word 0 points back to the group
    JobFence* dependencyFences = nullptr;
    JobFence dependency;
    int32_t dependencyFenceCount = 0;
    uint8_t priority = 0;
    uint8_t manual = 0;
    uint16_t dependencyFencesLabel = 0;
};

class JobQueue
{
public:
    enum QuitMode
    {
        kRunning = 0,
        kQuitImmediately = 1,
        kQuitWhenIdle = 2,
    };

    JobQueue(int workerCount, uint32_t stackSize, int processorHint, const char* namePrefix, const char* nameSuffix);
    ~JobQueue();
    JobQueue(const JobQueue&) = delete;
    JobQueue& operator=(const JobQueue&) = delete;

    void Shutdown(QuitMode mode);
    int GetWorkerThreadCount() const { return m_WorkerCount; }
    bool ExecuteOneJob();
    void SetThreadPriority(int priority);
    void SetThreadPriorityOf(ThreadId threadId, int priority);
    const Thread* GetWorkerThread(int i) const;

    // Building blocks used by the schedulers (this queue's groups).
    JobGroup* CreateJobGroup(uint32_t jobCount, const JobFence& dependency);
    JobFence ScheduleGroup(JobGroup* group, int priority);
    JobFence ScheduleGroupAfterFences(JobFunc completion, void* userData, const JobFence* fences, int count,
                                      MemLabelIdentifier label);
    void WaitForJobGroup(JobGroup* group, uint32_t version, int mode);
    bool CompleteManualJobFenceGroup(const JobFence& fence);
    JobFence RootFence() const { return JobFence{m_RootGroup, m_RootVersion}; }
    void AddPendingJobs(int32_t n) { m_PendingJobs.fetch_add(n, std::memory_order_acq_rel); }
    void SignalWorkers(int64_t n);
    void EnqueueGroupChain(AtomicNode* first, AtomicNode* last);

private:
    friend struct JobQueueInternals;
    static void* WorkerEntry(void* record);
    void ProcessJobs();
    bool ExecuteJob(JobInfo* node, uint32_t completeTag, uint32_t countDelta);
    void ReleaseDependents(AtomicNode* chain);
    int ReleaseGroupJobs(JobGroup* group, AtomicNode* head, uint64_t tag, uint32_t countDelta, bool runFirst);
    bool ProcessQueuedGroup();
    void AddDependentJobs(JobFence dependency, JobInfo* first, JobInfo* last);
    void PushReady(JobInfo* first, JobInfo* last);
    bool AttachWaiter(JobGroup* group, uint32_t version, struct JobWaitSemaphore* record);
    bool IsRootOrEmpty(const JobFence& f) const { return f.group == nullptr || f.group == m_RootGroup; }

    struct Worker
    {
        Thread thread;
        JobQueue* queue = nullptr;
    };

    AtomicStack m_ReadyJobs;
    AtomicQueue* m_GroupQueue = nullptr;
    JobGroup* m_RootGroup = nullptr;
    uint32_t m_RootVersion = 0;
    Worker* m_Workers = nullptr;
    int m_WorkerCount = 0;
    CappedSemaphore m_WorkSemaphore;
    CappedSemaphore m_ReactivateSemaphore;
    std::atomic<int32_t> m_PendingJobs{0};
    std::atomic<uint64_t> m_ActivePair{0}; // low 32 bits active workers, high 32 bits the active limit
    std::atomic<int32_t> m_QuitMode{kRunning};
    bool m_ShutDown = false;
    const char* m_NamePrefix;
    const char* m_NameSuffix;
};

// Worker count for a processor count: -1 asks for processors minus one; the
// result is clamped to 1..128.
int ComputeJobWorkerCount(int requested, int processorCount);
// Size of the job thread slot pool for a host: room for every worker of every
// queue plus helping threads, at least 128.
int ComputeJobThreadSlotCapacity(int processorCount, int firstQueueWorkers);

// The process-wide queue.
void CreateJobQueue(const char* namePrefix, const char* nameSuffix, int workerCount);
void DestroyJobQueue();
JobQueue* GetJobQueue();
bool JobQueueExists();
bool ExecuteOneJobQueueJob();

// Scheduling on the process-wide queue. The fence-taking forms first complete
// the fence they are given, then store the new one in it.
void ScheduleJob(JobFence& fence, JobFunc function, void* userData, int flags = 0);
void ScheduleJobDepends(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn, int flags = 0);
JobFence ScheduleJobNoFence(JobFunc function, void* userData, int flags = 0);
void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc completion,
                        int flags = 0);
void ScheduleJobForEachDepends(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                               const JobFence& dependsOn, JobFunc completion, int flags = 0);
void ScheduleDifferentJobsDepends(JobFence& fence, const JobDesc* jobs, int count, const JobFence& dependsOn, int flags = 0);
void ScheduleDifferentJobs(JobFence& fence, const JobDesc* jobs, int count, int flags = 0);
void CompleteAllFences(const JobFence* fences, int count);
bool CompleteManualJobFence(JobFence& fence);

// A group whose dependents are released by hand (CompleteManualJobFence): it
// is released at once and finishes only when completed manually.
JobFence CreateManualJobFence();

// Job thread slots: every thread that runs jobs holds one while it does.
int AcquireJobThreadSlot();
void ReleaseJobThreadSlot(int slot);
int GetJobThreadSlotCapacity();
// The calling thread's job thread word: 0x10000000 | slot while a slot is held.
uint32_t GetCurrentJobThreadWord();
// Script jobs mark the word with their scope bits and restore it afterwards.
void SetCurrentJobThreadWord(uint32_t word);
bool IsJobWorkerThread();
