// Scheduling and completing 10,000 tiny jobs through the job queue, against a
// plain loop doing the same work and against an OpenMP parallel loop.
#include "Runtime/Jobs/JobQueue.h"

#include <benchmark/benchmark.h>

#include <atomic>
#include <vector>

namespace
{
constexpr uint32_t kJobs = 10000;

struct Work
{
    std::vector<float> values = std::vector<float>(kJobs, 1.0f);
};

inline void Tiny(Work& w, uint32_t i)
{
    w.values[i] = w.values[i] * 1.0001f + 0.5f;
}

void TinyJob(void* user, uint32_t i)
{
    Tiny(*static_cast<Work*>(user), i);
}

struct QueueFixture
{
    QueueFixture() { CreateJobQueue("Job", "Worker", -1); }
    ~QueueFixture() { DestroyJobQueue(); }
};
} // namespace

static void BM_PlainLoop(benchmark::State& state)
{
    Work w;
    for (auto _ : state)
    {
        for (uint32_t i = 0; i < kJobs; ++i)
            Tiny(w, i);
        benchmark::DoNotOptimize(w.values.data());
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_PlainLoop);

static void BM_OpenMPLoop(benchmark::State& state)
{
    Work w;
    for (auto _ : state)
    {
#pragma omp parallel for schedule(static)
        for (int i = 0; i < int(kJobs); ++i)
            Tiny(w, uint32_t(i));
        benchmark::DoNotOptimize(w.values.data());
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_OpenMPLoop)->UseRealTime();

static void BM_JobQueueForEach(benchmark::State& state)
{
    QueueFixture queue;
    Work w;
    for (auto _ : state)
    {
        JobFence fence;
        ScheduleJobForEach(fence, TinyJob, &w, kJobs, nullptr);
        fence.Complete();
        benchmark::DoNotOptimize(w.values.data());
    }
    state.SetItemsProcessed(state.iterations() * kJobs);
}
BENCHMARK(BM_JobQueueForEach)->UseRealTime();
