// The texture id map's lock-free read against std::unordered_map::find and a
// flat array (1 and 8 readers; for the map a writer fills fresh pages all the
// while), and the prepared-value stream against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstring>
#include <thread>
#include <unordered_map>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GpuProgramParameters.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"
#include "bench/BenchRatio.h"

namespace
{
const uint32_t kIds = 16384;

// Read ids spread over the filled range, in a fixed pseudo-random order.
uint32_t NextId(uint32_t& state)
{
    state = state * 1664525u + 1013904223u;
    return (state >> 8) % kIds;
}

GfxResourceIDMap& FilledMap()
{
    static GfxResourceIDMap* map = [] {
        GfxResourceIDMap* m = new GfxResourceIDMap();
        for (uint32_t id = 0; id < kIds; ++id)
            m->SetResource(id, reinterpret_cast<void*>(uintptr_t(id + 1)));
        return m;
    }();
    return *map;
}

std::atomic<bool> s_WriterRunning{false};
std::thread s_Writer;

void StartWriter(GfxResourceIDMap& map)
{
    s_WriterRunning = true;
    s_Writer = std::thread([&map] {
        uint32_t id = kIds;
        while (s_WriterRunning.load(std::memory_order_relaxed))
        {
            map.SetResource(id, &map);
            id = id + 1 > GfxResourceIDMap::kMaxID ? kIds : id + 1;
        }
    });
}

void StopWriter()
{
    s_WriterRunning = false;
    s_Writer.join();
}

void BM_IDMapGetResource(benchmark::State& state)
{
    GfxResourceIDMap& map = FilledMap();
    if (state.thread_index() == 0)
        StartWriter(map);
    uint32_t rng = 12345u + uint32_t(state.thread_index());
    for (auto _ : state)
        benchmark::DoNotOptimize(map.GetResource(NextId(rng)));
    state.SetItemsProcessed(state.iterations());
    if (state.thread_index() == 0)
        StopWriter();
}
BENCHMARK(BM_IDMapGetResource)->Threads(1)->Threads(8)->UseRealTime();

void BM_UnorderedMapFind(benchmark::State& state)
{
    static std::unordered_map<uint32_t, void*>* map = [] {
        auto* m = new std::unordered_map<uint32_t, void*>();
        for (uint32_t id = 0; id < kIds; ++id)
            (*m)[id] = reinterpret_cast<void*>(uintptr_t(id + 1));
        return m;
    }();
    uint32_t rng = 12345u + uint32_t(state.thread_index());
    for (auto _ : state)
        benchmark::DoNotOptimize(map->find(NextId(rng))->second);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_UnorderedMapFind)->Threads(1)->Threads(8)->UseRealTime();

void BM_FlatArrayRead(benchmark::State& state)
{
    static std::vector<void*>* array = [] {
        auto* a = new std::vector<void*>(kIds);
        for (uint32_t id = 0; id < kIds; ++id)
            (*a)[id] = reinterpret_cast<void*>(uintptr_t(id + 1));
        return a;
    }();
    uint32_t rng = 12345u + uint32_t(state.thread_index());
    for (auto _ : state)
        benchmark::DoNotOptimize((*array)[NextId(rng)]);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlatArrayRead)->Threads(1)->Threads(8)->UseRealTime();

// A material-like program: scalars, vectors, a vector array and matrices.
struct PreparedFixture
{
    GpuProgramParameters params;
    ShaderPropertySheet sheet;
    GfxDeviceNull device;
    PreparedFixture()
    {
        char name[32];
        for (int i = 0; i < 4; ++i)
        {
            std::snprintf(name, sizeof(name), "_Scalar%d", i);
            AddValueParameter(params, name, i, 0, 0, 1, 1, -1, -1, nullptr);
        }
        const float value[4] = {1, 2, 3, 4};
        for (int i = 0; i < 12; ++i)
        {
            std::snprintf(name, sizeof(name), "_Vector%d", i);
            AddVectorParameter(params, name, 4 + i, 0, 0, 4, -1, -1, nullptr);
            sheet.SetVector(FastPropertyName(name), value);
        }
        AddVectorParameter(params, "_Array", 16, 8, 0, 4, -1, -1, nullptr);
        for (int i = 0; i < 3; ++i)
        {
            std::snprintf(name, sizeof(name), "_Matrix%d", i);
            AddMatrixParameter(params, name, 17 + i, 0, 0, 4, 4, -1, -1, nullptr);
        }
        FinishParameters(params);
    }
};

PreparedFixture& Fixture()
{
    static PreparedFixture fixture;
    return fixture;
}

void BM_PrepareValues(benchmark::State& state)
{
    PreparedFixture& f = Fixture();
    std::vector<uint8_t> out;
    char flag = 0;
    for (auto _ : state)
    {
        out.clear();
        PrepareValues(f.params, &f.device, &f.sheet, nullptr, out, 0, nullptr, &flag);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(out.size()));
}
BENCHMARK(BM_PrepareValues);

void BM_MemcpyPreparedBytes(benchmark::State& state)
{
    PreparedFixture& f = Fixture();
    std::vector<uint8_t> source;
    char flag = 0;
    PrepareValues(f.params, &f.device, &f.sheet, nullptr, source, 0, nullptr, &flag);
    std::vector<uint8_t> out;
    for (auto _ : state)
    {
        out.clear();
        out.resize(source.size());
        std::memcpy(out.data(), source.data(), source.size());
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(source.size()));
}
BENCHMARK(BM_MemcpyPreparedBytes);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_IDMapGetResource/real_time/threads:1", "BM_FlatArrayRead/real_time/threads:1", 0},
                             {"BM_IDMapGetResource/real_time/threads:1", "BM_UnorderedMapFind/real_time/threads:1", 0},
                             {"BM_IDMapGetResource/real_time/threads:8", "BM_UnorderedMapFind/real_time/threads:8", 0},
                             {"BM_PrepareValues", "BM_MemcpyPreparedBytes", 0})
