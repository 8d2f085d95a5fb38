// Instance-id lookup against std::unordered_map, and message dispatch through
// GameObject::SendMessage against a direct virtual call.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <unordered_map>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/HashSet.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"

namespace
{
class BenchReceiver : public Component
{
    REGISTER_CLASS(BenchReceiver);

public:
    BenchReceiver(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    static void InitializeClass();
    virtual void OnPing(int value) { sum += value; }
    int64_t sum = 0;
};

MessageIdentifier kPing("OnBenchPing", MessageIdentifier::kNoOptions, &g_TypeInt);

void BenchReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(
        GetTypeStatic(), kPing, [](void* r, int, MessageData& d) { static_cast<BenchReceiver*>(r)->OnPing(d.GetInt()); }, &g_TypeInt);
}
IMPLEMENT_REGISTER_CLASS(BenchReceiver, 7000, Component,
                         ClassRegistrationOptions().Module("Bench").Callbacks(&BenchReceiver::InitializeClass, nullptr, nullptr));

struct ObjectModel
{
    ObjectModel()
    {
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
    }
};
ObjectModel& EnsureObjectModel()
{
    static ObjectModel s_Model;
    return s_Model;
}

std::vector<int32_t> MakeIds(size_t n)
{
    std::vector<int32_t> ids(n);
    for (size_t i = 0; i < n; ++i)
        ids[i] = -12 - 2 * static_cast<int32_t>(i);
    std::shuffle(ids.begin(), ids.end(), std::mt19937(42));
    return ids;
}

void BM_InstanceIDMapLookup(benchmark::State& state)
{
    const auto ids = MakeIds(static_cast<size_t>(state.range(0)));
    IntegerHashMap<void*> map(kMemHashMap, 65536);
    for (int32_t id : ids)
        map.insert(id, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(ids[i]));
        if (++i == ids.size())
            i = 0;
    }
}
BENCHMARK(BM_InstanceIDMapLookup)->Arg(1000)->Arg(50000);

void BM_StdUnorderedMapLookup(benchmark::State& state)
{
    const auto ids = MakeIds(static_cast<size_t>(state.range(0)));
    std::unordered_map<int32_t, void*> map;
    map.reserve(65536);
    for (int32_t id : ids)
        map.emplace(id, reinterpret_cast<void*>(static_cast<intptr_t>(id)));
    size_t i = 0;
    for (auto _ : state)
    {
        benchmark::DoNotOptimize(map.find(ids[i]));
        if (++i == ids.size())
            i = 0;
    }
}
BENCHMARK(BM_StdUnorderedMapLookup)->Arg(1000)->Arg(50000);

// The engine's own path: PPtr dereference through the object registry.
void BM_PPtrDereference(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<BenchReceiver*> objects;
    for (int i = 0; i < 1000; ++i)
        objects.push_back(Object::Produce<BenchReceiver>());
    size_t i = 0;
    for (auto _ : state)
    {
        PPtr<Component> p = PPtr<Component>::FromInstanceID(objects[i]->GetInstanceID());
        benchmark::DoNotOptimize(static_cast<Component*>(p));
        if (++i == objects.size())
            i = 0;
    }
    for (Object* o : objects)
        Object::Delete(o);
}
BENCHMARK(BM_PPtrDereference);

GameObject* MakeReceiverObject(std::vector<BenchReceiver*>& receivers)
{
    GameObject* go = Object::Produce<GameObject>();
    for (int i = 0; i < 4; ++i)
    {
        BenchReceiver* r = Object::Produce<BenchReceiver>();
        go->AddComponentInternal(r);
        receivers.push_back(r);
    }
    return go;
}

void BM_SendMessage(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<BenchReceiver*> receivers;
    GameObject* go = MakeReceiverObject(receivers);
    for (auto _ : state)
    {
        MessageData d = MessageData::FromInt(1);
        go->SendMessage(kPing, d);
    }
    benchmark::DoNotOptimize(receivers[0]->sum);
    state.SetItemsProcessed(state.iterations() * 4);
    for (BenchReceiver* r : receivers)
        Object::Delete(r);
    go->GetComponentContainerInternal().clear();
    Object::Delete(go);
}
BENCHMARK(BM_SendMessage);

void BM_DirectVirtualCall(benchmark::State& state)
{
    EnsureObjectModel();
    std::vector<BenchReceiver*> receivers;
    GameObject* go = MakeReceiverObject(receivers);
    for (auto _ : state)
        for (BenchReceiver* r : receivers)
        {
            benchmark::DoNotOptimize(r);
            r->OnPing(1);
        }
    benchmark::DoNotOptimize(receivers[0]->sum);
    state.SetItemsProcessed(state.iterations() * 4);
    for (BenchReceiver* r : receivers)
        Object::Delete(r);
    go->GetComponentContainerInternal().clear();
    Object::Delete(go);
}
BENCHMARK(BM_DirectVirtualCall);
} // namespace
