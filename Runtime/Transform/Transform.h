#pragma once
// Transform: the placement component every game object owns. The parent and
// the ordered children are object pointers here; the local placement and all
// per-transform bookkeeping live in the tree's TransformHierarchy block while
// the transform has one (the serialized copies below are authoritative only
// without a block and during serialization).
#include <cstdint>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Math/Matrix3x3.h"
#include "Runtime/Math/Matrix4x4.h"
#include "Runtime/Math/Quaternion.h"
#include "Runtime/Math/Vector3.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Transform/TransformHierarchy.h"
#include "Runtime/Transform/TransformScene.h"
#include "Runtime/Utilities/dynamic_array.h"

extern MessageIdentifier kBeforeTransformParentChanged;
extern MessageIdentifier kTransformParentChanged;
extern MessageIdentifier kTransformChildrenChanged;

// Serialized field shapes of the placement.
struct TransformQuaternionField
{
    float x, y, z, w;
    static const char* GetTypeString() { return "Quaternionf"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
        transfer.Transfer(w, "w");
    }
};

struct TransformVector3Field
{
    float x, y, z;
    static const char* GetTypeString() { return "Vector3f"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(x, "x");
        transfer.Transfer(y, "y");
        transfer.Transfer(z, "z");
    }
};

class Transform : public Component
{
    REGISTER_CLASS(Transform);
    DECLARE_OBJECT_SERIALIZE();

public:
    typedef dynamic_array<Transform*> TransformComList;

    Transform(MemLabelIdentifier label, ObjectCreationMode mode);
    ~Transform() override;

    void Reset() override;
    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void MainThreadCleanup() override;

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    static void InitializeClass();
    static void CleanupClass();

    // ---------------------------------------------------------------- tree
    Transform* GetParent() const { return m_Father; }
    size_t GetChildrenCount() const { return m_Children.size(); }
    Transform& GetChild(size_t i) const { return *m_Children[i]; }
    TransformComList& GetChildrenInternal() { return m_Children; }
    const TransformComList& GetChildrenInternal() const { return m_Children; }
    void SetParentInternal(Transform* father) { m_Father = father; }

    TransformAccess GetTransformAccessInternal() const { return m_Access; }
    void SetTransformAccessInternal(TransformAccess a) { m_Access = a; }
    TransformHierarchy* GetHierarchyInternal() const { return m_Access.hierarchy; }

    // Serialized copies (authoritative without a block).
    const Vector3f& GetSerializedLocalPosition() const { return m_LocalPosition; }
    const Quaternionf& GetSerializedLocalRotation() const { return m_LocalRotation; }
    const Vector3f& GetSerializedLocalScale() const { return m_LocalScale; }
    void SetSerializedPlacement(const Vector3f& p, const Quaternionf& q, const Vector3f& s)
    {
        m_LocalPosition = p;
        m_LocalRotation = q;
        m_LocalScale = s;
    }
    // Block -> serialized fields, and back (placement and scale class, no marks).
    void CopyPlacementFromHierarchy();
    void CopyPlacementToHierarchy();

    // ---------------------------------------------------------------- reading
    Vector3f GetLocalPosition() const;
    Quaternionf GetLocalRotation() const;
    Vector3f GetLocalScale() const;
    Vector3f GetPosition() const;
    Quaternionf GetRotation() const;
    void GetPositionAndRotation(Vector3f& position, Quaternionf& rotation) const;
    Matrix3x3f GetWorldScaleMatrix() const;
    Vector3f GetLossyScale() const;
    Matrix4x4f GetLocalToWorldMatrix() const;
    TransformAccess GetLocalToWorldMatrix(Matrix4x4f& out) const;
    Matrix4x4f GetWorldToLocalMatrix() const;
    Matrix4x4f GetLocalToWorldMatrixNoScale() const;
    Matrix4x4f GetWorldToLocalMatrixNoScale() const;
    Vector3f TransformPoint(const Vector3f& p) const;
    Vector3f TransformVector(const Vector3f& v) const;
    Vector3f TransformDirection(const Vector3f& d) const;
    Vector3f InverseTransformPoint(const Vector3f& p) const;
    Vector3f InverseTransformVector(const Vector3f& v) const;
    Vector3f InverseTransformDirection(const Vector3f& d) const;
    Vector3f GetLocalEulerAngles(int rotationOrder = 4) const;

    // ---------------------------------------------------------------- writing
    TransformAccess SetLocalPosition(const Vector3f& p);
    TransformAccess SetPosition(const Vector3f& p);
    TransformAccess SetLocalRotation(const Quaternionf& q);
    TransformAccess SetRotation(const Quaternionf& q);
    TransformAccess SetLocalScale(const Vector3f& s);
    TransformAccess SetLocalEulerAngles(const Vector3f& degrees, int rotationOrder = 4);
    TransformAccess SetPositionAndRotation(const Vector3f& p, const Quaternionf& q);
    TransformAccess SetPositionForLocalPoint(const Vector3f& worldTarget, const Vector3f& localPoint);
    TransformAccess SetPositionUnlisted(const Vector3f& p);
    TransformAccess SetRotationUnlisted(const Quaternionf& q);
    TransformAccess SetLocalPositionExcluding(const Vector3f& p, uint64_t excludedSystems);
    TransformAccess SetLocalPositionAdding(const Vector3f& p, uint64_t addedSystems);
    TransformAccess SetLocalRotationAdding(const Quaternionf& q, uint64_t addedSystems);
    TransformAccess SetLocalScaleAdding(const Vector3f& s, uint64_t addedSystems);
    TransformAccess RotateAroundLocal(const Vector3f& axis, float radians);
    bool RotateAround(const Vector3f& worldAxis, float radians);
    TransformAccess LookAt(const Vector3f& worldTarget, const Vector3f& worldUp);

    // ---------------------------------------------------------------- parenting
    bool SetParent(Transform* newParent, bool worldPositionStays = true);
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling() { SetSiblingIndex(0x7FFFFFFF); }
    int GetSiblingIndex() const;
    void DetachChildren();
    Transform& GetRoot();
    SceneHandle GetScene() const;
    bool IsChildOf(const Transform& other) const;
    int GetDepth() const;
    Transform* FindChildByName(const char* name);
    void BroadcastMessage(const MessageIdentifier& message, MessageData& data);
    void DetachForRemoval();

    // Scene root list membership.
    TransformSceneNode& GetSceneRootNode() { return m_SceneRootNode; }
    SceneHandle GetSceneHandleInternal() const { return m_SceneHandle; }
    void SetSceneHandleInternal(SceneHandle s) { m_SceneHandle = s; }
    bool IsInSceneRootList() const { return m_SceneRootNode.IsInList(); }

    // Hook points for the rectangle layout (RectTransform overrides them).
    virtual bool IsRectTransform() const { return false; }
    virtual void CaptureWorldPlacementForParentChange() {}
    virtual void RestoreWorldPlacementAfterParentChange() {}
    // The last object operation: RectTransform restores its layout defaults.
    virtual void ResetLayoutToDefaults() {}

    // Marks self with `self` and descendants with `descendants` (each AND the
    // entry's interest), absorbing into anyChanged.
    static void MarkChanged(TransformHierarchy& h, int32_t index, uint64_t self, uint64_t descendants);

private:
    // Load repairs: whether the parent lists this transform, and dropping
    // the parent's broken or repeated child links.
    bool IsListedBy(const Transform& parent) const;
    void RepairChildLinks();

    friend void RebuildHierarchy(Transform&);
    friend void DismantleHierarchy(Transform&);

    TransformAccess m_Access;
    Quaternionf m_LocalRotation;
    Vector3f m_LocalPosition;
    Vector3f m_LocalScale;
    TransformComList m_Children;
    Transform* m_Father;
    TransformSceneNode m_SceneRootNode;
    SceneHandle m_SceneHandle;
    // The number of the last repair of the parent's child list that met this
    // transform in it: a second meeting in one repair is a repeated link.
    uint32_t m_LinkCheckStamp = 0;
};

// SetWorldPose: stores the local position, rotation and scale that reproduce
// the given world values and marks the changes; answers the changed kinds
// (bit 0 position, bit 1 rotation, bit 2 scale).
uint32_t SetWorldPose(TransformHierarchy& h, int32_t index, const Vector3f& worldPosition, const Quaternionf& worldRotation,
                      const Matrix3x3f& worldRotationScale);

// Vector maths shared by the transform units.
namespace TransformMath
{
Vector3f Rotate(const Quaternionf& q, const Vector3f& v);
Quaternionf NormalizeSafe(const Quaternionf& q);
Vector3f ReciprocalScale(const Vector3f& s);
Vector3f SignOf(const Vector3f& s); // sign-bit signs (-0 negative)
float FastSin(float radians);
float FastCos(float radians);
Quaternionf EulerToQuaternion(const Vector3f& degrees, int order);
} // namespace TransformMath

// ---------------------------------------------------------------------------

template<class TransferFunction>
void Transform::Transfer(TransferFunction& transfer)
{
    Component::Transfer(transfer);
    if (transfer.IsWriting() && m_Access.hierarchy != nullptr)
        CopyPlacementFromHierarchy();

    TransformQuaternionField q{m_LocalRotation.x, m_LocalRotation.y, m_LocalRotation.z, m_LocalRotation.w};
    TransformVector3Field p{m_LocalPosition.x, m_LocalPosition.y, m_LocalPosition.z};
    TransformVector3Field s{m_LocalScale.x, m_LocalScale.y, m_LocalScale.z};
    transfer.Transfer(q, "m_LocalRotation", kTransferUsingFlowMappingStyle);
    transfer.Transfer(p, "m_LocalPosition", kTransferUsingFlowMappingStyle);
    transfer.Transfer(s, "m_LocalScale", kTransferUsingFlowMappingStyle);
    if (transfer.IsReading())
    {
        m_LocalRotation = Quaternionf(q.x, q.y, q.z, q.w);
        m_LocalPosition = Vector3f(p.x, p.y, p.z);
        m_LocalScale = Vector3f(s.x, s.y, s.z);
    }

    if (!(transfer.GetFlags() & kIgnoreGameObjectComponentLinks))
    {
        dynamic_array<PPtr<Transform>> children(kMemTempAlloc);
        children.reserve(m_Children.size());
        for (Transform* c : m_Children)
            children.push_back(PPtr<Transform>(c));
        transfer.Transfer(children, "m_Children", kHideInEditorMask | kStrongPPtrMask);
        transfer.Align();
        PPtr<Transform> father(m_Father);
        transfer.Transfer(father, "m_Father", kHideInEditorMask);
        if (transfer.IsReading() || transfer.IsRemapPPtrTransfer())
        {
            m_Children.clear();
            m_Children.reserve(children.size());
            for (auto& c : children)
                m_Children.push_back(ResolveObjectLink(c, transfer));
            m_Father = ResolveObjectLink(father, transfer);
        }
    }

    if (transfer.IsReading() && m_Access.hierarchy != nullptr)
        CopyPlacementToHierarchy();
}
