#include "TransformTestSupport.h"

#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/TransferUtility.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"

namespace
{
RectTransform* MakeRect(const char* name, Transform* parent = nullptr)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName(name);
    RectTransform* t = Object::Produce<RectTransform>();
    go->AddComponentInternal(t);
    if (parent != nullptr)
        t->SetParent(parent, false);
    return t;
}

int CountDimensionMessages(const std::string& name)
{
    int n = 0;
    for (const std::string& s : MessageRecorder::Received())
        n += s == name + ":OnRectTransformDimensionsChange";
    return n;
}

float NextFloat(float f, int steps)
{
    int32_t bits;
    std::memcpy(&bits, &f, 4);
    bits += steps;
    std::memcpy(&f, &bits, 4);
    return f;
}
} // namespace

TEST_F(TransformTest, StretchedChildFillsItsParent)
{
    RectTransform* parent = MakeRect("parent");
    parent->SetSizeDelta(Vector2f(200, 100));
    RectTransform* child = MakeRect("child", parent);
    child->SetAnchorMin(Vector2f(0, 0));
    child->SetAnchorMax(Vector2f(1, 1));
    child->SetSizeDelta(Vector2f(0, 0));
    const RectTransformRect r = child->GetRect();
    EXPECT_EQ(r.x, -100);
    EXPECT_EQ(r.y, -50);
    EXPECT_EQ(r.width, 200);
    EXPECT_EQ(r.height, 100);
    EXPECT_EQ(child->GetLocalPosition(), Vector3f(0, 0, 0));
    DestroyTree(parent);
}

TEST_F(TransformTest, RectSettersIgnoreTinyChanges)
{
    RectTransform* t = MakeRect("t");
    EXPECT_FALSE(t->SetAnchorMin(Vector2f(NextFloat(0.5f, 10), 0.5f)));
    EXPECT_TRUE(t->SetAnchorMin(Vector2f(NextFloat(0.5f, 11), 0.5f)));
    EXPECT_TRUE(CompareWithinTenULP(0.0f, -0.0f));
    EXPECT_FALSE(CompareWithinTenULP(1e-45f, -1e-45f));
    DestroyTree(t);
}

TEST_F(TransformTest, MovesFoldIntoTheAnchoredPositionLazily)
{
    Transform* plain = MakeTransform("plain");
    RectTransform* t = MakeRect("t", plain);
    // Under a plain Transform both anchor references are 0.
    t->SetAnchoredPosition(Vector2f(3, 4));
    EXPECT_EQ(t->GetLocalPosition(), Vector3f(3, 4, 0));

    t->SetLocalPosition(Vector3f(7, 8, 9));
    // Not yet folded in: the stored value is still the old one.
    EXPECT_EQ(t->GetAnchoredPosition(), Vector2f(7, 8)); // reading folds it in
    t->SetLocalPosition(Vector3f(1, 2, 9));
    PlayerLoopCallback step = GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_UpdateRectTransform];
    ASSERT_NE(step, nullptr);
    step();
    EXPECT_EQ(t->GetAnchorMin(), Vector2f(0.5f, 0.5f));
    EXPECT_EQ(t->GetAnchoredPosition(), Vector2f(1, 2));
    DestroyTree(plain);
}

TEST_F(TransformTest, ParentSizeChangeNotifiesOnlyChangedDescendants)
{
    RectTransform* root = MakeRect("root");
    RectTransform* stretched = MakeRect("stretched", root);
    stretched->SetAnchorMin(Vector2f(0, 0));
    stretched->SetAnchorMax(Vector2f(1, 1));
    RectTransform* fixed = MakeRect("fixed", root);
    for (Transform* t : {static_cast<Transform*>(root), static_cast<Transform*>(stretched), static_cast<Transform*>(fixed)})
    {
        MessageRecorder* r = Object::Produce<MessageRecorder>();
        t->GetGameObjectPtr()->AddComponentInternal(r);
    }
    MessageRecorder::Received().clear();
    root->SetSizeDelta(Vector2f(300, 300));
    EXPECT_EQ(CountDimensionMessages("root"), 1);
    EXPECT_EQ(CountDimensionMessages("stretched"), 1);
    EXPECT_EQ(CountDimensionMessages("fixed"), 0);
    EXPECT_EQ(stretched->GetRect().width, 400); // 100 size delta + 300 from the anchors
    DestroyTree(root);
}

TEST_F(TransformTest, RectTransformSerializedRecord)
{
    Transform* t = MakeTransform("t");
    RectTransform* r = MakeRect("r");
    dynamic_array<uint8_t> plain(kMemTempAlloc), rect(kMemTempAlloc);
    WriteObjectToVector(*t, plain, 0);
    WriteObjectToVector(*r, rect, 0);
    ASSERT_EQ(rect.size(), plain.size() + 40);
    float tail[10];
    std::memcpy(tail, rect.data() + plain.size(), sizeof tail);
    const float expected[10] = {0.5f, 0.5f, 0.5f, 0.5f, 0, 0, 100, 100, 0.5f, 0.5f};
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(tail[i], expected[i]) << i;
    DestroyTree(t);
    DestroyTree(r);
}

TEST_F(TransformTest, AnimationBindingRoutesThroughAccessors)
{
    TestAnimation& module = TestAnimationModule();
    ASSERT_NE(module.registered, nullptr);
    EXPECT_EQ(module.registeredNumber, 28);
    EXPECT_EQ(module.registeredType, RectTransform::GetTypeStatic());
    RectTransformPropertyBinding* binding = GetRectTransformAnimationBinding();
    ASSERT_EQ(binding, module.registered);
    EXPECT_EQ(binding->GetTable().GetCount(), 11);

    GenericBinding g;
    ASSERT_TRUE(binding->GenerateBinding("m_AnchorMax.y", false, g));
    EXPECT_FALSE(binding->GenerateBinding("m_AnchorMax.z", false, g));
    GenericBinding pivot;
    EXPECT_FALSE(binding->GenerateBinding("m_Pivot.x", true, pivot));

    RectTransform* r = MakeRect("r");
    BoundCurve bound;
    EXPECT_EQ(binding->BindValue(*r, g, bound), &g_TypeFloat);
    EXPECT_EQ(bound.bindIndex, 6);
    binding->SetFloatValue(bound, 0.75f);
    EXPECT_EQ(r->GetAnchorMax(), Vector2f(0.5f, 0.75f));
    EXPECT_EQ(binding->GetFloatValue(bound), 0.75f);

    GenericBinding z;
    ASSERT_TRUE(binding->GenerateBinding("m_LocalPosition.z", false, z));
    ASSERT_EQ(binding->BindValue(*r, z, bound), &g_TypeFloat);
    binding->SetFloatValue(bound, 5.0f);
    EXPECT_EQ(r->GetLocalPosition().z, 5.0f);
    DestroyTree(r);
}

TEST_F(TransformTest, RectTransformKeepsWorldPlacementAcrossParents)
{
    RectTransform* a = MakeRect("a");
    a->SetSizeDelta(Vector2f(200, 200));
    RectTransform* b = MakeRect("b");
    b->SetSizeDelta(Vector2f(50, 50));
    b->SetLocalPosition(Vector3f(30, -20, 0));
    RectTransform* t = MakeRect("t", a);
    t->SetAnchorMin(Vector2f(0, 0));
    t->SetAnchorMax(Vector2f(1, 1));
    t->SetSizeDelta(Vector2f(-20, -20));
    const Vector3f world = t->GetPosition();
    const RectTransformRect before = t->GetRect();
    ASSERT_TRUE(t->SetParent(b, true));
    const RectTransformRect after = t->GetRect();
    EXPECT_EQ(after.width, before.width);
    EXPECT_EQ(after.height, before.height);
    EXPECT_TRUE(Near(t->GetPosition(), world));
    EXPECT_EQ(t->GetSizeDelta(), Vector2f(130, 130)); // 180 wide inside a 50 wide parent
    DestroyTree(a);
    DestroyTree(b);
}

TEST_F(TransformTest, ReplacingTheTransformComponentKeepsTheSlot)
{
    static std::vector<TransformHierarchyChangeRecord> s_Replaced;
    s_Replaced.clear();
    TransformHierarchyChangeDispatch& hd = TransformHierarchyChangeDispatchRef();
    int system = hd.RegisterSystemForType("replaced", RectTransform::GetTypeStatic(), kHierarchyChangeReplaced,
                                          [](const TransformHierarchyChangeRecord* r, size_t n) {
                                              s_Replaced.insert(s_Replaced.end(), r, r + n);
                                          });
    Transform* parent = MakeTransform("parent");
    Transform* t = MakeTransform("t", parent);
    Transform* child = MakeTransform("child", t);
    t->SetLocalPosition(Vector3f(4, 5, 6));
    const TransformAccess slot = CompleteFence(*t);
    RectTransform* r = Object::Produce<RectTransform>();
    t->GetGameObjectPtr()->ReplaceTransform(r);
    EXPECT_EQ(CompleteFence(*r), slot);
    EXPECT_EQ(r->GetParent(), parent);
    EXPECT_EQ(&parent->GetChild(0), r);
    EXPECT_EQ(child->GetParent(), r);
    EXPECT_EQ(slot.hierarchy->transformOf[slot.index], r);
    EXPECT_EQ(r->GetLocalPosition().z, 6.0f);
    ASSERT_EQ(s_Replaced.size(), 1u);
    EXPECT_EQ(s_Replaced[0].index, slot.index);
    hd.UnregisterSystem(system);
    DestroyTree(parent);
}
