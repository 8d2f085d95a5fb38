#include "TransformTestSupport.h"

#include <functional>

namespace
{
// Depth-first order of the object tree.
void Preorder(Transform& t, std::vector<Transform*>& out)
{
    out.push_back(&t);
    for (size_t i = 0; i < t.GetChildrenCount(); ++i)
        Preorder(t.GetChild(i), out);
}

// Checks every invariant of a block against the object tree of its root.
void ExpectConsistentBlock(Transform& root)
{
    TransformHierarchy& h = *root.GetHierarchyInternal();
    ASSERT_EQ(h.transformOf[0], &root);
    std::vector<Transform*> order;
    Preorder(root, order);
    ASSERT_EQ(size_t(h.subtreeSize[0]), order.size());
    int32_t slot = 0;
    for (size_t k = 0; k < order.size(); ++k)
    {
        ASSERT_NE(slot, -1);
        Transform* t = order[k];
        EXPECT_EQ(h.transformOf[slot], t);
        EXPECT_EQ(t->GetTransformAccessInternal().hierarchy, &h);
        EXPECT_EQ(int32_t(t->GetTransformAccessInternal().index), slot);
        const int32_t expectedParent = t->GetParent() ? int32_t(t->GetParent()->GetTransformAccessInternal().index) : -1;
        EXPECT_EQ(h.parentIndex[slot], expectedParent);
        EXPECT_EQ(uint32_t(h.subtreeSize[slot]), CountSubtree(*t));
        slot = h.nextInOrder[slot];
    }
    EXPECT_EQ(slot, -1);
    // Free chain holds the rest.
    uint32_t free = 0;
    for (int32_t f = h.freeHead; f != -1; f = h.nextInOrder[f])
    {
        EXPECT_EQ(h.transformOf[f], nullptr);
        ++free;
    }
    EXPECT_EQ(free + order.size(), h.capacity);
}
} // namespace

TEST_F(TransformTest, ScaleClassTable)
{
    struct Case
    {
        Vector3f s;
        uint8_t expected;
    } cases[] = {
        {{1, 1, 1.00005f}, 0}, {{2, 2, 2}, 1},      {{1, 2, 1}, 2},   {{-1, 1, 1}, 6},
        {{-1, -1, 1}, 2},      {{-1, -1, -1}, 6},   {{1, 1, -0.0f}, 6},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ComputeScaleClass(c.s), c.expected) << c.s.x << "," << c.s.y << "," << c.s.z;
    // Two mirrorings cancel; non-uniform wins over uniform.
    EXPECT_EQ(CombineScaleClass(6, 6), 2);
    EXPECT_EQ(CombineScaleClass(1, 2), 2);
    EXPECT_EQ(CombineScaleClass(1, 0), 1);
}

TEST_F(TransformTest, SingleRootBlockHasNoFreeSlots)
{
    Transform* t = MakeTransform("root");
    TransformHierarchy* h = t->GetHierarchyInternal();
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->capacity, 1u);
    EXPECT_EQ(h->freeHead, -1);
    EXPECT_EQ(h->subtreeSize[0], 1);
    DestroyTree(t);
}

TEST_F(TransformTest, ChainStaysDepthFirstWhenSlotsAreReused)
{
    Transform* root = MakeTransform("root");
    Transform* a = MakeTransform("a", root);
    Transform* a1 = MakeTransform("a1", a);
    Transform* b = MakeTransform("b", root);
    MakeTransform("b1", b);
    MakeTransform("a2", a);
    ExpectConsistentBlock(*root);

    // Remove the middle subtree, then add another: slots come back out of order.
    ASSERT_TRUE(a->SetParent(nullptr, false));
    ExpectConsistentBlock(*root);
    ExpectConsistentBlock(*a);
    Transform* c = MakeTransform("c", b);
    MakeTransform("c1", c);
    ASSERT_TRUE(a1->SetParent(c, false));
    ExpectConsistentBlock(*root);
    ExpectConsistentBlock(*a);
    EXPECT_EQ(a->GetHierarchyInternal()->capacity, 3u); // a, a2 and a free slot

    // Moving within one block keeps order too.
    ASSERT_TRUE(c->SetParent(root, false));
    ExpectConsistentBlock(*root);
    b->SetAsFirstSibling();
    ExpectConsistentBlock(*root);
    EXPECT_EQ(b->GetSiblingIndex(), 0);
    DestroyTree(a);
    DestroyTree(root);
}

TEST_F(TransformTest, SetCapacityRewritesAccessesAndNotifies)
{
    static std::vector<TransformHierarchyChangeRecord> s_Records;
    s_Records.clear();
    TransformHierarchyChangeDispatch& hd = TransformHierarchyChangeDispatchRef();
    int system = hd.RegisterSystem("test slots", kHierarchyChangeSlots, [](const TransformHierarchyChangeRecord* r, size_t n) {
        s_Records.insert(s_Records.end(), r, r + n);
    });
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    hd.SetSystemInterested(CompleteFence(*root), system, true);
    hd.SetSystemInterested(CompleteFence(*child), system, true);

    TransformHierarchy* before = root->GetHierarchyInternal();
    const uint32_t capacity = before->capacity;
    s_Records.clear();
    SetCapacity(*root, capacity);
    EXPECT_EQ(root->GetHierarchyInternal(), before);
    EXPECT_TRUE(s_Records.empty());

    SetCapacity(*root, 40);
    TransformHierarchy* after = root->GetHierarchyInternal();
    EXPECT_EQ(after->capacity, 40u);
    EXPECT_EQ(child->GetHierarchyInternal(), after);
    ASSERT_EQ(s_Records.size(), 2u);
    EXPECT_EQ(s_Records[0].hierarchy, after);
    ExpectConsistentBlock(*root);
    hd.UnregisterSystem(system);
    DestroyTree(root);
}

TEST_F(TransformTest, ReparentingARootGrowsTheTargetAndDropsTheOldBlock)
{
    Transform* target = MakeTransform("target");
    Transform* moved = MakeTransform("moved");
    MakeTransform("m1", moved);
    MakeTransform("m2", moved);
    EXPECT_EQ(target->GetHierarchyInternal()->capacity, 1u);
    ASSERT_TRUE(moved->SetParent(target, false));
    // 1 + 3 transforms needed, doubled.
    EXPECT_EQ(target->GetHierarchyInternal()->capacity, 8u);
    EXPECT_EQ(moved->GetHierarchyInternal(), target->GetHierarchyInternal());
    ExpectConsistentBlock(*target);

    // Detaching makes a block of exactly the subtree's size.
    ASSERT_TRUE(moved->SetParent(nullptr, false));
    EXPECT_EQ(moved->GetHierarchyInternal()->capacity, 3u);
    EXPECT_EQ(moved->GetHierarchyInternal()->memLabel, moved->GetMemoryLabel());
    ExpectConsistentBlock(*moved);
    ExpectConsistentBlock(*target);
    DestroyTree(moved);
    DestroyTree(target);
}

TEST_F(TransformTest, DismantleCopiesPlacementBackAndRebuildRestoresIt)
{
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    child->SetLocalPosition(Vector3f(1, 2, 3));
    child->SetLocalScale(Vector3f(2, 2, 2));
    DismantleHierarchy(*root);
    EXPECT_EQ(root->GetHierarchyInternal(), nullptr);
    EXPECT_EQ(child->GetHierarchyInternal(), nullptr);
    EXPECT_EQ(child->GetSerializedLocalPosition(), Vector3f(1, 2, 3));
    RebuildHierarchy(*child);
    ASSERT_NE(root->GetHierarchyInternal(), nullptr);
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(GetScaleClass(CompleteFence(*child)), kScaleUniform);
    ExpectConsistentBlock(*root);
    DestroyTree(root);
}
