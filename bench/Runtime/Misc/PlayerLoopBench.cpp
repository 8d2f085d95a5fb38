// One frame of the default player loop with every slot filled by an empty
// callback, against the floor: 110 indirect calls through a table.
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/PlayerLoop.h"

#include <benchmark/benchmark.h>

namespace
{
int g_Calls = 0;
void Empty() { ++g_Calls; }
} // namespace

static void BM_IndirectCallFloor(benchmark::State& state)
{
    PlayerLoopCallback table[kPlayerLoopSystemCount];
    for (auto& c : table)
        c = Empty;
    benchmark::DoNotOptimize(table);
    for (auto _ : state)
    {
        for (PlayerLoopCallback c : table)
            c();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_IndirectCallFloor);

static void BM_EmptyPlayerLoopFrame(benchmark::State& state)
{
    InitializeObjectModel();
    for (auto& c : GetPlayerLoopSlotTable().callbacks)
        c = Empty;
    for (auto _ : state)
        PlayerLoop();
    ReleaseLoopDescriptions();
    for (auto& c : GetPlayerLoopSlotTable().callbacks)
        c = nullptr;
    CleanupObjectModel();
}
BENCHMARK(BM_EmptyPlayerLoopFrame);
