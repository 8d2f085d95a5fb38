#include "TestClasses.h"

#include <algorithm>

#include "ObjectModelTestSupport.h"

IMPLEMENT_REGISTER_CLASS(Transform, 4, Component, ClassRegistrationOptions().Callbacks(&Transform::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(RectTransform, 224, Transform, ClassRegistrationOptions().Module("Core"));
IMPLEMENT_REGISTER_CLASS(Animator, 95, Component, ClassRegistrationOptions().Module("Animation"));
IMPLEMENT_REGISTER_CLASS(Animation, 111, Component, ClassRegistrationOptions().Module("Animation"));
IMPLEMENT_REGISTER_CLASS(Collider, 56, Component, ClassRegistrationOptions().Module("Physics").Abstract());
IMPLEMENT_REGISTER_CLASS(Collider2D, 53, Component, ClassRegistrationOptions().Module("Physics2D").Abstract());
IMPLEMENT_REGISTER_CLASS(Mesh, 43, NamedObject, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(AnimationClip, 74, NamedObject, ClassRegistrationOptions().Module("Animation"));
IMPLEMENT_REGISTER_CLASS(Receiver, 5000, Component, ClassRegistrationOptions().Module("Test").Callbacks(&Receiver::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(DerivedReceiver, 5001, Receiver, ClassRegistrationOptions().Module("Test"));
IMPLEMENT_REGISTER_CLASS(OverridingReceiver, 5002, Receiver,
                         ClassRegistrationOptions().Module("Test").Callbacks(&OverridingReceiver::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(ScriptReceiver, 5003, Component,
                         ClassRegistrationOptions().Module("Test").Callbacks(&ScriptReceiver::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(BadParameterReceiver, 5004, Component,
                         ClassRegistrationOptions().Module("Test").Callbacks(&BadParameterReceiver::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(UntypedReceiver, 5005, Component,
                         ClassRegistrationOptions().Module("Test").Callbacks(&UntypedReceiver::InitializeClass, nullptr, nullptr));
IMPLEMENT_REGISTER_CLASS(StrippedThing, 5006, Component, ClassRegistrationOptions().Module("Test").Stripped());
IMPLEMENT_REGISTER_CLASS(InputManager, 13, GlobalGameManager, ClassRegistrationOptions());
IMPLEMENT_REGISTER_CLASS(PlayerSettings, 129, GlobalGameManager, ClassRegistrationOptions());

MessageIdentifier kTestMessage("OnTestMessage", MessageIdentifier::kNoOptions, &g_TypeInt);
MessageIdentifier kTestScriptMessage("OnTestScriptMessage", MessageIdentifier::kSendToScripts);

// ------------------------------------------------------------------ Transform

Transform::~Transform()
{
    SetParent(nullptr);
    for (Transform* c : m_Children)
        c->m_Father = nullptr;
}

void Transform::SetParent(Transform* parent)
{
    if (m_Father)
    {
        auto& siblings = m_Father->m_Children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), this), siblings.end());
    }
    m_Father = parent;
    if (parent)
        parent->m_Children.push_back(this);
}

void Transform::InitializeClass()
{
    TransformHooks hooks;
    hooks.GetParent = [](Component& t) -> Component* { return static_cast<Transform&>(t).m_Father; };
    hooks.GetChildrenCount = [](Component& t) { return static_cast<Transform&>(t).m_Children.size(); };
    hooks.GetChild = [](Component& t, size_t i) -> Component* { return static_cast<Transform&>(t).m_Children[i]; };
    hooks.MergeInto = [](Component& kept, Component& merged, bool copy) {
        static_cast<Transform&>(kept).mergedFrom = merged.GetInstanceID();
        static_cast<Transform&>(kept).copiedPlacement = copy;
    };
    SetTransformHooks(hooks);
}

// ------------------------------------------------------------------ receivers

static void RecordMessage(void* receiver, int messageID, MessageData& data)
{
    Receiver* r = static_cast<Receiver*>(receiver);
    r->received.push_back(GetMessageIdentifierByID(messageID).messageName);
    if (data.type == &Component::s_TypeRecord)
        r->lastArgument = data.GetObjectData<Object>();
    if (messageID == kTestMessage.messageID && r->destroyGameObjectOnTest)
        DestroyGameObjectTree(r->GetGameObjectPtr());
    else if (messageID == kTestMessage.messageID && r->destroyOtherOnTest)
    {
        GameObject* other = r->destroyOtherOnTest;
        r->destroyOtherOnTest = nullptr;
        DestroyGameObjectTree(other);
    }
}

void Receiver::InitializeClass()
{
    MessageHandler& h = GetMessageHandler();
    h.RegisterMessageCallback(GetTypeStatic(), kDidAddComponent, &RecordMessage, &Component::s_TypeRecord);
    h.RegisterMessageCallback(GetTypeStatic(), kDidRemoveComponent, &RecordMessage, &Component::s_TypeRecord);
    h.RegisterMessageCallback(GetTypeStatic(), kLayersChanged, &RecordMessage, nullptr);
    h.RegisterMessageCallback(GetTypeStatic(), kTestMessage, &RecordMessage, &g_TypeInt);
}

void Receiver::Deactivate(DeactivateOperation)
{
    ++deactivations;
    if (reactivateOnDeactivate && GetGameObjectPtr())
        GetGameObjectPtr()->Activate();
}

void OverridingReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(
        GetTypeStatic(), kDidRemoveComponent,
        [](void* receiver, int, MessageData&) { static_cast<Receiver*>(receiver)->received.push_back("override"); },
        &Component::s_TypeRecord);
}

void ScriptReceiver::InitializeClass()
{
    GetMessageHandler().RegisterAllMessagesHandler(
        GetTypeStatic(),
        [](void* receiver, int id, MessageData&) { static_cast<ScriptReceiver*>(receiver)->received.push_back(GetMessageIdentifierByID(id).messageName); },
        [](void*, int, MessageData&) { return true; });
}

void BadParameterReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(
        GetTypeStatic(), kDidAddComponent, [](void* r, int, MessageData&) { ++static_cast<BadParameterReceiver*>(r)->calls; },
        &GameObject::s_TypeRecord);
}

void UntypedReceiver::InitializeClass()
{
    GetMessageHandler().RegisterMessageCallback(
        GetTypeStatic(), kDidAddComponent, [](void* r, int, MessageData&) { ++static_cast<UntypedReceiver*>(r)->calls; }, nullptr);
}

// ------------------------------------------------------------------ helpers

GameObject* MakeGameObject(const char* name, std::initializer_list<const Type*> components, bool active)
{
    GameObject* go = Object::Produce<GameObject>();
    go->SetName(name);
    go->AddComponentInternal(Object::Produce<Transform>());
    for (const Type* t : components)
        go->AddComponentInternal(static_cast<Component*>(Object::Produce(&Component::s_TypeRecord, t, 0, kMemBaseObject, kCreateObjectDefault)));
    if (active)
        go->Activate();
    return go;
}

void DestroyGameObjectTree(GameObject* go)
{
    if (go == nullptr)
        return;
    if (Transform* t = go->QueryComponent<Transform>())
        while (!t->m_Children.empty())
        {
            Transform* child = t->m_Children.back();
            GameObject* cgo = child->GetGameObjectPtr();
            child->SetParent(nullptr);
            DestroyGameObjectTree(cgo);
        }
    go->WillDestroyGameObject();
    while (go->GetComponentCount() > 0)
    {
        Component* c = go->GetComponentAtIndex(go->GetComponentCount() - 1);
        go->GetComponentContainerInternal().pop_back();
        Object::Delete(c);
    }
    Object::Delete(go);
}

static ::testing::Environment* const s_Environment = ::testing::AddGlobalTestEnvironment(new ObjectModelEnvironment());
