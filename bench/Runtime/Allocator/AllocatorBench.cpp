// Allocation and free per allocator kind against glibc malloc. The BM_Ratio*
// benchmarks time the labelled allocation and glibc malloc/free of the same
// size in alternating rounds on the same thread and report the quotient as the
// counter "x_malloc" (labelled time / glibc time; per-thread average with
// several threads), so the ratio does not depend on the load of the machine.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <vector>

#include "bench/BenchRatio.h"
#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
// The main thread's manager set-up, as engine start-up does it.
const int s_ManagerReady = (MemoryManager::ThreadInitialize(1024 * 1024), 0);

// Threads of the multi-threaded runs are engine threads: each has its own
// "TempAlloc" stack allocator, as Thread gives every engine thread.
struct EngineThreadScope
{
    explicit EngineThreadScope(const benchmark::State& state)
        : m_Attach(state.threads() > 1 && state.thread_index() != 0)
    {
        if (m_Attach)
            MemoryManager::ThreadInitialize(64 * 1024);
    }
    ~EngineThreadScope()
    {
        if (m_Attach)
            MemoryManager::ThreadCleanup();
    }
    bool m_Attach;
};

template<class Op, class Reference>
void MeasureAgainst(benchmark::State& state, Op op, Reference reference)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kRound = 256;
    Clock::duration opTime{}, referenceTime{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        for (int i = 0; i < kRound; ++i)
            op();
        const Clock::time_point middle = Clock::now();
        for (int i = 0; i < kRound; ++i)
            reference();
        const Clock::time_point end = Clock::now();
        opTime += middle - start;
        referenceTime += end - middle;
    }
    state.SetItemsProcessed(state.iterations() * kRound);
    const double ratio = referenceTime.count() > 0 ? double(opTime.count()) / double(referenceTime.count()) : 0.0;
    state.counters["x_malloc"] = benchmark::Counter(ratio, benchmark::Counter::kAvgThreads);
}

// One allocation and its free under the label, against malloc and free.
template<MemLabelIdentifier Label>
void BM_Ratio(benchmark::State& state)
{
    EngineThreadScope scope(state);
    const size_t size = (size_t)state.range(0);
    MeasureAgainst(
        state,
        [size] {
            void* p = MallocWithLabel(size, 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
            benchmark::DoNotOptimize(p);
            FreeWithLabel(p, Label);
        },
        [size] {
            void* p = malloc(size);
            benchmark::DoNotOptimize(p);
            free(p);
        });
}

// 64 live blocks at once, freed in reverse order, against the same with malloc.
template<MemLabelIdentifier Label>
void BM_RatioBatch(benchmark::State& state)
{
    EngineThreadScope scope(state);
    const size_t size = (size_t)state.range(0);
    void* blocks[64];
    MeasureAgainst(
        state,
        [&] {
            for (void*& p : blocks)
                p = MallocWithLabel(size, 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
            for (int i = 63; i >= 0; --i)
                FreeWithLabel(blocks[i], Label);
        },
        [&] {
            for (void*& p : blocks)
                p = malloc(size);
            for (int i = 63; i >= 0; --i)
                free(blocks[i]);
        });
}

void BM_GlibcMalloc(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = malloc(size);
        benchmark::DoNotOptimize(p);
        free(p);
    }
}

template<MemLabelIdentifier Label>
void BM_Label(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = MallocWithLabel(size, 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
        benchmark::DoNotOptimize(p);
        FreeWithLabel(p, Label);
    }
}

// 64 live blocks at once, freed in reverse order.
void BM_GlibcMallocBatch(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    void* blocks[64];
    for (auto _ : state)
    {
        for (void*& p : blocks)
            p = malloc(size);
        for (int i = 63; i >= 0; --i)
            free(blocks[i]);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

template<MemLabelIdentifier Label>
void BM_LabelBatch(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    void* blocks[64];
    for (auto _ : state)
    {
        for (void*& p : blocks)
            p = MallocWithLabel(size, 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
        for (int i = 63; i >= 0; --i)
            FreeWithLabel(blocks[i], Label);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}

void BM_DebugAllocator(benchmark::State& state)
{
    static DebugAllocator debug("BENCH_DEBUG", 2);
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = debug.Allocate(size, 16);
        benchmark::DoNotOptimize(p);
        debug.Deallocate(p);
    }
}

void BM_QueueAllocator(benchmark::State& state)
{
    static QueueAllocator queue(1 << 20, kMemDefault);
    size_t size = (size_t)state.range(0);
    for (auto _ : state)
    {
        void* p = queue.Allocate(size);
        benchmark::DoNotOptimize(p);
        queue.Release(p);
    }
}

void BM_MemoryPool(benchmark::State& state)
{
    static MemoryPool pool(kMemPoolAlloc, "bench", 64, 65536);
    for (auto _ : state)
    {
        void* p = pool.Allocate();
        benchmark::DoNotOptimize(p);
        pool.Deallocate(p);
    }
}

void BM_GlibcRealloc(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = malloc(16);
        for (size_t size = 32; size <= 4096; size *= 2)
            p = realloc(p, size);
        free(p);
    }
}

template<MemLabelIdentifier Label>
void BM_LabelRealloc(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = MallocWithLabel(16, 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
        for (size_t size = 32; size <= 4096; size *= 2)
            p = ReallocWithLabel(p, size, 16, Label, kAllocateOptionNone, __FILE__, __LINE__);
        FreeWithLabel(p, Label);
    }
}
}

#define SIZES Arg(16)->Arg(64)->Arg(1024)->Arg(16384)
BENCHMARK(BM_Ratio<kMemDefault>)->SIZES;
BENCHMARK(BM_Ratio<kMemNewDelete>)->SIZES;
BENCHMARK(BM_Ratio<kMemBaseObject>)->SIZES;
BENCHMARK(BM_Ratio<kMemTempAlloc>)->SIZES;
BENCHMARK(BM_Ratio<kMemDefault>)->SIZES->Threads(4);
BENCHMARK(BM_Ratio<kMemNewDelete>)->SIZES->Threads(4);
BENCHMARK(BM_Ratio<kMemBaseObject>)->SIZES->Threads(4);
BENCHMARK(BM_RatioBatch<kMemDefault>)->Arg(64)->Arg(1024);
BENCHMARK(BM_RatioBatch<kMemNewDelete>)->Arg(64)->Arg(1024);
BENCHMARK(BM_RatioBatch<kMemTempAlloc>)->Arg(64)->Arg(1024);
BENCHMARK(BM_GlibcMalloc)->SIZES;
BENCHMARK(BM_Label<kMemDefault>)->SIZES;
BENCHMARK(BM_Label<kMemNewDelete>)->SIZES;
BENCHMARK(BM_Label<kMemTempAlloc>)->SIZES;
BENCHMARK(BM_Label<kMemTempJob1Frame>)->SIZES;
BENCHMARK(BM_Label<kMemBaseObject>)->SIZES;
BENCHMARK(BM_DebugAllocator)->Arg(64);
BENCHMARK(BM_QueueAllocator)->Arg(64)->Arg(1024);
BENCHMARK(BM_MemoryPool);
BENCHMARK(BM_GlibcMallocBatch)->Arg(64)->Arg(1024);
BENCHMARK(BM_LabelBatch<kMemDefault>)->Arg(64)->Arg(1024);
BENCHMARK(BM_LabelBatch<kMemTempAlloc>)->Arg(64)->Arg(1024);
BENCHMARK(BM_LabelBatch<kMemTempJob1Frame>)->Arg(64)->Arg(1024);
BENCHMARK(BM_GlibcMalloc)->SIZES->Threads(4);
BENCHMARK(BM_Label<kMemDefault>)->SIZES->Threads(4);
BENCHMARK(BM_Label<kMemNewDelete>)->SIZES->Threads(4);
BENCHMARK(BM_Label<kMemBaseObject>)->SIZES->Threads(4);
BENCHMARK(BM_Label<kMemTempJob1Frame>)->SIZES->Threads(4);
BENCHMARK(BM_GlibcRealloc);
BENCHMARK(BM_LabelRealloc<kMemDefault>);
BENCHMARK(BM_LabelRealloc<kMemTempAlloc>);

#define LABEL_RATIO(label, size, target) {"BM_Label<" #label ">/" #size, "BM_GlibcMalloc/" #size, target}
#define LABEL_RATIO_4(label, size, target) \
    {"BM_Label<" #label ">/" #size "/threads:4", "BM_GlibcMalloc/" #size "/threads:4", target}
QUELT_BENCH_MAIN_WITH_RATIOS(LABEL_RATIO(kMemDefault, 64, 1.0), LABEL_RATIO(kMemDefault, 1024, 1.0),
                             LABEL_RATIO(kMemNewDelete, 64, 1.0), LABEL_RATIO(kMemNewDelete, 1024, 1.0),
                             LABEL_RATIO(kMemBaseObject, 64, 1.0), LABEL_RATIO(kMemBaseObject, 1024, 1.0),
                             LABEL_RATIO(kMemTempAlloc, 64, 0.3), LABEL_RATIO(kMemTempAlloc, 1024, 0.3),
                             LABEL_RATIO_4(kMemDefault, 64, 1.5), LABEL_RATIO_4(kMemDefault, 1024, 1.5),
                             LABEL_RATIO_4(kMemNewDelete, 64, 1.5), LABEL_RATIO_4(kMemNewDelete, 1024, 1.5),
                             LABEL_RATIO_4(kMemBaseObject, 64, 1.5), LABEL_RATIO_4(kMemBaseObject, 1024, 1.5))
