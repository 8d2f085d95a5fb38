#include "Runtime/BaseClasses/GameObject.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObjectLog.h"

IMPLEMENT_REGISTER_CLASS(EditorExtension, kClassID_EditorExtension, Object, ClassRegistrationOptions().Abstract(true));
IMPLEMENT_REGISTER_CLASS(NamedObject, kClassID_NamedObject, EditorExtension, ClassRegistrationOptions().Abstract());
IMPLEMENT_REGISTER_CLASS(Component, kClassID_Component, EditorExtension, ClassRegistrationOptions().Namespace("Quelt"));
IMPLEMENT_REGISTER_CLASS(GameObject, kClassID_GameObject, EditorExtension,
                         ClassRegistrationOptions().Callbacks(&GameObject::InitializeClass, nullptr, &GameObject::CleanupClass));

MessageIdentifier kLayersChanged("OnLayersChanged");
MessageIdentifier kDidAddComponent("OnDidAddComponent", MessageIdentifier::kNoOptions, &Component::s_TypeRecord);
MessageIdentifier kDidRemoveComponent("OnDidRemoveComponent", MessageIdentifier::kNoOptions, &Component::s_TypeRecord);

namespace
{
TransformHooks s_TransformHooks;
GameObjectListNode* s_ActiveLists = nullptr; // two list heads

// Finds a loaded object without asking the persistent manager.
bool IsStillLoaded(int32_t instanceID, const Object* expected)
{
    return instanceID != 0 && Object::FindLoadedObject(instanceID) == expected;
}
} // namespace

const TransformHooks& GetTransformHooks()
{
    return s_TransformHooks;
}

void SetTransformHooks(const TransformHooks& hooks)
{
    s_TransformHooks = hooks;
}

// Looked up by name once the classes are numbered (the transform classes live
// in another library); cached per type manager.
static const Type* CachedTypeByName(const char* name, const TypeManager*& cachedFor, const Type*& cached)
{
    TypeManager* tm = TypeManager::GetPtr();
    if (tm == nullptr || !tm->AreTypesInitialized())
        return nullptr;
    if (cachedFor != tm)
    {
        cached = tm->FindTypeByName(name);
        cachedFor = tm;
    }
    return cached;
}

const Type* GetTransformType()
{
    static const TypeManager* s_For = nullptr;
    static const Type* s_Type = nullptr;
    return CachedTypeByName("Transform", s_For, s_Type);
}

const Type* GetRectTransformType()
{
    static const TypeManager* s_For = nullptr;
    static const Type* s_Type = nullptr;
    return CachedTypeByName("RectTransform", s_For, s_Type);
}

static Component* FindTransform(const GameObject& go)
{
    const Type* t = GetTransformType();
    return t ? go.QueryComponentByType(t) : nullptr;
}

// ------------------------------------------------------------------- NamedObject

void NamedObject::SetName(const char* name)
{
    if (std::strcmp(m_Name.c_str(), name ? name : "") != 0)
        m_Name.assign(name, GetMemoryLabel());
}

// ------------------------------------------------------------------- active lists

void GameObjectListNode::RemoveFromList()
{
    if (next == nullptr)
        return;
    prev->next = next;
    next->prev = prev;
    next = prev = nullptr;
}

void GameObject::InitializeClass()
{
    if (s_ActiveLists != nullptr)
        return;
    s_ActiveLists = static_cast<GameObjectListNode*>(
        MallocWithLabel(sizeof(GameObjectListNode) * 2, alignof(GameObjectListNode), kMemBaseObject, kAllocateOptionNone, __FILE__, __LINE__));
    for (int i = 0; i < 2; ++i)
    {
        new (&s_ActiveLists[i]) GameObjectListNode;
        s_ActiveLists[i].next = s_ActiveLists[i].prev = &s_ActiveLists[i];
    }
}

void GameObject::CleanupClass()
{
    if (s_ActiveLists == nullptr)
        return;
    for (int i = 0; i < 2; ++i)
        while (s_ActiveLists[i].next != &s_ActiveLists[i])
            s_ActiveLists[i].next->RemoveFromList();
    FreeWithLabel(s_ActiveLists, kMemBaseObject);
    s_ActiveLists = nullptr;
}

GameObjectListNode* GetActiveGameObjectListHead(int list)
{
    return s_ActiveLists ? &s_ActiveLists[list] : nullptr;
}

size_t CountActiveGameObjects(int list)
{
    size_t n = 0;
    if (GameObjectListNode* head = GetActiveGameObjectListHead(list))
        for (GameObjectListNode* p = head->next; p != head; p = p->next)
            ++n;
    return n;
}

GameObject* GetActiveGameObjectAt(int list, size_t index)
{
    if (GameObjectListNode* head = GetActiveGameObjectListHead(list))
        for (GameObjectListNode* p = head->next; p != head; p = p->next)
            if (index-- == 0)
                return p->owner;
    return nullptr;
}

void CollectActiveGameObjects(int list, std::vector<GameObject*>& out)
{
    if (GameObjectListNode* head = GetActiveGameObjectListHead(list))
        for (GameObjectListNode* p = head->next; p != head; p = p->next)
            out.push_back(p->owner);
}

void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, intptr_t value)
{
    std::vector<GameObject*> targets;
    for (int list = 0; list < 2; ++list)
        CollectActiveGameObjects(list, targets);
    std::vector<int32_t> ids;
    ids.reserve(targets.size());
    for (GameObject* go : targets)
        ids.push_back(go->GetInstanceID());
    // While nothing was destroyed every collected pointer is valid; after the
    // first destruction each remaining target is looked up by its id.
    const uint32_t deletions = Object::GetDeletionCount();
    bool verify = false;
    for (size_t i = 0; i < targets.size(); ++i)
    {
        verify = verify || Object::GetDeletionCount() != deletions;
        if (verify && !IsStillLoaded(ids[i], targets[i]))
            continue;
        MessageData data(nullptr, value);
        targets[i]->SendMessage(message, data);
    }
}

void GameObject::UpdateActiveGONode()
{
    m_ActiveGONode.RemoveFromList();
    if (s_ActiveLists == nullptr || !IsActiveInHierarchy())
        return;
    GameObjectListNode& head = s_ActiveLists[m_Tag != 0 ? 0 : 1];
    m_ActiveGONode.owner = this;
    m_ActiveGONode.next = head.next;
    m_ActiveGONode.prev = &head;
    head.next->prev = &m_ActiveGONode;
    head.next = &m_ActiveGONode;
}

// ------------------------------------------------------------------- Component

Component::Component(MemLabelIdentifier label, ObjectCreationMode mode) : EditorExtension(label, mode), m_GameObject(nullptr)
{
}

const char* Component::GetName() const
{
    return m_GameObject ? m_GameObject->GetName() : GetType()->className;
}

void Component::SetName(const char* name)
{
    if (m_GameObject)
        m_GameObject->SetName(name);
}

void Component::SetEnabled(bool)
{
    WarningStringObjectID(FormatObjectLog("Component of class '%s' does not support SetEnabled calls. Do not call SetEnabled on this class.",
                                          GetType()->className),
                          GetInstanceID());
}

bool Component::IsActive() const
{
    return m_GameObject != nullptr && m_GameObject->IsActiveInHierarchy();
}

void Component::CheckConsistency()
{
    if (m_GameObject != nullptr && m_GameObject->GetComponentIndex(this) == -1)
    {
        ErrorStringObjectID(FormatObjectLog("CheckConsistency: GameObject does not reference component %s. Fixing.", GetType()->className),
                            m_GameObject->GetInstanceID());
        m_GameObject->AddComponentInternal(this);
    }
}

void Component::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (m_GameObject)
        m_GameObject->SendMessage(message, data);
}

void Component::VisitGameObjectReference(InstanceIDVisitor visitor, void* userData) const
{
    visitor(userData, m_GameObject ? m_GameObject->GetInstanceID() : 0);
}

// ------------------------------------------------------------------- GameObject

GameObject::GameObject(MemLabelIdentifier label, ObjectCreationMode mode)
    : EditorExtension(label, mode), m_Component(label), m_Layer(0), m_Tag(0), m_IsActive(false),
      m_IsActiveCached(kActiveCacheUnknown), m_ActivationState(kIdle), m_SupportedMessages(0)
{
    m_ActiveGONode.owner = this;
}

GameObject::~GameObject()
{
    m_ActiveGONode.RemoveFromList();
}

void GameObject::Reset()
{
    EditorExtension::Reset();
    m_Layer = 0;
    m_Tag = 0;
}

void GameObject::SetName(const char* name)
{
    m_Name.assign(name, GetMemoryLabel());
}

void GameObject::SetHideFlags(uint32_t flags)
{
    EditorExtension::SetHideFlags(flags);
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->SetHideFlags(flags);
}

void GameObject::AwakeFromLoad(AwakeFromLoadMode mode)
{
    EditorExtension::AwakeFromLoad(mode);
    if (mode == kDidLoadThreaded)
        m_IsActiveCached = kActiveCacheUnknown;
    SetSupportedMessagesDirty();
    UpdateActiveGONode();
}

int GameObject::GetComponentIndex(const Component* c) const
{
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component == c)
            return static_cast<int>(i);
    return -1;
}

Component* GameObject::QueryComponentByType(const Type* type) const
{
    for (const ComponentPair& p : m_Component)
        if (Type::IsDerivedFrom(p.typeIndex, type))
            return p.component;
    return nullptr;
}

Component* GameObject::QueryComponentByExactType(const Type* type) const
{
    for (const ComponentPair& p : m_Component)
        if (p.typeIndex == type->runtimeTypeIndex)
            return p.component;
    return nullptr;
}

void GameObject::HookupComponent(Component* c)
{
    c->SetGameObjectInternal(this);
    c->SetHideFlags(GetHideFlags());
    RefreshSupportedMessagesOf(*c);
    c->AwakeFromLoad(IsActiveInHierarchy() ? kActivateAwakeFromLoad : kDefaultAwakeFromLoad);
}

void GameObject::AddComponentInternal(Component* c)
{
    m_Component.push_back(ComponentPair::FromComponent(c));
    HookupComponent(c);
}

void GameObject::AddComponentAtFront(Component* c)
{
    m_Component.insert(m_Component.begin(), ComponentPair::FromComponent(c));
    HookupComponent(c);
}

void GameObject::AppendComponentNoHookup(Component* c)
{
    m_Component.push_back(ComponentPair::FromComponent(c));
    c->SetGameObjectInternal(this);
}

void GameObject::RemoveComponentPairAt(size_t index)
{
    m_Component.erase(m_Component.begin() + index);
}

void GameObject::RemoveComponentAtIndex(size_t index)
{
    if (index >= m_Component.size())
        return;
    Component* removed = m_Component[index].component;
    RemoveComponentPairAt(index);
    if (removed)
        removed->SetGameObjectInternal(nullptr);
    MessageData data(&Component::s_TypeRecord, reinterpret_cast<intptr_t>(removed), 0);
    SendMessage(kDidRemoveComponent, data);
    SetSupportedMessagesDirty();
}

void GameObject::ReplaceTransform(Component* newTransform)
{
    if (m_Component.empty() || newTransform == nullptr)
        return;
    Component* old = m_Component[0].component;
    if (old != nullptr && s_TransformHooks.ReplaceInHierarchy)
        s_TransformHooks.ReplaceInHierarchy(*old, *newTransform);
    m_Component[0] = ComponentPair::FromComponent(newTransform);
    if (old != nullptr)
        old->SetGameObjectInternal(nullptr);
    if (s_TransformHooks.DidReplace)
        s_TransformHooks.DidReplace(*newTransform);
    // The old transform's messages leave the mask with it.
    if (old != nullptr && old->m_MessagesInGameObjectMask != 0)
        SetSupportedMessagesDirty();
    HookupComponent(newTransform);
    Object::Delete(old);
}

// ------------------------------------------------------------------- activation

bool GameObject::ComputeActiveInHierarchy()
{
    bool result = m_IsActive && !IsPersistent();
    if (result)
    {
        Component* t = FindTransform(*this);
        if (t != nullptr && s_TransformHooks.GetParent)
            if (Component* parent = s_TransformHooks.GetParent(*t))
                if (GameObject* pgo = parent->GetGameObjectPtr())
                    result = pgo->IsActiveInHierarchy();
    }
    m_IsActiveCached = result ? 1 : 0;
    return result;
}

void GameObject::ActivateAwakeRecursivelyInternal(DeactivateOperation operation, dynamic_array<Component*>& queue)
{
    if (m_ActivationState & (kActivatingChildren | kActivatingComponents | kDeactivatingChildren | kDeactivatingComponents))
    {
        ErrorStringObjectID("GameObject is already being activated or deactivated.", GetInstanceID());
        return;
    }
    bool now;
    bool changed;
    if (m_IsActiveCached == kActiveCacheUnknown)
    {
        now = IsActiveInHierarchy();
        changed = true;
    }
    else
    {
        const bool was = m_IsActiveCached != 0;
        m_IsActiveCached = kActiveCacheUnknown;
        now = IsActiveInHierarchy();
        changed = was != now;
    }
    m_ActivationState = now ? kActivatingChildren : kDeactivatingChildren;

    if (Component* t = FindTransform(*this))
        if (s_TransformHooks.GetChildrenCount && s_TransformHooks.GetChild)
            for (size_t i = 0; i < s_TransformHooks.GetChildrenCount(*t); ++i)
                if (Component* child = s_TransformHooks.GetChild(*t, i))
                    if (GameObject* cgo = child->GetGameObjectPtr())
                        cgo->ActivateAwakeRecursivelyInternal(operation, queue);

    if (changed)
    {
        m_ActivationState = now ? kActivatingComponents : kDeactivatingComponents;
        for (size_t i = 0; i < m_Component.size(); ++i)
        {
            Component* c = m_Component[i].component;
            if (c == nullptr)
                continue;
            if (now)
            {
                c->SetGameObjectInternal(this);
                queue.push_back(c);
            }
            else
                c->Deactivate(operation);
        }
        if (now)
            UpdateActiveGONode();
        else
            m_ActiveGONode.RemoveFromList();
    }
    m_ActivationState = kIdle;
}

void GameObject::ActivateAwakeRecursively(DeactivateOperation operation)
{
    dynamic_array<Component*> queue(kMemTempAlloc);
    ActivateAwakeRecursivelyInternal(operation, queue);
    // Components are awakened after the walk, once every state is idle again.
    // A component destroyed by an earlier one's awake is skipped.
    dynamic_array<int32_t> ids(kMemTempAlloc);
    ids.reserve(queue.size());
    for (Component* c : queue)
        ids.push_back(c->GetInstanceID());
    for (size_t i = 0; i < queue.size(); ++i)
        if (IsStillLoaded(ids[i], queue[i]))
            queue[i]->AwakeFromLoad(kActivateAwakeFromLoad);
}

void GameObject::Activate()
{
    if (IsActiveInHierarchy())
        return;
    if (m_ActivationState == kDestroying)
    {
        ErrorStringObjectID("GameObjects can not be made active when they are being destroyed.", GetInstanceID());
        return;
    }
    m_IsActive = true;
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::Deactivate(DeactivateOperation operation)
{
    if (IsActiveInHierarchy())
    {
        m_IsActive = false;
        ActivateAwakeRecursively(operation);
    }
    else
        m_IsActive = false;
}

void GameObject::SetActive(bool active)
{
    if (active)
        Activate();
    else
        Deactivate(kNormalDeactivate);
}

static void SetActiveFlagRecursive(GameObject& go, bool active, void (*setter)(GameObject&, bool))
{
    setter(go, active);
    if (Component* t = FindTransform(go))
        if (s_TransformHooks.GetChildrenCount && s_TransformHooks.GetChild)
            for (size_t i = 0; i < s_TransformHooks.GetChildrenCount(*t); ++i)
                if (Component* child = s_TransformHooks.GetChild(*t, i))
                    if (GameObject* cgo = child->GetGameObjectPtr())
                        SetActiveFlagRecursive(*cgo, active, setter);
}

void GameObject::SetActiveRecursively(bool active)
{
    SetActiveFlagRecursive(*this, active, [](GameObject& g, bool a) { g.m_IsActive = a; });
    ActivateAwakeRecursively(kNormalDeactivate);
}

void GameObject::UpdateActivationAfterParentChange()
{
    if (m_IsActiveCached != kActiveCacheUnknown)
        ActivateAwakeRecursively(kNormalDeactivate);
}

// ------------------------------------------------------------------- layer, tag

void GameObject::SetLayer(uint32_t layer)
{
    if (layer >= 32)
    {
        ErrorStringObjectID("A game object can only be in one layer. The layer needs to be in the range [0...31]", GetInstanceID());
        return;
    }
    m_Layer = layer;
    MessageData data;
    SendMessage(kLayersChanged, data);
}

void GameObject::SetTag(uint16_t tag)
{
    m_Tag = tag;
    UpdateActiveGONode();
    MessageData data;
    SendMessage(kLayersChanged, data);
}

uint64_t GameObject::GetCullingMask() const
{
    // Scene culling masks come with the scene manager; without scenes every camera sees the object.
    return ~uint64_t(0);
}

// ------------------------------------------------------------------- messages

void GameObject::SetSupportedMessagesDirty()
{
    if (m_ActivationState == kDestroying)
    {
        m_SupportedMessages = 0;
        return;
    }
    uint32_t mask = 0;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (Component* c = m_Component[i].component)
        {
            c->m_MessagesInGameObjectMask = c->GetSupportedMessages();
            mask |= c->m_MessagesInGameObjectMask;
        }
    SetSupportedMessages(mask);
}

void GameObject::RefreshSupportedMessagesOf(Component& component)
{
    if (m_ActivationState == kDestroying)
    {
        m_SupportedMessages = 0;
        return;
    }
    const uint32_t now = component.GetSupportedMessages();
    // Dropped messages may still come from another component: only a full
    // pass can tell.
    if (component.m_MessagesInGameObjectMask & ~now)
    {
        SetSupportedMessagesDirty();
        return;
    }
    component.m_MessagesInGameObjectMask = now;
    SetSupportedMessages(m_SupportedMessages | now);
}

void GameObject::SetSupportedMessages(uint32_t mask)
{
    if (mask == m_SupportedMessages)
        return;
    m_SupportedMessages = mask;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->SupportedMessagesDidChange(m_SupportedMessages);
}

void GameObject::SendMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GetExecutionRestrictions() & kDisallowSendMessage)
        WarningStringObjectID("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate", GetInstanceID());

    const MessageHandler& handler = GetMessageHandler();
    void* wrapper = GetCachedScriptingObject();
    const ObjectScriptingHooks& hooks = GetObjectScriptingHooks();
    const int32_t selfID = GetInstanceID();
    uint32_t deletions = Object::GetDeletionCount();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const uint32_t c = m_Component[i].typeIndex;
        if (!handler.HasMessageCallback(c, message.messageID))
            continue;
        handler.HandleMessage(c, m_Component[i].component, message.messageID, data);
        // A receiver may have destroyed this game object: stop delivering.
        if (wrapper != nullptr && hooks.HasNativePointer && !hooks.HasNativePointer(wrapper))
            return;
        const uint32_t now = Object::GetDeletionCount();
        if (now != deletions)
        {
            if (!IsStillLoaded(selfID, this))
                return;
            deletions = now;
        }
    }
}

bool GameObject::WillHandleMessage(const MessageIdentifier& message)
{
    const MessageHandler& handler = GetMessageHandler();
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const uint32_t c = m_Component[i].typeIndex;
        if (handler.HasMessageCallback(c, message.messageID) &&
            handler.HasMessageCallback(m_Component[i].component, c, message))
            return true;
    }
    return false;
}

void SendMessageToObject(Object& target, const MessageIdentifier& message, MessageData& data)
{
    const MessageHandler& handler = GetMessageHandler();
    const uint32_t c = target.GetRuntimeTypeIndex();
    if (handler.HasMessageCallback(c, message.messageID))
        handler.HandleMessage(c, &target, message.messageID, data);
}

void GameObject::WillDestroyGameObject()
{
    m_ActivationState = kDestroying;
    for (size_t i = 0; i < m_Component.size(); ++i)
        if (m_Component[i].component)
            m_Component[i].component->WillDestroyComponent();
}

void GameObject::CopyStateForClone(GameObject& target) const
{
    target.m_Layer = m_Layer;
    target.m_Tag = m_Tag;
    target.m_IsActive = m_IsActive;
    target.m_IsActiveCached = kActiveCacheUnknown;
    target.m_Name = m_Name;
}

void GameObject::VisitComponentReferences(InstanceIDVisitor visitor, void* userData) const
{
    for (const ComponentPair& p : m_Component)
        visitor(userData, p.component ? p.component->GetInstanceID() : 0);
}

// ------------------------------------------------------------------- consistency

void GameObject::CheckConsistency()
{
    EditorExtension::CheckConsistency();
    const int32_t id = GetInstanceID();

    // 1. duplicate entries of one component
    for (size_t i = 0; i < m_Component.size(); ++i)
    {
        const int32_t ci = m_Component[i].component ? m_Component[i].component->GetInstanceID() : 0;
        for (size_t j = i + 1; j < m_Component.size();)
        {
            const int32_t cj = m_Component[j].component ? m_Component[j].component->GetInstanceID() : 0;
            if (ci != 0 && ci == cj)
            {
                ErrorStringObjectID(FormatObjectLog("Object %s (named '%s') has multiple entries of the same %s component. Removing it!",
                                                    GetType()->className, GetName(), m_Component[j].component->GetType()->className),
                                    id);
                RemoveComponentPairAt(j);
            }
            else
                ++j;
        }
    }

    // 2. components that cannot be loaded
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* c = m_Component[i].component;
        if (c != nullptr && !Object::IsInstanceIDAvailable(c->GetInstanceID()))
        {
            ErrorStringObjectID("Component could not be loaded when loading game object. Cleaning up!", id);
            RemoveComponentPairAt(i);
        }
        else
            ++i;
    }

    // 3. refresh type indices; a missing component is reported by the class its pair named
    const RuntimeTypeArray& types = GetRuntimeTypes();
    dynamic_array<const char*> missingNames(kMemTempAlloc);
    for (ComponentPair& p : m_Component)
    {
        missingNames.push_back(p.typeIndex < types.count ? types.types[p.typeIndex]->className : "Unknown");
        p.typeIndex = p.component ? p.component->GetRuntimeTypeIndex() : kUndefinedRuntimeTypeIndex;
    }

    // 4. back links
    for (size_t i = 0; i < m_Component.size();)
    {
        Component* c = m_Component[i].component;
        if (c == nullptr)
        {
            ErrorStringObjectID(FormatObjectLog("Failed to load component (%s)! Removing it!", missingNames[i]), id);
            RemoveComponentPairAt(i);
            missingNames.erase(missingNames.begin() + i);
            continue;
        }
        if (c->GetGameObjectPtr() == this)
        {
            ++i;
            continue;
        }
        if (c->GetGameObjectPtr() == nullptr)
        {
            ErrorStringObjectID(FormatObjectLog("Component (%s) has a broken GameObject reference. Fixing!", c->GetType()->className), id);
            c->SetGameObjectInternal(this);
            ++i;
            continue;
        }
        ErrorStringObjectID(FormatObjectLog("Component (%s) added to multiple GameObjects! Removing it!", c->GetType()->className), id);
        RemoveComponentPairAt(i);
        missingNames.erase(missingNames.begin() + i);
    }

    // 5. one transform, at index 0
    EnsureUniqueTransform();
}

void GameObject::EnsureUniqueTransform()
{
    const Type* transformType = GetTransformType();
    if (transformType == nullptr)
        return;
    const Type* rectType = GetRectTransformType();
    const int32_t id = GetInstanceID();

    int kept = -1;
    int found = 0;
    bool mergedRect = false;
    bool stoppedForPrefab = false;
    for (size_t i = 0; i < m_Component.size();)
    {
        if (!Type::IsDerivedFrom(m_Component[i].typeIndex, transformType))
        {
            ++i;
            continue;
        }
        ++found;
        if (kept == -1)
        {
            kept = static_cast<int>(i);
            ++i;
            continue;
        }
        if (IsPersistent())
        {
            stoppedForPrefab = true;
            break;
        }
        Component* K = m_Component[kept].component;
        Component* S = m_Component[i].component;
        const bool kIsRect = rectType && Type::IsDerivedFrom(m_Component[kept].typeIndex, rectType);
        const bool sIsRect = rectType && Type::IsDerivedFrom(m_Component[i].typeIndex, rectType);
        if (K->GetType() == S->GetType() || mergedRect)
        {
            if (s_TransformHooks.MergeInto)
                s_TransformHooks.MergeInto(*K, *S, false);
            RemoveComponentPairAt(i);
        }
        else if (kIsRect)
        {
            if (s_TransformHooks.MergeInto)
                s_TransformHooks.MergeInto(*K, *S, true);
            RemoveComponentPairAt(i);
            mergedRect = true;
        }
        else if (sIsRect)
        {
            if (s_TransformHooks.MergeInto)
                s_TransformHooks.MergeInto(*S, *K, true);
            RemoveComponentPairAt(static_cast<size_t>(kept));
            kept = static_cast<int>(i) - 1;
            mergedRect = true;
        }
        else
        {
            if (s_TransformHooks.MergeInto)
                s_TransformHooks.MergeInto(*K, *S, false);
            RemoveComponentPairAt(i);
        }
    }

    if (found > 1)
    {
        if (IsPersistent() || stoppedForPrefab)
            ErrorStringObjectID("Prefab has multiple Transform components! Removing them automatically would not be safe.", id);
        else
            ErrorStringObjectID("GameObject has multiple Transform components! Merged into single one.", id);
    }

    if (kept == -1)
    {
        ErrorStringObjectID("Transform component could not be found on game object. Adding one!", id);
        Object* produced = Object::Produce(&Component::s_TypeRecord, transformType, 0, kMemBaseObject, kCreateObjectDefault);
        if (Component* t = static_cast<Component*>(produced))
        {
            AddComponentInternal(t);
            t->Reset();
            t->SmartReset();
            t->AwakeFromLoad(static_cast<AwakeFromLoadMode>(4));
            kept = static_cast<int>(m_Component.size()) - 1;
        }
    }

    if (kept > 0)
    {
        ComponentPair p = m_Component[kept];
        RemoveComponentPairAt(static_cast<size_t>(kept));
        m_Component.insert(m_Component.begin(), p);
    }
}
