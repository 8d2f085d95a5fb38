#include <gtest/gtest.h>

#include "ObjectModelTestSupport.h"
#include "Runtime/BaseClasses/EventManager.h"
#include "TestClasses.h"

namespace
{
class GameObjectTest : public ObjectModelTest
{
};

Transform* TransformOf(GameObject* go)
{
    return go->QueryComponent<Transform>();
}

TEST_F(GameObjectTest, ComponentQueriesUseTypeRanges)
{
    GameObject* go = MakeGameObject("Queries", {Animator::GetTypeStatic(), DerivedReceiver::GetTypeStatic()});
    EXPECT_EQ(go->GetComponentCount(), 3u);
    EXPECT_EQ(go->QueryComponentByType(Transform::GetTypeStatic()), go->GetComponentAtIndex(0));
    EXPECT_EQ(go->QueryComponentByType(Receiver::GetTypeStatic()), go->GetComponentAtIndex(2));
    EXPECT_EQ(go->QueryComponentByExactType(Receiver::GetTypeStatic()), nullptr);
    EXPECT_EQ(go->QueryComponentByExactType(DerivedReceiver::GetTypeStatic()), go->GetComponentAtIndex(2));
    EXPECT_EQ(go->GetComponentIndex(go->GetComponentAtIndex(1)), 1);
    EXPECT_EQ(go->GetComponentIndex(nullptr), -1);
    EXPECT_STREQ(go->GetComponentAtIndex(1)->GetName(), "Queries");
    go->GetComponentAtIndex(1)->SetName("Renamed");
    EXPECT_STREQ(go->GetName(), "Renamed");

    Animator* loose = Object::Produce<Animator>();
    EXPECT_STREQ(loose->GetName(), "Animator");
    loose->SetEnabled(false);
    EXPECT_EQ(CountLog("Component of class 'Animator' does not support SetEnabled calls. Do not call SetEnabled on this class."), 1);
    go->AddComponentAtFront(loose);
    EXPECT_EQ(go->GetComponentAtIndex(0), loose);
    EXPECT_EQ(loose->GetGameObjectPtr(), go);
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, ActivationAwakensChildrenBeforeParentOnlyWhenActiveInHierarchy)
{
    GameObject* parent = MakeGameObject("Parent", {Receiver::GetTypeStatic()}, false);
    GameObject* child = MakeGameObject("Child", {Receiver::GetTypeStatic()}, false);
    TransformOf(child)->SetParent(TransformOf(parent));
    auto* pr = static_cast<Receiver*>(parent->GetComponentAtIndex(1));
    auto* cr = static_cast<Receiver*>(child->GetComponentAtIndex(1));

    parent->Activate();
    EXPECT_TRUE(parent->IsActiveInHierarchy());
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_EQ(pr->awakeActivations, 1);
    EXPECT_EQ(cr->awakeActivations, 0) << "an inactive child's components are not awakened";

    child->Activate();
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_EQ(cr->awakeActivations, 1);

    parent->Deactivate();
    EXPECT_FALSE(child->IsActiveInHierarchy());
    EXPECT_TRUE(child->IsActive());
    EXPECT_EQ(pr->deactivations, 1);
    EXPECT_EQ(cr->deactivations, 1);

    parent->SetActive(true);
    EXPECT_EQ(cr->awakeActivations, 2);
    DestroyGameObjectTree(parent);
}

TEST_F(GameObjectTest, ReentrantActivationIsRefused)
{
    GameObject* go = MakeGameObject("Reentrant", {Receiver::GetTypeStatic()});
    auto* r = static_cast<Receiver*>(go->GetComponentAtIndex(1));
    r->reactivateOnDeactivate = true;
    go->Deactivate();
    const CapturedLogEntry* e = FindLog("GameObject is already being activated or deactivated.");
    ASSERT_NE(e, nullptr);
    EXPECT_EQ(e->instanceID, go->GetInstanceID());
    EXPECT_EQ(e->mode & kError, static_cast<uint32_t>(kError));
    EXPECT_EQ(go->GetActivationState(), GameObject::kIdle);
    EXPECT_TRUE(go->IsActive()) << "the nested Activate set the flag but walked nothing";

    go->WillDestroyGameObject();
    go->Deactivate();
    go->Activate();
    EXPECT_EQ(CountLog("GameObjects can not be made active when they are being destroyed."), 1);
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, SetActiveRecursivelyAndParentChange)
{
    GameObject* parent = MakeGameObject("P", {}, false);
    GameObject* child = MakeGameObject("C", {Receiver::GetTypeStatic()}, false);
    TransformOf(child)->SetParent(TransformOf(parent));
    parent->SetActiveRecursively(true);
    EXPECT_TRUE(child->IsActiveInHierarchy());
    EXPECT_EQ(static_cast<Receiver*>(child->GetComponentAtIndex(1))->awakeActivations, 1);

    TransformOf(child)->SetParent(nullptr);
    parent->Deactivate();
    EXPECT_TRUE(child->IsActiveInHierarchy()) << "no longer a child";
    TransformOf(child)->SetParent(TransformOf(parent));
    child->UpdateActivationAfterParentChange();
    EXPECT_FALSE(child->IsActiveInHierarchy());
    DestroyGameObjectTree(parent);
}

TEST_F(GameObjectTest, PersistentGameObjectsAreNeverActiveInHierarchy)
{
    GameObject* go = MakeGameObject("Prefab", {}, false);
    Object::SetIsPersistent(go, true);
    go->Activate();
    EXPECT_TRUE(go->IsActive());
    EXPECT_FALSE(go->IsActiveInHierarchy());
    Object::SetIsPersistent(go, false);
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, LayersAndTags)
{
    GameObject* go = MakeGameObject("Layers", {Receiver::GetTypeStatic()});
    auto* r = static_cast<Receiver*>(go->GetComponentAtIndex(1));
    r->received.clear();
    struct Case
    {
        uint32_t layer;
        uint32_t expected;
        int messages;
    } cases[] = {{31, 31, 1}, {32, 31, 0}, {0, 0, 1}};
    for (const Case& c : cases)
    {
        r->received.clear();
        go->SetLayer(c.layer);
        EXPECT_EQ(go->GetLayer(), c.expected);
        EXPECT_EQ(static_cast<int>(r->received.size()), c.messages);
    }
    EXPECT_EQ(CountLog("A game object can only be in one layer. The layer needs to be in the range [0...31]"), 1);

    // tag 0 -> list 1; tag 5 -> front of list 0
    EXPECT_EQ(GetActiveGameObjectAt(1, 0), go);
    GameObject* other = MakeGameObject("Other");
    other->SetTag(3);
    go->SetTag(5);
    EXPECT_EQ(GetActiveGameObjectAt(0, 0), go);
    EXPECT_EQ(GetActiveGameObjectAt(0, 1), other);
    for (size_t i = 0; i < CountActiveGameObjects(1); ++i)
        EXPECT_NE(GetActiveGameObjectAt(1, i), go);
    go->Deactivate();
    EXPECT_NE(GetActiveGameObjectAt(0, 0), go);
    DestroyGameObjectTree(go);
    DestroyGameObjectTree(other);
}

TEST_F(GameObjectTest, SupportedMessagesMask)
{
    GameObject* go = MakeGameObject("Mask", {Receiver::GetTypeStatic(), Receiver::GetTypeStatic()});
    auto* a = static_cast<Receiver*>(go->GetComponentAtIndex(1));
    auto* b = static_cast<Receiver*>(go->GetComponentAtIndex(2));
    a->supportedMask = 1;
    b->supportedMask = 4;
    go->SetSupportedMessagesDirty();
    EXPECT_EQ(go->GetSupportedMessages(), 5u);
    EXPECT_EQ(a->lastMaskChange, 5u);
    // An added component adds its messages; one that drops messages takes
    // them out unless another still supports them.
    auto* c = Object::Produce<Receiver>();
    c->supportedMask = 8 | 4;
    go->AddComponentInternal(c);
    EXPECT_EQ(go->GetSupportedMessages(), 13u);
    EXPECT_EQ(b->lastMaskChange, 13u);
    b->supportedMask = 0;
    go->RefreshSupportedMessagesOf(*b);
    EXPECT_EQ(go->GetSupportedMessages(), 13u);
    a->supportedMask = 0;
    go->RefreshSupportedMessagesOf(*a);
    EXPECT_EQ(go->GetSupportedMessages(), 12u);
    EXPECT_EQ(c->lastMaskChange, 12u);
    go->WillDestroyGameObject();
    go->SetSupportedMessagesDirty();
    EXPECT_EQ(go->GetSupportedMessages(), 0u);
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, CheckConsistencyRepairs)
{
    GameObject* go = MakeGameObject("Broken", {Receiver::GetTypeStatic()});
    Component* receiver = go->GetComponentAtIndex(1);
    auto& pairs = go->GetComponentContainerInternal();
    GameObject* stranger = MakeGameObject("Stranger", {Animator::GetTypeStatic()});
    Component* foreign = stranger->GetComponentAtIndex(1);
    Animator* orphan = Object::Produce<Animator>();
    pairs.push_back(ComponentPair::FromComponent(receiver)); // duplicate
    pairs.push_back(ComponentPair::FromComponent(foreign));  // belongs elsewhere
    pairs.push_back(ComponentPair::FromComponent(orphan));   // no game object
    pairs.push_back(ComponentPair{Animator::GetTypeStatic()->runtimeTypeIndex, nullptr});

    go->CheckConsistency();
    EXPECT_EQ(CountLog("Object GameObject (named 'Broken') has multiple entries of the same Receiver component. Removing it!"), 1);
    EXPECT_EQ(CountLog("Component (Animator) added to multiple GameObjects! Removing it!"), 1);
    EXPECT_EQ(CountLog("Component (Animator) has a broken GameObject reference. Fixing!"), 1);
    EXPECT_EQ(CountLog("Failed to load component (Animator)! Removing it!"), 1);
    for (const auto& e : CapturedLog())
        EXPECT_EQ(e.instanceID, go->GetInstanceID()) << e.message;
    ASSERT_EQ(go->GetComponentCount(), 3u);
    EXPECT_EQ(go->GetComponentAtIndex(2), orphan);
    EXPECT_EQ(orphan->GetGameObjectPtr(), go);
    DestroyGameObjectTree(go);
    DestroyGameObjectTree(stranger);
}

TEST_F(GameObjectTest, MissingTransformIsAddedAtFront)
{
    GameObject* go = Object::Produce<GameObject>();
    go->AddComponentInternal(Object::Produce<Animator>());
    go->CheckConsistency();
    EXPECT_EQ(CapturedLog().size(), 1u);
    EXPECT_EQ(CountLog("Transform component could not be found on game object. Adding one!"), 1);
    ASSERT_EQ(go->GetComponentCount(), 2u);
    EXPECT_TRUE(go->GetComponentAtIndex(0)->Is<Transform>());
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, TransformAndRectTransformMergeIntoTheRectTransform)
{
    GameObject* go = MakeGameObject("UI");
    Transform* plain = TransformOf(go);
    RectTransform* rect = Object::Produce<RectTransform>();
    go->AppendComponentNoHookup(rect);
    go->CheckConsistency();
    EXPECT_EQ(CountLog("GameObject has multiple Transform components! Merged into single one."), 1);
    ASSERT_EQ(go->GetComponentCount(), 1u);
    EXPECT_EQ(go->GetComponentAtIndex(0), rect);
    EXPECT_EQ(rect->mergedFrom, plain->GetInstanceID());
    EXPECT_TRUE(rect->copiedPlacement);
    Object::Delete(plain);
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, ComponentConsistencyReattaches)
{
    GameObject* go = MakeGameObject("Owner");
    Animator* a = Object::Produce<Animator>();
    a->SetGameObjectInternal(go);
    a->CheckConsistency();
    EXPECT_EQ(CountLog("CheckConsistency: GameObject does not reference component Animator. Fixing."), 1);
    EXPECT_EQ(go->GetComponentIndex(a), 1);
    DestroyGameObjectTree(go);
}

TEST_F(GameObjectTest, ReplaceTransformKeepsSlotZero)
{
    GameObject* go = MakeGameObject("Replace", {Receiver::GetTypeStatic()});
    const int32_t oldID = go->GetComponentAtIndex(0)->GetInstanceID();
    RectTransform* rect = Object::Produce<RectTransform>();
    go->ReplaceTransform(rect);
    EXPECT_EQ(go->GetComponentAtIndex(0), rect);
    EXPECT_EQ(go->GetComponentTypeIndexAtIndex(0), RectTransform::GetTypeStatic()->runtimeTypeIndex);
    EXPECT_EQ(Object::FindLoadedObject(oldID), nullptr);
    DestroyGameObjectTree(go);
}

// --------------------------------------------------------------- event lists

struct Listener
{
    std::vector<int> codes;
    Object* removeOnCall = nullptr;
    Listener* removeOther = nullptr;
    bool addOnCall = false;
    Listener* toAdd = nullptr;
};

void ListenerCallback(void* userData, void* sender, int code)
{
    auto* l = static_cast<Listener*>(userData);
    l->codes.push_back(code);
    Object* o = static_cast<Object*>(sender);
    if (l->removeOnCall)
        Object::RemoveEvent(o, &ListenerCallback, l);
    if (l->removeOther)
        Object::RemoveEvent(o, &ListenerCallback, l->removeOther);
    if (l->addOnCall)
    {
        l->addOnCall = false;
        Object::AddEvent(o, &ListenerCallback, l->toAdd);
    }
}

TEST_F(GameObjectTest, EventListsSurviveChangesDuringNotification)
{
    Animator* o = Object::Produce<Animator>();
    const size_t liveBefore = EventManager::Get().GetLiveEntryCount();
    Listener self, next, later, added;
    Object::AddEvent(o, &ListenerCallback, &later);
    Object::AddEvent(o, &ListenerCallback, &next);
    Object::AddEvent(o, &ListenerCallback, &self);
    self.removeOnCall = o;
    self.removeOther = &next; // front entry removes the entry after it
    self.addOnCall = true;
    self.toAdd = &added;

    Object::InvokeEvent(o, 0);
    EXPECT_EQ(self.codes, std::vector<int>{0});
    EXPECT_TRUE(next.codes.empty());
    EXPECT_EQ(later.codes, std::vector<int>{0});
    EXPECT_TRUE(added.codes.empty()) << "added during the walk: not this time";
    EXPECT_FALSE(Object::HasEvent(o, &ListenerCallback, &self));
    EXPECT_TRUE(Object::HasEvent(o, &ListenerCallback, &added));
    EXPECT_EQ(EventManager::Get().GetLiveEntryCount(), liveBefore + 2);

    Object::RemoveEvent(o, &ListenerCallback, &self); // not present: nothing
    Object::Delete(o);
    EXPECT_EQ(later.codes, (std::vector<int>{0, 2}));
    EXPECT_EQ(added.codes, std::vector<int>{2});
    EXPECT_EQ(EventManager::Get().GetLiveEntryCount(), liveBefore);
}
} // namespace
