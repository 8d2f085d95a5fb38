// Work that visits every component of one game object or every active game
// object, at 1k, 10k and 100k objects: adding components, a message to every
// active game object and finding tagged objects. Each should grow linearly, so
// the ratios printed compare the time per object at 10k and 100k with 1k.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "bench/BenchRatio.h"

namespace
{
MessageIdentifier kBroadcast("OnBenchBroadcast");

class BroadcastReceiver : public Component
{
    REGISTER_CLASS(BroadcastReceiver);

public:
    BroadcastReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass()
    {
        GetMessageHandler().RegisterMessageCallback(
            GetTypeStatic(), kBroadcast, [](void* r, int, MessageData& d) { static_cast<BroadcastReceiver*>(r)->sum += d.GetInt(); },
            nullptr);
    }
    int64_t sum = 0;
};
IMPLEMENT_REGISTER_CLASS(BroadcastReceiver, 7001, Component,
                         ClassRegistrationOptions().Module("Bench").Callbacks(&BroadcastReceiver::InitializeClass, nullptr, nullptr));

void EnsureObjectModel()
{
    static bool s_Started = [] {
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
        return true;
    }();
    (void)s_Started;
}

void DeleteWithComponents(GameObject* go)
{
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
        Object::Delete(go->GetComponentAtIndex(i));
    go->GetComponentContainerInternal().clear();
    Object::Delete(go);
}

// N active game objects with one receiver each, all with the given tag.
std::vector<GameObject*> MakeActiveObjects(int64_t n, uint16_t tag)
{
    std::vector<GameObject*> objects;
    objects.reserve(static_cast<size_t>(n));
    for (int64_t i = 0; i < n; ++i)
    {
        GameObject* go = Object::Produce<GameObject>();
        go->AddComponentInternal(Object::Produce<BroadcastReceiver>());
        go->SetTag(tag);
        go->Activate();
        objects.push_back(go);
    }
    return objects;
}

void BM_AddComponentsToOneGameObject(benchmark::State& state)
{
    EnsureObjectModel();
    for (auto _ : state)
    {
        GameObject* go = Object::Produce<GameObject>();
        go->Activate();
        for (int64_t i = 0; i < state.range(0); ++i)
            go->AddComponentInternal(Object::Produce<BroadcastReceiver>());
        state.PauseTiming();
        DeleteWithComponents(go);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_AddComponentsToOneGameObject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_MessageToEveryActiveGameObject(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<GameObject*> objects = MakeActiveObjects(state.range(0), 0);
    for (auto _ : state)
        SendMessageToEveryActiveGameObject(kBroadcast, 1);
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (GameObject* go : objects)
        DeleteWithComponents(go);
}
BENCHMARK(BM_MessageToEveryActiveGameObject)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_FindGameObjectsWithTag(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<GameObject*> objects = MakeActiveObjects(state.range(0), 5);
    std::vector<GameObject*> found;
    for (auto _ : state)
    {
        found.clear();
        FindGameObjectsWithTag(5, found);
        benchmark::DoNotOptimize(found.data());
    }
    if (found.size() != objects.size())
        state.SkipWithError("not every tagged object was found");
    state.SetItemsProcessed(state.iterations() * state.range(0));
    for (GameObject* go : objects)
        DeleteWithComponents(go);
}
BENCHMARK(BM_FindGameObjectsWithTag)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

// Linear growth: the time per object at 10k and 100k against 1k stays near 1.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_AddComponentsToOneGameObject/10000", "BM_AddComponentsToOneGameObject/1000", 0},
                             {"BM_AddComponentsToOneGameObject/100000", "BM_AddComponentsToOneGameObject/1000", 0},
                             {"BM_MessageToEveryActiveGameObject/10000", "BM_MessageToEveryActiveGameObject/1000", 0},
                             {"BM_MessageToEveryActiveGameObject/100000", "BM_MessageToEveryActiveGameObject/1000", 0},
                             {"BM_FindGameObjectsWithTag/10000", "BM_FindGameObjectsWithTag/1000", 0},
                             {"BM_FindGameObjectsWithTag/100000", "BM_FindGameObjectsWithTag/1000", 0},
                             {"BM_SendMessage", "BM_DirectVirtualCall", 0})
