#include "Runtime/Jobs/BackgroundJobQueue.h"
#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Logging/LogAssert.h"

#include <gtest/gtest.h>

#include <atomic>
#include <pthread.h>
#include <set>
#include <string>
#include <thread>
#include <vector>

namespace
{
class JobQueueTest : public ::testing::Test
{
protected:
    void SetUp() override { CreateJobQueue("Job", "Worker", 3); }
    void TearDown() override { DestroyJobQueue(); }
};

std::atomic<int> g_Counter{0};
void Increment(void*) { g_Counter.fetch_add(1); }
} // namespace

TEST(JobWorkerCount, ProcessorsMinusOneClampedToOneAnd128)
{
    struct Case { int requested, processors, expected; };
    for (const Case c : {Case{-1, 1, 1}, Case{-1, 8, 7}, Case{-1, 200, 128}, Case{0, 8, 1}, Case{-7, 8, 1}, Case{500, 8, 128}, Case{4, 2, 4}})
        EXPECT_EQ(ComputeJobWorkerCount(c.requested, c.processors), c.expected) << c.requested << "/" << c.processors;
}

TEST_F(JobQueueTest, WorkersAreNamedAndEveryWorkerHoldsASlot)
{
    ASSERT_EQ(GetJobQueue()->GetWorkerThreadCount(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_STREQ(GetJobQueue()->GetWorkerThread(i)->GetName(), ("Job.Worker " + std::to_string(i)).c_str());
    // The slot pool holds every worker of every queue with room to spare,
    // also on hosts with more processors than the pool's classic 128 slots.
    EXPECT_GE(GetJobThreadSlotCapacity(), 128);
    for (int processors : {1, 16, 129, 400})
        EXPECT_GE(ComputeJobThreadSlotCapacity(processors, 3), ComputeJobWorkerCount(-1, processors) + 16 + 1 + 3)
            << processors;
}

namespace
{
struct ForEachData
{
    std::vector<std::atomic<int>> hits;
    std::atomic<int> completions{0};
    std::atomic<int> seenAtCompletion{-1};
    explicit ForEachData(size_t n) : hits(n) {}
};
void Hit(void* user, uint32_t index)
{
    static_cast<ForEachData*>(user)->hits[index].fetch_add(1);
}
void Done(void* user)
{
    ForEachData* d = static_cast<ForEachData*>(user);
    int sum = 0;
    for (auto& h : d->hits)
        sum += h.load();
    d->seenAtCompletion = sum;
    d->completions.fetch_add(1);
}
} // namespace

TEST_F(JobQueueTest, ForEachRunsEveryIndexOnceThenTheCompletion)
{
    for (uint32_t count : {0u, 1u, 1000u})
    {
        ForEachData data(count);
        JobFence fence;
        ScheduleJobForEach(fence, Hit, &data, count, Done);
        if (count == 0)
        {
            EXPECT_TRUE(fence.IsEmpty()); // nothing scheduled, no completion
        }
        fence.Complete();
        for (uint32_t i = 0; i < count; ++i)
            ASSERT_EQ(data.hits[i].load(), 1) << i;
        EXPECT_EQ(data.completions.load(), count == 0 ? 0 : 1);
        if (count > 0)
            EXPECT_EQ(data.seenAtCompletion.load(), int(count));
    }
}

namespace
{
struct Chain
{
    std::vector<int> order;
    std::mutex m;
    void Add(int v)
    {
        std::lock_guard<std::mutex> l(m);
        order.push_back(v);
    }
};
Chain* g_Chain;
void StepA(void*) { std::this_thread::yield(); g_Chain->Add(1); }
void StepB(void*) { g_Chain->Add(2); }
void StepC(void*) { g_Chain->Add(3); }
} // namespace

TEST_F(JobQueueTest, DependentGroupsRunAfterTheirDependencies)
{
    for (int round = 0; round < 200; ++round)
    {
        Chain chain;
        g_Chain = &chain;
        JobFence a, b, c;
        ScheduleJob(a, StepA, nullptr);
        ScheduleJobDepends(b, StepB, nullptr, a);
        ScheduleJobDepends(c, StepC, nullptr, b, kJobPriorityHigh);
        c.Complete();
        ASSERT_EQ(chain.order, (std::vector<int>{1, 2, 3})) << round;
        EXPECT_TRUE(a.IsCompleted());
        EXPECT_TRUE(b.IsCompleted());
    }
}

TEST_F(JobQueueTest, FenceOfAReusedGroupReadsAsCompleted)
{
    JobFence first;
    ScheduleJob(first, Increment, nullptr);
    const JobFence stale = first;
    first.Complete();
    // Reuse groups many times; the stale fence must not wait for the new work.
    for (int i = 0; i < 50; ++i)
    {
        JobFence f;
        ScheduleJob(f, Increment, nullptr);
        f.Complete();
    }
    EXPECT_TRUE(stale.IsCompleted());
    stale.WaitNoClear(); // returns at once
    EXPECT_TRUE(JobFence().IsCompleted());
}

TEST_F(JobQueueTest, DifferentJobsAndCompleteAllFences)
{
    g_Counter = 0;
    JobDesc jobs[5];
    for (auto& j : jobs)
        j = JobDesc{Increment, nullptr};
    JobFence fences[4];
    ScheduleDifferentJobs(fences[0], jobs, 5);
    ScheduleJob(fences[1], Increment, nullptr);
    // fences[2] and [3] stay empty
    CompleteAllFences(fences, 4);
    EXPECT_EQ(g_Counter.load(), 6);
    CompleteAllFences(nullptr, 0);
    JobFence none;
    ScheduleDifferentJobs(none, jobs, 0);
    EXPECT_TRUE(none.IsEmpty());
}

TEST_F(JobQueueTest, ManyThreadsScheduleAndWaitConcurrently)
{
    g_Counter = 0;
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i)
            {
                JobFence a, b;
                ScheduleJob(a, Increment, nullptr);
                ScheduleJobDepends(b, Increment, nullptr, a);
                if (i % 2)
                    b.Complete();
                else
                    b.CompleteWithoutHelp();
            }
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(g_Counter.load(), 4 * 200 * 2);
}

TEST_F(JobQueueTest, ManualFencesAndTheirMisuseMessages)
{
    static std::vector<std::string> logged;
    logged.clear();
    RegisterLogCallback([](const LogEntry& e, LogType, bool) { logged.push_back(e.message); });

    g_Counter = 0;
    JobFence manual = CreateManualJobFence();
    JobFence after;
    ScheduleJobDepends(after, Increment, nullptr, manual);
    EXPECT_FALSE(manual.IsCompleted());
    EXPECT_EQ(g_Counter.load(), 0);
    const JobFence copy = manual;
    EXPECT_TRUE(CompleteManualJobFence(manual));
    EXPECT_TRUE(manual.IsEmpty());
    after.Complete();
    EXPECT_EQ(g_Counter.load(), 1);

    JobFence again = copy;
    EXPECT_FALSE(CompleteManualJobFence(again));
    JobFence gate = CreateManualJobFence();
    JobFence normal;
    ScheduleJobDepends(normal, Increment, nullptr, gate); // pending behind the manual fence
    // A normal fence that has not completed is refused as non-manual.
    JobFence pending = normal;
    EXPECT_FALSE(CompleteManualJobFence(pending));
    EXPECT_FALSE(pending.IsEmpty());
    EXPECT_TRUE(CompleteManualJobFence(gate));
    normal.Complete();
    EXPECT_EQ(g_Counter.load(), 2);
    ASSERT_EQ(logged.size(), 2u);
    EXPECT_EQ(logged[0], "JobQueue::CompleteManualJobFenceGroup was called on a fence that has already completed");
    EXPECT_EQ(logged[1], "JobQueue::CompleteManualJobFenceGroup was called on a non-manual JobFence");
}

namespace
{
struct BatchCount
{
    std::atomic<int> ran{0};
};
void BatchJob(void* user) { static_cast<BatchCount*>(user)->ran.fetch_add(1); }
} // namespace

TEST_F(JobQueueTest, BatchKicksAtItsLimitAndCombinesDependencies)
{
    BatchCount count;
    JobBatch batch(0, 4);
    JobFence fences[4];
    for (int i = 0; i < 3; ++i)
        batch.ScheduleJob(fences[i], BatchJob, &count);
    EXPECT_EQ(batch.GetJobCount(), 3);
    batch.ScheduleJob(fences[3], BatchJob, &count); // the fourth job kicks
    EXPECT_EQ(batch.GetJobCount(), 0);
    CompleteAllFences(fences, 4);
    EXPECT_EQ(count.ran.load(), 4);

    JobFence one;
    batch.ScheduleJob(one, BatchJob, &count);
    JobFence same[3] = {one, one, one};
    JobFence combined;
    JobBatch::CombineDependencies(combined, batch, same, 3, kMemTempJobAlloc);
    EXPECT_EQ(combined, one);
    EXPECT_EQ(batch.GetJobCount(), 1); // nothing was kicked or scheduled
    combined.Complete(); // waiting before the kick releases the group
    EXPECT_EQ(count.ran.load(), 5);
}

TEST_F(JobQueueTest, JobRanges)
{
    JobRange r[kMaxJobRanges];
    ASSERT_EQ(FillJobRanges(r, 10, 3), 3);
    EXPECT_EQ(r[0].count, 4u);
    EXPECT_EQ(r[1].count, 4u);
    EXPECT_EQ(r[2].count, 2u);
    ASSERT_EQ(FillJobRanges(r, 9, 4), 3);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(r[i].count, 3u);
        EXPECT_EQ(r[i].rangeCount, 3u);
    }
    EXPECT_EQ(FillJobRanges(r, 0, 4), 0);
    ASSERT_EQ(ComputeJobRanges(r, 1000, 1), 8); // 3 workers: 2 x 3 + 2
    EXPECT_EQ(r[7].start, 875u);
    EXPECT_EQ(r[7].count, 125u);
    ASSERT_EQ(ComputeJobRanges(r, 100, 64), 2);
    EXPECT_EQ(r[1].count, 50u);
    EXPECT_EQ(ComputeJobRanges(r, 100, 0), 0);
    EXPECT_EQ(GetJobRangeCountForWorkers(1000, 1), 3);

    FillJobRanges(r, 10, 3);
    EXPECT_EQ(GetLastRangeEnd(r, 3), 10);
    EXPECT_EQ(TakeLastItem(r, 3, 0), 9);
    EXPECT_EQ(TakeLastItem(r, 3, 0), 8);
    EXPECT_EQ(TakeLastItem(r, 3, 0), 7); // range 2 is empty now: takes from range 1
    r[1].count = 0;
    EXPECT_EQ(TakeLastItem(r, 3, 0), -1); // range 0 is the floor
    EXPECT_EQ(GetLastRangeEnd(r, 3), 4);
}

TEST(JobRanges, ItemsPackIntoFixedCapacityBatches)
{
    JobBatchRecord records[8] = {};
    BatchedJobRanges state;
    state.batches = records;
    state.batchCapacity = 10;
    dynamic_array<JobRange> ranges;
    dynamic_array<int32_t> owners;
    AddedRanges a = AddItemsToBatches(state, 25, ranges, owners);
    EXPECT_EQ(a.firstRange, 0u);
    EXPECT_EQ(a.count, 3u); // 10 + 10 + 5
    AddedRanges b = AddItemsToBatches(state, 7, ranges, owners);
    EXPECT_EQ(b.count, 2u); // 5 fill batch 2, 2 open batch 3
    EXPECT_EQ(records[2].rangeCount, 2u);
    EXPECT_EQ(records[3].firstRange, 4u);
    EXPECT_EQ(owners[4], 1);
    EXPECT_EQ(ranges[4].start, 5u);
    EXPECT_EQ(ranges[4].count, 2u);
}

TEST(JobSystem, BackgroundQueueAndMainThreadJobs)
{
    InitializeJobSystem();
    BackgroundJobQueue* bg = GetBackgroundJobQueue();
    ASSERT_NE(bg, nullptr);
    EXPECT_EQ(bg->GetThreadPool()->GetWorkerThreadCount(), 16);
    EXPECT_STREQ(bg->GetThreadPool()->GetWorkerThread(15)->GetName(), "Background Job.Worker 15");

    g_Counter = 0;
    JobFence f = bg->ScheduleJob(Increment, nullptr);
    f.Complete();
    EXPECT_EQ(g_Counter.load(), 1);

    static std::vector<int> order;
    order.clear();
    std::thread([bg] {
        for (int i = 0; i < 3; ++i)
            bg->ScheduleMainThreadJob([](void* v) { order.push_back(int(intptr_t(v))); }, reinterpret_cast<void*>(intptr_t(i)));
    }).join();
    EXPECT_TRUE(order.empty());
    bg->ExecuteMainThreadJobs();
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));

    static std::atomic<bool> release{false};
    PrioritizedBackgroundJob job;
    job.function = [](void*) {
        while (!release.load())
            std::this_thread::yield();
    };
    job.priority = 1;
    JobFence pf = bg->SchedulePrioritizedJob(job);
    while (true)
    {
        job.lock.Lock();
        const bool running = job.running;
        job.lock.Unlock();
        if (running)
            break;
        std::this_thread::yield();
    }
    SetPrioritizedJobPriority(job, 3);
    int workerPriority = -1;
    for (int i = 0; i < 16; ++i)
        if (pthread_equal(bg->GetThreadPool()->GetWorkerThread(i)->GetThreadId(), job.threadId))
            workerPriority = bg->GetThreadPool()->GetWorkerThread(i)->GetPriority();
    EXPECT_EQ(workerPriority, 3);
    release = true;
    pf.Complete();
    EXPECT_FALSE(job.running);

    bg->ScheduleMainThreadJob([](void*) { order.push_back(99); }, nullptr); // dropped at shutdown
    StopJobSystem();
    ShutdownJobSystem();
    EXPECT_EQ(order.back(), 2);
    EXPECT_EQ(GetJobQueue(), nullptr);
}
