#include "Runtime/Transform/Transform.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObjectLog.h"
#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/QuaternionMath.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

IMPLEMENT_REGISTER_CLASS(Transform, 4, Component,
                         ClassRegistrationOptions().Callbacks(&Transform::InitializeClass, nullptr, &Transform::CleanupClass));
IMPLEMENT_OBJECT_SERIALIZE(Transform)

MessageIdentifier kBeforeTransformParentChanged("OnBeforeTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformParentChanged("OnTransformParentChanged", MessageIdentifier::kSendToScripts);
MessageIdentifier kTransformChildrenChanged("OnTransformChildrenChanged", MessageIdentifier::kSendToScripts);

namespace
{
TransformHierarchyChangeDispatch* HierarchyDispatch()
{
    return GetTransformHierarchyChangeDispatch();
}

void ListBlock(TransformHierarchy* h)
{
    if (h != nullptr)
        if (TransformChangeDispatch* d = GetTransformChangeDispatch())
            d->AddHierarchy(h);
}

bool IsDestroying(const Transform* t)
{
    return t != nullptr && t->GetGameObjectPtr() != nullptr &&
           t->GetGameObjectPtr()->GetActivationState() == GameObject::kDestroying;
}

bool IsInActivation(const Transform* t)
{
    if (t == nullptr || t->GetGameObjectPtr() == nullptr)
        return false;
    const int s = t->GetGameObjectPtr()->GetActivationState();
    return (s & (GameObject::kActivatingChildren | GameObject::kActivatingComponents | GameObject::kDeactivatingChildren |
                 GameObject::kDeactivatingComponents)) != 0;
}

void SendToGameObject(Transform* t, const MessageIdentifier& message)
{
    if (t != nullptr && t->GetGameObjectPtr() != nullptr)
    {
        MessageData data;
        t->GetGameObjectPtr()->SendMessage(message, data);
    }
}

void ClearSubtreeAccesses(TransformHierarchy& h, int32_t index)
{
    const int32_t n = h.subtreeSize[index];
    int32_t i = index;
    for (int32_t k = 0; k < n && i != -1; ++k, i = h.nextInOrder[i])
        if (Transform* owner = h.transformOf[i])
            owner->SetTransformAccessInternal(TransformAccess());
}

// ---------------------------------------------------------------- game object hooks

void HookReplaceInHierarchy(Component& oldComponent, Component& newComponent)
{
    Transform& old = static_cast<Transform&>(oldComponent);
    Transform& t = static_cast<Transform&>(newComponent);
    CompleteFence(old);
    // Parent link at the same sibling position.
    if (Transform* father = old.GetParent())
    {
        for (Transform*& c : father->GetChildrenInternal())
            if (c == &old)
                c = &t;
    }
    t.SetParentInternal(old.GetParent());
    old.SetParentInternal(nullptr);
    t.GetChildrenInternal() = old.GetChildrenInternal();
    old.GetChildrenInternal().clear();
    for (Transform* c : t.GetChildrenInternal())
        if (c != nullptr)
            c->SetParentInternal(&t);
    // Scene root list membership.
    if (old.IsInSceneRootList())
    {
        const SceneHandle scene = old.GetSceneHandleInternal();
        RemoveRootTransform(old);
        AddRootTransform(scene, t);
    }
    // The slot.
    TransformAccess a = old.GetTransformAccessInternal();
    if (a.hierarchy != nullptr)
    {
        // The new component's awake copies its serialized fields into the slot.
        const TransformTRS& trs = a.hierarchy->localTRS[a.index];
        t.SetSerializedPlacement(trs.GetPosition(), trs.GetRotation(), trs.GetScale());
        a.hierarchy->transformOf[a.index] = &t;
        t.SetTransformAccessInternal(a);
        old.SetTransformAccessInternal(TransformAccess());
    }
    else
        t.SetSerializedPlacement(old.GetSerializedLocalPosition(), old.GetSerializedLocalRotation(),
                                 old.GetSerializedLocalScale());
}

void HookMergeInto(Component& keptComponent, Component& mergedComponent, bool copyPlacement)
{
    Transform& kept = static_cast<Transform&>(keptComponent);
    Transform& merged = static_cast<Transform&>(mergedComponent);
    if (copyPlacement)
        kept.SetSerializedPlacement(merged.GetSerializedLocalPosition(), merged.GetSerializedLocalRotation(),
                                    merged.GetSerializedLocalScale());
    if (Transform* father = merged.GetParent())
    {
        auto& siblings = father->GetChildrenInternal();
        const bool keptListed = std::find(siblings.begin(), siblings.end(), &kept) != siblings.end();
        if (kept.GetParent() == nullptr && !keptListed)
        {
            for (Transform*& c : siblings)
                if (c == &merged)
                    c = &kept;
            kept.SetParentInternal(father);
        }
        else
            siblings.erase(std::remove(siblings.begin(), siblings.end(), &merged), siblings.end());
        merged.SetParentInternal(nullptr);
    }
    for (Transform* c : merged.GetChildrenInternal())
    {
        if (c == nullptr)
            continue;
        c->SetParentInternal(&kept);
        kept.GetChildrenInternal().push_back(c);
    }
    merged.GetChildrenInternal().clear();
    if (merged.IsInSceneRootList())
    {
        const SceneHandle scene = merged.GetSceneHandleInternal();
        RemoveRootTransform(merged);
        if (kept.GetParent() == nullptr)
            AddRootTransform(scene, kept);
    }
}

void HookDidReplace(Component& component)
{
    Transform& t = static_cast<Transform&>(component);
    TransformAccess a = CompleteFence(t);
    if (a.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->RecomputeInterest(a, t);
    if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
    {
        hd->RecomputeInterest(a, t);
        hd->NotifySingle(a, kHierarchyChangeReplaced);
    }
}

void OnDidAddComponentMessage(void* receiver, int, MessageData& data)
{
    Transform& t = *static_cast<Transform*>(receiver);
    Component* added = data.GetObjectData<Component>();
    TransformAccess a = CompleteFence(t);
    if (added == nullptr || a.hierarchy == nullptr)
        return;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->OnDidAddComponent(a, added->GetRuntimeTypeIndex());
    if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
        hd->OnDidAddComponent(a, added->GetRuntimeTypeIndex());
}

void OnDidRemoveComponentMessage(void* receiver, int, MessageData& data)
{
    Transform& t = *static_cast<Transform*>(receiver);
    Component* removed = data.GetObjectData<Component>();
    TransformAccess a = CompleteFence(t);
    if (removed == nullptr || a.hierarchy == nullptr || removed == &t)
        return;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->OnDidRemoveComponent(a, removed->GetRuntimeTypeIndex(), t);
    if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
        hd->OnDidRemoveComponent(a, removed->GetRuntimeTypeIndex(), t);
}
} // namespace

// ---------------------------------------------------------------------------

Transform::Transform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Component(label, mode), m_LocalRotation(0, 0, 0, 1), m_LocalPosition(0, 0, 0), m_LocalScale(1, 1, 1),
      m_Children(label), m_Father(nullptr), m_SceneHandle(0)
{
    m_SceneRootNode.owner = this;
}

Transform::~Transform() = default;

void Transform::Reset()
{
    Component::Reset();
    m_LocalRotation = Quaternionf(0, 0, 0, 1);
    m_LocalPosition = Vector3f(0, 0, 0);
    m_LocalScale = Vector3f(1, 1, 1);
    if (m_Access.hierarchy != nullptr)
    {
        SetLocalPosition(m_LocalPosition);
        SetLocalRotation(m_LocalRotation);
        SetLocalScale(m_LocalScale);
    }
}

void Transform::InitializeClass()
{
    MessageHandler& handler = GetMessageHandler();
    handler.RegisterMessageCallback(GetTypeStatic(), kDidAddComponent, &OnDidAddComponentMessage, &Component::s_TypeRecord);
    handler.RegisterMessageCallback(GetTypeStatic(), kDidRemoveComponent, &OnDidRemoveComponentMessage,
                                    &Component::s_TypeRecord);
    CreateTransformChangeDispatch();
    CreateTransformHierarchyChangeDispatch();
    TransformChangeDispatch& d = TransformChangeDispatchRef();
    if (gHasChangedDeprecatedSystem < 0)
    {
        gHasChangedDeprecatedSystem = d.RegisterSystemForType(
            "gHasChangedDeprecatedSystem", GetTypeStatic(),
            (1u << kTransformChangePosition) | (1u << kTransformChangeRotation) | (1u << kTransformChangeScale));
        d.SetHasChangedSystem(gHasChangedDeprecatedSystem);
    }
    RegisterTransformAccessArraySystems();

    TransformHooks hooks;
    hooks.GetParent = [](Component& t) -> Component* { return static_cast<Transform&>(t).GetParent(); };
    hooks.GetChildrenCount = [](Component& t) { return static_cast<Transform&>(t).GetChildrenCount(); };
    hooks.GetChild = [](Component& t, size_t i) -> Component* { return &static_cast<Transform&>(t).GetChild(i); };
    hooks.ReplaceInHierarchy = &HookReplaceInHierarchy;
    hooks.MergeInto = &HookMergeInto;
    hooks.DidReplace = &HookDidReplace;
    SetTransformHooks(hooks);
    SetDetachTransformFunction([](Component& t) { static_cast<Transform&>(t).DetachForRemoval(); });
}

void Transform::CleanupClass()
{
    UnregisterTransformAccessArraySystems();
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
    {
        d->UnregisterSystem(gHasChangedDeprecatedSystem);
        d->SetHasChangedSystem(-1);
    }
    gHasChangedDeprecatedSystem = -1;
    SetTransformHooks(TransformHooks());
    SetDetachTransformFunction(nullptr);
}

void Transform::CopyPlacementFromHierarchy()
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return;
    const TransformTRS& trs = a.hierarchy->localTRS[a.index];
    m_LocalPosition = trs.GetPosition();
    m_LocalRotation = trs.GetRotation();
    m_LocalScale = trs.GetScale();
}

void Transform::CopyPlacementToHierarchy()
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy == nullptr)
        return;
    TransformTRS& trs = a.hierarchy->localTRS[a.index];
    trs.SetPosition(m_LocalPosition);
    trs.SetRotation(m_LocalRotation);
    trs.SetScale(m_LocalScale);
    a.hierarchy->scaleClass[a.index] = ComputeScaleClass(m_LocalScale);
}

// ---------------------------------------------------------------------------
// Loading.

static void RepairFloats(float* v, int n)
{
    for (int i = 0; i < n; ++i)
        if (!std::isfinite(v[i]))
            v[i] = 0.0f;
}

void Transform::CheckConsistency()
{
    Component::CheckConsistency();
    RepairFloats(&m_LocalRotation.x, 4);
    RepairFloats(&m_LocalPosition.x, 3);
    RepairFloats(&m_LocalScale.x, 3);
    const float l = std::sqrt(Dot(m_LocalRotation, m_LocalRotation));
    if (l < 1e-5f)
        m_LocalRotation = Quaternionf(0, 0, 0, 1);
    else if (std::fabs(l - 1.0f) >= 1e-5f)
        m_LocalRotation = m_LocalRotation / l;

    if (m_Father != nullptr && !IsListedBy(*m_Father))
        m_Father->m_Children.push_back(this);

    RepairChildLinks();
}

namespace
{
// Where the child checked last sat in its parent's list. A load checks
// children in the order their parent lists them, so the next one is usually
// in the following slot. Only a hint: it is checked against the live list
// before it is trusted, so a stale one costs a search, never a wrong answer.
struct SiblingHint
{
    const Transform* parent = nullptr;
    size_t next = 0;
};
thread_local SiblingHint t_SiblingHint;
} // namespace

bool Transform::IsListedBy(const Transform& parent) const
{
    const TransformComList& siblings = parent.m_Children;
    const size_t n = siblings.size();
    SiblingHint& hint = t_SiblingHint;
    const size_t start = hint.parent == &parent && hint.next < n ? hint.next : 0;
    // From the hinted slot to the end, then from the front up to it.
    for (size_t k = 0; k < n; ++k)
    {
        const size_t i = start + k < n ? start + k : start + k - n;
        if (siblings[i] == this)
        {
            hint.parent = &parent;
            hint.next = i + 1;
            return true;
        }
    }
    hint.parent = &parent;
    hint.next = n + 1; // the slot after the one this child is about to be added at
    return false;
}

namespace
{
std::atomic<uint32_t> s_LinkCheckStamps{0};
}

// Drops children that can't be loaded, that name another parent, and the
// extra links of a child listed more than once, reporting each in list order.
// Linear in the children: a consistent list is confirmed in one pass that
// stamps each child with this repair's number; only a list with broken or
// repeated links (or a stamp reused after the counter wrapped) is repaired
// with a sorted copy of its children.
void Transform::RepairChildLinks()
{
    uint32_t stamp = s_LinkCheckStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    if (stamp == 0)
        stamp = s_LinkCheckStamps.fetch_add(1, std::memory_order_relaxed) + 1;
    bool broken = false;
    for (Transform* child : m_Children)
    {
        if (child == nullptr || child->m_Father != this || child->m_LinkCheckStamp == stamp)
        {
            broken = true;
            break;
        }
        child->m_LinkCheckStamp = stamp;
    }
    if (!broken)
        return;

    // Children linked back more than once, sorted.
    std::vector<Transform*> repeated;
    {
        std::vector<Transform*> sorted;
        sorted.reserve(m_Children.size());
        for (Transform* child : m_Children)
            if (child != nullptr && child->m_Father == this)
                sorted.push_back(child);
        std::sort(sorted.begin(), sorted.end());
        for (size_t i = 1; i < sorted.size(); ++i)
            if (sorted[i] == sorted[i - 1] && (repeated.empty() || repeated.back() != sorted[i]))
                repeated.push_back(sorted[i]);
    }
    // The first link of a repeated child is kept and reported, the rest dropped.
    std::vector<char> reported(repeated.size(), 0);
    size_t kept = 0;
    for (size_t i = 0; i < m_Children.size(); ++i)
    {
        Transform* child = m_Children[i];
        if (child == nullptr)
        {
            ErrorStringObjectID("CheckConsistency: Transform child can't be loaded", GetInstanceID());
            continue;
        }
        if (child->m_Father != this)
        {
            ErrorStringObjectID("CheckConsistency: Transform child has another parent", child->GetInstanceID());
            continue;
        }
        auto found = std::lower_bound(repeated.begin(), repeated.end(), child);
        if (found != repeated.end() && *found == child)
        {
            char& done = reported[size_t(found - repeated.begin())];
            if (done)
                continue;
            done = 1;
            ErrorStringObjectID(
                "CheckConsistency: Transform child is linked multiple times to parent; removed extraneous links from parent",
                child->GetInstanceID());
        }
        m_Children[kept++] = child;
    }
    m_Children.resize_uninitialized(kept);
}

void Transform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Component::AwakeFromLoad(mode);
    if (m_Access.hierarchy == nullptr)
        RebuildHierarchy(*this);
    TransformAccess a = CompleteFence(*this);
    if (mode == kDefaultAwakeFromLoad && a.hierarchy != nullptr)
    {
        CopyPlacementToHierarchy();
        TransformHierarchy& h = *a.hierarchy;
        MarkChanged(h, int32_t(a.index), h.selfChangeSystems | h.positionSystems | h.rotationSystems | h.scaleSystems,
                    h.positionSystems | h.rotationSystems | h.scaleSystems);
        ListBlock(&h);
    }
    if (!IsInSceneRootList() && m_Father == nullptr && !IsPersistent())
    {
        const SceneHandle scene = GetLoadingScene();
        if (scene != 0)
        {
            AddRootTransform(scene, *this);
            if (GetGameObjectPtr() != nullptr)
                NotifyGameObjectSceneChanged(*GetGameObjectPtr(), scene, 0);
        }
    }
}

void Transform::MainThreadCleanup()
{
    if (m_Father == nullptr)
        RemoveRootTransform(*this);
    else if (m_Access.hierarchy != nullptr)
        DetachForRemoval(); // a child still in a tree leaves it before its memory goes
    else
    {
        // Part of a subtree already detached for destruction: only the link goes.
        auto& siblings = m_Father->m_Children;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
        m_Father = nullptr;
    }
    // Children that outlive this transform must not keep a dangling father.
    for (Transform* c : m_Children)
        if (c != nullptr && c->m_Father == this)
            c->m_Father = nullptr;
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy != nullptr && a.hierarchy->transformOf[0] == this)
    {
        TransformHierarchy* h = a.hierarchy;
        if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
            hd->NotifySubtree(TransformAccess{h, 0}, kHierarchyChangeDestroyed);
        ClearSubtreeAccesses(*h, 0);
        DestroyHierarchy(h);
    }
    m_Access = TransformAccess();
    Component::MainThreadCleanup();
}

// ---------------------------------------------------------------------------
// Parenting.

void Transform::BroadcastMessage(const MessageIdentifier& message, MessageData& data)
{
    if (GameObject* go = GetGameObjectPtr())
        go->SendMessage(message, data);
    for (size_t i = 0; i < m_Children.size(); ++i)
        if (m_Children[i] != nullptr)
            m_Children[i]->BroadcastMessage(message, data);
}

bool Transform::IsChildOf(const Transform& other) const
{
    for (const Transform* t = this; t != nullptr; t = t->m_Father)
        if (t == &other)
            return true;
    return false;
}

int Transform::GetDepth() const
{
    int d = 0;
    for (const Transform* t = m_Father; t != nullptr; t = t->m_Father)
        ++d;
    return d;
}

Transform& Transform::GetRoot()
{
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy != nullptr)
        return *a.hierarchy->transformOf[0];
    Transform* t = this;
    while (t->m_Father != nullptr)
        t = t->m_Father;
    return *t;
}

SceneHandle Transform::GetScene() const
{
    if (IsInSceneRootList())
        return m_SceneHandle;
    const Transform* root = &const_cast<Transform*>(this)->GetRoot();
    if (root != this && root->IsInSceneRootList())
        return root->m_SceneHandle;
    return 0;
}

Transform* Transform::FindChildByName(const char* name)
{
    if (std::strcmp(GetName(), name) == 0)
        return this;
    for (Transform* c : m_Children)
        if (c != nullptr)
            if (Transform* found = c->FindChildByName(name))
                return found;
    return nullptr;
}

int Transform::GetSiblingIndex() const
{
    if (m_Father == nullptr)
        return 0;
    const auto& siblings = m_Father->m_Children;
    for (size_t i = 0; i < siblings.size(); ++i)
        if (siblings[i] == this)
            return int(i);
    return int(siblings.size());
}

bool Transform::SetParent(Transform* P, bool keepWorld)
{
    CompleteFence(*this);
    if (P != nullptr)
        CompleteFence(*P);
    Transform* O = m_Father;
    if (P == O)
        return true;
    if (IsDestroying(this))
    {
        ErrorStringObjectID(FormatObjectLog("Cannot set the parent of the GameObject '%s' while it is being destroyed.", GetName()),
                            GetInstanceID());
        return false;
    }
    if (IsDestroying(P))
    {
        ErrorStringObjectID(FormatObjectLog("Cannot set the parent of the GameObject '%s' while its new parent '%s' is being destroyed",
                                            GetName(), P->GetName()),
                            GetInstanceID());
        return false;
    }
    if (IsInActivation(O) || IsInActivation(P))
    {
        const char* other = O != nullptr ? O->GetName() : P->GetName();
        ErrorStringObjectID(
            FormatObjectLog("Cannot set the parent of the GameObject '%s' while activating or deactivating the parent GameObject '%s'.",
                            GetName(), other),
            GetInstanceID());
        return false;
    }
    if (P != nullptr && P->IsChildOf(*this))
        return false;

    // A tree not yet awoken gets its block first, so the move works on blocks only.
    if (m_Access.hierarchy == nullptr)
        RebuildHierarchy(*this);
    if (P != nullptr && P->m_Access.hierarchy == nullptr)
        RebuildHierarchy(*P);

    {
        MessageData data;
        BroadcastMessage(kBeforeTransformParentChanged, data);
    }
    // Script code may have changed the tree.
    O = m_Father;
    if (P == O)
        return true;

    Vector3f worldPosition;
    Quaternionf worldRotation;
    Matrix3x3f worldScale;
    if (keepWorld)
    {
        GetPositionAndRotation(worldPosition, worldRotation);
        worldScale = GetWorldScaleMatrix();
        CaptureWorldPlacementForParentChange();
    }
    const SceneHandle oldScene = GetScene();

    if (O != nullptr)
    {
        auto& siblings = O->m_Children;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
    }
    TransformHierarchy* oldBlock = m_Access.hierarchy;
    const int32_t n = oldBlock->subtreeSize[m_Access.index];
    int32_t insertion = -1;
    if (P != nullptr)
    {
        if (O == nullptr || O->m_Access.hierarchy != P->m_Access.hierarchy)
            EnsureCapacity(*P, uint32_t(n));
        insertion = LastInSubtree(*P);
        P->m_Children.push_back(this);
    }
    m_Father = P;

    const int32_t ti = int32_t(m_Access.index);
    // LastInSubtree follows this transform's own children, which did not change.
    const int32_t last = LastInSubtree(*this);
    uint32_t kinds = kHierarchyChangeParent;
    if (O == nullptr)
    {
        TransformHierarchy& target = *P->m_Access.hierarchy;
        TransformChain chain = CopySubtreeInto(*oldBlock, ti, target);
        LinkAfter(target, insertion, chain.first, chain.last);
        AddToSubtreeSizes(target, int32_t(P->m_Access.index), n);
        FixUpSubtree(target, chain.first);
        RemoveRootTransform(*this);
        DestroyHierarchy(oldBlock);
        kinds |= kHierarchyChangeSlots;
    }
    else if (P != nullptr && O->m_Access.hierarchy == P->m_Access.hierarchy)
    {
        TransformHierarchy& h = *oldBlock;
        Unlink(h, ti, last);
        AddToSubtreeSizes(h, int32_t(O->m_Access.index), -n);
        LinkAfter(h, insertion, ti, last);
        AddToSubtreeSizes(h, int32_t(P->m_Access.index), n);
        FixUpSubtree(h, ti);
    }
    else if (P != nullptr)
    {
        TransformHierarchy& target = *P->m_Access.hierarchy;
        TransformChain chain = CopySubtreeInto(*oldBlock, ti, target);
        Unlink(*oldBlock, ti, last);
        FreeChain(*oldBlock, ti, last);
        AddToSubtreeSizes(*oldBlock, int32_t(O->m_Access.index), -n);
        LinkAfter(target, insertion, chain.first, chain.last);
        AddToSubtreeSizes(target, int32_t(P->m_Access.index), n);
        FixUpSubtree(target, chain.first);
        kinds |= kHierarchyChangeSlots;
    }
    else
    {
        TransformHierarchy* fresh = CreateHierarchy(uint32_t(n), GetMemoryLabel());
        CopySubtreeToFresh(*oldBlock, ti, *fresh);
        Unlink(*oldBlock, ti, last);
        FreeChain(*oldBlock, ti, last);
        AddToSubtreeSizes(*oldBlock, int32_t(O->m_Access.index), -n);
        FixUpSubtree(*fresh, 0);
        kinds |= kHierarchyChangeSlots;
    }

    TransformHierarchy& h = *m_Access.hierarchy;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
    {
        d->CopyKindSystems(&h);
        const uint64_t systems = d->GetSystemsForKinds((1u << kTransformChangePosition) | (1u << kTransformChangeRotation) |
                                                       (1u << kTransformChangeScale) | (1u << kTransformChangeParent));
        MarkChanged(h, int32_t(m_Access.index), systems, systems);
    }
    ListBlock(&h);

    if (keepWorld)
    {
        Matrix3x3f rs;
        Quaternion::ToMatrix(worldRotation, rs);
        rs = rs * worldScale;
        SetWorldPose(h, int32_t(m_Access.index), worldPosition, worldRotation, rs);
        RestoreWorldPlacementAfterParentChange();
        ListBlock(m_Access.hierarchy);
    }

    if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
    {
        hd->NotifySubtree(m_Access, kinds);
        if (O != nullptr)
            hd->NotifyAncestors(O->m_Access, kHierarchyChangeChildren);
        if (P != nullptr)
            hd->NotifyAncestors(P->m_Access, kHierarchyChangeChildren);
    }

    if (GameObject* go = GetGameObjectPtr())
        go->UpdateActivationAfterParentChange();

    {
        MessageData data;
        BroadcastMessage(kTransformParentChanged, data);
    }
    SendToGameObject(O, kTransformChildrenChanged);
    SendToGameObject(P, kTransformChildrenChanged);

    if (O != nullptr && P == nullptr && m_Father == nullptr && oldScene != 0 && !IsPersistent())
        AddRootTransform(oldScene, *this);
    if (O == nullptr)
        RemoveRootTransform(*this);
    const SceneHandle newScene = GetScene();
    if (newScene != oldScene && GetGameObjectPtr() != nullptr)
        NotifyGameObjectSceneChanged(*GetGameObjectPtr(), newScene, oldScene);
    return true;
}

void Transform::SetSiblingIndex(int index)
{
    CompleteFence(*this);
    if (m_Father == nullptr)
        return;
    auto& siblings = m_Father->m_Children;
    const size_t n = siblings.size();
    if (uint32_t(index) < n && siblings[size_t(index)] == this)
        return;
    const size_t c = uint32_t(index) < n ? size_t(index) : n - 1;
    siblings.erase(std::find(siblings.begin(), siblings.end(), this));
    siblings.insert(siblings.begin() + c, this);
    TransformHierarchy* h = m_Access.hierarchy;
    if (h != nullptr)
    {
        const int32_t ti = int32_t(m_Access.index);
        const int32_t last = LastInSubtree(*this);
        Unlink(*h, ti, last);
        const int32_t after = c == 0 ? int32_t(m_Father->m_Access.index) : LastInSubtree(*siblings[c - 1]);
        LinkAfter(*h, after, ti, last);
        if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
            hd->NotifyAncestors(m_Father->m_Access, kHierarchyChangeChildren);
        if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        {
            const uint64_t systems = d->GetSystemsForKinds(1u << kTransformChangeSiblingOrder);
            MarkChanged(*h, ti, systems, systems);
        }
        ListBlock(h);
    }
    SendToGameObject(m_Father, kTransformChildrenChanged);
}

void Transform::DetachChildren()
{
    bool ok = true;
    while (!m_Children.empty() && ok)
        ok = m_Children[0]->SetParent(nullptr, true);
}

void Transform::DetachForRemoval()
{
    if (m_Father == nullptr && !IsPersistent())
        RemoveRootTransform(*this);
    TransformAccess a = CompleteFence(*this);
    if (a.hierarchy != nullptr)
        if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
            hd->NotifySubtree(a, kHierarchyChangeDestroyed);
    Transform* O = m_Father;
    if (O != nullptr)
    {
        auto& siblings = O->m_Children;
        auto it = std::find(siblings.begin(), siblings.end(), this);
        if (it != siblings.end())
            siblings.erase(it);
        m_Father = nullptr;
        if (a.hierarchy != nullptr)
        {
            TransformHierarchy& h = *a.hierarchy;
            const int32_t ti = int32_t(a.index);
            const int32_t n = h.subtreeSize[ti];
            // The last entry of the subtree by the chain (the object tree may be partly gone).
            int32_t last = ti;
            for (int32_t k = 1; k < n; ++k)
                last = h.nextInOrder[last];
            ClearSubtreeAccesses(h, ti);
            Unlink(h, ti, last);
            FreeChain(h, ti, last);
            AddToSubtreeSizes(h, int32_t(O->m_Access.index), -n);
            if (TransformHierarchyChangeDispatch* hd = HierarchyDispatch())
                hd->NotifyAncestors(O->m_Access, kHierarchyChangeChildren);
        }
        SendToGameObject(O, kTransformChildrenChanged);
    }
    else if (a.hierarchy != nullptr)
    {
        ClearSubtreeAccesses(*a.hierarchy, 0);
        DestroyHierarchy(a.hierarchy);
    }
}
