// Decoding a 4096 x 4096 image per block family into RGBA32, in texels per
// second, against copying the decoded bytes and, for DXT/BC, against
// libsquish's whole-image decoder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <squish.h>

#include "bench/BenchRatio.h"
#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

namespace
{
constexpr int kSize = 4096;

const std::vector<uint8_t>& Blocks()
{
    static std::vector<uint8_t> blocks = [] {
        std::vector<uint8_t> b(size_t(kSize / 4) * (kSize / 4) * 16);
        std::mt19937 rng(7);
        for (uint8_t& v : b)
            v = uint8_t(rng());
        return b;
    }();
    return blocks;
}

std::vector<uint8_t>& Output()
{
    static std::vector<uint8_t> out(size_t(kSize) * kSize * 4);
    return out;
}

void BM_Decode(benchmark::State& state, TextureFormat format)
{
    const std::vector<uint8_t>& blocks = Blocks();
    std::vector<uint8_t>& out = Output();
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(
            DecodeCompressedBlocks(format, 4, kSize, kSize, blocks.data(), kSize, kSize, out.data(), blocks.size()));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

void BM_Squish(benchmark::State& state, int flags)
{
    const std::vector<uint8_t>& blocks = Blocks();
    std::vector<uint8_t>& out = Output();
    for (auto _ : state)
    {
        squish::DecompressImage(out.data(), kSize, kSize, blocks.data(), flags);
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}

void BM_MemcpyDecodedSize(benchmark::State& state)
{
    static std::vector<uint8_t> src(size_t(kSize) * kSize * 4, 1);
    std::vector<uint8_t>& out = Output();
    for (auto _ : state)
    {
        std::memcpy(out.data(), src.data(), out.size());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * kSize * kSize);
}
} // namespace

BENCHMARK_CAPTURE(BM_Decode, DXT1, 10)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, DXT5, 12)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, BC4, 26)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, BC5, 27)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ETC1, 34)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ETC2_A1, 46)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ETC2_RGBA, 47)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, EAC_R11, 41)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Squish, DXT1, squish::kDxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Squish, DXT5, squish::kDxt5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDecodedSize)->Unit(benchmark::kMillisecond);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_Decode/DXT1", "BM_Squish/DXT1", 0}, {"BM_Decode/DXT5", "BM_Squish/DXT5", 0},
                             {"BM_Decode/DXT1", "BM_MemcpyDecodedSize", 0},
                             {"BM_Decode/ETC2_RGBA", "BM_MemcpyDecodedSize", 0})
