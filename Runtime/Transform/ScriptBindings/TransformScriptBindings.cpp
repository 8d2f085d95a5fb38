// Internal calls of the script-side Transform and RectTransform classes (and
// the game-object calls that are transform lookups: Find and the scene).
// Structures travel by address: script Vector3, Quaternion, Matrix4x4,
// Vector2 and Rect have the engine's layouts and are copied as they are.
#include <cstring>

#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ManagedStringArgument.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Transform/RectTransform.h"
#include "Runtime/Transform/Transform.h"
#include "Runtime/Transform/TransformScripting.h"

static_assert(sizeof(Vector3f) == 12 && sizeof(Quaternionf) == 16 && sizeof(Matrix4x4f) == 64 && sizeof(Vector2f) == 8 &&
                  sizeof(RectTransformRect) == 16,
              "engine structures have the script layouts");

namespace
{
Transform& Self(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<Transform>(self);
}

RectTransform& RectSelf(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<RectTransform>(self);
}

ScriptingObjectPtr Wrap(::Object* object)
{
    return Scripting::GetOrCreateScriptingWrapper(object);
}
} // namespace

namespace ScriptBindings::QueltEngine
{
namespace Transform
{
void get_position_Injected(ScriptingObjectPtr self, Vector3f* ret) { *ret = Self(self).GetPosition(); }
void set_position_Injected(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetPosition(*value); }
void get_localPosition_Injected(ScriptingObjectPtr self, Vector3f* ret) { *ret = Self(self).GetLocalPosition(); }
void set_localPosition_Injected(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalPosition(*value); }
void GetLocalEulerAngles_Injected(ScriptingObjectPtr self, int32_t order, Vector3f* ret) { *ret = Self(self).GetLocalEulerAngles(order); }
void SetLocalEulerAngles_Injected(ScriptingObjectPtr self, const Vector3f* euler, int32_t order)
{
    Self(self).SetLocalEulerAngles(*euler, order);
}
void SetLocalEulerHint_Injected(ScriptingObjectPtr, const Vector3f*) {}
void get_rotation_Injected(ScriptingObjectPtr self, Quaternionf* ret) { *ret = Self(self).GetRotation(); }
void set_rotation_Injected(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetRotation(*value); }
void get_localRotation_Injected(ScriptingObjectPtr self, Quaternionf* ret) { *ret = Self(self).GetLocalRotation(); }
void set_localRotation_Injected(ScriptingObjectPtr self, const Quaternionf* value) { Self(self).SetLocalRotation(*value); }
int32_t GetRotationOrderInternal(ScriptingObjectPtr) { return 0; }
void SetRotationOrderInternal(ScriptingObjectPtr, int32_t) {}
void get_localScale_Injected(ScriptingObjectPtr self, Vector3f* ret) { *ret = Self(self).GetLocalScale(); }
void set_localScale_Injected(ScriptingObjectPtr self, const Vector3f* value) { Self(self).SetLocalScale(*value); }
ScriptingObjectPtr GetParent(ScriptingObjectPtr self) { return Wrap(Self(self).GetParent()); }
// A null or destroyed parent means none.
void SetParent(ScriptingObjectPtr self, ScriptingObjectPtr parent, bool worldPositionStays)
{
    ::Transform& t = Self(self);
    t.SetParent(Scripting::GetNativeFromWrapper<::Transform>(parent), worldPositionStays);
}
void get_worldToLocalMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* ret) { *ret = Self(self).GetWorldToLocalMatrix(); }
void get_localToWorldMatrix_Injected(ScriptingObjectPtr self, Matrix4x4f* ret) { *ret = Self(self).GetLocalToWorldMatrix(); }
void SetPositionAndRotation_Injected(ScriptingObjectPtr self, const Vector3f* position, const Quaternionf* rotation)
{
    Self(self).SetPositionAndRotation(*position, *rotation);
}
void RotateAround_Injected(ScriptingObjectPtr self, const Vector3f* axis, float radians) { Self(self).RotateAround(*axis, radians); }
void RotateAroundLocal_Injected(ScriptingObjectPtr self, const Vector3f* axis, float radians)
{
    Self(self).RotateAroundLocal(*axis, radians);
}
void Internal_LookAt_Injected(ScriptingObjectPtr self, const Vector3f* target, const Vector3f* up) { Self(self).LookAt(*target, *up); }
void TransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* v, Vector3f* ret) { *ret = Self(self).TransformDirection(*v); }
void InverseTransformDirection_Injected(ScriptingObjectPtr self, const Vector3f* v, Vector3f* ret)
{
    *ret = Self(self).InverseTransformDirection(*v);
}
void TransformVector_Injected(ScriptingObjectPtr self, const Vector3f* v, Vector3f* ret) { *ret = Self(self).TransformVector(*v); }
void InverseTransformVector_Injected(ScriptingObjectPtr self, const Vector3f* v, Vector3f* ret)
{
    *ret = Self(self).InverseTransformVector(*v);
}
void TransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* v, Vector3f* ret) { *ret = Self(self).TransformPoint(*v); }
void InverseTransformPoint_Injected(ScriptingObjectPtr self, const Vector3f* v, Vector3f* ret)
{
    *ret = Self(self).InverseTransformPoint(*v);
}
ScriptingObjectPtr GetRoot(ScriptingObjectPtr self) { return Wrap(&Self(self).GetRoot()); }
int32_t get_childCount(ScriptingObjectPtr self) { return static_cast<int32_t>(Self(self).GetChildrenCount()); }
// Children leave in sibling order, each keeping its world pose; a refusal stops.
void DetachChildren(ScriptingObjectPtr self)
{
    ::Transform& t = Self(self);
    while (t.GetChildrenCount() != 0)
        if (!t.GetChild(0).SetParent(nullptr, true))
            break;
}
void SetAsFirstSibling(ScriptingObjectPtr self) { Self(self).SetAsFirstSibling(); }
void SetAsLastSibling(ScriptingObjectPtr self) { Self(self).SetAsLastSibling(); }
void SetSiblingIndex(ScriptingObjectPtr self, int32_t index) { Self(self).SetSiblingIndex(index); }
int32_t GetSiblingIndex(ScriptingObjectPtr self) { return Self(self).GetSiblingIndex(); }
ScriptingObjectPtr FindRelativeTransformWithPath(ScriptingObjectPtr transform, ScriptingStringPtr path, bool isActiveOnly)
{
    ::Transform& t = Self(transform);
    ManagedStringArgument text(path);
    if (!text.HasValue())
        return nullptr;
    return Wrap(::FindRelativeTransformWithPath(t, text.ToNative().c_str(), isActiveOnly));
}
void SendTransformChangedScale(ScriptingObjectPtr) {}
void get_lossyScale_Injected(ScriptingObjectPtr self, Vector3f* ret) { *ret = Self(self).GetLossyScale(); }
bool IsChildOf(ScriptingObjectPtr self, ScriptingObjectPtr parent)
{
    ::Transform& t = Self(self);
    ::Transform* p = Scripting::GetNativeFromWrapper<::Transform>(parent);
    if (p == nullptr)
        Scripting::RaiseArgumentNullException("parent");
    return t.IsChildOf(*p);
}
bool get_hasChanged(ScriptingObjectPtr self) { return TransformScripting::GetHasChanged(Self(self)); }
void set_hasChanged(ScriptingObjectPtr self, bool value) { TransformScripting::SetHasChanged(Self(self), value); }
// The index is checked before the lookup; out of range raises after the call has cleaned up.
ScriptingObjectPtr GetChild(ScriptingObjectPtr self, int32_t index)
{
    ::Transform& t = Self(self);
    ScriptingExceptionPtr exception = nullptr;
    ::Transform* child = nullptr;
    if (index < 0 || static_cast<size_t>(index) >= t.GetChildrenCount())
        exception = Scripting::CreateQueltException("Transform child out of bounds");
    else
        child = &t.GetChild(static_cast<size_t>(index));
    if (exception != nullptr)
        Scripting::RaiseManagedException(exception);
    return Wrap(child);
}
int32_t internal_getHierarchyCapacity(ScriptingObjectPtr self) { return TransformScripting::GetHierarchyCapacity(Self(self)); }
void internal_setHierarchyCapacity(ScriptingObjectPtr self, int32_t capacity) { TransformScripting::SetHierarchyCapacity(Self(self), capacity); }
int32_t internal_getHierarchyCount(ScriptingObjectPtr self) { return TransformScripting::GetHierarchyCount(Self(self)); }
bool IsNonUniformScaleTransform(ScriptingObjectPtr) { return false; }
} // namespace Transform

namespace RectTransform
{
void get_rect_Injected(ScriptingObjectPtr self, RectTransformRect* ret) { *ret = RectSelf(self).GetRect(); }
void get_anchorMin_Injected(ScriptingObjectPtr self, Vector2f* ret) { *ret = RectSelf(self).GetAnchorMin(); }
void set_anchorMin_Injected(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetAnchorMin(*value); }
void get_anchorMax_Injected(ScriptingObjectPtr self, Vector2f* ret) { *ret = RectSelf(self).GetAnchorMax(); }
void set_anchorMax_Injected(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetAnchorMax(*value); }
void get_anchoredPosition_Injected(ScriptingObjectPtr self, Vector2f* ret) { *ret = RectSelf(self).GetAnchoredPosition(); }
void set_anchoredPosition_Injected(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetAnchoredPosition(*value); }
void get_sizeDelta_Injected(ScriptingObjectPtr self, Vector2f* ret) { *ret = RectSelf(self).GetSizeDelta(); }
void set_sizeDelta_Injected(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetSizeDelta(*value); }
void get_pivot_Injected(ScriptingObjectPtr self, Vector2f* ret) { *ret = RectSelf(self).GetPivot(); }
void set_pivot_Injected(ScriptingObjectPtr self, const Vector2f* value) { RectSelf(self).SetPivot(*value); }
ScriptingObjectPtr get_drivenByObject(ScriptingObjectPtr self) { return Wrap(RectSelf(self).GetDrivenByObject()); }
void set_drivenByObject(ScriptingObjectPtr self, ScriptingObjectPtr) { RectSelf(self); }
int32_t get_drivenProperties(ScriptingObjectPtr self) { return RectSelf(self).GetDrivenProperties(); }
void set_drivenProperties(ScriptingObjectPtr self, int32_t) { RectSelf(self); }
void ForceUpdateRectTransforms(ScriptingObjectPtr self)
{
    RectSelf(self);
    ::RectTransform::UpdateAllRectTransforms();
}
} // namespace RectTransform

namespace GameObject
{
ScriptingObjectPtr Find(ScriptingStringPtr name)
{
    ManagedStringArgument text(name);
    ::Transform* t = FindGameObjectByPath(text.ToNative().c_str());
    return t != nullptr ? Wrap(t->GetGameObjectPtr()) : nullptr;
}

void get_scene_Injected(ScriptingObjectPtr self, int32_t* ret)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    ::Transform* t = go.QueryComponent<::Transform>();
    *ret = t != nullptr ? t->GetScene() : 0;
}
} // namespace GameObject
} // namespace ScriptBindings::QueltEngine

namespace SB = ScriptBindings::QueltEngine;
#define TRANSFORM_CALL(NAME) QUELT_INTERNAL_CALL("QueltEngine.Transform::" #NAME, &SB::Transform::NAME)
#define RECT_CALL(NAME) QUELT_INTERNAL_CALL("QueltEngine.RectTransform::" #NAME, &SB::RectTransform::NAME)
TRANSFORM_CALL(get_position_Injected);
TRANSFORM_CALL(set_position_Injected);
TRANSFORM_CALL(get_localPosition_Injected);
TRANSFORM_CALL(set_localPosition_Injected);
TRANSFORM_CALL(GetLocalEulerAngles_Injected);
TRANSFORM_CALL(SetLocalEulerAngles_Injected);
TRANSFORM_CALL(SetLocalEulerHint_Injected);
TRANSFORM_CALL(get_rotation_Injected);
TRANSFORM_CALL(set_rotation_Injected);
TRANSFORM_CALL(get_localRotation_Injected);
TRANSFORM_CALL(set_localRotation_Injected);
TRANSFORM_CALL(GetRotationOrderInternal);
TRANSFORM_CALL(SetRotationOrderInternal);
TRANSFORM_CALL(get_localScale_Injected);
TRANSFORM_CALL(set_localScale_Injected);
TRANSFORM_CALL(GetParent);
TRANSFORM_CALL(SetParent);
TRANSFORM_CALL(get_worldToLocalMatrix_Injected);
TRANSFORM_CALL(get_localToWorldMatrix_Injected);
TRANSFORM_CALL(SetPositionAndRotation_Injected);
QUELT_INTERNAL_CALL("QueltEngine.Transform::RotateAroundInternal_Injected", &SB::Transform::RotateAround_Injected);
TRANSFORM_CALL(RotateAround_Injected);
TRANSFORM_CALL(RotateAroundLocal_Injected);
TRANSFORM_CALL(Internal_LookAt_Injected);
TRANSFORM_CALL(TransformDirection_Injected);
TRANSFORM_CALL(InverseTransformDirection_Injected);
TRANSFORM_CALL(TransformVector_Injected);
TRANSFORM_CALL(InverseTransformVector_Injected);
TRANSFORM_CALL(TransformPoint_Injected);
TRANSFORM_CALL(InverseTransformPoint_Injected);
TRANSFORM_CALL(GetRoot);
TRANSFORM_CALL(get_childCount);
QUELT_INTERNAL_CALL("QueltEngine.Transform::GetChildCount", &SB::Transform::get_childCount);
TRANSFORM_CALL(DetachChildren);
TRANSFORM_CALL(SetAsFirstSibling);
TRANSFORM_CALL(SetAsLastSibling);
TRANSFORM_CALL(SetSiblingIndex);
TRANSFORM_CALL(GetSiblingIndex);
TRANSFORM_CALL(FindRelativeTransformWithPath);
TRANSFORM_CALL(SendTransformChangedScale);
TRANSFORM_CALL(get_lossyScale_Injected);
TRANSFORM_CALL(IsChildOf);
TRANSFORM_CALL(get_hasChanged);
TRANSFORM_CALL(set_hasChanged);
TRANSFORM_CALL(GetChild);
TRANSFORM_CALL(internal_getHierarchyCapacity);
TRANSFORM_CALL(internal_setHierarchyCapacity);
TRANSFORM_CALL(internal_getHierarchyCount);
TRANSFORM_CALL(IsNonUniformScaleTransform);
RECT_CALL(get_rect_Injected);
RECT_CALL(get_anchorMin_Injected);
RECT_CALL(set_anchorMin_Injected);
RECT_CALL(get_anchorMax_Injected);
RECT_CALL(set_anchorMax_Injected);
RECT_CALL(get_anchoredPosition_Injected);
RECT_CALL(set_anchoredPosition_Injected);
RECT_CALL(get_sizeDelta_Injected);
RECT_CALL(set_sizeDelta_Injected);
RECT_CALL(get_pivot_Injected);
RECT_CALL(set_pivot_Injected);
RECT_CALL(get_drivenByObject);
RECT_CALL(set_drivenByObject);
RECT_CALL(get_drivenProperties);
RECT_CALL(set_drivenProperties);
RECT_CALL(ForceUpdateRectTransforms);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::Find", &SB::GameObject::Find);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_scene_Injected", &SB::GameObject::get_scene_Injected);
