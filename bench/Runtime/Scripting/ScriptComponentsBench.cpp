// One frame of Update on N script components, run by the behaviour manager
// through each component's method table and a ScriptingInvocation, against N
// direct virtual calls of a native Update on the same number of objects.
#include <benchmark/benchmark.h>

#include <memory>
#include <vector>

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Mono/ScriptComponents.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "bench/BenchRatio.h"

namespace BenchScripts
{
int64_t g_Updates = 0;
struct Spinner : QueltEngine::MonoBehaviour
{
    void Update() { ++g_Updates; }
};

struct NativeBase
{
    virtual ~NativeBase() = default;
    virtual void Update() = 0;
};
struct NativeSpinner : NativeBase
{
    void Update() override { ++g_Updates; }
};
} // namespace BenchScripts

QUELT_SCRIPT_CLASS(BenchScripts::Spinner, "Assembly-CSharp.dll", "Game", "Spinner")
{
    decl.Parent<QueltEngine::MonoBehaviour>().Method<&BenchScripts::Spinner::Update>("Update");
}

namespace
{
struct Engine
{
    Engine()
    {
        SetConsoleHook([](int, const char*, va_list) { return false; });
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        CreateBehaviourManagers();
        StartScriptRuntime("", "", 0, nullptr);
        mono = new MonoManager(kMemDefault, kCreateObjectDefault);
        mono->SetAssemblies({"QueltEngine.dll", "QueltEngine.CoreModule.dll", "Assembly-CSharp.dll"}, {0, 2, 1});
        mono->AwakeFromLoad(kDefaultAwakeFromLoad);
        InitializeScriptComponents();
        EnterPlayingWorld();
        script = MonoScript::CreateForClass(FindScriptingClass("Assembly-CSharp.dll", "Game", "Spinner"));
    }
    MonoManager* mono = nullptr;
    MonoScript* script = nullptr;
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

void BM_ScriptComponentUpdateFrame(benchmark::State& state)
{
    Engine& engine = GetEngine();
    GameObject* go = Object::Produce<GameObject>();
    go->Activate();
    for (int64_t i = 0; i < state.range(0); ++i)
    {
        MonoBehaviour* b = Object::Produce<MonoBehaviour>();
        b->SetScript(engine.script);
        go->AddComponentInternal(b);
    }
    GetBehaviourManager().Update(); // runs Start once
    BenchScripts::g_Updates = 0;
    for (auto _ : state)
        GetBehaviourManager().Update();
    benchmark::DoNotOptimize(BenchScripts::g_Updates);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    Scripting::DestroyObjectChecked(go);
}
BENCHMARK(BM_ScriptComponentUpdateFrame)->Arg(1000)->Arg(10000);

void BM_DirectVirtualUpdateFrame(benchmark::State& state)
{
    std::vector<std::unique_ptr<BenchScripts::NativeBase>> objects;
    for (int64_t i = 0; i < state.range(0); ++i)
        objects.push_back(std::make_unique<BenchScripts::NativeSpinner>());
    for (auto _ : state)
        for (auto& o : objects)
            o->Update();
    benchmark::DoNotOptimize(BenchScripts::g_Updates);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_DirectVirtualUpdateFrame)->Arg(1000)->Arg(10000);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ScriptComponentUpdateFrame/10000", "BM_DirectVirtualUpdateFrame/10000", 1.5},
                             {"BM_ScriptComponentUpdateFrame/1000", "BM_DirectVirtualUpdateFrame/1000", 1.5})
