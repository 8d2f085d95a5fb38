#pragma once
// RectTransform: the Transform of user-interface objects. Besides the
// placement it holds a rectangle defined relative to the parent's rectangle
// by two anchors, an anchored position, a size delta and a pivot, and keeps
// rectangle and local position consistent both ways: setting a rectangle
// property moves the transform, and moving the transform through the plain
// Transform operations is folded back into the anchored position (lazily,
// when a rectangle property is next read or at the "UpdateRectTransform"
// step of the frame).
#include "Runtime/Math/Vector2.h"
#include "Runtime/Serialize/MathSerializeTraits.h"
#include "Runtime/Transform/Transform.h"

extern MessageIdentifier kRectTransformRemoved;
extern MessageIdentifier kRectTransformDimensionsChange;

struct RectTransformRect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectTransformRect& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
    bool operator!=(const RectTransformRect& o) const { return !(*this == o); }
};

// What fitting to a sprite reads of the game object's sprite renderer. The
// sprite renderer module installs the query; without it nothing is fitted.
struct RectTransformSpriteInfo
{
    bool hasSpriteRenderer = false;
    bool hasSprite = false;
    Vector2f rectSize;        // sprite rectangle in pixels
    float pixelsPerUnit = 100.0f;
    Vector2f boundsMin;       // minimum corner of the sprite's bounds
};
typedef RectTransformSpriteInfo (*RectTransformSpriteQuery)(GameObject& go);
void SetRectTransformSpriteQuery(RectTransformSpriteQuery query);

// The script-side "SendReapplyDrivenProperties" call; the script bridge
// installs it (nothing is called without a script manager).
typedef void (*RectTransformReapplyDrivenProperties)(class RectTransform& rect);
void SetRectTransformReapplyDrivenProperties(RectTransformReapplyDrivenProperties function);

class RectTransform : public Transform
{
    REGISTER_CLASS(RectTransform);
    DECLARE_OBJECT_SERIALIZE();

public:
    RectTransform(MemLabelIdentifier label, ObjectCreationMode mode);

    void Reset() override;
    void SmartReset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void Deactivate(DeactivateOperation operation) override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    bool IsRectTransform() const override { return true; }
    void CaptureWorldPlacementForParentChange() override;
    void RestoreWorldPlacementAfterParentChange() override;
    void ResetLayoutToDefaults() override;

    RectTransformRect GetRect();
    bool SetAnchorMin(const Vector2f& v);
    bool SetAnchorMax(const Vector2f& v);
    bool SetAnchoredPosition(const Vector2f& v);
    bool SetSizeDelta(const Vector2f& v);
    bool SetPivot(const Vector2f& v);
    Vector2f GetAnchoredPosition();
    const Vector2f& GetAnchorMin() const { return m_AnchorMin; }
    const Vector2f& GetAnchorMax() const { return m_AnchorMax; }
    const Vector2f& GetSizeDelta() const { return m_SizeDelta; }
    const Vector2f& GetPivot() const { return m_Pivot; }
    bool GetNeedsRectUpdate() const { return needsRectUpdate != 0; }

    // Driven properties are not tracked at run time.
    Object* GetDrivenByObject() const { return nullptr; }
    int GetDrivenProperties() const { return 0; }
    void SetDrivenByObject(Object*) {}
    void SetDrivenProperties(int) {}

    void SendReapplyDrivenProperties();
    void CaptureWorldPlacement(Vector3f& worldPosition, Vector2f& size);
    void RestoreWorldPlacement(const Vector3f& worldPosition, const Vector2f& size, bool notify);
    // Clears the layout state before a clone is placed by position and rotation.
    void ResetLayoutState() { layoutUpdating = 0; needsRectUpdate = 1; }

    void RefreshRect(bool sendMessages);
    void RefreshRect(bool sendMessages, const RectTransformRect& rect);
    void RecomputeAnchoredPosition(bool notify);
    void ApplyPendingPositionChanges(bool notify);
    void FitToSprite();

    // Every RectTransform that moved through the Transform operations folds
    // its move into the anchored position ("UpdateRectTransform" step).
    static void UpdateAllRectTransforms();
    static int GetGlobalChangeSystem();

private:
    void ComputeAnchorReferences(Vector2f& minRef, Vector2f& maxRef);
    Vector2f ComputePivotPosition();
    void GetRectInParent(Vector2f& corner, Vector2f& size);
    uint32_t UpdateRectAndPosition();
    bool SetProperty(Vector2f& field, const Vector2f& value);

    RectTransformRect m_Rect;
    Vector2f m_AnchorMin;
    Vector2f m_AnchorMax;
    Vector2f m_AnchoredPosition;
    Vector2f m_SizeDelta;
    Vector2f m_Pivot;
    uint8_t layoutUpdating;
    uint8_t needsRectUpdate;
    // Recorded by a keep-world parent change.
    Vector3f m_CapturedPosition;
    Vector2f m_CapturedSize;
};

// Equality within 10 units in the last place; components of different sign
// compare exactly (+0 equals -0).
bool CompareWithinTenULP(float a, float b);

template<class TransferFunction>
void RectTransform::Transfer(TransferFunction& transfer)
{
    Transform::Transfer(transfer);
    transfer.Transfer(m_AnchorMin, "m_AnchorMin", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_AnchorMax, "m_AnchorMax", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_AnchoredPosition, "m_AnchoredPosition", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_SizeDelta, "m_SizeDelta", kTransferUsingFlowMappingStyle);
    transfer.Transfer(m_Pivot, "m_Pivot", kTransferUsingFlowMappingStyle);
    if (transfer.IsReading())
        needsRectUpdate = 1;
}
