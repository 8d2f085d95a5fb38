// ScriptingInvocation of an empty script method against a direct C++ call, and
// the managed-string conversion against glibc iconv on the same text.
#include <benchmark/benchmark.h>

#include <iconv.h>

#include <string>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "bench/BenchRatio.h"

namespace BenchScripts
{
struct Invoked : scriptruntime::Object
{
    static void Empty() {}
    static int32_t Answer() { return 42; }
};
} // namespace BenchScripts

QUELT_SCRIPT_CLASS(BenchScripts::Invoked, "BenchInvocation.dll", "Bench", "Invoked")
{
    decl.Method<&BenchScripts::Invoked::Empty>("Empty").Method<&BenchScripts::Invoked::Answer>("Answer");
}

namespace
{
void BM_DirectCallEmpty(benchmark::State& state)
{
    void (*volatile fn)() = &BenchScripts::Invoked::Empty;
    for (auto _ : state)
        fn();
}
BENCHMARK(BM_DirectCallEmpty);

ScriptingMethodPtr InvokedMethod(const char* name)
{
    scriptruntime::CreateRootDomain("bench");
    ScriptingClassPtr k = ScriptingClassFromName(scriptruntime::LoadAssembly("BenchInvocation.dll"), "Bench", "Invoked");
    return Scripting::GetMethodByName(k, name, 0);
}

void BM_ScriptingInvocationEmpty(benchmark::State& state)
{
    ScriptingMethodPtr m = InvokedMethod("Empty");
    for (auto _ : state)
    {
        ScriptingInvocation invocation(m);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.Invoke(&exception));
    }
}
BENCHMARK(BM_ScriptingInvocationEmpty);

void BM_DirectCallInt(benchmark::State& state)
{
    int32_t (*volatile fn)() = &BenchScripts::Invoked::Answer;
    for (auto _ : state)
        benchmark::DoNotOptimize(fn());
}
BENCHMARK(BM_DirectCallInt);

// The result comes back boxed and is read from the box.
void BM_ScriptingInvocationBoxedInt(benchmark::State& state)
{
    ScriptingMethodPtr m = InvokedMethod("Answer");
    for (auto _ : state)
    {
        ScriptingInvocation invocation(m);
        ScriptingExceptionPtr exception = nullptr;
        benchmark::DoNotOptimize(invocation.InvokeInt(&exception));
    }
}
BENCHMARK(BM_ScriptingInvocationBoxedInt);

std::u16string SampleText(size_t units)
{
    std::u16string text;
    const char16_t pattern[] = {u'a', u'\u00e9', u'\u4e2d', 0xD83D, 0xDE00, u' '};
    while (text.size() < units)
        text.append(pattern, pattern + 6);
    text.resize(units);
    if (!text.empty() && text.back() >= 0xD800 && text.back() <= 0xDBFF)
        text.back() = u'z';
    return text;
}

void BM_StringToCore(benchmark::State& state)
{
    std::u16string text = SampleText(static_cast<size_t>(state.range(0)));
    ScriptingStringPtr s = scriptruntime::NewStringUtf16(text.data(), text.size());
    uint32_t handle = scriptruntime::GCHandleNew(s, true);
    for (auto _ : state)
        benchmark::DoNotOptimize(Scripting::StringToCore(s));
    scriptruntime::GCHandleFree(handle);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_StringToCore)->Arg(32)->Arg(499)->Arg(4096);

void BM_IconvUtf16ToUtf8(benchmark::State& state)
{
    std::u16string text = SampleText(static_cast<size_t>(state.range(0)));
    iconv_t cd = iconv_open("UTF-8", "UTF-16LE");
    std::string out(text.size() * 4, '\0');
    for (auto _ : state)
    {
        char* in = reinterpret_cast<char*>(text.data());
        size_t inLeft = text.size() * 2;
        char* o = out.data();
        size_t outLeft = out.size();
        iconv(cd, &in, &inLeft, &o, &outLeft);
        benchmark::DoNotOptimize(std::string(out.data(), out.size() - outLeft));
    }
    iconv_close(cd);
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size() * 2));
}
BENCHMARK(BM_IconvUtf16ToUtf8)->Arg(32)->Arg(499)->Arg(4096);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ScriptingInvocationEmpty", "BM_DirectCallEmpty", 5.0},
                             {"BM_ScriptingInvocationBoxedInt", "BM_DirectCallInt", 0},
                             {"BM_StringToCore/4096", "BM_IconvUtf16ToUtf8/4096", 0})
