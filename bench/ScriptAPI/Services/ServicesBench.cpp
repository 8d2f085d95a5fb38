#include <benchmark/benchmark.h>

#include <cstdarg>
#include <functional>

#include "bench/BenchRatio.h"
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"
#include "ScriptAPI/Core/QueltEngineEvents.h"

namespace sr = scriptruntime;

namespace BenchScripts
{
int64_t g_Count = 0;
struct Listener : sr::Object
{
    void Hit() { ++g_Count; }
};
} // namespace BenchScripts
QUELT_SCRIPT_CLASS(BenchScripts::Listener, "Assembly-CSharp.dll", "Bench", "Listener")
{
    decl.Method<&BenchScripts::Listener::Hit>("Hit");
}

namespace
{
// Entries are built and dispatched in full; only the final console write is
// left out, the same for both sides.
bool Quiet(int, const char*, va_list) { return false; }

void StartRuntime()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    SetConsoleHook(&Quiet);
    sr::CreateRootDomain("bench");
    sr::LoadAssembly("QueltEngine.CoreModule.dll");
    sr::LoadAssembly("Assembly-CSharp.dll");
    RegisterInternalCalls();
}

void BM_DebugLog(benchmark::State& state)
{
    StartRuntime();
    sr::String* text = QueltString("short text");
    uint32_t keep = sr::GCHandleNew(text, false);
    QueltEngine::Debug::get_logger();
    int64_t n = 0;
    for (auto _ : state)
    {
        QueltEngine::Debug::Log(text);
        // The per-call argument array is garbage: collect as a frame would.
        if ((++n & 4095) == 0)
            sr::GCCollect();
    }
    sr::GCHandleFree(keep);
    state.SetItemsProcessed(state.iterations());
}

void BM_WriteLogEntry(benchmark::State& state)
{
    StartRuntime();
    for (auto _ : state)
    {
        LogEntry entry;
        entry.message = "short text";
        entry.file = "./Runtime/Export/Debug/Debug.bindings";
        entry.line = 35;
        entry.mode = 0x4400;
        WriteLogEntry(entry);
    }
    state.SetItemsProcessed(state.iterations());
}

void BM_EventInvoke4(benchmark::State& state)
{
    StartRuntime();
    using namespace QueltEngine::Events;
    QueltEvent* e = QueltEvent::New();
    uint32_t keep = sr::GCHandleNew(e, false);
    sr::Method* hit = sr::ClassGetMethodExact(sr::ClassOf<BenchScripts::Listener>::Get(), "Hit", {});
    for (int i = 0; i < 4; ++i)
        e->AddListener(sr::DelegateCreate(sr::ClassOf<QueltAction>::Get(), sr::NewObject(sr::ClassOf<BenchScripts::Listener>::Get()), hit));
    for (auto _ : state)
        e->Invoke();
    benchmark::DoNotOptimize(BenchScripts::g_Count);
    sr::GCHandleFree(keep);
    state.SetItemsProcessed(state.iterations());
}

void BM_StdFunction4(benchmark::State& state)
{
    int64_t count = 0;
    std::function<void()> listeners[4];
    for (auto& f : listeners)
        f = [&count] { ++count; };
    for (auto _ : state)
        for (auto& f : listeners)
            f();
    benchmark::DoNotOptimize(count);
    state.SetItemsProcessed(state.iterations());
}
} // namespace

BENCHMARK(BM_DebugLog);
BENCHMARK(BM_WriteLogEntry);
BENCHMARK(BM_EventInvoke4);
BENCHMARK(BM_StdFunction4);

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_DebugLog", "BM_WriteLogEntry", 0}, {"BM_EventInvoke4", "BM_StdFunction4", 0})
