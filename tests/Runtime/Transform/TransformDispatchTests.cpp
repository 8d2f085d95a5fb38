#include "TransformTestSupport.h"

#include <algorithm>

#include "Runtime/Jobs/BatchedJobs.h"
#include "Runtime/Jobs/JobQueue.h"

namespace
{
const uint32_t kTRS = (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale);
}

TEST_F(TransformTest, ChangeDispatchAllowsSixtyFourSystems)
{
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    std::vector<int> handles;
    const uint64_t before = d.GetRegisteredSystems();
    const int free = 64 - __builtin_popcountll(before);
    for (int i = 0; i < free; ++i)
        handles.push_back(d.RegisterSystem("filler", 1));
    TransformLog().clear();
    EXPECT_EQ(d.RegisterSystem("one too many", 1), -1);
    EXPECT_EQ(CountTransformLog("Only up to 64 systems are supported in TransformChangeDispatch"), 1);

    int freed = handles.back();
    const int bit = freed;
    d.UnregisterSystem(freed);
    EXPECT_EQ(freed, -1);
    EXPECT_STREQ(d.GetSystemName(bit), "(old filler)");
    EXPECT_EQ(d.RegisterSystem("again", 1), bit);
    handles.back() = bit;
    for (int& h : handles)
        d.UnregisterSystem(h);
    EXPECT_EQ(d.GetRegisteredSystems(), before);
}

TEST_F(TransformTest, CollectingOneSystemLeavesTheOther)
{
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    int a = d.RegisterSystem("A", kTRS);
    int b = d.RegisterSystem("B", kTRS);
    Transform* t = MakeTransform("t");
    d.SetSystemInterested(CompleteFence(*t), a, true);
    d.SetSystemInterested(CompleteFence(*t), b, true);
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    d.GetChangedTransforms(a, out);
    d.GetChangedTransforms(b, out);

    t->SetLocalScale(Vector3f(3, 3, 3));
    EXPECT_EQ(d.GetChangedTransforms(a, out), 1u);
    EXPECT_GE(t->GetHierarchyInternal()->dispatchSlot, 0); // still listed for B
    EXPECT_TRUE(d.AnyTransformChanged(uint64_t(1) << b));
    EXPECT_FALSE(d.AnyTransformChanged(uint64_t(1) << b));
    EXPECT_EQ(t->GetHierarchyInternal()->dispatchSlot, -1);
    d.UnregisterSystem(a);
    d.UnregisterSystem(b);
    DestroyTree(t);
}

TEST_F(TransformTest, HasChangedOnlyBlocksAreNeverListed)
{
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    int other = d.RegisterSystem("other", kTRS);
    Transform* t = MakeTransform("t");
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    d.GetChangedTransforms(other, out);
    t->SetLocalPosition(Vector3f(0, 9, 0));
    EXPECT_EQ(t->GetHierarchyInternal()->dispatchSlot, -1);
    EXPECT_EQ(d.CountChanged(uint64_t(1) << other), 0u);
    EXPECT_NE(t->GetHierarchyInternal()->changedMask[0] & d.GetHasChangedSystem(), 0u);
    d.UnregisterSystem(other);
    DestroyTree(t);
}

TEST_F(TransformTest, TypeFilteredInterestFollowsComponents)
{
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    int sys = d.RegisterSystemForType("renderers", TestRendererComponent::GetTypeStatic(), kTRS);
    Transform* t = MakeTransform("t");
    EXPECT_FALSE(d.IsSystemInterested(CompleteFence(*t), sys));
    TestRendererComponent* r = Object::Produce<TestRendererComponent>();
    t->GetGameObjectPtr()->AddComponentInternal(r);
    // The component-adding path of the object system announces the new component.
    MessageData added(&Component::s_TypeRecord, reinterpret_cast<intptr_t>(r));
    t->GetGameObjectPtr()->SendMessage(kDidAddComponent, added);
    EXPECT_TRUE(d.IsSystemInterested(CompleteFence(*t), sys));
    t->GetGameObjectPtr()->RemoveComponentAtIndex(size_t(t->GetGameObjectPtr()->GetComponentIndex(r)));
    EXPECT_FALSE(d.IsSystemInterested(CompleteFence(*t), sys));
    Object::Delete(r);
    d.UnregisterSystem(sys);
    DestroyTree(t);
}

// Collection over many blocks in jobs reports the same set as inline collection.
TEST_F(TransformTest, ParallelCollectionMatchesInline)
{
    CreateJobQueue("Worker", "", 3);
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    int sys = d.RegisterSystem("parallel", kTRS);
    std::vector<Transform*> roots;
    std::vector<TransformAccess> expected;
    for (int r = 0; r < 40; ++r)
    {
        Transform* root = MakeTransform("root");
        roots.push_back(root);
        Transform* prev = root;
        for (int k = 0; k < 5; ++k)
            prev = MakeTransform("c", prev);
        for (Transform* t = root;; t = &t->GetChild(0))
        {
            d.SetSystemInterested(CompleteFence(*t), sys, true);
            if (t->GetChildrenCount() == 0)
                break;
        }
    }
    dynamic_array<TransformAccess> out(kMemTempAlloc);
    d.GetChangedTransforms(sys, out);
    const uint32_t parallelBefore = d.GetParallelCollectionCount();
    for (size_t r = 0; r < roots.size(); r += 2)
    {
        roots[r]->GetChild(0).SetLocalPosition(Vector3f(float(r), 1, 0));
        // The child and its four descendants moved.
        for (Transform* t = &roots[r]->GetChild(0);; t = &t->GetChild(0))
        {
            expected.push_back(CompleteFence(*t));
            if (t->GetChildrenCount() == 0)
                break;
        }
    }
    ASSERT_EQ(d.GetChangedTransforms(sys, out), expected.size());
    EXPECT_GT(d.GetParallelCollectionCount(), parallelBefore);
    auto less = [](const TransformAccess& x, const TransformAccess& y) {
        return x.hierarchy != y.hierarchy ? x.hierarchy < y.hierarchy : x.index < y.index;
    };
    std::vector<TransformAccess> got(out.begin(), out.end());
    std::sort(got.begin(), got.end(), less);
    std::sort(expected.begin(), expected.end(), less);
    EXPECT_TRUE(got == expected);
    EXPECT_EQ(d.GetPendingBlockCount(), 0u);
    d.UnregisterSystem(sys);
    for (Transform* r : roots)
        DestroyTree(r);
    DestroyJobQueue();
}

TEST_F(TransformTest, HierarchyDispatchLimitsAndWalks)
{
    TransformHierarchyChangeDispatch& hd = TransformHierarchyChangeDispatchRef();
    static std::vector<uint32_t> s_Indices;
    auto record = [](const TransformHierarchyChangeRecord* r, size_t n) {
        for (size_t i = 0; i < n; ++i)
            s_Indices.push_back(r[i].index);
    };
    std::vector<int> handles;
    int h;
    while ((h = hd.RegisterSystem("filler", 64, record)) >= 0)
        handles.push_back(h);
    EXPECT_EQ(CountTransformLog("TransformHierarchyChangeDispatch only supports up to 31 systems"), 1);
    int freed = handles.back();
    hd.UnregisterSystem(freed);
    int sys = hd.RegisterSystem("walks", kHierarchyChangeChildren, record);
    EXPECT_EQ(sys, handles.back());
    handles.pop_back();
    for (int& x : handles)
        hd.UnregisterSystem(x);

    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    Transform* leaf = MakeTransform("leaf", child);
    for (Transform* t : {root, child, leaf})
        hd.SetSystemInterested(CompleteFence(*t), sys, true);
    s_Indices.clear();
    hd.NotifyAncestors(CompleteFence(*root), kHierarchyChangeChildren);
    EXPECT_EQ(s_Indices, std::vector<uint32_t>{0});
    s_Indices.clear();
    hd.NotifySubtree(CompleteFence(*leaf), kHierarchyChangeChildren);
    EXPECT_EQ(s_Indices, std::vector<uint32_t>{CompleteFence(*leaf).index});
    s_Indices.clear();
    hd.NotifyAncestors(CompleteFence(*leaf), kHierarchyChangeChildren);
    EXPECT_EQ(s_Indices.size(), 3u);
    hd.UnregisterSystem(sys);
    DestroyTree(root);
}

TEST(TransformAccessRuns, SplitKeepsBlocksTogether)
{
    TransformHierarchy* A = reinterpret_cast<TransformHierarchy*>(0x10);
    TransformHierarchy* B = reinterpret_cast<TransformHierarchy*>(0x20);
    TransformHierarchy* C = reinterpret_cast<TransformHierarchy*>(0x30);
    const TransformHierarchy* blocks[] = {A, A, A, B, B, C};
    TransformAccessRun runs[8];
    ASSERT_EQ(SplitIntoRuns(blocks, 6, 3, runs), 3);
    EXPECT_EQ(runs[0].start, 0);
    EXPECT_EQ(runs[0].length, 3);
    EXPECT_EQ(runs[1].start, 3);
    EXPECT_EQ(runs[1].length, 2);
    EXPECT_EQ(runs[2].start, 5);
    EXPECT_EQ(runs[2].length, 1);
    EXPECT_EQ(runs[2].runCount, 3);
    const TransformHierarchy* nulls[] = {nullptr, nullptr};
    EXPECT_EQ(SplitIntoRuns(nulls, 2, 3, runs), 0);
}

TEST_F(TransformTest, AccessArrayFollowsTransformsBetweenTrees)
{
    Transform* a = MakeTransform("a");
    Transform* b = MakeTransform("b");
    Transform* moved = MakeTransform("moved", a);
    TransformAccessArray array;
    const int index = array.Add(*moved);
    array.ClearDirty();
    ASSERT_TRUE(moved->SetParent(b, true));
    EXPECT_TRUE(array.IsDirty());
    EXPECT_EQ(array.Get(size_t(index)), CompleteFence(*moved));
    EXPECT_EQ(array.Get(size_t(index)).hierarchy, b->GetHierarchyInternal());
    DestroyTree(a);
    array.ClearDirty();
    DestroyTree(b);
    EXPECT_TRUE(array.IsDirty());
    EXPECT_EQ(array.Get(size_t(index)).hierarchy, nullptr);
}
