// core::string against std::string (append, compare), and the engine's text
// formatting against snprintf. Each pair runs the same work, so the ratio of
// the two timings is the result.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Core/Format/Format.h"
#include "Runtime/Utilities/Word.h"

namespace
{
const char kPiece[] = "append-me-";

void BM_CoreStringAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        core::string s;
        for (int i = 0; i < state.range(0); ++i)
            s.append(kPiece, sizeof(kPiece) - 1);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_CoreStringAppend)->Arg(4)->Arg(64)->Arg(1024);

void BM_StdStringAppend(benchmark::State& state)
{
    for (auto _ : state)
    {
        std::string s;
        for (int i = 0; i < state.range(0); ++i)
            s.append(kPiece, sizeof(kPiece) - 1);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_StdStringAppend)->Arg(4)->Arg(64)->Arg(1024);

void BM_CoreStringCompare(benchmark::State& state)
{
    std::string text(size_t(state.range(0)), 'q');
    core::string a(text.c_str()), b(text.c_str());
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a < b);
    }
}
BENCHMARK(BM_CoreStringCompare)->Arg(8)->Arg(256);

void BM_StdStringCompare(benchmark::State& state)
{
    std::string a(size_t(state.range(0)), 'q'), b(size_t(state.range(0)), 'q');
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(a == b);
        benchmark::DoNotOptimize(a < b);
    }
}
BENCHMARK(BM_StdStringCompare)->Arg(8)->Arg(256);

void BM_EngineFormat(benchmark::State& state)
{
    for (auto _ : state)
    {
        core::string s = Format("%s.%s %d", "Job", "Worker", 3);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_EngineFormat);

void BM_CompositeFormat(benchmark::State& state)
{
    for (auto _ : state)
    {
        core::string s = core::Format("{0}.{1} {2}", "Job", "Worker", 3);
        benchmark::DoNotOptimize(s.c_str());
    }
}
BENCHMARK(BM_CompositeFormat);

void BM_Snprintf(benchmark::State& state)
{
    char buffer[64];
    for (auto _ : state)
    {
        int n = std::snprintf(buffer, sizeof(buffer), "%s.%s %d", "Job", "Worker", 3);
        benchmark::DoNotOptimize(n);
        benchmark::DoNotOptimize(buffer);
    }
}
BENCHMARK(BM_Snprintf);
} // namespace
