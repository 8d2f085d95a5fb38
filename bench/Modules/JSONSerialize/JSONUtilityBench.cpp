// A 10 MB text of 100,000 small structures read into a new script object by
// the JSON utility (text copy, in-place parse, command-list fill of the
// structure array), against RapidJSON's bare in-place parse of a copy of the
// same text.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include <rapidjson/document.h>

#include "Modules/JSONSerialize/Public/JSONUtility.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "bench/BenchRatio.h"

namespace JsonBench
{
struct Item
{
    int32_t id;
    float x;
    float y;
    float z;
    int32_t count;
    bool on;
    scriptruntime::String* name;
};
struct Root : scriptruntime::Object
{
    scriptruntime::Array* items;
};
} // namespace JsonBench

QUELT_SCRIPT_CLASS(JsonBench::Item, "Assembly-CSharp.dll", "JsonBench", "Item")
{
    using I = JsonBench::Item;
    decl.Flags(scriptruntime::kTypeAttrSerializable).Field<&I::id>("id").Field<&I::x>("x").Field<&I::y>("y").Field<&I::z>("z")
        .Field<&I::count>("count").Field<&I::on>("on").Field<&I::name>("name");
}
QUELT_SCRIPT_CLASS(JsonBench::Root, "Assembly-CSharp.dll", "JsonBench", "Root")
{
    decl.Field("items", scriptruntime::TypeRef::ArrayOf(scriptruntime::TypeOf<JsonBench::Item>()), scriptruntime::kFieldAttrPublic,
               scriptruntime::detail::MemberOffset(&JsonBench::Root::items));
}

namespace
{
constexpr int kItems = 100000;

const std::string& Text()
{
    static const std::string text = [] {
        std::string t = "{\"items\": [";
        char item[160];
        for (int i = 0; i < kItems; ++i)
        {
            std::snprintf(item, sizeof item,
                          "%s{\"id\": %d, \"x\": %d.25, \"y\": -%d.5, \"z\": 0.%d, \"count\": %d, \"on\": %s, \"name\": \"item-%06d\"}",
                          i ? ", " : "", i, i % 1000, i % 77, i, i % 9, (i & 1) ? "true" : "false", i);
            t += item;
        }
        t += "]}";
        return t;
    }();
    return text;
}

ScriptingClassPtr RootClass()
{
    static ScriptingClassPtr klass = [] {
        scriptruntime::CreateRootDomain("bench");
        scriptruntime::LoadAssembly("QueltEngine.dll");
        scriptruntime::LoadAssembly("QueltEngine.CoreModule.dll");
        scriptruntime::LoadAssembly("Assembly-CSharp.dll");
        return scriptruntime::ClassOf<JsonBench::Root>::Get();
    }();
    return klass;
}

void BM_FromJsonInternal(benchmark::State& state)
{
    const core::string text(Text().c_str(), Text().size());
    ScriptingClassPtr klass = RootClass();
    for (auto _ : state)
    {
        ScriptingExceptionPtr exception = nullptr;
        ScriptingObjectPtr object = JSONUtility::FromJsonInternal(text, nullptr, klass, &exception);
        auto* root = reinterpret_cast<JsonBench::Root*>(object);
        if (exception != nullptr || root == nullptr || ScriptingArrayLength(reinterpret_cast<ScriptingArrayPtr>(root->items)) != kItems)
        {
            state.SkipWithError("the text was not read");
            break;
        }
        state.PauseTiming();
        scriptruntime::GCCollect();
        state.ResumeTiming();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetItemsProcessed(state.iterations());
}

void BM_RapidJSONParseInsitu(benchmark::State& state)
{
    const std::string& text = Text();
    for (auto _ : state)
    {
        std::string buffer(text);
        rapidjson::Document document;
        document.ParseInsitu(buffer.data());
        if (document.HasParseError() || document["items"].Size() != kItems)
        {
            state.SkipWithError("the text did not parse");
            break;
        }
        benchmark::DoNotOptimize(document);
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(text.size()));
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_FromJsonInternal)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RapidJSONParseInsitu)->Unit(benchmark::kMillisecond);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_FromJsonInternal", "BM_RapidJSONParseInsitu", 0})
