#include "TransformTestSupport.h"

#include <map>

#include "Runtime/Misc/GameObjectUtility.h"

namespace
{
MessageRecorder* AddRecorder(Transform* t)
{
    MessageRecorder* r = Object::Produce<MessageRecorder>();
    t->GetGameObjectPtr()->AddComponentInternal(r);
    return r;
}

// A scene with a root list, served to the transform code.
struct TestScenes
{
    static std::map<SceneHandle, TransformRootList*>& Lists()
    {
        static std::map<SceneHandle, TransformRootList*> s_Lists;
        return s_Lists;
    }
    static SceneHandle& Loading()
    {
        static SceneHandle s_Loading = 0;
        return s_Loading;
    }
    static std::vector<std::pair<SceneHandle, SceneHandle>>& Moves()
    {
        static std::vector<std::pair<SceneHandle, SceneHandle>> s_Moves;
        return s_Moves;
    }
    TestScenes()
    {
        Lists()[1] = new TransformRootList();
        Lists()[2] = new TransformRootList();
        Loading() = 1;
        Moves().clear();
        TransformSceneServices s;
        s.GetLoadingScene = [] { return Loading(); };
        s.GetRootList = [](SceneHandle h) -> TransformRootList* {
            auto it = Lists().find(h);
            return it == Lists().end() ? nullptr : it->second;
        };
        s.NotifyGameObjectSceneChanged = [](GameObject&, SceneHandle n, SceneHandle o) { Moves().push_back({n, o}); };
        SetTransformSceneServices(s);
    }
    ~TestScenes()
    {
        SetTransformSceneServices(TransformSceneServices());
        for (auto& e : Lists())
            delete e.second;
        Lists().clear();
    }
};
} // namespace

TEST_F(TransformTest, SetParentToCurrentParentOrOwnChild)
{
    Transform* p = MakeTransform("p");
    Transform* c = MakeTransform("c", p);
    AddRecorder(p);
    AddRecorder(c);
    MessageRecorder::Received().clear();
    TransformLog().clear();
    EXPECT_TRUE(c->SetParent(p));
    EXPECT_FALSE(p->SetParent(c));
    EXPECT_TRUE(MessageRecorder::Received().empty());
    EXPECT_TRUE(TransformLog().empty());
    DestroyTree(p);
}

TEST_F(TransformTest, SetParentSendsMessagesInOrder)
{
    Transform* oldParent = MakeTransform("old");
    Transform* newParent = MakeTransform("new");
    Transform* t = MakeTransform("t", oldParent);
    Transform* child = MakeTransform("child", t);
    for (Transform* x : {oldParent, newParent, t, child})
        AddRecorder(x);
    MessageRecorder::Received().clear();
    ASSERT_TRUE(t->SetParent(newParent, true));
    const std::vector<std::string> expected = {
        "t:OnBeforeTransformParentChanged", "child:OnBeforeTransformParentChanged", "t:OnTransformParentChanged",
        "child:OnTransformParentChanged",   "old:OnTransformChildrenChanged",       "new:OnTransformChildrenChanged",
    };
    EXPECT_EQ(MessageRecorder::Received(), expected);
    DestroyTree(oldParent);
    DestroyTree(newParent);
}

TEST_F(TransformTest, SetParentRefusesWhileDestroyingOrActivating)
{
    Transform* p = MakeTransform("p");
    Transform* t = MakeTransform("t");
    t->GetGameObjectPtr()->WillDestroyGameObject();
    EXPECT_FALSE(t->SetParent(p));
    EXPECT_EQ(CountTransformLog("Cannot set the parent of the GameObject 't' while it is being destroyed."), 1);
    Transform* u = MakeTransform("u");
    p->GetGameObjectPtr()->WillDestroyGameObject();
    EXPECT_FALSE(u->SetParent(p));
    EXPECT_EQ(CountTransformLog("Cannot set the parent of the GameObject 'u' while its new parent 'p' is being destroyed"), 1);
    EXPECT_EQ(u->GetParent(), nullptr);
    DestroyTree(p);
    DestroyTree(t);
    DestroyTree(u);
}

TEST_F(TransformTest, KeepWorldPlacementAcrossParents)
{
    Transform* scaled = MakeTransform("scaled");
    Transform* plain = MakeTransform("plain");
    scaled->SetLocalScale(Vector3f(2, 2, 2));
    scaled->SetLocalPosition(Vector3f(1, 0, 0));
    Transform* t = MakeTransform("t", scaled);
    t->SetLocalPosition(Vector3f(1, 1, 1));
    const Vector3f world = t->GetPosition();
    ASSERT_TRUE(t->SetParent(plain, true));
    EXPECT_TRUE(Near(t->GetLocalScale(), Vector3f(2, 2, 2)));
    EXPECT_TRUE(Near(t->GetPosition(), world));
    // Without keeping, the local values stay.
    ASSERT_TRUE(t->SetParent(scaled, false));
    EXPECT_TRUE(Near(t->GetLocalScale(), Vector3f(2, 2, 2)));
    EXPECT_TRUE(Near(t->GetLossyScale(), Vector3f(4, 4, 4)));
    DestroyTree(scaled);
    DestroyTree(plain);
}

TEST_F(TransformTest, SiblingIndexEdges)
{
    Transform* p = MakeTransform("p");
    Transform* a = MakeTransform("a", p);
    Transform* b = MakeTransform("b", p);
    Transform* c = MakeTransform("c", p);
    AddRecorder(p);
    MessageRecorder::Received().clear();
    b->SetSiblingIndex(1);
    EXPECT_TRUE(MessageRecorder::Received().empty());
    a->SetSiblingIndex(-1);
    EXPECT_EQ(a->GetSiblingIndex(), 2);
    b->SetSiblingIndex(1000);
    EXPECT_EQ(b->GetSiblingIndex(), 2);
    EXPECT_EQ(c->GetSiblingIndex(), 0);
    EXPECT_EQ(MessageRecorder::Received().size(), 2u);
    // Chain order follows sibling order: c, a, b.
    TransformHierarchy& h = *p->GetHierarchyInternal();
    EXPECT_EQ(h.nextInOrder[0], int32_t(CompleteFence(*c).index));
    EXPECT_EQ(h.nextInOrder[CompleteFence(*c).index], int32_t(CompleteFence(*a).index));
    EXPECT_EQ(p->GetRoot().GetName(), std::string("p"));
    EXPECT_EQ(b->GetDepth(), 1);
    EXPECT_EQ(p->FindChildByName("b"), b);
    DestroyTree(p);
}

TEST_F(TransformTest, DetachChildrenKeepsOrderAndPlacement)
{
    TestScenes scenes;
    Transform* p = MakeTransform("p");
    p->SetLocalPosition(Vector3f(10, 0, 0));
    Transform* kids[3];
    for (int i = 0; i < 3; ++i)
    {
        kids[i] = MakeTransform("kid", p);
        kids[i]->SetLocalPosition(Vector3f(float(i), 0, 0));
    }
    EXPECT_EQ(TestScenes::Lists()[1]->Size(), 1u);
    p->DetachChildren();
    EXPECT_EQ(p->GetChildrenCount(), 0u);
    TransformRootList& roots = *TestScenes::Lists()[1];
    ASSERT_EQ(roots.Size(), 4u);
    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ(roots.At(size_t(i) + 1), kids[i]);
        EXPECT_TRUE(Near(kids[i]->GetPosition(), Vector3f(10.0f + float(i), 0, 0)));
        EXPECT_EQ(kids[i]->GetScene(), 1);
        EXPECT_EQ(kids[i]->GetHierarchyInternal()->capacity, 1u);
    }
    // Reparenting a root removes it from the root list.
    ASSERT_TRUE(kids[0]->SetParent(p));
    EXPECT_EQ(roots.Size(), 3u);
    EXPECT_EQ(kids[0]->GetScene(), 1);
    for (Transform* k : kids)
        DestroyTree(k == kids[0] ? nullptr : k);
    DestroyTree(p);
    EXPECT_TRUE(roots.Empty());
}

TEST_F(TransformTest, DestroyingAChildTreeFreesItsSlots)
{
    Transform* root = MakeTransform("root");
    Transform* child = MakeTransform("child", root);
    MakeTransform("grandchild", child);
    Transform* other = MakeTransform("other", root);
    AddRecorder(root);
    MessageRecorder::Received().clear();
    DestroyObject(child->GetGameObjectPtr());
    ASSERT_EQ(root->GetChildrenCount(), 1u);
    EXPECT_EQ(&root->GetChild(0), other);
    TransformHierarchy& h = *root->GetHierarchyInternal();
    EXPECT_EQ(h.subtreeSize[0], 2);
    EXPECT_EQ(h.nextInOrder[0], int32_t(CompleteFence(*other).index));
    int free = 0;
    for (int32_t f = h.freeHead; f != -1; f = h.nextInOrder[f])
        ++free;
    EXPECT_EQ(free, int(h.capacity) - 2);
    EXPECT_EQ(MessageRecorder::Received(), std::vector<std::string>{"root:OnTransformChildrenChanged"});
    DestroyTree(root);
}
