#pragma once
// Job batches collect groups and hand them to the workers together (one
// group-queue operation and one wake-up per kick), and the job range helpers
// split items for parallel loops.
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>

class JobBatch
{
public:
    // flags: kJobNoDefaultDependency; maxJobs: -1 no limit, -2 the worker count.
    explicit JobBatch(int flags = 0, int32_t maxJobs = -1);
    ~JobBatch();
    JobBatch(const JobBatch&) = delete;
    JobBatch& operator=(const JobBatch&) = delete;

    void Kick();
    void ScheduleJob(JobFence& fence, JobFunc function, void* userData, const JobFence& dependsOn = JobFence());
    void ScheduleJobForEach(JobFence& fence, JobForEachFunc function, void* userData, uint32_t count, JobFunc completion,
                            const JobFence& dependsOn = JobFence());
    static void CombineDependencies(JobFence& result, JobBatch& batch, const JobFence* fences, int count,
                                    MemLabelIdentifier label);
    int32_t GetJobCount() const { return m_JobCount; }

private:
    void Append(JobGroup* group, JobFence& fence, int32_t jobs);

    JobGroup* m_FirstGroup = nullptr;
    JobGroup* m_LastGroup = nullptr;
    JobFence m_Dependency;
    int32_t m_MaxJobs;
    int32_t m_JobCount = 0;
};

void CreateBatchedJobs();
void DestroyBatchedJobs();
JobBatch* GetBatchedJobs();

struct JobRange
{
    uint64_t start;
    uint64_t count;
    uint64_t rangeCount;
};

enum
{
    kMaxJobRanges = 16
};

int ComputeJobRanges(JobRange* ranges, int itemCount, int minItemsPerRange);
int FillJobRanges(JobRange* ranges, int itemCount, int rangeCount);
int GetJobRangeCount(int itemCount, int minItemsPerRange);
int GetJobRangeCountForWorkers(int itemCount, int minItemsPerRange);
int32_t GetLastRangeEnd(const JobRange* ranges, int n);
// Not synchronised: the caller has exclusive access.
int64_t TakeLastItem(JobRange* ranges, int n, int floor);

struct JobBatchRecord
{
    uint64_t firstRange;
    uint64_t rangeCount;
    uint64_t reserved;
};

struct BatchedJobRanges
{
    int64_t batchIndex = -1;
    uint64_t batchUsed = 0;
    int32_t itemOwner = 0;
    JobBatchRecord* batches = nullptr;
    uint64_t batchCapacity = 0;
};

struct AddedRanges
{
    uint64_t firstRange;
    uint64_t count;
};

// Appends ranges covering items 0..itemCount-1, packed into batches of
// batchCapacity items, with the state's owner id beside each range.
AddedRanges AddItemsToBatches(BatchedJobRanges& state, uint64_t itemCount, dynamic_array<JobRange>& ranges,
                              dynamic_array<int32_t>& owners);
