#include "Runtime/Jobs/BatchedJobs.h"

#include "Runtime/Utilities/dynamic_array.h"

#include <algorithm>
#include <new>

namespace
{
JobBatch* g_BatchedJobs = nullptr;
}

JobBatch::JobBatch(int flags, int32_t maxJobs)
    : m_MaxJobs(maxJobs)
{
    JobQueue* q = GetJobQueue();
    if (!(flags & kJobNoDefaultDependency) && q)
        m_Dependency = q->RootFence();
    if (m_MaxJobs == -2)
        m_MaxJobs = std::max(q ? q->GetWorkerThreadCount() : 1, 1);
}

JobBatch::~JobBatch()
{
    Kick();
}

void JobBatch::Kick()
{
    if (m_FirstGroup == nullptr || m_JobCount < 1)
        return;
    JobQueue* q = GetJobQueue();
    int64_t sum = 0;
    for (JobGroup* g = m_FirstGroup;; g = static_cast<JobGroup*>(g->queueNode->Next()->data[0]))
    {
        sum += int64_t(g->remaining.load() & 0x7FFFFFFFu) - (g->completion ? 1 : 0);
        if (g == m_LastGroup)
            break;
    }
    q->EnqueueGroupChain(m_FirstGroup->queueNode, m_LastGroup->queueNode);
    q->SignalWorkers(sum);
    m_JobCount = 0;
    m_FirstGroup = m_LastGroup = nullptr;
}

void JobBatch::Append(JobGroup* group, JobFence& fence, int32_t jobs)
{
    if (m_FirstGroup == nullptr)
        m_FirstGroup = group;
    m_LastGroup = group;
    fence = JobFence{group, uint32_t(group->jobs.LoadTag()) + 2};
    m_JobCount += jobs;
    if (m_MaxJobs != -1 && m_JobCount >= m_MaxJobs)
        Kick();
}

void JobBatch::ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn)
{
    fence.Complete(0);
    JobQueue* q = GetJobQueue();
    JobGroup* group = q->CreateJobGroup(1, dependsOn.IsEmpty() ? m_Dependency : dependsOn);
    JobInfo* job = static_cast<JobInfo*>(group->jobs.Load());
    job->data[0] = reinterpret_cast<void*>(function);
    job->data[1] = userData;
    job->indexWord = 0;
    q->AddPendingJobs(1);
    if (m_LastGroup)
        m_LastGroup->queueNode->SetNext(group->queueNode);
    group->remaining.fetch_or(0x80000000u);
    Append(group, fence, 1);
}

void JobBatch::ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count,
                                  JobFunc completion, const JobFence& dependsOn)
{
    fence.Complete(0);
    if (count == 0)
        return;
    JobQueue* q = GetJobQueue();
    JobGroup* group = q->CreateJobGroup(count, dependsOn.IsEmpty() ? m_Dependency : dependsOn);
    uint32_t i = 0;
    for (JobInfo* job = static_cast<JobInfo*>(group->jobs.Load()); job; job = job->NextJob(), ++i)
    {
        job->data[0] = reinterpret_cast<void*>(function);
        job->data[1] = userData;
        job->indexWord = (i & 0x1FFFFFFFu) | 0x20000000u;
    }
    if (completion)
    {
        group->completion = completion;
        group->completionUserData = userData;
        group->remaining.fetch_add(1);
    }
    q->AddPendingJobs(int32_t(count));
    if (m_LastGroup)
        m_LastGroup->queueNode->SetNext(group->queueNode);
    group->remaining.fetch_or(0x80000000u);
    Append(group, fence, int32_t(count));
}

void JobBatch::CombineDependencies(JobFence& result, JobBatch& batch, const JobFence* fences, int count,
                                   MemLabelIdentifier label)
{
    if (count <= 0)
    {
        result = JobFence();
        return;
    }
    bool allSame = true;
    for (int i = 1; i < count && allSame; ++i)
        allSame = fences[i] == fences[0];
    if (count == 1 || allSame)
    {
        result = fences[0];
        return;
    }
    batch.Kick();
    result = GetJobQueue()->ScheduleGroupAfterFences(nullptr, nullptr, fences, count, label);
}

void CreateBatchedJobs()
{
    if (g_BatchedJobs)
        return;
    void* mem = MallocWithLabel(sizeof(JobBatch), alignof(JobBatch), kMemJobScheduler, 0, __FILE__, __LINE__);
    g_BatchedJobs = new (mem) JobBatch(0, -1);
}

void DestroyBatchedJobs()
{
    if (!g_BatchedJobs)
        return;
    g_BatchedJobs->~JobBatch();
    FreeWithLabel(g_BatchedJobs, kMemJobScheduler);
    g_BatchedJobs = nullptr;
}

JobBatch* GetBatchedJobs()
{
    return g_BatchedJobs;
}

// Job ranges

int GetJobRangeCount(int itemCount, int minItemsPerRange)
{
    JobQueue* q = GetJobQueue();
    const int workers = q ? q->GetWorkerThreadCount() : 0;
    if (workers == 0)
        return 1;
    if (minItemsPerRange <= 0)
        return 0;
    const int byItems = (itemCount + minItemsPerRange - 1) / minItemsPerRange;
    return std::min(std::min(2 * workers + 2, byItems), int(kMaxJobRanges));
}

int GetJobRangeCountForWorkers(int itemCount, int minItemsPerRange)
{
    JobQueue* q = GetJobQueue();
    const int workers = q ? q->GetWorkerThreadCount() : 0;
    return std::max(std::min(GetJobRangeCount(itemCount, minItemsPerRange), workers), 1);
}

int FillJobRanges(JobRange* ranges, int itemCount, int rangeCount)
{
    if (itemCount <= 0 || rangeCount <= 0)
        return 0;
    const int32_t size = (itemCount + rangeCount - 1) / rangeCount;
    const uint64_t n = (uint64_t(itemCount) - 1 + uint64_t(size)) / uint64_t(size);
    for (uint64_t i = 0; i < n; ++i)
        ranges[i] = JobRange{i * uint64_t(size), uint64_t(size), n};
    ranges[n - 1].count = uint64_t(itemCount) - (n - 1) * uint64_t(size);
    return int(n);
}

int ComputeJobRanges(JobRange* ranges, int itemCount, int minItemsPerRange)
{
    return FillJobRanges(ranges, itemCount, GetJobRangeCount(itemCount, minItemsPerRange));
}

int32_t GetLastRangeEnd(const JobRange* ranges, int n)
{
    for (int i = n - 1; i >= 0; --i)
        if (ranges[i].count != 0)
            return int32_t(ranges[i].start + ranges[i].count);
    return 0;
}

int64_t TakeLastItem(JobRange* ranges, int n, int floor)
{
    for (int i = n - 1; i > floor; --i)
    {
        if (ranges[i].count != 0)
        {
            --ranges[i].count;
            return int64_t(ranges[i].start + ranges[i].count);
        }
    }
    return -1;
}

AddedRanges AddItemsToBatches(BatchedJobRanges& state, uint64_t itemCount, dynamic_array<JobRange>& ranges,
                              dynamic_array<int32_t>& owners)
{
    const AddedRanges added{ranges.size(), 0};
    uint64_t placed = 0;
    uint64_t appended = 0;
    if (state.batchCapacity == 0 || state.batches == nullptr)
        return added; // nothing can be placed
    while (placed < itemCount)
    {
        if (state.batchIndex < 0 || state.batchUsed >= state.batchCapacity)
        {
            state.batchIndex += 1;
            state.batches[state.batchIndex] = JobBatchRecord{ranges.size(), 0, 0};
            state.batchUsed = 0;
        }
        const uint64_t take = std::min(state.batchCapacity - state.batchUsed, itemCount - placed);
        JobRange r{placed, take, 0};
        ranges.push_back(r);
        owners.push_back(state.itemOwner);
        state.batches[state.batchIndex].rangeCount += 1;
        state.batchUsed += take;
        placed += take;
        ++appended;
    }
    state.itemOwner += 1;
    return AddedRanges{added.firstRange, appended};
}
