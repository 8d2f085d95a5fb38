// Decoding a 4096 x 4096 image per block family into RGBA32, in texels per
// second, against copying the decoded bytes and, for DXT/BC, against
// libsquish's whole-image decoder.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include <squish.h>
#define ASTCENC_DYNAMIC_LIBRARY 1
#include <astcenc.h>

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

// The kit called directly on the same image: context made once, as ours.
void BM_AstcencDirect(benchmark::State& state)
{
    astcenc_config config;
    astcenc_config_init(ASTCENC_PRF_LDR, 4, 4, 1, ASTCENC_PRE_FASTEST, ASTCENC_FLG_DECOMPRESS_ONLY, &config);
    astcenc_context* context = nullptr;
    astcenc_context_alloc(&config, 1, &context);
    const std::vector<uint8_t>& blocks = Blocks();
    std::vector<uint8_t>& out = Output();
    void* slices[1] = {out.data()};
    astcenc_image image{kSize, kSize, 1, ASTCENC_TYPE_U8, slices};
    const astcenc_swizzle swizzle{ASTCENC_SWZ_R, ASTCENC_SWZ_G, ASTCENC_SWZ_B, ASTCENC_SWZ_A};
    for (auto _ : state)
    {
        astcenc_decompress_image(context, blocks.data(), blocks.size(), &image, &swizzle, 0);
        astcenc_decompress_reset(context);
        benchmark::ClobberMemory();
    }
    astcenc_context_free(context);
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
BENCHMARK_CAPTURE(BM_Decode, PVRTC4, 32)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Decode, ASTC4x4, 48)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_AstcencDirect)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Squish, DXT1, squish::kDxt1)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Squish, DXT5, squish::kDxt5)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_MemcpyDecodedSize)->Unit(benchmark::kMillisecond);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_Decode/DXT1", "BM_Squish/DXT1", 0}, {"BM_Decode/DXT5", "BM_Squish/DXT5", 0},
                             {"BM_Decode/DXT1", "BM_MemcpyDecodedSize", 0},
                             {"BM_Decode/ASTC4x4", "BM_AstcencDirect", 0},
                             {"BM_Decode/ETC2_RGBA", "BM_MemcpyDecodedSize", 0})
