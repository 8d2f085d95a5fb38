#pragma once
// GameObject (a named scene object owning a list of components) and Component
// (an object attached to exactly one game object).
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/ConstantString.h"
#include "Runtime/BaseClasses/EditorExtension.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Utilities/dynamic_array.h"

class GameObject;
class Component;

enum DeactivateOperation
{
    kNormalDeactivate = 0,
    kWillDestroySingleComponentDeactivate = 1,
    kWillDestroyGameObjectDeactivate = 2,
};

// Messages of the object system.
extern MessageIdentifier kLayersChanged;
extern MessageIdentifier kDidAddComponent;
extern MessageIdentifier kDidRemoveComponent;

// Transfer flags read by the base classes' field declarations.
enum
{
    kNeedsInstanceIDRemapping = 1 << 0,
    kIgnoreGameObjectComponentLinks = 1 << 14,
    kThreadedSerialization = 1 << 23,
};

// Visits instance ids referenced by an object.
typedef void (*InstanceIDVisitor)(void* userData, int32_t instanceID);

class Component : public EditorExtension
{
    REGISTER_CLASS(Component);

public:
    Component(MemLabelIdentifier label, ObjectCreationMode mode);

    void AwakeFromLoad(AwakeFromLoadMode) override {}
    void CheckConsistency() override;
    const char* GetName() const override;
    void SetName(const char* name) override;

    virtual uint32_t GetSupportedMessages() { return 0; }
    virtual void SupportedMessagesDidChange(uint32_t) {}
    virtual void WillDestroyComponent() {}
    virtual void Deactivate(DeactivateOperation) {}
    virtual bool IsBehaviour() const { return false; }
    virtual bool GetEnabled() const { return true; }
    virtual void SetEnabled(bool);

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    GameObject* GetGameObjectPtr() const { return m_GameObject; }
    GameObject& GetGameObject() const { return *m_GameObject; }
    void SetGameObjectInternal(GameObject* go) { m_GameObject = go; }
    bool IsActive() const;

    void SendMessage(const MessageIdentifier& message, MessageData& data);
    void VisitGameObjectReference(InstanceIDVisitor visitor, void* userData) const;

private:
    friend class GameObject;
    GameObject* m_GameObject;
    // The messages this component added to its game object's mask when the
    // mask was last brought up to date for it.
    uint32_t m_MessagesInGameObjectMask = 0;
};

struct ComponentPair
{
    uint32_t typeIndex;
    Component* component;

    static ComponentPair FromComponent(Component* c)
    {
        return c ? ComponentPair{c->GetRuntimeTypeIndex(), c} : ComponentPair{kUndefinedRuntimeTypeIndex, nullptr};
    }
    static const char* GetTypeString() { return "ComponentPair"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);
};

// Intrusive link in one of the two active game-object lists.
struct GameObjectListNode
{
    GameObjectListNode* next = nullptr;
    GameObjectListNode* prev = nullptr;
    GameObject* owner = nullptr;
    bool IsInList() const { return next != nullptr; }
    void RemoveFromList();
};

class GameObject : public EditorExtension
{
    REGISTER_CLASS(GameObject);

public:
    enum ActivationState
    {
        kIdle = 0,
        kActivatingChildren = 1,
        kActivatingComponents = 2,
        kDeactivatingChildren = 4,
        kDeactivatingComponents = 8,
        kDestroying = 16,
    };
    enum : uint8_t
    {
        kActiveCacheUnknown = 255,
    };

    GameObject(MemLabelIdentifier label, ObjectCreationMode mode);
    ~GameObject() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    const char* GetName() const override { return m_Name.c_str(); }
    void SetName(const char* name) override;
    void SetHideFlags(uint32_t flags) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    // Component list.
    size_t GetComponentCount() const { return m_Component.size(); }
    Component* GetComponentAtIndex(size_t i) const { return m_Component[i].component; }
    uint32_t GetComponentTypeIndexAtIndex(size_t i) const { return m_Component[i].typeIndex; }
    int GetComponentIndex(const Component* c) const;
    Component* QueryComponentByType(const Type* type) const;
    Component* QueryComponentByExactType(const Type* type) const;
    template<class T>
    T* QueryComponent() const { return static_cast<T*>(QueryComponentByType(T::GetTypeStatic())); }
    dynamic_array<ComponentPair>& GetComponentContainerInternal() { return m_Component; }

    void AddComponentInternal(Component* c);
    void AddComponentAtFront(Component* c);
    void AppendComponentNoHookup(Component* c);
    void RemoveComponentAtIndex(size_t index);
    void ReplaceTransform(Component* newTransform);

    // Activation.
    bool IsActive() const { return m_IsActive; }
    bool IsActiveInHierarchy()
    {
        if (m_IsActiveCached != kActiveCacheUnknown)
            return m_IsActiveCached != 0;
        return ComputeActiveInHierarchy();
    }
    void Activate();
    void Deactivate(DeactivateOperation operation = kNormalDeactivate);
    void SetActive(bool active);
    void SetActiveRecursively(bool active);
    void UpdateActivationAfterParentChange();
    void ActivateAwakeRecursively(DeactivateOperation operation = kNormalDeactivate);
    int GetActivationState() const { return m_ActivationState; }
    uint8_t GetActiveInHierarchyCache() const { return m_IsActiveCached; }
    // Marks the active-in-hierarchy state as not yet computed (objects awakened after loading).
    void ResetActiveInHierarchyCache() { m_IsActiveCached = kActiveCacheUnknown; }

    // Layer and tag.
    uint32_t GetLayer() const { return m_Layer; }
    void SetLayer(uint32_t layer);
    uint16_t GetTag() const { return m_Tag; }
    void SetTag(uint16_t tag);
    uint64_t GetCullingMask() const;

    // Messages.
    uint32_t GetSupportedMessages() const { return m_SupportedMessages; }
    // Recomputes the mask from every component.
    void SetSupportedMessagesDirty();
    // Brings the mask up to date after one component was added or changed what
    // it supports, without visiting the others unless that component dropped
    // messages it supported before.
    void RefreshSupportedMessagesOf(Component& component);
    void SendMessage(const MessageIdentifier& message, MessageData& data);
    bool WillHandleMessage(const MessageIdentifier& message);

    void WillDestroyGameObject();
    void CopyStateForClone(GameObject& target) const;
    static void SetupComponentPairForClone(ComponentPair& pair, Component* component)
    {
        pair = ComponentPair::FromComponent(component);
    }
    void VisitComponentReferences(InstanceIDVisitor visitor, void* userData) const;

    // The static flag has no meaning at run time.
    bool GetIsStatic() const { return false; }
    bool IsStaticBatchable() const { return false; }
    void SetIsStatic(bool) {}

    GameObjectListNode& GetActiveListNode() { return m_ActiveGONode; }

    // Class initialize / cleanup: the two active lists.
    static void InitializeClass();
    static void CleanupClass();

private:
    void ActivateAwakeRecursivelyInternal(DeactivateOperation operation, dynamic_array<Component*>& queue);
    void SetSupportedMessages(uint32_t mask);
    bool ComputeActiveInHierarchy();
    void UpdateActiveGONode();
    void HookupComponent(Component* c);
    void RemoveComponentPairAt(size_t index);
    void EnsureUniqueTransform();

    dynamic_array<ComponentPair> m_Component;
    uint32_t m_Layer;
    uint16_t m_Tag;
    bool m_IsActive;
    uint8_t m_IsActiveCached;
    int32_t m_ActivationState;
    uint32_t m_SupportedMessages;
    // Next to the tag, so a walk of the active lists reads one line per object.
    GameObjectListNode m_ActiveGONode;
    ConstantString m_Name;
};

// Delivers a message to one object when its class handles it.
void SendMessageToObject(Object& target, const MessageIdentifier& message, MessageData& data);

// The two lists of active game objects: 0 tagged (tag != 0), 1 untagged.
GameObjectListNode* GetActiveGameObjectListHead(int list);
size_t CountActiveGameObjects(int list);
GameObject* GetActiveGameObjectAt(int list, size_t index);
// Appends the objects of one active list to `out`, front first, in one walk.
void CollectActiveGameObjects(int list, std::vector<GameObject*>& out);
// Sends the message with an integer argument to every active game object,
// tagged ones first. The targets are collected before the first delivery, so
// receivers may activate, deactivate or destroy objects: one destroyed by an
// earlier receiver is skipped.
void SendMessageToEveryActiveGameObject(const MessageIdentifier& message, intptr_t value);

// What the object system needs of the transform hierarchy. The transform code
// installs the operations (SetTransformHooks); a game object's transform is its
// first component in the "Transform" class range.
struct TransformHooks
{
    Component* (*GetParent)(Component& transform) = nullptr;
    size_t (*GetChildrenCount)(Component& transform) = nullptr;
    Component* (*GetChild)(Component& transform, size_t index) = nullptr;
    // Puts the new transform in the old one's place in the hierarchy (parent,
    // children, scene roots, hierarchy slot).
    void (*ReplaceInHierarchy)(Component& oldTransform, Component& newTransform) = nullptr;
    // Moves the parent link, the children and the scene-root membership from
    // `merged` to `kept`, copying local placement when asked.
    void (*MergeInto)(Component& kept, Component& merged, bool copyPlacement) = nullptr;
    // After a transform was added or replaced: refresh its hierarchy data.
    void (*DidReplace)(Component& newTransform) = nullptr;
};
const TransformHooks& GetTransformHooks();
void SetTransformHooks(const TransformHooks& hooks);
const Type* GetTransformType();
const Type* GetRectTransformType();

// ---------------------------------------------------------------------------
// Field declarations.

// The object a link names, as read: from a file, the linked object itself even
// when it is not read yet (game objects and their components, and transforms,
// name each other, so one of them is always read first); otherwise the plain
// reference.
template<class T, class TransferFunction>
T* ResolveObjectLink(const PPtr<T>& ref, TransferFunction& transfer)
{
    if (!transfer.IsReading() || !(transfer.GetFlags() & kNeedsInstanceIDRemapping))
        return ref;
    Object* o = Object::ResolveLinkForRead(ref.GetInstanceID());
    return o != nullptr && o->Is(T::GetTypeStatic()) ? static_cast<T*>(o) : nullptr;
}

template<class TransferFunction>
void ComponentPair::Transfer(TransferFunction& transfer)
{
    PPtr<Component> ref(component);
    transfer.Transfer(ref, "component");
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
    {
        Component* c = ResolveObjectLink(ref, transfer);
        typeIndex = c ? c->GetRuntimeTypeIndex() : 0;
        component = c;
    }
}

template<class TransferFunction>
void Component::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    if (transfer.GetFlags() & kIgnoreGameObjectComponentLinks)
        return;
    PPtr<GameObject> go(m_GameObject);
    transfer.Transfer(go, "m_GameObject", 0x41);
    if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        m_GameObject = ResolveObjectLink(go, transfer);
}

template<class TransferFunction>
void GameObject::Transfer(TransferFunction& transfer)
{
    EditorExtension::Transfer(transfer);
    transfer.SetVersion(6);
    if (!(transfer.GetFlags() & kIgnoreGameObjectComponentLinks))
    {
        if (transfer.IsOldVersion(4) || transfer.IsOldVersion(3) || transfer.IsOldVersion(2) || transfer.IsOldVersion(1))
        {
            // Stored version 4 and older: pairs of (class id, component).
            dynamic_array<std::pair<int, PPtr<Component>>> old(GetMemoryLabel());
            transfer.Transfer(old, "m_Component", 0x10000041);
            m_Component.clear();
            m_Component.reserve(old.size());
            for (auto& p : old)
                if (Component* c = p.second)
                    m_Component.push_back(ComponentPair{c->GetRuntimeTypeIndex(), c});
        }
        else
            transfer.Transfer(m_Component, "m_Component", 0x10000041);
    }
    transfer.Transfer(m_Layer, "m_Layer");
    core::string name(m_Name.c_str(), kMemString);
    transfer.Transfer(name, "m_Name");
    if (transfer.IsReading())
        m_Name.assign(name.c_str(), kMemString);
    transfer.Transfer(m_Tag, "m_Tag");
    transfer.Transfer(m_IsActive, "m_IsActive");
}
