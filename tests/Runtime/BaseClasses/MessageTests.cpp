#include <gtest/gtest.h>

#include <cstring>

#include "ObjectModelTestSupport.h"
#include "TestClasses.h"

namespace
{
// The engine's other declared messages (the object system declares
// OnLayersChanged, OnDidAddComponent and OnDidRemoveComponent itself).
MessageIdentifier kMsgs[] = {
    {"OnAnimatorIK", 13, &g_TypeInt},
    {"OnAnimatorMove", 13},
    {"OnAnimatorMoveBuiltin", 0, &g_TypeRootMotionData},
    {"OnApplicationFocus", 1, &g_TypeBool},
    {"OnApplicationPause", 1, &g_TypeBool},
    {"OnApplicationQuit", 1},
    {"OnBecameInvisible", 1},
    {"OnBecameVisible", 1},
    {"OnBeforeTransformParentChanged", 1},
    {"OnCanvasGroupChanged", 1},
    {"OnCanvasHierarchyChanged", 1},
    {"OnCollisionEnter", 9, &g_TypeCollision},
    {"OnCollisionEnter2D", 9, &g_TypeCollision2D},
    {"OnCollisionExit", 9, &g_TypeCollision},
    {"OnCollisionExit2D", 9, &g_TypeCollision2D},
    {"OnCollisionStay", 9, &g_TypeCollision},
    {"OnCollisionStay2D", 9, &g_TypeCollision2D},
    {"OnCompositeColliderAdded", 0},
    {"OnCompositeColliderRemoved", 0},
    {"OnControllerColliderHit", 1},
    {"OnDidChangeMotionEvents", 0, &AnimationClip::s_TypeRecord},
    {"OnDidDeleteMotion", 0, &AnimationClip::s_TypeRecord},
    {"OnDidModifyAnimatorController", 0},
    {"OnDidModifyAvatar", 0},
    {"OnDidModifyMesh", 0},
    {"OnDidModifyMeshBounds", 0},
    {"OnDidModifyMeshDelete", 0, &Mesh::s_TypeRecord},
    {"OnDidModifyMotion", 0},
    {"OnDidModifyOverrideClip", 0},
    {"OnDidVelocityChange", 12, &g_TypeVector3f},
    {"OnGridDimensionsChanged", 0},
    {"OnJointBreak", 1, &g_TypeFloat},
    {"OnJointBreak2D", 1},
    {"OnLevelWasLoaded", 1, &g_TypeInt},
    {"OnMeshFilterChanged", 0},
    {"OnParticleCollision", 1, &GameObject::s_TypeRecord},
    {"OnParticleSystemStopped", 1},
    {"OnParticleTrigger", 1},
    {"OnPostRender", 5},
    {"OnPreCull", 5},
    {"OnPreRender", 5},
    {"OnRectTransformDimensionsChange", 1},
    {"OnRectTransformRemoved", 1},
    {"OnSetPolygon2D", 0, &g_TypePolygon2D},
    {"OnSpriteTilingPropertyChange", 0},
    {"OnTerrainChanged", 1, &g_TypeInt, "TerrainChangedFlags"},
    {"OnTilemapChanged", 0},
    {"OnTransformChildrenChanged", 1},
    {"OnTransformParentChanged", 1},
    {"OnTriggerEnter", 1, &Collider::s_TypeRecord},
    {"OnTriggerEnter2D", 1, &Collider2D::s_TypeRecord},
    {"OnTriggerExit", 1, &Collider::s_TypeRecord},
    {"OnTriggerExit2D", 1, &Collider2D::s_TypeRecord},
    {"OnTriggerStay", 9, &Collider::s_TypeRecord},
    {"OnTriggerStay2D", 1, &Collider2D::s_TypeRecord},
    {"OnWillRenderObject", 13},
    {"ForceRecreateCollider", 0},
    {"kOnTilemapTilePreChange", 0},
    {"kOnTilemapTileChanged", 0},
};

// A second declaration of one message with another parameter type and options.
MessageIdentifier kConflictA("OnConflictingMessage", 0, &g_TypeInt);
MessageIdentifier kConflictB("OnConflictingMessage", 1, &g_TypeFloat);

class MessageTest : public ObjectModelTest
{
};

TEST_F(MessageTest, MaskedMessagesComeFirstSortedByName)
{
    EXPECT_EQ(sizeof(kMsgs) / sizeof(kMsgs[0]) + 3, 62u);
    EXPECT_EQ(GetMaskedMessageCount(), 11);
    const auto& ids = GetMessageIdentifiers();
    const char* expected[] = {"OnAnimatorIK", "OnAnimatorMove", "OnCollisionEnter", "OnCollisionEnter2D", "OnCollisionExit",
                              "OnCollisionExit2D", "OnCollisionStay", "OnCollisionStay2D", "OnDidVelocityChange",
                              "OnTriggerStay", "OnWillRenderObject"};
    for (int i = 0; i < 11; ++i)
    {
        EXPECT_STREQ(ids[i]->messageName, expected[i]);
        EXPECT_EQ(ids[i]->messageID, i);
        EXPECT_EQ(&GetMessageIdentifierByID(i), ids[i]);
    }
    for (size_t i = 12; i < ids.size(); ++i)
        EXPECT_LE(std::strcmp(ids[i - 1]->messageName, ids[i]->messageName), 0);
}

TEST_F(MessageTest, ConflictingDeclarationsAreReportedAndKeepTheirIds)
{
    int definitions = 0, options = 0;
    for (const auto& e : StartupLog())
    {
        definitions += e.message == "There are conflicting definitions of the message: OnConflictingMessage. The parameter of one "
                                    "message has to be the same across all definitions of that message.";
        options += e.message == "There are conflicting options of the message: OnConflictingMessage";
    }
    EXPECT_EQ(definitions, 1);
    EXPECT_EQ(options, 1);
    EXPECT_GE(kConflictA.messageID, 0);
    EXPECT_EQ(kConflictB.messageID, kConflictA.messageID + 1);
}

TEST_F(MessageTest, HandlersAreInheritedAndOverridable)
{
    GameObject* go = MakeGameObject("Receivers", {Receiver::GetTypeStatic(), DerivedReceiver::GetTypeStatic(), OverridingReceiver::GetTypeStatic()});
    auto* base = static_cast<Receiver*>(go->GetComponentAtIndex(1));
    auto* derived = static_cast<Receiver*>(go->GetComponentAtIndex(2));
    auto* overriding = static_cast<Receiver*>(go->GetComponentAtIndex(3));
    base->received.clear();
    derived->received.clear();
    overriding->received.clear();

    Component* extra = Object::Produce<Animator>();
    go->AddComponentInternal(extra);
    go->RemoveComponentAtIndex(4);
    EXPECT_EQ(base->received, std::vector<std::string>{"OnDidRemoveComponent"});
    EXPECT_EQ(derived->received, std::vector<std::string>{"OnDidRemoveComponent"});
    EXPECT_EQ(overriding->received, std::vector<std::string>{"override"});
    EXPECT_EQ(base->lastArgument, extra);
    EXPECT_EQ(extra->GetGameObjectPtr(), nullptr);
    Object::Delete(extra);
    DestroyGameObjectTree(go);
}

TEST_F(MessageTest, ScriptHandlerReceivesOnlyScriptMessages)
{
    GameObject* go = MakeGameObject("Script", {ScriptReceiver::GetTypeStatic()});
    auto* script = static_cast<ScriptReceiver*>(go->GetComponentAtIndex(1));
    MessageData none;
    go->SendMessage(kTestScriptMessage, none);
    MessageData arg = MessageData::FromInt(3);
    go->SendMessage(kTestMessage, arg);
    EXPECT_EQ(script->received, std::vector<std::string>{"OnTestScriptMessage"});
    EXPECT_TRUE(go->WillHandleMessage(kTestScriptMessage));
    EXPECT_FALSE(go->WillHandleMessage(kLayersChanged));
    DestroyGameObjectTree(go);
}

TEST_F(MessageTest, DeclaredParameterTypeMustMatch)
{
    int mismatch = 0;
    for (const auto& e : StartupLog())
        mismatch += e.message.find("uses a parameter type that is different from the message's parameter type: GameObject != Component.") !=
                    std::string::npos;
    EXPECT_EQ(mismatch, 1);
    GameObject* go = MakeGameObject("Params", {BadParameterReceiver::GetTypeStatic(), UntypedReceiver::GetTypeStatic()});
    auto* bad = static_cast<BadParameterReceiver*>(go->GetComponentAtIndex(1));
    auto* untyped = static_cast<UntypedReceiver*>(go->GetComponentAtIndex(2));
    MessageData d(&Component::s_TypeRecord, 0);
    go->SendMessage(kDidAddComponent, d);
    EXPECT_EQ(bad->calls, 0) << "a mismatching handler never receives the message";
    EXPECT_EQ(untyped->calls, 1) << "a handler without declared type is accepted";
    DestroyGameObjectTree(go);
}

TEST_F(MessageTest, ReceiverThatDestroysTheGameObjectStopsDelivery)
{
    GameObject* go = MakeGameObject("Doomed", {Receiver::GetTypeStatic(), Receiver::GetTypeStatic()});
    auto* first = static_cast<Receiver*>(go->GetComponentAtIndex(1));
    first->destroyGameObjectOnTest = true;
    const int32_t secondID = go->GetComponentAtIndex(2)->GetInstanceID();
    MessageData d = MessageData::FromInt(1);
    go->SendMessage(kTestMessage, d);
    EXPECT_EQ(Object::FindLoadedObject(secondID), nullptr);
}

TEST_F(MessageTest, EveryActiveGameObjectGetsTheMessageOnceAndDestroyedTargetsAreSkipped)
{
    GameObject* tagged = MakeGameObject("Tagged", {Receiver::GetTypeStatic()});
    tagged->SetTag(5);
    GameObject* doomed = MakeGameObject("Doomed", {Receiver::GetTypeStatic()});
    GameObject* inactive = MakeGameObject("Inactive", {Receiver::GetTypeStatic()}, false);
    GameObject* untagged = MakeGameObject("Untagged", {Receiver::GetTypeStatic()});
    auto* killer = static_cast<Receiver*>(tagged->GetComponentAtIndex(1));
    auto* asleep = static_cast<Receiver*>(inactive->GetComponentAtIndex(1));
    auto* plain = static_cast<Receiver*>(untagged->GetComponentAtIndex(1));
    killer->received.clear();
    plain->received.clear();
    asleep->received.clear();
    // Tagged objects come first, so the doomed one is gone before its turn.
    killer->destroyOtherOnTest = doomed;
    const int32_t doomedID = doomed->GetInstanceID();
    SendMessageToEveryActiveGameObject(kTestMessage, 7);
    EXPECT_EQ(killer->received, std::vector<std::string>{"OnTestMessage"});
    EXPECT_EQ(plain->received, std::vector<std::string>{"OnTestMessage"});
    EXPECT_TRUE(asleep->received.empty());
    EXPECT_EQ(Object::FindLoadedObject(doomedID), nullptr);
    DestroyGameObjectTree(tagged);
    DestroyGameObjectTree(inactive);
    DestroyGameObjectTree(untagged);
}

TEST_F(MessageTest, SendMessageWarnsDuringRestrictedPhases)
{
    GameObject* go = MakeGameObject("Restricted", {Receiver::GetTypeStatic()});
    auto* r = static_cast<Receiver*>(go->GetComponentAtIndex(1));
    r->received.clear();
    {
        ExecutionRestrictionScope scope(kDisallowSendMessage);
        MessageData d = MessageData::FromInt(1);
        go->SendMessage(kTestMessage, d);
    }
    EXPECT_EQ(CountLog("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate"), 1);
    EXPECT_EQ(r->received.size(), 1u) << "the message is sent all the same";
    MessageData d = MessageData::FromInt(1);
    SendMessageToObject(*r, kTestMessage, d);
    EXPECT_EQ(r->received.size(), 2u);
    DestroyGameObjectTree(go);
}
} // namespace
