#include "TransformTestSupport.h"

#include "Runtime/GameCode/CloneObject.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Serialize/SerializationCaching/BlockMemoryCacheWriter.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Transform/RectTransform.h"

// A component holding references: one to a sibling component, one to an asset.
class ReferencingComponent : public Component
{
    REGISTER_CLASS(ReferencingComponent);
    DECLARE_OBJECT_SERIALIZE();

public:
    ReferencingComponent(MemLabelIdentifier label, ObjectCreationMode mode) : Component(label, mode) {}
    void AwakeFromLoad(AwakeFromLoadMode mode) override
    {
        Component::AwakeFromLoad(mode);
        lastAwakeMode = int(mode);
        ++awakeCount;
    }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        Component::Transfer(transfer);
        transfer.Transfer(sibling, "sibling");
        transfer.Transfer(asset, "asset");
        transfer.Transfer(value, "value");
    }
    PPtr<Component> sibling;
    PPtr<Object> asset;
    int32_t value = 0;
    int lastAwakeMode = -1;
    int awakeCount = 0;
};
IMPLEMENT_REGISTER_CLASS(ReferencingComponent, 6010, Component, ClassRegistrationOptions().Module("Test"));
IMPLEMENT_OBJECT_SERIALIZE(ReferencingComponent)

class TestAsset : public NamedObject
{
    REGISTER_CLASS(TestAsset);
    DECLARE_OBJECT_SERIALIZE();

public:
    TestAsset(MemLabelIdentifier label, ObjectCreationMode mode) : NamedObject(label, mode) {}
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        NamedObject::Transfer(transfer);
        transfer.Transfer(payload, "payload");
    }
    int32_t payload = 0;
};
IMPLEMENT_REGISTER_CLASS(TestAsset, 6011, NamedObject, ClassRegistrationOptions().Module("Test"));
IMPLEMENT_OBJECT_SERIALIZE(TestAsset)

namespace
{
Transform* TransformOf(Object* object)
{
    return static_cast<Transform*>(GetTransformOf(object));
}

void AddRecorderTo(Transform* t)
{
    t->GetGameObjectPtr()->AddComponentInternal(Object::Produce<MessageRecorder>());
}

int HierarchyCount(Transform& t)
{
    return int(t.GetHierarchyInternal()->GetTransformCount());
}

size_t CountComponents(Transform& t)
{
    size_t n = t.GetGameObjectPtr()->GetComponentCount();
    for (size_t i = 0; i < t.GetChildrenCount(); ++i)
        n += CountComponents(t.GetChild(i));
    return n;
}

// Root with two children, three components on each object (transform + two).
Transform* BuildSource(TestAsset* asset)
{
    Transform* root = MakeTransform("source");
    MakeTransform("left", root);
    MakeTransform("right", root);
    for (Transform* t : {root, &root->GetChild(0), &root->GetChild(1)})
    {
        ReferencingComponent* a = Object::Produce<ReferencingComponent>();
        ReferencingComponent* b = Object::Produce<ReferencingComponent>();
        t->GetGameObjectPtr()->AddComponentInternal(a);
        t->GetGameObjectPtr()->AddComponentInternal(b);
        a->sibling = PPtr<Component>(b);
        a->asset = PPtr<Object>(asset);
        a->value = 42;
    }
    root->GetChild(0).SetLocalPosition(Vector3f(1, 2, 3));
    return root;
}
} // namespace

TEST_F(TransformTest, CloneGameObjectHierarchy)
{
    TestAsset* asset = Object::Produce<TestAsset>();
    Transform* source = BuildSource(asset);
    Object* result = CloneObject(*source->GetGameObjectPtr());
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->Is<GameObject>());
    GameObject* go = static_cast<GameObject*>(result);
    EXPECT_STREQ(go->GetName(), "source(Clone)");
    Transform* clone = go->QueryComponent<Transform>();
    ASSERT_NE(clone, nullptr);
    EXPECT_NE(clone, source);
    ASSERT_EQ(clone->GetChildrenCount(), 2u);
    EXPECT_EQ(CountComponents(*clone), 9u);
    EXPECT_STREQ(clone->GetChild(0).GetName(), "left");
    EXPECT_EQ(clone->GetChild(0).GetLocalPosition(), Vector3f(1, 2, 3));
    EXPECT_EQ(clone->GetHierarchyInternal()->capacity, 3u);
    EXPECT_EQ(clone->GetChild(1).GetHierarchyInternal(), clone->GetHierarchyInternal());

    // References inside the clone point at the clone's objects; the asset is shared.
    for (Transform* t : {clone, &clone->GetChild(0), &clone->GetChild(1)})
    {
        GameObject* g = t->GetGameObjectPtr();
        ReferencingComponent* a = static_cast<ReferencingComponent*>(g->GetComponentAtIndex(1));
        ReferencingComponent* b = static_cast<ReferencingComponent*>(g->GetComponentAtIndex(2));
        EXPECT_EQ(static_cast<Component*>(a->sibling), b);
        EXPECT_EQ(static_cast<Object*>(a->asset), asset);
        EXPECT_EQ(a->value, 42);
        EXPECT_EQ(a->GetGameObjectPtr(), g);
        EXPECT_EQ(a->lastAwakeMode, 4);
    }
    DestroyTree(clone);
    DestroyTree(source);
    Object::Delete(asset);
}

TEST_F(TransformTest, CloneComponentReturnsTheMatchingComponent)
{
    TestAsset* asset = Object::Produce<TestAsset>();
    Transform* source = BuildSource(asset);
    Component* sourceComponent = source->GetGameObjectPtr()->GetComponentAtIndex(2);
    Object* result = CloneObject(*sourceComponent);
    ASSERT_NE(result, nullptr);
    ASSERT_TRUE(result->Is<ReferencingComponent>());
    Component* c = static_cast<Component*>(result);
    EXPECT_NE(c, sourceComponent);
    EXPECT_EQ(c->GetGameObjectPtr()->GetComponentIndex(c), 2);
    EXPECT_STREQ(c->GetGameObjectPtr()->GetName(), "source(Clone)");
    DestroyTree(TransformOf(c));
    DestroyTree(source);

    // A plain object is produced anew with its data.
    asset->payload = 7;
    asset->SetName("asset");
    Object* copy = CloneObject(*asset);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(static_cast<TestAsset*>(copy)->payload, 7);
    EXPECT_STREQ(copy->GetName(), "asset(Clone)");
    Object::Delete(copy);
    Object::Delete(asset);
}

TEST_F(TransformTest, CloneUnderParentKeepsWorldPlacement)
{
    Transform* source = MakeTransform("source");
    source->SetLocalPosition(Vector3f(5, 0, 0));
    source->SetLocalScale(Vector3f(2, 2, 2));
    Transform* parent = MakeTransform("parent");
    parent->SetLocalPosition(Vector3f(0, 10, 0));
    AddRecorderTo(parent);
    MessageRecorder::Received().clear();

    Transform* worldClone = TransformOf(CloneObject(*source->GetGameObjectPtr(), parent, true));
    ASSERT_NE(worldClone, nullptr);
    EXPECT_EQ(worldClone->GetParent(), parent);
    EXPECT_TRUE(Near(worldClone->GetPosition(), Vector3f(5, 0, 0)));
    EXPECT_TRUE(Near(worldClone->GetLossyScale(), Vector3f(2, 2, 2)));
    EXPECT_EQ(MessageRecorder::Received(), std::vector<std::string>{"parent:OnTransformChildrenChanged"});

    Transform* localClone = TransformOf(CloneObject(*source->GetGameObjectPtr(), parent, false));
    EXPECT_TRUE(Near(localClone->GetPosition(), Vector3f(5, 10, 0)));
    Transform* placed = TransformOf(CloneObject(*source->GetGameObjectPtr(), parent, Vector3f(1, 1, 1), Quaternionf()));
    EXPECT_TRUE(Near(placed->GetPosition(), Vector3f(1, 1, 1)));
    EXPECT_EQ(parent->GetChildrenCount(), 3u);
    EXPECT_EQ(HierarchyCount(*parent), 4);

    // A persistent parent is refused.
    Object::SetIsPersistent(parent, true);
    Transform* unparented = TransformOf(CloneObject(*source->GetGameObjectPtr(), parent, true));
    EXPECT_EQ(unparented->GetParent(), nullptr);
    EXPECT_EQ(CountTransformLog("Cannot instantiate objects with a parent which is persistent. New object will be created without a parent."), 1);
    Object::SetIsPersistent(parent, false);
    DestroyTree(unparented);
    DestroyTree(parent);
    DestroyTree(source);
}

TEST_F(TransformTest, CloneLargeSubtreeAtPosition)
{
    Transform* root = MakeTransform("big");
    Transform* t = root;
    for (int i = 0; i < 299; ++i)
        t = MakeTransform("n", i % 3 == 0 ? root : t);
    Transform* clone = TransformOf(CloneObject(*root->GetGameObjectPtr(), Vector3f(0, 0, 7), Quaternionf()));
    ASSERT_NE(clone, nullptr);
    EXPECT_EQ(CountSubtree(*clone), 300u);
    EXPECT_EQ(clone->GetHierarchyInternal()->GetTransformCount(), 300u);
    EXPECT_TRUE(Near(clone->GetPosition(), Vector3f(0, 0, 7)));
    DestroyTree(clone);
    DestroyTree(root);
}

TEST_F(TransformTest, CloneRectTransformKeepsItsLayout)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName("ui");
    RectTransform* r = Object::Produce<RectTransform>();
    go->AddComponentInternal(r);
    r->SetSizeDelta(Vector2f(30, 40));
    r->SetPivot(Vector2f(0, 1));
    Transform* clone = TransformOf(CloneObject(*go));
    ASSERT_TRUE(clone->IsRectTransform());
    RectTransform* rc = static_cast<RectTransform*>(clone);
    EXPECT_EQ(rc->GetSizeDelta(), Vector2f(30, 40));
    EXPECT_EQ(rc->GetPivot(), Vector2f(0, 1));
    EXPECT_EQ(rc->GetRect().width, 30);
    DestroyTree(clone);
    DestroyTree(r);
}

TEST(BlockMemoryCacheWriterTest, BlocksGrowAndTrim)
{
    BlockMemoryCacheWriter w(kMemTempAlloc);
    EXPECT_EQ(w.GetBlockCount(), 0u);
    EXPECT_EQ(w.GetCacheSize(), 256u);
    EXPECT_EQ(std::string(w.GetPathName().c_str()), "MemoryStream");
    uint8_t *begin, *end;
    w.LockCacheBlock(3, &begin, &end);
    EXPECT_EQ(w.GetBlockCount(), 4u);
    EXPECT_EQ(end - begin, 256);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(begin) % 16, 0u);
    EXPECT_EQ(w.GetLockedBlockCount(), 1u);
    w.UnlockCacheBlock(3);
    EXPECT_EQ(w.GetLockedBlockCount(), 0u);
    EXPECT_TRUE(w.CompleteWriting(512));
    EXPECT_EQ(w.GetBlockCount(), 3u);
    EXPECT_EQ(w.GetFileSize(), 512u);
    w.CompleteWriting(100);
    EXPECT_EQ(w.GetBlockCount(), 1u);
    w.LockCacheBlock(300, &begin, &end);
    EXPECT_EQ(w.GetBlockCount(), 301u);
    EXPECT_GE(w.GetBlockCapacity(), 512u); // doubled from 256
    w.UnlockCacheBlock(300);
}
