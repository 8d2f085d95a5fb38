// Allocation and free per allocator kind against glibc malloc: read each
// BM_Label* result against BM_GlibcMalloc of the same size.
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <vector>

#include "Runtime/Allocator/DebugAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Allocator/QueueAllocator.h"
#include "Runtime/Utilities/MemoryPool.h"

namespace
{
// The main thread's manager set-up, as engine start-up does it.
const int s_ManagerReady = (MemoryManager::ThreadInitialize(1024 * 1024), 0);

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
BENCHMARK(BM_Label<kMemTempJob1Frame>)->SIZES->Threads(4);
BENCHMARK(BM_GlibcRealloc);
BENCHMARK(BM_LabelRealloc<kMemDefault>);
BENCHMARK(BM_LabelRealloc<kMemTempAlloc>);
