// SpookyHash V2 (128-bit) over 1 MiB against XXH3's 128-bit hash from
// libxxhash, and CityHash64 over a ray-cache key.
#include <benchmark/benchmark.h>
#include <xxhash.h>

#include <cstdint>
#include <vector>

#include "bench/BenchRatio.h"
#include "Runtime/Hash/CityHash.h"
#include "Runtime/Hash/SpookyHashV2.h"

namespace
{
const size_t kBytes = 1 << 20;

const std::vector<uint8_t>& Data()
{
    static std::vector<uint8_t> d = [] {
        std::vector<uint8_t> v(kBytes);
        uint32_t x = 12345;
        for (uint8_t& b : v)
        {
            x = x * 1664525u + 1013904223u;
            b = uint8_t(x >> 24);
        }
        return v;
    }();
    return d;
}

void BM_SpookyHash128(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Data();
    for (auto _ : state)
    {
        uint64_t h1 = 0, h2 = 0;
        SpookyHash128(d.data(), d.size(), &h1, &h2);
        benchmark::DoNotOptimize(h1);
        benchmark::DoNotOptimize(h2);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_SpookyHash128);

void BM_XXH3_128bits(benchmark::State& state)
{
    const std::vector<uint8_t>& d = Data();
    for (auto _ : state)
    {
        XXH128_hash_t h = XXH3_128bits(d.data(), d.size());
        benchmark::DoNotOptimize(h);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(kBytes));
}
BENCHMARK(BM_XXH3_128bits);

void BM_CityHash64RayKey(benchmark::State& state)
{
    int32_t cell[3] = {12, -3, 7};
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(CityHash64(cell, sizeof(cell)));
        ++cell[0];
    }
}
BENCHMARK(BM_CityHash64RayKey);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_SpookyHash128", "BM_XXH3_128bits", 0})
