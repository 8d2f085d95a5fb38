// AtomicQueue against a mutex-guarded std::deque; ThreadedStreamBuffer
// throughput against memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <cstring>
#include <deque>
#include <mutex>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Threads/AtomicQueue.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Threads/ThreadedStreamBuffer.h"

namespace
{
const int s_ManagerReady = (MemoryManager::ThreadInitialize(1024 * 1024), 0);

// Shared by the benchmark threads; set up by thread 0.
AtomicQueue* s_Queue = nullptr;
std::vector<AtomicNode*> s_NodePool;
std::mutex s_DequeMutex;
std::deque<void*> s_Deque;

void BM_AtomicQueue(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        s_Queue = AtomicQueue::Create();
        s_NodePool.clear();
        for (int i = 0; i < 64 * state.threads(); ++i)
            s_NodePool.push_back(AllocAtomicNode());
        for (AtomicNode* node : s_NodePool)
            s_Queue->Enqueue(node);
    }
    // Each round trips one node: take one, put it back.
    for (auto _ : state)
    {
        AtomicNode* node = s_Queue->Dequeue();
        if (node)
            s_Queue->Enqueue(node);
        benchmark::DoNotOptimize(node);
    }
    if (state.thread_index() == 0)
    {
        // The queue's nodes changed hands; leave them to the process end.
        s_Queue = nullptr;
    }
}

void BM_MutexDeque(benchmark::State& state)
{
    if (state.thread_index() == 0)
    {
        std::lock_guard<std::mutex> lock(s_DequeMutex);
        s_Deque.assign(64 * state.threads(), nullptr);
    }
    for (auto _ : state)
    {
        void* item = nullptr;
        {
            std::lock_guard<std::mutex> lock(s_DequeMutex);
            if (!s_Deque.empty())
            {
                item = s_Deque.front();
                s_Deque.pop_front();
            }
        }
        {
            std::lock_guard<std::mutex> lock(s_DequeMutex);
            s_Deque.push_back(item);
        }
        benchmark::DoNotOptimize(item);
    }
}

void BM_Memcpy(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    std::vector<char> source(size, 1), target(size);
    for (auto _ : state)
    {
        memcpy(target.data(), source.data(), size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}

void BM_StreamBufferGrowable(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    std::vector<char> source(size, 1), target(size);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeGrowable, (uint32_t)(size * 2));
    for (auto _ : state)
    {
        // Record, then replay the recording with a reader over its memory.
        stream.ResetWriter();
        stream.WriteStreamingData(source.data(), (uint32_t)size);
        ThreadedStreamBuffer replay(stream.GetReadDataPointer(), stream.GetCurrentSize());
        replay.ReadStreamingData(target.data(), (uint32_t)size);
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}

struct RingJob
{
    ThreadedStreamBuffer* stream;
    const char* data;
    uint32_t size;
    int64_t rounds;
};

void BM_StreamBufferThreaded(benchmark::State& state)
{
    size_t size = (size_t)state.range(0);
    std::vector<char> source(size, 1), target(size);
    ThreadedStreamBuffer stream(ThreadedStreamBuffer::kModeThreaded, 256 * 1024);
    // The writer runs ahead on its own thread; the reader is timed.
    int64_t rounds = state.max_iterations;
    RingJob job{&stream, source.data(), (uint32_t)size, rounds};
    Thread writer;
    writer.Run(
        [](void* p) -> void* {
            RingJob* job = (RingJob*)p;
            for (int64_t i = 0; i < job->rounds; ++i)
                job->stream->WriteStreamingData(job->data, job->size);
            return nullptr;
        },
        &job);
    for (auto _ : state)
    {
        stream.ReadStreamingData(target.data(), (uint32_t)size);
        benchmark::ClobberMemory();
    }
    writer.WaitForExit(false);
    state.SetBytesProcessed(state.iterations() * (int64_t)size);
}
}

BENCHMARK(BM_AtomicQueue)->Threads(1)->Threads(2)->Threads(4);
BENCHMARK(BM_MutexDeque)->Threads(1)->Threads(2)->Threads(4);
BENCHMARK(BM_Memcpy)->Arg(4096)->Arg(65536)->Arg(1 << 20);
BENCHMARK(BM_StreamBufferGrowable)->Arg(4096)->Arg(65536)->Arg(1 << 20);
BENCHMARK(BM_StreamBufferThreaded)->Arg(4096)->Arg(65536)->Arg(1 << 20)->Iterations(2000);
