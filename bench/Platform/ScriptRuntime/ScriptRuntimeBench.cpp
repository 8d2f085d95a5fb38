// Invoking a script method through the runtime (argument-pointer array,
// exception out-slot, frame record) against calling the same C++ function directly.
#include <benchmark/benchmark.h>

#include "Platform/ScriptRuntime/ClassDecl.h"

namespace BenchScripts
{
struct Target : scriptruntime::Object
{
    static int32_t Add(int32_t a, int32_t b) { return a + b; }
    static void Empty() {}
};
} // namespace BenchScripts

QUELT_SCRIPT_CLASS(BenchScripts::Target, "Bench.dll", "Bench", "Target")
{
    decl.Method<&BenchScripts::Target::Add>("Add").Method<&BenchScripts::Target::Empty>("Empty");
}

namespace
{
scriptruntime::Method* Find(const char* name)
{
    scriptruntime::CreateRootDomain("bench");
    scriptruntime::Class* k = scriptruntime::ClassFromName(scriptruntime::LoadAssembly("Bench.dll"), "Bench", "Target");
    for (scriptruntime::Method* m : k->methods)
        if (m->name == name)
            return m;
    return nullptr;
}

void BM_DirectCallEmpty(benchmark::State& state)
{
    void (*volatile fn)() = &BenchScripts::Target::Empty;
    for (auto _ : state)
        fn();
}
BENCHMARK(BM_DirectCallEmpty);

void BM_RuntimeInvokeEmpty(benchmark::State& state)
{
    scriptruntime::Method* m = Find("Empty");
    scriptruntime::Object* exc = nullptr;
    for (auto _ : state)
        benchmark::DoNotOptimize(scriptruntime::Invoke(m, nullptr, nullptr, &exc));
}
BENCHMARK(BM_RuntimeInvokeEmpty);

void BM_DirectCallAdd(benchmark::State& state)
{
    int32_t (*volatile fn)(int32_t, int32_t) = &BenchScripts::Target::Add;
    int32_t a = 1, b = 2;
    for (auto _ : state)
        benchmark::DoNotOptimize(fn(a, b));
}
BENCHMARK(BM_DirectCallAdd);

// A value result is boxed into a new object, collected now and then.
void BM_RuntimeInvokeAdd(benchmark::State& state)
{
    scriptruntime::Method* m = Find("Add");
    scriptruntime::Object* exc = nullptr;
    int32_t a = 1, b = 2;
    void* args[] = {&a, &b};
    size_t n = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(scriptruntime::Invoke(m, nullptr, args, &exc));
        if (++n % 4096 == 0)
            scriptruntime::GCCollect();
    }
    scriptruntime::GCCollect();
}
BENCHMARK(BM_RuntimeInvokeAdd);
} // namespace
