// Eight producer threads queue answers through the C entry while the main
// thread takes each frame's messages, against the plain form of the same
// hand-over: one std::mutex and a std::vector<std::string>. Script dispatch is
// left out: it is the same work whichever queue fed it.
#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "Platform/NativeMessages/NativeMessageEntry.h"
#include "Runtime/NativeMessages/SendMessageQueue.h"

namespace
{
constexpr int kProducers = 8;
constexpr int kPerProducer = 2000;
const std::string kAnswer =
    R"({"funcName":"Login","strData":"{\"uid\":\"123456789\",\"token\":\"abcdefabcdefabcdefabcdef\",\"ok\":true}"})";

template <class Produce, class Take>
void RunFrames(benchmark::State& state, Produce produce, Take take)
{
    for (auto _ : state)
    {
        std::atomic<int> running{kProducers};
        std::vector<std::thread> producers;
        for (int p = 0; p < kProducers; ++p)
            producers.emplace_back([&] {
                for (int i = 0; i < kPerProducer; ++i)
                    produce();
                running.fetch_sub(1);
            });
        size_t taken = 0;
        while (running.load() > 0 || taken < size_t(kProducers) * kPerProducer)
            taken += take();
        for (std::thread& t : producers)
            t.join();
        benchmark::DoNotOptimize(taken);
    }
    state.SetItemsProcessed(state.iterations() * kProducers * kPerProducer);
}

void BM_QueueSendMessage(benchmark::State& state)
{
    RunFrames(
        state, [] { QueueSendMessage("ZTNativeBridgeManager", "OnNativeCall", kAnswer.c_str()); },
        [] { return SendMessageQueue::Get().TakeMessages().size(); });
}

std::mutex g_Mutex;
std::vector<std::string> g_Messages;

void BM_MutexVectorOfStrings(benchmark::State& state)
{
    RunFrames(
        state,
        [] {
            std::string text(kAnswer.c_str());
            std::lock_guard<std::mutex> guard(g_Mutex);
            g_Messages.push_back(std::move(text));
        },
        [] {
            std::vector<std::string> batch;
            {
                std::lock_guard<std::mutex> guard(g_Mutex);
                batch.swap(g_Messages);
            }
            return batch.size();
        });
}
} // namespace

BENCHMARK(BM_QueueSendMessage)->UseRealTime();
BENCHMARK(BM_MutexVectorOfStrings)->UseRealTime();

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_QueueSendMessage/real_time", "BM_MutexVectorOfStrings/real_time", 2.0, true})
