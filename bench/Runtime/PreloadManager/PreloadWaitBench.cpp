// Waiting for a load: one operation queued and waited for through
// WaitForAllAsyncOperationsToComplete (the loading thread performs it, the
// main thread completes it), against the least a hand-over to another thread
// and back costs (two semaphore signals and waits). A wait that slept instead
// of waking on the loading thread's signal would show up here as milliseconds.
#include "bench/BenchRatio.h"

#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Threads/Semaphore.h"

#include <atomic>
#include <thread>

namespace
{
class EmptyOperation : public PreloadManagerOperation
{
public:
    explicit EmptyOperation(MemLabelIdentifier label) : PreloadManagerOperation(label) {}
    void Perform() override {}
};

void BM_WaitForOneOperation(benchmark::State& state)
{
    PreloadManager manager;
    for (auto _ : state)
    {
        EmptyOperation* op = AsyncOperation::Create<EmptyOperation>(kMemTempAlloc);
        manager.AddToQueue(op);
        manager.WaitForAllAsyncOperationsToComplete();
        op->Release();
    }
    manager.Stop();
}
BENCHMARK(BM_WaitForOneOperation)->UseRealTime();

void BM_ThreadHandOff_Reference(benchmark::State& state)
{
    Semaphore there, back;
    std::atomic<bool> quit{false};
    std::thread other([&] {
        for (;;)
        {
            there.WaitForSignal(-1);
            if (quit.load())
                return;
            back.Signal();
        }
    });
    for (auto _ : state)
    {
        there.Signal();
        back.WaitForSignal(-1);
    }
    quit.store(true);
    there.Signal();
    other.join();
}
BENCHMARK(BM_ThreadHandOff_Reference)->UseRealTime();
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_WaitForOneOperation/real_time", "BM_ThreadHandOff_Reference/real_time", 3.0, true})
