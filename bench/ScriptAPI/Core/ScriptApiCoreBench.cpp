#include <cstdlib>
#include <cstring>

#include "bench/BenchRatio.h"

#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoManager.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Transform/Transform.h"
#include "ScriptAPI/Core/QueltEngineCore.h"

namespace
{
// The object model, the script runtime with the core module and one scene
// object made through the script side, kept for the whole run.
struct Engine
{
    Engine()
    {
        SetConsoleHook([](int, const char*, va_list) { return true; });
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        if (!StartScriptRuntime("", "", 0, nullptr))
            std::abort();
        mono = new MonoManager(kMemDefault, kCreateObjectDefault);
        mono->SetAssemblies({"QueltEngine.dll", "QueltEngine.CoreModule.dll"}, {0, 2});
        mono->AwakeFromLoad(kDefaultAwakeFromLoad);
        QueltEngine::GameObject* parent = QueltEngine::GameObject::New(QueltString("parent"));
        QueltEngine::GameObject* child = QueltEngine::GameObject::New(QueltString("child"));
        transform = child->get_transform();
        transform->SetParent(parent->get_transform(), true);
        transform->set_position({1, 2, 3});
        native = static_cast<::Transform*>(transform->m_CachedPtr);
    }
    MonoManager* mono = nullptr;
    QueltEngine::Transform* transform = nullptr;
    ::Transform* native = nullptr;
};

Engine& GetEngine()
{
    static Engine engine;
    return engine;
}

constexpr int64_t kReads = 10000000;

void BM_TransformPositionThroughBinding(benchmark::State& state)
{
    QueltEngine::Transform* t = GetEngine().transform;
    for (auto _ : state)
    {
        QueltEngine::Vector3 p = t->get_position();
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformPositionThroughBinding)->Iterations(kReads);

void BM_TransformPositionDirect(benchmark::State& state)
{
    ::Transform* t = GetEngine().native;
    for (auto _ : state)
    {
        Vector3f p = t->GetPosition();
        benchmark::DoNotOptimize(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TransformPositionDirect)->Iterations(kReads);

void BM_ManagedTempMemScopeOpenClose(benchmark::State& state)
{
    {
        ManagedTempMemScope warm; // the pool holds a block from here on
    }
    for (auto _ : state)
    {
        ManagedTempMemScope scope;
        benchmark::DoNotOptimize(&scope);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_ManagedTempMemScopeOpenClose);

void BM_Malloc16K(benchmark::State& state)
{
    for (auto _ : state)
    {
        void* p = std::malloc(ManagedTempMemScope::kBlockSize);
        benchmark::DoNotOptimize(p);
        std::free(p);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Malloc16K);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_TransformPositionThroughBinding/iterations:10000000", "BM_TransformPositionDirect/iterations:10000000", 1.5},
                             {"BM_ManagedTempMemScopeOpenClose", "BM_Malloc16K", 1.0})
