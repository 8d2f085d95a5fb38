// Property-sheet lookups against a hash map of the same names, and
// flattening a sheet against a memcpy of the same bytes.
#include <benchmark/benchmark.h>

#include <string>
#include <unordered_map>
#include <vector>

#include "bench/BenchRatio.h"
#include "Runtime/Shaders/ShaderPropertySheet.h"

namespace
{
struct Names
{
    std::vector<int> ids;
    explicit Names(int count)
    {
        for (int i = 0; i < count; ++i)
            ids.push_back(FastPropertyName::FromName(("_BenchProp" + std::to_string(i)).c_str()));
    }
};

void BM_SheetLookup(benchmark::State& state)
{
    const int count = int(state.range(0));
    Names names(count);
    ShaderPropertySheet sheet;
    const float v[4] = {1, 2, 3, 4};
    for (int id : names.ids)
        sheet.SetVector(id, v);
    size_t i = 0;
    for (auto _ : state)
    {
        const int index = sheet.FindIndex(names.ids[i], kShaderPropVector);
        benchmark::DoNotOptimize(sheet.GetRawFloats(index));
        i = i + 1 == names.ids.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_UnorderedMapLookup(benchmark::State& state)
{
    const int count = int(state.range(0));
    Names names(count);
    std::unordered_map<int, std::vector<float>> map;
    for (int id : names.ids)
        map[id] = {1, 2, 3, 4};
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(names.ids[i])->second.data());
        i = i + 1 == names.ids.size() ? 0 : i + 1;
    }
    state.SetItemsProcessed(state.iterations());
}

void FillSheet(ShaderPropertySheet& sheet, int count)
{
    Names names(count);
    const float m[16] = {};
    for (size_t i = 0; i < names.ids.size(); ++i)
        if (i % 4 == 0)
            sheet.SetMatrix(names.ids[i], m);
        else
            sheet.SetFloat(names.ids[i], float(i));
    sheet.ComputeHash();
}

void BM_FlattenTo(benchmark::State& state)
{
    ShaderPropertySheet sheet;
    FillSheet(sheet, int(state.range(0)));
    std::vector<uint8_t> out(sheet.GetFlattenedSize());
    for (auto _ : state)
    {
        sheet.FlattenTo(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}

void BM_Memcpy(benchmark::State& state)
{
    ShaderPropertySheet sheet;
    FillSheet(sheet, int(state.range(0)));
    std::vector<uint8_t> in(sheet.GetFlattenedSize(), 1), out(in.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), in.data(), in.size());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations() * out.size()));
}
}  // namespace

BENCHMARK(BM_SheetLookup)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_UnorderedMapLookup)->Arg(8)->Arg(32)->Arg(128);
BENCHMARK(BM_FlattenTo)->Arg(32)->Arg(128);
BENCHMARK(BM_Memcpy)->Arg(32)->Arg(128);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_SheetLookup/8", "BM_UnorderedMapLookup/8", 0}, {"BM_SheetLookup/32", "BM_UnorderedMapLookup/32", 0},
                             {"BM_SheetLookup/128", "BM_UnorderedMapLookup/128", 0}, {"BM_FlattenTo/32", "BM_Memcpy/32", 0},
                             {"BM_FlattenTo/128", "BM_Memcpy/128", 0})
