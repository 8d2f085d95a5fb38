// Allocation-free text formatting against snprintf into a stack buffer, for
// a typical game text with two integers and a float.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "bench/BenchRatio.h"
#include "Game/Core/TextFormat.h"

namespace {

void BM_TextFormat(benchmark::State& state)
{
    int32_t hp = 1234;
    for (auto _ : state)
    {
        std::string text = game::TextFormat::Format("HP {0}/{1} ({2:.00}%)", hp, int32_t(5000), 24.68f);
        benchmark::DoNotOptimize(text);
        ++hp;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TextFormat);

void BM_Snprintf_Reference(benchmark::State& state)
{
    int32_t hp = 1234;
    for (auto _ : state)
    {
        char buffer[800];
        const int n = std::snprintf(buffer, sizeof(buffer), "HP %d/%d (%.2f%%)", hp, 5000, double(24.68f));
        std::string text(buffer, size_t(n));
        benchmark::DoNotOptimize(text);
        ++hp;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Snprintf_Reference);

} // namespace

// Writing digits straight into the shared builder should beat the general
// formatter.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_TextFormat", "BM_Snprintf_Reference", 1.0})
