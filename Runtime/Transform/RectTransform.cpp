#include "Runtime/Transform/RectTransform.h"

#include <cmath>
#include <cstring>

#include "Runtime/BaseClasses/MessageHandler.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"
#include "Runtime/Transform/RectTransformAnimationBinding.h"
#include "Runtime/Transform/TransformChangeDispatch.h"
#include "Runtime/Transform/TransformHierarchyChangeDispatch.h"

IMPLEMENT_REGISTER_CLASS(RectTransform, 224, Transform,
                         ClassRegistrationOptions().Module("Core").Callbacks(&RectTransform::InitializeClass, nullptr,
                                                                           &RectTransform::CleanupClass));
IMPLEMENT_OBJECT_SERIALIZE(RectTransform)

MessageIdentifier kRectTransformRemoved("OnRectTransformRemoved", MessageIdentifier::kSendToScripts);
MessageIdentifier kRectTransformDimensionsChange("OnRectTransformDimensionsChange", MessageIdentifier::kSendToScripts);

namespace
{
int rectUpdateDepth = 0;
int gRectTransformGlobalTChangeSystem = -1;
int gRectTransformParentHierarchyChangeSystem = -1;
RectTransformSpriteQuery s_SpriteQuery = nullptr;
RectTransformReapplyDrivenProperties s_Reapply = nullptr;

struct DepthScope
{
    DepthScope() { ++rectUpdateDepth; }
    ~DepthScope() { --rectUpdateDepth; }
};

uint64_t GlobalChangeBit()
{
    return gRectTransformGlobalTChangeSystem < 0 ? 0 : uint64_t(1) << gRectTransformGlobalTChangeSystem;
}

void ListBlock(TransformHierarchy* h)
{
    if (h != nullptr)
        if (TransformChangeDispatch* d = GetTransformChangeDispatch())
            d->AddHierarchy(h);
}

void OnParentHierarchyChanged(const TransformHierarchyChangeRecord* records, size_t count)
{
    for (size_t i = 0; i < count; ++i)
    {
        Transform* t = records[i].hierarchy->transformOf[records[i].index];
        if (t != nullptr && t->IsRectTransform())
        {
            DepthScope depth;
            static_cast<RectTransform*>(t)->RefreshRect(true);
        }
    }
}

void OnBeforeParentChanged(void* receiver, int, MessageData&)
{
    (void)receiver;
    RectTransform::UpdateAllRectTransforms();
}

void CallUpdateAllRectTransforms()
{
    RectTransform::UpdateAllRectTransforms();
}
} // namespace

void SetRectTransformSpriteQuery(RectTransformSpriteQuery query)
{
    s_SpriteQuery = query;
}

void SetRectTransformReapplyDrivenProperties(RectTransformReapplyDrivenProperties function)
{
    s_Reapply = function;
}

bool CompareWithinTenULP(float a, float b)
{
    if (std::signbit(a) != std::signbit(b))
        return a == b;
    int32_t ia, ib;
    std::memcpy(&ia, &a, 4);
    std::memcpy(&ib, &b, 4);
    const int64_t diff = int64_t(ia) - int64_t(ib);
    return diff <= 10 && diff >= -10;
}

RectTransform::RectTransform(MemLabelIdentifier label, ObjectCreationMode mode)
    : Transform(label, mode), m_AnchorMin(0.5f, 0.5f), m_AnchorMax(0.5f, 0.5f), m_AnchoredPosition(0, 0),
      m_SizeDelta(100, 100), m_Pivot(0.5f, 0.5f), layoutUpdating(0), needsRectUpdate(1)
{
}

void RectTransform::Reset()
{
    Transform::Reset();
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_AnchoredPosition = Vector2f(0, 0);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    m_Rect = RectTransformRect();
    layoutUpdating = 0;
    needsRectUpdate = 1;
}

void RectTransform::InitializeClass()
{
    TransferNameConversions::Get().Register("RectTransform", "m_Position", "m_AnchoredPosition");
    CreateTransformChangeDispatch();
    CreateTransformHierarchyChangeDispatch();
    if (gRectTransformGlobalTChangeSystem < 0)
        gRectTransformGlobalTChangeSystem =
            TransformChangeDispatchRef().RegisterSystemForType("gRectTransformGlobalTChangeSystem", GetTypeStatic(),
                                                               1u << kTransformChangePosition);
    if (gRectTransformParentHierarchyChangeSystem < 0)
        gRectTransformParentHierarchyChangeSystem = TransformHierarchyChangeDispatchRef().RegisterSystemForType(
            "gRectTransformParentHierarchyChangeSystem", GetTypeStatic(), kHierarchyChangeParent, &OnParentHierarchyChanged);
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PostLateUpdate_UpdateRectTransform] = &CallUpdateAllRectTransforms;
    GetMessageHandler().RegisterMessageCallback(GetTypeStatic(), kBeforeTransformParentChanged, &OnBeforeParentChanged, nullptr);
    InitializeRectTransformAnimationBinding();
}

void RectTransform::CleanupClass()
{
    CleanupRectTransformAnimationBinding();
    PlayerLoopSlotTable& table = GetPlayerLoopSlotTable();
    if (table.callbacks[kPlayerLoop_PostLateUpdate_UpdateRectTransform] == &CallUpdateAllRectTransforms)
        table.callbacks[kPlayerLoop_PostLateUpdate_UpdateRectTransform] = nullptr;
    if (TransformChangeDispatch* d = GetTransformChangeDispatch())
        d->UnregisterSystem(gRectTransformGlobalTChangeSystem);
    if (TransformHierarchyChangeDispatch* hd = GetTransformHierarchyChangeDispatch())
        hd->UnregisterSystem(gRectTransformParentHierarchyChangeSystem);
    gRectTransformGlobalTChangeSystem = -1;
    gRectTransformParentHierarchyChangeSystem = -1;
}

int RectTransform::GetGlobalChangeSystem()
{
    return gRectTransformGlobalTChangeSystem;
}

// ---------------------------------------------------------------------------
// Layout maths.

void RectTransform::ComputeAnchorReferences(Vector2f& minRef, Vector2f& maxRef)
{
    Transform* parent = GetParent();
    if (parent == nullptr || !parent->IsRectTransform())
    {
        minRef = maxRef = Vector2f(0, 0);
        return;
    }
    RectTransform& p = *static_cast<RectTransform*>(parent);
    if (p.needsRectUpdate)
        p.RefreshRect(false);
    const Vector2f c(p.m_Rect.x, p.m_Rect.y);
    const Vector2f s(p.m_Rect.width, p.m_Rect.height);
    minRef = c + Scale(s, m_AnchorMin);
    maxRef = c + Scale(s, m_AnchorMax);
}

Vector2f RectTransform::ComputePivotPosition()
{
    Vector2f minRef, maxRef;
    ComputeAnchorReferences(minRef, maxRef);
    return minRef + m_AnchoredPosition + Scale(maxRef - minRef, m_Pivot);
}

void RectTransform::GetRectInParent(Vector2f& corner, Vector2f& size)
{
    Vector2f minRef, maxRef;
    ComputeAnchorReferences(minRef, maxRef);
    corner = minRef + m_AnchoredPosition - Scale(m_SizeDelta, m_Pivot);
    size = m_SizeDelta + (maxRef - minRef);
}

uint32_t RectTransform::UpdateRectAndPosition()
{
    uint32_t flags = 0;
    const Vector2f pivot = ComputePivotPosition();
    const Vector3f local = GetLocalPosition();
    if (local.x != pivot.x || local.y != pivot.y)
    {
        SetLocalPositionExcluding(Vector3f(pivot.x, pivot.y, local.z), GlobalChangeBit());
        ListBlock(GetHierarchyInternal());
        flags |= 1;
    }
    Vector2f corner, size;
    GetRectInParent(corner, size);
    RectTransformRect r;
    r.x = -size.x * m_Pivot.x;
    r.y = -size.y * m_Pivot.y;
    r.width = size.x;
    r.height = size.y;
    if (r != m_Rect)
    {
        m_Rect = r;
        flags |= 2;
    }
    needsRectUpdate = 0;
    return flags;
}

void RectTransform::RefreshRect(bool sendMessages)
{
    if (!(UpdateRectAndPosition() & 2))
        return;
    for (size_t i = 0; i < GetChildrenCount(); ++i)
        if (GetChild(i).IsRectTransform())
            static_cast<RectTransform&>(GetChild(i)).RefreshRect(sendMessages);
    if (sendMessages)
        if (GameObject* go = GetGameObjectPtr())
        {
            MessageData data;
            go->SendMessage(kRectTransformDimensionsChange, data);
        }
}

void RectTransform::RefreshRect(bool sendMessages, const RectTransformRect& rect)
{
    if (rect == m_Rect)
        return;
    m_Rect = rect;
    for (size_t i = 0; i < GetChildrenCount(); ++i)
        if (GetChild(i).IsRectTransform())
            static_cast<RectTransform&>(GetChild(i)).RefreshRect(sendMessages);
    if (sendMessages)
        if (GameObject* go = GetGameObjectPtr())
        {
            MessageData data;
            go->SendMessage(kRectTransformDimensionsChange, data);
        }
}

void RectTransform::RecomputeAnchoredPosition(bool notify)
{
    Vector3f p = GetLocalPosition();
    if (layoutUpdating)
    {
        const Vector2f pivot = ComputePivotPosition();
        p.x = pivot.x;
        p.y = pivot.y;
        SetLocalPositionExcluding(p, GlobalChangeBit());
        layoutUpdating = 0;
    }
    Vector2f minRef, maxRef;
    ComputeAnchorReferences(minRef, maxRef);
    const Vector2f anchored = Vector2f(p.x, p.y) - (minRef + Scale(maxRef - minRef, m_Pivot));
    if (notify)
        SetAnchoredPosition(anchored);
    else
        m_AnchoredPosition = anchored;
}

void RectTransform::ApplyPendingPositionChanges(bool notify)
{
    if (rectUpdateDepth > 1)
        return;
    TransformAccess a = CompleteFence(*this);
    const uint64_t bit = GlobalChangeBit();
    if (a.hierarchy == nullptr || bit == 0)
        return;
    TransformHierarchy& h = *a.hierarchy;
    int32_t top = int32_t(a.index);
    while (h.parentIndex[top] != -1 && (h.changedMask[h.parentIndex[top]] & bit))
        top = h.parentIndex[top];
    const int32_t n = h.subtreeSize[top];
    int32_t i = top;
    for (int32_t k = 0; k < n && i != -1; ++k, i = h.nextInOrder[i])
    {
        if (!(h.changedMask[i] & bit))
            continue;
        h.changedMask[i] &= ~bit;
        Transform* t = h.transformOf[i];
        if (t != nullptr && t->IsRectTransform())
            static_cast<RectTransform*>(t)->RecomputeAnchoredPosition(notify);
    }
    ListBlock(GetHierarchyInternal());
}

// ---------------------------------------------------------------------------
// Properties.

RectTransformRect RectTransform::GetRect()
{
    DepthScope depth;
    ApplyPendingPositionChanges(true);
    if (needsRectUpdate)
        RefreshRect(false);
    return m_Rect;
}

Vector2f RectTransform::GetAnchoredPosition()
{
    DepthScope depth;
    ApplyPendingPositionChanges(true);
    return m_AnchoredPosition;
}

bool RectTransform::SetProperty(Vector2f& field, const Vector2f& value)
{
    DepthScope depth;
    ApplyPendingPositionChanges(true);
    if (CompareWithinTenULP(field.x, value.x) && CompareWithinTenULP(field.y, value.y))
        return false;
    field = value;
    RefreshRect(true);
    return true;
}

bool RectTransform::SetAnchorMin(const Vector2f& v)
{
    return SetProperty(m_AnchorMin, v);
}
bool RectTransform::SetAnchorMax(const Vector2f& v)
{
    return SetProperty(m_AnchorMax, v);
}
bool RectTransform::SetAnchoredPosition(const Vector2f& v)
{
    return SetProperty(m_AnchoredPosition, v);
}
bool RectTransform::SetSizeDelta(const Vector2f& v)
{
    return SetProperty(m_SizeDelta, v);
}
bool RectTransform::SetPivot(const Vector2f& v)
{
    return SetProperty(m_Pivot, v);
}

void RectTransform::UpdateAllRectTransforms()
{
    TransformChangeDispatch* d = GetTransformChangeDispatch();
    if (d == nullptr || gRectTransformGlobalTChangeSystem < 0)
        return;
    dynamic_array<TransformAccess> changed(kMemTempAlloc);
    d->GetChangedTransforms(gRectTransformGlobalTChangeSystem, changed);
    for (const TransformAccess& a : changed)
    {
        Transform* t = a.hierarchy->transformOf[a.index];
        if (t == nullptr || !t->IsRectTransform())
            continue;
        DepthScope depth;
        static_cast<RectTransform*>(t)->RecomputeAnchoredPosition(true);
        ListBlock(t->GetHierarchyInternal());
    }
}

void RectTransform::SendReapplyDrivenProperties()
{
    const ObjectScriptingHooks& hooks = GetObjectScriptingHooks();
    if (hooks.GetMonoManagerPtr == nullptr || hooks.GetMonoManagerPtr() == nullptr)
        return;
    if (s_Reapply != nullptr)
        s_Reapply(*this);
}

// ---------------------------------------------------------------------------
// Life.

void RectTransform::AwakeFromLoad(AwakeFromLoadMode mode)
{
    Transform::AwakeFromLoad(mode);
    DepthScope depth;
    const int m = int(mode);
    if (m & 8)
        ApplyPendingPositionChanges(true);
    layoutUpdating = 1;
    RefreshRect((m & (1 | 4 | 8)) == 0);
    layoutUpdating = 0;
    if (m == 8 || (m & (1 | 4 | 8)) == 0)
        SendReapplyDrivenProperties();
}

void RectTransform::Deactivate(DeactivateOperation operation)
{
    if (operation == kWillDestroySingleComponentDeactivate)
    {
        MessageData data;
        BroadcastMessage(kRectTransformRemoved, data);
    }
    SendReapplyDrivenProperties();
}

void RectTransform::SmartReset()
{
    Transform::SmartReset();
    FitToSprite();
}

void RectTransform::ResetLayoutToDefaults()
{
    m_AnchorMin = Vector2f(0.5f, 0.5f);
    m_AnchorMax = Vector2f(0.5f, 0.5f);
    m_SizeDelta = Vector2f(100, 100);
    m_Pivot = Vector2f(0.5f, 0.5f);
    needsRectUpdate = 1;
    FitToSprite();
}

void RectTransform::FitToSprite()
{
    GameObject* go = GetGameObjectPtr();
    if (go == nullptr || s_SpriteQuery == nullptr)
        return;
    const RectTransformSpriteInfo info = s_SpriteQuery(*go);
    if (!info.hasSpriteRenderer)
        return;
    if (!info.hasSprite)
    {
        SetSizeDelta(Vector2f(1, 1));
        return;
    }
    const float ppu = info.pixelsPerUnit != 0.0f ? info.pixelsPerUnit : 1.0f;
    const Vector2f size(info.rectSize.x / ppu, info.rectSize.y / ppu);
    SetSizeDelta(size);
    if (size.x != 0.0f && size.y != 0.0f)
        SetPivot(Vector2f(-info.boundsMin.x / size.x, -info.boundsMin.y / size.y));
}

// ---------------------------------------------------------------------------
// World placement across parent changes.

void RectTransform::CaptureWorldPlacement(Vector3f& worldPosition, Vector2f& size)
{
    DepthScope depth;
    ApplyPendingPositionChanges(true);
    const RectTransformRect r = GetRect();
    worldPosition = GetPosition();
    size = Vector2f(r.width, r.height);
}

void RectTransform::RestoreWorldPlacement(const Vector3f& worldPosition, const Vector2f& size, bool notify)
{
    DepthScope depth;
    Vector2f corner, current;
    GetRectInParent(corner, current);
    m_SizeDelta += size - current;
    UpdateRectAndPosition();
    const Transform* space = GetParent() != nullptr ? GetParent() : this;
    const Vector3f delta = space->GetWorldToLocalMatrix().MultiplyVector3(worldPosition - GetPosition());
    m_AnchoredPosition += Vector2f(delta.x, delta.y);
    RefreshRect(notify);
}

void RectTransform::CaptureWorldPlacementForParentChange()
{
    CaptureWorldPlacement(m_CapturedPosition, m_CapturedSize);
}

void RectTransform::RestoreWorldPlacementAfterParentChange()
{
    RestoreWorldPlacement(m_CapturedPosition, m_CapturedSize, true);
}
