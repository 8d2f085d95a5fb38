// Cost of posting and draining work on the run loop, against calling a
// std::function directly (the reference).
#include "Platform/RunLoop/RunLoop.h"

#include <benchmark/benchmark.h>

static void BM_DirectCall(benchmark::State& state)
{
    int counter = 0;
    std::function<void()> fn = [&] { ++counter; };
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            fn();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_DirectCall);

static void BM_PostAndDrain(benchmark::State& state)
{
    platform::ManualClock clock;
    platform::RunLoop loop(clock);
    int counter = 0;
    for (auto _ : state) {
        for (int i = 0; i < 64; ++i)
            loop.Post([&] { ++counter; });
        loop.RunUntilIdle();
        benchmark::DoNotOptimize(counter);
    }
    state.SetItemsProcessed(state.iterations() * 64);
}
BENCHMARK(BM_PostAndDrain);
