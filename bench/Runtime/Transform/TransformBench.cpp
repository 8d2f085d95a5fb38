// Transform hierarchy benchmarks, each against a named reference:
// - world position of a deep hierarchy against a naive walk over an object
//   tree multiplying 4x4 matrices;
// - setting world positions on 10,000 transforms in 100 hierarchies and
//   collecting the changes, against a flat loop writing the same matrices
//   (the floor);
// - cloning a 1,000-object hierarchy against building it by hand;
// - the load-time consistency check of 1k, 10k and 100k children under one
//   parent, which should grow linearly: the ratios printed compare the time
//   per child at 10k and 100k with 1k.
#include <benchmark/benchmark.h>

#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "bench/BenchRatio.h"

namespace
{
struct ObjectModel
{
    ObjectModel()
    {
        InitializeObjectModel();
        InitializeObjectModelPostGraphics();
    }
};
void EnsureObjectModel()
{
    static ObjectModel s_Model;
}

Transform* Make(const char* name, Transform* parent)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName(name);
    Transform* t = Object::Produce<Transform>();
    go->AddComponentInternal(t);
    if (parent != nullptr)
        t->SetParent(parent, false);
    return t;
}

void Destroy(Transform* root)
{
    while (root->GetChildrenCount() != 0)
        Destroy(&root->GetChild(root->GetChildrenCount() - 1));
    GameObject* go = root->GetGameObjectPtr();
    Object::Delete(root);
    Object::Delete(go);
}

// --------------------------------------------------------------- deep hierarchy

void BM_WorldPositionDeepHierarchy(benchmark::State& state)
{
    EnsureObjectModel();
    const int depth = int(state.range(0));
    Transform* root = Make("root", nullptr);
    Transform* leaf = root;
    for (int i = 0; i < depth; ++i)
    {
        leaf = Make("n", leaf);
        leaf->SetLocalPosition(Vector3f(0.1f, 0.2f, 0.3f));
        leaf->SetLocalRotation(Quaternionf(0.1f, 0.0f, 0.0f, 1.0f));
        leaf->SetLocalScale(Vector3f(1.01f, 1.0f, 0.99f));
    }
    for (auto _ : state)
        benchmark::DoNotOptimize(leaf->GetPosition());
    Destroy(root);
}
BENCHMARK(BM_WorldPositionDeepHierarchy)->Arg(8)->Arg(64);

// Reference: heap nodes with parent pointers, world matrix by multiplying up.
struct NaiveNode
{
    NaiveNode* parent;
    Matrix4x4f local;
};

void BM_NaiveWorldPositionDeepHierarchy(benchmark::State& state)
{
    const int depth = int(state.range(0));
    std::vector<NaiveNode*> nodes;
    NaiveNode* leaf = new NaiveNode{nullptr, Matrix4x4f()};
    nodes.push_back(leaf);
    for (int i = 0; i < depth; ++i)
    {
        NaiveNode* n = new NaiveNode{leaf, Matrix4x4f()};
        n->local.SetTRS(Vector3f(0.1f, 0.2f, 0.3f), Normalize(Quaternionf(0.1f, 0.0f, 0.0f, 1.0f)), Vector3f(1.01f, 1.0f, 0.99f));
        nodes.push_back(n);
        leaf = n;
    }
    for (auto _ : state)
    {
        Matrix4x4f m = leaf->local;
        for (NaiveNode* p = leaf->parent; p != nullptr; p = p->parent)
            m = p->local * m;
        benchmark::DoNotOptimize(m.GetPosition());
    }
    for (NaiveNode* n : nodes)
        delete n;
}
BENCHMARK(BM_NaiveWorldPositionDeepHierarchy)->Arg(8)->Arg(64);

// --------------------------------------------------------------- change collection

void BM_SetWorldPositionsAndCollect(benchmark::State& state)
{
    EnsureObjectModel();
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    int system = d.RegisterSystem("bench", 7);
    std::vector<Transform*> roots, all;
    for (int r = 0; r < 100; ++r)
    {
        Transform* root = Make("root", nullptr);
        roots.push_back(root);
        all.push_back(root);
        for (int i = 0; i < 99; ++i)
            all.push_back(Make("c", root));
    }
    for (Transform* t : all)
        d.SetSystemInterested(CompleteFence(*t), system, true);
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Transform* t : all)
            t->SetPosition(Vector3f(x, 1.0f, 2.0f));
        benchmark::DoNotOptimize(d.GetChangedTransforms(system, changed));
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(all.size()));
    d.UnregisterSystem(system);
    for (Transform* r : roots)
        Destroy(r);
}
BENCHMARK(BM_SetWorldPositionsAndCollect);

// Floor: a flat loop writing the same world matrices.
void BM_FlatMatrixWrites(benchmark::State& state)
{
    std::vector<Matrix4x4f> matrices(10000);
    float x = 0;
    for (auto _ : state)
    {
        x += 1.0f;
        for (Matrix4x4f& m : matrices)
            m.SetTranslate(Vector3f(x, 1.0f, 2.0f));
        benchmark::DoNotOptimize(matrices.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(matrices.size()));
}
BENCHMARK(BM_FlatMatrixWrites);

// --------------------------------------------------------------- cloning

Transform* BuildThousand()
{
    Transform* root = Make("root", nullptr);
    Transform* branch = root;
    for (int i = 1; i < 1000; ++i)
        branch = Make("n", i % 10 == 0 ? root : branch);
    return root;
}

void BM_CloneThousandObjects(benchmark::State& state)
{
    EnsureObjectModel();
    Transform* source = BuildThousand();
    for (auto _ : state)
    {
        Object* clone = CloneObject(*source->GetGameObjectPtr());
        state.PauseTiming();
        Destroy(static_cast<Transform*>(GetTransformOf(clone)));
        state.ResumeTiming();
    }
    Destroy(source);
}
BENCHMARK(BM_CloneThousandObjects)->Unit(benchmark::kMillisecond);

void BM_BuildThousandObjectsByHand(benchmark::State& state)
{
    EnsureObjectModel();
    for (auto _ : state)
    {
        Transform* root = BuildThousand();
        state.PauseTiming();
        Destroy(root);
        state.ResumeTiming();
    }
}
BENCHMARK(BM_BuildThousandObjectsByHand)->Unit(benchmark::kMillisecond);

// --------------------------------------------------------------- load checks

// A parent and its children linked as a load links them (the child names its
// parent, the parent lists its children), checked in load order: the parent,
// then its children in the order it lists them.
void BM_CheckConsistencyOfChildren(benchmark::State& state)
{
    EnsureObjectModel();
    const size_t count = size_t(state.range(0));
    Transform* parent = Object::Produce<Transform>();
    std::vector<Transform*> children;
    for (size_t i = 0; i < count; ++i)
    {
        Transform* child = Object::Produce<Transform>();
        child->SetParentInternal(parent);
        parent->GetChildrenInternal().push_back(child);
        children.push_back(child);
    }
    for (auto _ : state)
    {
        parent->CheckConsistency();
        for (Transform* child : children)
            child->CheckConsistency();
    }
    if (parent->GetChildrenCount() != count)
        state.SkipWithError("the check changed a consistent child list");
    state.SetItemsProcessed(int64_t(state.iterations()) * int64_t(count));
    parent->GetChildrenInternal().clear();
    for (Transform* child : children)
    {
        child->SetParentInternal(nullptr);
        Object::Delete(child);
    }
    Object::Delete(parent);
}
BENCHMARK(BM_CheckConsistencyOfChildren)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMicrosecond);
} // namespace

QUELT_BENCH_MAIN_WITH_RATIOS({"BM_CloneThousandObjects", "BM_BuildThousandObjectsByHand", 0},
                             {"BM_CheckConsistencyOfChildren/10000", "BM_CheckConsistencyOfChildren/1000", 0},
                             {"BM_CheckConsistencyOfChildren/100000", "BM_CheckConsistencyOfChildren/1000", 0})
