// The receive path's cost against plain copies of the same bytes: many small
// frames, one 20 MiB frame in 8 KiB reads (the buffer must grow amortised),
// and inflating a compressed frame against bare uncompress().
#include <cstring>
#include <zlib.h>

#include "bench/BenchRatio.h"
#include "Game/Net/Socket/BytesUtil.h"
#include "Game/Net/Socket/PacketBuffer.h"

namespace {

using namespace game::net;

constexpr size_t kChunk = 8192;

Bytes ManySmallFrames()
{
    Bytes stream;
    Bytes frame = BuildFrame(Bytes{0x02, 0x01, 1, 2, 3, 4, 5, 6, 7, 8}, false); // 16 bytes
    for (size_t i = 0; i < (64u << 20) / frame.size(); ++i)
        stream.insert(stream.end(), frame.begin(), frame.end());
    return stream;
}

Bytes OneLargeFrame()
{
    Bytes payload(size_t(kMaxFrameSize) - kFrameHeaderSize, 0x5A);
    return BuildFrame(payload, false);
}

void CutInChunks(benchmark::State& state, const Bytes& stream)
{
    // One buffer per connection, as the client keeps it: it grows to the
    // largest frame once and is reused.
    PacketBuffer buffer{int32_t(kChunk)};
    PayloadQueue frames;
    for (auto _ : state) {
        buffer.Clear();
        size_t delivered = 0;
        for (size_t at = 0; at < stream.size(); at += kChunk) {
            buffer.Write(stream.data(), at, std::min(kChunk, stream.size() - at));
            buffer.TryCut(frames);
            delivered += frames.size();
            frames.clear();
        }
        benchmark::DoNotOptimize(delivered);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

void CopyWhole(benchmark::State& state, const Bytes& stream)
{
    Bytes target(stream.size());
    for (auto _ : state) {
        std::memcpy(target.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(target.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}

void BM_CutSmallFrames(benchmark::State& state) { static const Bytes s = ManySmallFrames(); CutInChunks(state, s); }
void BM_CopySmallFrames_Reference(benchmark::State& state) { static const Bytes s = ManySmallFrames(); CopyWhole(state, s); }
void BM_CutLargeFrame(benchmark::State& state) { static const Bytes s = OneLargeFrame(); CutInChunks(state, s); }
// The payload handed out is a new array either way, so the reference is one
// copy of the frame into a new array.
void BM_CopyLargeFrame_Reference(benchmark::State& state)
{
    static const Bytes s = OneLargeFrame();
    for (auto _ : state) {
        Bytes copy(s);
        benchmark::DoNotOptimize(copy.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(s.size()));
}

Bytes CompressibleMebibyte()
{
    Bytes data(1u << 20);
    for (size_t i = 0; i < data.size(); ++i)
        data[i] = uint8_t((i * 31) ^ (i >> 7));
    return data;
}

void BM_InflateFrame(benchmark::State& state)
{
    static const Bytes frame = BuildCompressedFrame(CompressibleMebibyte().data(), 1u << 20);
    for (auto _ : state) {
        Bytes payload = BytesUtil::FramePayload(frame.data(), frame.size());
        benchmark::DoNotOptimize(payload.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}

void BM_Uncompress_Reference(benchmark::State& state)
{
    static const Bytes z = BytesUtil::Compress(CompressibleMebibyte());
    for (auto _ : state) {
        Bytes out(1u << 20);
        uLongf n = uLongf(out.size());
        ::uncompress(out.data(), &n, z.data(), uLong(z.size()));
        benchmark::DoNotOptimize(out.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) << 20);
}

BENCHMARK(BM_CutSmallFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopySmallFrames_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CutLargeFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CopyLargeFrame_Reference)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_InflateFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Uncompress_Reference)->Unit(benchmark::kMillisecond);

} // namespace

// Small frames cost a payload allocation each, so only the large-frame and
// inflate ratios carry a goal: a 20 MiB frame within 3x of one copy.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_CutSmallFrames", "BM_CopySmallFrames_Reference", 0},
                             {"BM_CutLargeFrame", "BM_CopyLargeFrame_Reference", 3.0},
                             {"BM_InflateFrame", "BM_Uncompress_Reference", 1.5})
