// A 30-field analytics event written through JSONWrite and rendered compact,
// against building the same RapidJSON document directly (default allocator)
// and rendering it with RapidJSON's Writer.
#include <string>

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include "Modules/JSONSerialize/Public/JSONWrite.h"
#include "bench/BenchRatio.h"

namespace
{
const char* const kNames[30] = {"n00", "n01", "n02", "n03", "n04", "n05", "n06", "n07", "n08", "n09",
                                "n10", "n11", "n12", "n13", "n14", "n15", "n16", "n17", "n18", "n19",
                                "n20", "n21", "n22", "n23", "n24", "n25", "n26", "n27", "n28", "n29"};
const core::string kText("session-6c1f0a2e-event");
const std::string kStdText("session-6c1f0a2e-event");

void BM_JSONWriteEvent(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
    {
        JSONWrite writer(0);
        for (int i = 0; i < 30; i += 3)
        {
            writer.Transfer(int32_t(i * 1000 + 7), kNames[i]);
            writer.Transfer(float(i) * 0.25f + 0.125f, kNames[i + 1]);
            writer.Transfer(kText, kNames[i + 2]);
        }
        core::string out;
        writer.OutputToString(out, false);
        bytes += out.size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}

void BM_RapidJSONDocumentEvent(benchmark::State& state)
{
    size_t bytes = 0;
    for (auto _ : state)
    {
        rapidjson::Document document;
        document.SetObject();
        rapidjson::Document::AllocatorType& allocator = document.GetAllocator();
        for (int i = 0; i < 30; i += 3)
        {
            document.AddMember(rapidjson::Value(kNames[i], allocator), rapidjson::Value(int64_t(i * 1000 + 7)), allocator);
            document.AddMember(rapidjson::Value(kNames[i + 1], allocator),
                               rapidjson::Value(double(float(i) * 0.25f + 0.125f)), allocator);
            document.AddMember(rapidjson::Value(kNames[i + 2], allocator),
                               rapidjson::Value(kStdText.c_str(), rapidjson::SizeType(kStdText.size()), allocator), allocator);
        }
        rapidjson::StringBuffer buffer;
        rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
        document.Accept(writer);
        std::string out(buffer.GetString(), buffer.GetSize());
        bytes += out.size();
    }
    benchmark::DoNotOptimize(bytes);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_JSONWriteEvent);
BENCHMARK(BM_RapidJSONDocumentEvent);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_JSONWriteEvent", "BM_RapidJSONDocumentEvent", 2.0})
