// Binary read of 100,000 transfer-declared records against memcpy of the
// same bytes (the reference: the least any reader must do). BM_BinaryReadRatio
// times both in alternating rounds and reports "x_memcpy" (read time / memcpy
// time), so the ratio does not depend on the load of the machine.
#include <benchmark/benchmark.h>

#include "bench/BenchRatio.h"

#include <chrono>
#include <cstring>

#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"
#include "Runtime/Serialize/TransferFunctions/StreamedBinaryWrite.h"

namespace
{
struct Record
{
    int32_t id = 0;
    float x = 0, y = 0, z = 0;
    int64_t stamp = 0;
    uint16_t flags = 0;
    uint16_t layer = 0;
    static const char* GetTypeString() { return "Record"; }
    template<class T>
    void Transfer(T& t)
    {
        t.Transfer(id, "id");
        t.Transfer(x, "x");
        t.Transfer(y, "y");
        t.Transfer(z, "z");
        t.Transfer(stamp, "stamp");
        t.Transfer(flags, "flags");
        t.Transfer(layer, "layer");
    }
};

constexpr size_t kRecords = 100000;

const dynamic_array<uint8_t>& Stream()
{
    static dynamic_array<uint8_t> s_Stream = [] {
        dynamic_array<Record> records;
        for (size_t i = 0; i < kRecords; ++i)
        {
            Record r;
            r.id = int32_t(i);
            r.x = float(i);
            r.stamp = int64_t(i) * 3;
            records.push_back(r);
        }
        dynamic_array<uint8_t> out;
        MemoryCacheWriter cache(out);
        BinaryWriteTransfer w;
        w.GetCachedWriter().InitWrite(cache);
        w.Transfer(records, "records");
        w.GetCachedWriter().CompleteWriting();
        return out;
    }();
    return s_Stream;
}

void BM_BinaryReadRecords(benchmark::State& state)
{
    const dynamic_array<uint8_t>& stream = Stream();
    dynamic_array<Record> records;
    for (auto _ : state)
    {
        MemoryCacheReader cache(stream);
        BinaryReadTransfer r;
        r.GetCachedReader().InitRead(cache, 0, stream.size());
        r.Transfer(records, "records");
        r.GetCachedReader().End();
        benchmark::DoNotOptimize(records.data());
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_BinaryReadRecords);

void BM_MemcpyRecords(benchmark::State& state)
{
    const dynamic_array<uint8_t>& stream = Stream();
    dynamic_array<uint8_t> out;
    out.resize_uninitialized(stream.size());
    for (auto _ : state)
    {
        std::memcpy(out.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
}
BENCHMARK(BM_MemcpyRecords);

void BM_BinaryReadRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    const dynamic_array<uint8_t>& stream = Stream();
    dynamic_array<Record> records;
    dynamic_array<uint8_t> copy;
    copy.resize_uninitialized(stream.size());
    Clock::duration readTime{}, copyTime{};
    for (auto _ : state)
    {
        const Clock::time_point start = Clock::now();
        {
            MemoryCacheReader cache(stream);
            BinaryReadTransfer r;
            r.GetCachedReader().InitRead(cache, 0, stream.size());
            r.Transfer(records, "records");
            r.GetCachedReader().End();
            benchmark::DoNotOptimize(records.data());
        }
        const Clock::time_point middle = Clock::now();
        std::memcpy(copy.data(), stream.data(), stream.size());
        benchmark::DoNotOptimize(copy.data());
        benchmark::ClobberMemory();
        const Clock::time_point end = Clock::now();
        readTime += middle - start;
        copyTime += end - middle;
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(stream.size()));
    state.counters["x_memcpy"] = copyTime.count() > 0 ? double(readTime.count()) / double(copyTime.count()) : 0.0;
}
BENCHMARK(BM_BinaryReadRatio);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_BinaryReadRecords", "BM_MemcpyRecords", 2.0})
