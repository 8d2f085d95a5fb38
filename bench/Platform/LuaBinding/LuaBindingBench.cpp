// Costs of the Lua binding kit against the raw library calls:
//  - a bound method called from Lua vs a hand-written lua_CFunction doing the
//    same work on a userdata (goal: at most 1.5x);
//  - the unset hot-fix check in a method vs the same method without it;
//  - "rapidjson".decode of a 1 MB document vs RapidJSON's own DOM parse.
#include "Platform/LuaBinding/LuaBinding.h"

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>

#include <string>

namespace {

struct Acc {
    int64_t total = 0;
    int64_t Add(int64_t n) { return total += n; }
};

QUELT_LUA_BIND(Acc, "Bench.Acc") {
    type.Method("Add", &Acc::Add);
}

// The same with a property: member lookup goes through the C __index.
struct AccWithProperty : Acc {
    int64_t get_Total() const { return total; }
};

QUELT_LUA_BIND(AccWithProperty, "Bench.AccWithProperty") {
    type.Method("Add", &AccWithProperty::Add);
    type.Property("Total", &AccWithProperty::get_Total);
}

int RawAdd(lua_State* L) {
    auto* acc = static_cast<Acc*>(luaL_checkudata(L, 1, "RawAcc"));
    lua_Integer n = luaL_checkinteger(L, 2);
    lua_pushinteger(L, acc->total += n);
    return 1;
}

constexpr int kCallsPerIteration = 1000;
const char* kLoop = "return function(obj, n) for i = 1, n do obj:Add(1) end end";

void BM_BoundMethodCall(benchmark::State& state) {
    platform::LuaEnvironment env;
    auto acc = std::make_shared<Acc>();
    platform::LuaFunction loop = env.DoString(kLoop)[0].AsFunction();
    for (auto _ : state) loop.Func<void>(acc, kCallsPerIteration);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_BoundMethodCall);

void BM_BoundMethodCallOnTypeWithProperties(benchmark::State& state) {
    platform::LuaEnvironment env;
    auto acc = std::make_shared<AccWithProperty>();
    platform::LuaFunction loop = env.DoString(kLoop)[0].AsFunction();
    for (auto _ : state) loop.Func<void>(acc, kCallsPerIteration);
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_BoundMethodCallOnTypeWithProperties);

void BM_RawCFunctionCall(benchmark::State& state) {
    platform::LuaEnvironment env;
    lua_State* L = env.State();
    new (lua_newuserdata(L, sizeof(Acc))) Acc();
    luaL_newmetatable(L, "RawAcc");
    lua_newtable(L);
    lua_pushcfunction(L, &RawAdd);
    lua_setfield(L, -2, "Add");
    lua_setfield(L, -2, "__index");
    lua_setmetatable(L, -2);
    platform::LuaValue obj = platform::LuaValue::FromStack(L, -1);
    lua_pop(L, 1);
    platform::LuaFunction loop = env.DoString(kLoop)[0].AsFunction();
    for (auto _ : state) loop.Call({obj, platform::LuaValue(kCallsPerIteration)});
    state.SetItemsProcessed(state.iterations() * kCallsPerIteration);
}
BENCHMARK(BM_RawCFunctionCall);

class Hooked {
    QUELT_HOTFIX_SLOT(hotfix_Step, "Bench.Hooked", "Step");

public:
    __attribute__((noinline)) int64_t Step(int64_t v) {
        QUELT_HOTFIX(hotfix_Step, int64_t, this, v);
        return v * 3 + 1;
    }
    __attribute__((noinline)) int64_t PlainStep(int64_t v) { return v * 3 + 1; }
};

void BM_HotfixCheckUnset(benchmark::State& state) {
    Hooked h;
    int64_t v = 1;
    for (auto _ : state) {
        v = h.Step(v) & 0xffff;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_HotfixCheckUnset);

void BM_PlainCall(benchmark::State& state) {
    Hooked h;
    int64_t v = 1;
    for (auto _ : state) {
        v = h.PlainStep(v) & 0xffff;
        benchmark::DoNotOptimize(v);
    }
}
BENCHMARK(BM_PlainCall);

std::string MakeDocument() {
    std::string doc = "[";
    for (int i = 0; doc.size() < (1u << 20); ++i) {
        if (i) doc += ",";
        doc += "{\"id\":" + std::to_string(i) + ",\"name\":\"item " + std::to_string(i) +
               "\",\"price\":" + std::to_string(i * 0.25) + ",\"tags\":[\"a\",\"b\"],\"ok\":true}";
    }
    return doc + "]";
}

void BM_RapidJsonModuleDecode1MB(benchmark::State& state) {
    platform::LuaEnvironment env;
    env.AddBuildin("rapidjson", &platform::LuaOpenRapidJson);
    platform::LuaFunction decode = env.DoString("return require('rapidjson').decode")[0].AsFunction();
    std::string doc = MakeDocument();
    for (auto _ : state) {
        platform::LuaTable t = decode.Func<platform::LuaTable>(doc);
        benchmark::DoNotOptimize(t);
        t.Release();
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_RapidJsonModuleDecode1MB)->Unit(benchmark::kMillisecond);

void BM_RapidJsonDomParse1MB(benchmark::State& state) {
    std::string doc = MakeDocument();
    for (auto _ : state) {
        rapidjson::Document d;
        d.Parse(doc.c_str(), doc.size());
        benchmark::DoNotOptimize(d.IsArray());
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(doc.size()));
}
BENCHMARK(BM_RapidJsonDomParse1MB)->Unit(benchmark::kMillisecond);

}  // namespace
