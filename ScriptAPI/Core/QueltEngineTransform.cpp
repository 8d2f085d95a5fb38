// Script-side Transform and RectTransform: every member is one internal call,
// structures passed by address ("_Injected") and copied in and out here.
#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
constexpr float kDegToRad = 0.017453292f;
constexpr const char* kParentWarning =
    "Parent of RectTransform is being set with parent property. Consider using the SetParent method instead, with the "
    "worldPositionStays argument set to false. This will retain local orientation and scale rather than world orientation and scale, "
    "which can prevent common UI scaling issues.";

template<class R>
R GetInjected(Transform* self, void (*call)(Transform*, R*))
{
    R value{};
    call(self, &value);
    return value;
}
} // namespace

#define TRANSFORM_ICALL(TYPE, SIGNATURE) QUELT_SCRIPT_ICALL(TYPE, "QueltEngine.Transform::" SIGNATURE)

Vector3 Transform::get_position()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "get_position_Injected(QueltEngine.Vector3&)"));
}
void Transform::set_position(Vector3 value)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "set_position_Injected(QueltEngine.Vector3&)")(this, &value);
}
Vector3 Transform::get_localPosition()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "get_localPosition_Injected(QueltEngine.Vector3&)"));
}
void Transform::set_localPosition(Vector3 value)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "set_localPosition_Injected(QueltEngine.Vector3&)")(this, &value);
}
Quaternion Transform::get_rotation()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Quaternion*), "get_rotation_Injected(QueltEngine.Quaternion&)"));
}
void Transform::set_rotation(Quaternion value)
{
    TRANSFORM_ICALL(void (*)(Transform*, Quaternion*), "set_rotation_Injected(QueltEngine.Quaternion&)")(this, &value);
}
Quaternion Transform::get_localRotation()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Quaternion*), "get_localRotation_Injected(QueltEngine.Quaternion&)"));
}
void Transform::set_localRotation(Quaternion value)
{
    TRANSFORM_ICALL(void (*)(Transform*, Quaternion*), "set_localRotation_Injected(QueltEngine.Quaternion&)")(this, &value);
}
Vector3 Transform::get_localScale()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "get_localScale_Injected(QueltEngine.Vector3&)"));
}
void Transform::set_localScale(Vector3 value)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "set_localScale_Injected(QueltEngine.Vector3&)")(this, &value);
}
Vector3 Transform::get_lossyScale()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Vector3*), "get_lossyScale_Injected(QueltEngine.Vector3&)"));
}
Vector3 Transform::get_localEulerAngles()
{
    Vector3 value{};
    TRANSFORM_ICALL(void (*)(Transform*, int32_t, Vector3*), "GetLocalEulerAngles_Injected(QueltEngine.RotationOrder,QueltEngine.Vector3&)")(
        this, 4, &value);
    return value;
}
void Transform::set_localEulerAngles(Vector3 value)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*, int32_t), "SetLocalEulerAngles_Injected(QueltEngine.Vector3&,QueltEngine.RotationOrder)")(
        this, &value, 4);
}
Matrix4x4 Transform::get_localToWorldMatrix()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Matrix4x4*), "get_localToWorldMatrix_Injected(QueltEngine.Matrix4x4&)"));
}
Matrix4x4 Transform::get_worldToLocalMatrix()
{
    return GetInjected(this, TRANSFORM_ICALL(void (*)(Transform*, Matrix4x4*), "get_worldToLocalMatrix_Injected(QueltEngine.Matrix4x4&)"));
}
Transform* Transform::get_parent()
{
    return TRANSFORM_ICALL(Transform* (*)(Transform*), "GetParent()")(this);
}
void Transform::set_parent(Transform* value)
{
    // The property keeps the world position; a layout element usually wants its local values kept.
    if (klass == sr::ClassOf<RectTransform>::Get())
        Debug::LogWarningContext(sr::NewStringUtf8(kParentWarning, __builtin_strlen(kParentWarning)), this);
    SetParent(value, true);
}
void Transform::SetParent(Transform* parent, bool worldPositionStays)
{
    TRANSFORM_ICALL(void (*)(Transform*, Transform*, bool), "SetParent(QueltEngine.Transform,System.Boolean)")(this, parent, worldPositionStays);
}
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Quaternion*), "SetPositionAndRotation_Injected(QueltEngine.Vector3&,QueltEngine.Quaternion&)")(
        this, &position, &rotation);
}
Transform* Transform::get_root()
{
    return TRANSFORM_ICALL(Transform* (*)(Transform*), "GetRoot()")(this);
}
int32_t Transform::get_childCount()
{
    return TRANSFORM_ICALL(int32_t (*)(Transform*), "get_childCount()")(this);
}
Transform* Transform::GetChild(int32_t index)
{
    return TRANSFORM_ICALL(Transform* (*)(Transform*, int32_t), "GetChild(System.Int32)")(this, index);
}
void Transform::DetachChildren()
{
    TRANSFORM_ICALL(void (*)(Transform*), "DetachChildren()")(this);
}
void Transform::SetAsFirstSibling()
{
    TRANSFORM_ICALL(void (*)(Transform*), "SetAsFirstSibling()")(this);
}
void Transform::SetAsLastSibling()
{
    TRANSFORM_ICALL(void (*)(Transform*), "SetAsLastSibling()")(this);
}
void Transform::SetSiblingIndex(int32_t index)
{
    TRANSFORM_ICALL(void (*)(Transform*, int32_t), "SetSiblingIndex(System.Int32)")(this, index);
}
int32_t Transform::GetSiblingIndex()
{
    return TRANSFORM_ICALL(int32_t (*)(Transform*), "GetSiblingIndex()")(this);
}
Transform* Transform::Find(String* name)
{
    if (name == nullptr)
        sr::Throw("System", "ArgumentNullException", "Name cannot be null");
    return TRANSFORM_ICALL(Transform* (*)(Transform*, String*, bool),
                           "FindRelativeTransformWithPath(QueltEngine.Transform,System.String,System.Boolean)")(this, name, false);
}
bool Transform::IsChildOf(Transform* parent)
{
    return TRANSFORM_ICALL(bool (*)(Transform*, Transform*), "IsChildOf(QueltEngine.Transform)")(this, parent);
}
bool Transform::get_hasChanged()
{
    return TRANSFORM_ICALL(bool (*)(Transform*), "get_hasChanged()")(this);
}
void Transform::set_hasChanged(bool value)
{
    TRANSFORM_ICALL(void (*)(Transform*, bool), "set_hasChanged(System.Boolean)")(this, value);
}
int32_t Transform::get_hierarchyCapacity()
{
    return TRANSFORM_ICALL(int32_t (*)(Transform*), "internal_getHierarchyCapacity()")(this);
}
void Transform::set_hierarchyCapacity(int32_t value)
{
    TRANSFORM_ICALL(void (*)(Transform*, int32_t), "internal_setHierarchyCapacity(System.Int32)")(this, value);
}
int32_t Transform::get_hierarchyCount()
{
    return TRANSFORM_ICALL(int32_t (*)(Transform*), "internal_getHierarchyCount()")(this);
}

namespace {
Vector3 Convert(Transform* self, Vector3 in, void (*call)(Transform*, Vector3*, Vector3*))
{
    Vector3 out{};
    call(self, &in, &out);
    return out;
}
} // namespace

Vector3 Transform::TransformPoint(Vector3 position)
{
    return Convert(this, position, TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*), "TransformPoint_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)"));
}
Vector3 Transform::InverseTransformPoint(Vector3 position)
{
    return Convert(this, position,
                   TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*), "InverseTransformPoint_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)"));
}
Vector3 Transform::TransformDirection(Vector3 direction)
{
    return Convert(this, direction,
                   TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*), "TransformDirection_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)"));
}
Vector3 Transform::InverseTransformDirection(Vector3 direction)
{
    return Convert(this, direction,
                   TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*),
                                   "InverseTransformDirection_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)"));
}
Vector3 Transform::TransformVector(Vector3 vector)
{
    return Convert(this, vector,
                   TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*), "TransformVector_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)"));
}
Vector3 Transform::InverseTransformVector(Vector3 vector)
{
    return Convert(this, vector,
                   TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*), "InverseTransformVector_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)"));
}
void Transform::RotateAround(Vector3 point, Vector3 axis, float angle)
{
    // The position turns about the point first, the orientation about the world axis second.
    const Vector3 p = get_position();
    const Quaternion q = Quaternion::AngleAxis(angle, axis);
    const Vector3 d = Quaternion::op_Multiply_Vector3(q, Vector3{p.x - point.x, p.y - point.y, p.z - point.z});
    set_position(Vector3{point.x + d.x, point.y + d.y, point.z + d.z});
    RotateAroundInternal(axis, angle * kDegToRad);
}
void Transform::RotateAroundInternal(Vector3 axis, float radians)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*, float), "RotateAroundInternal_Injected(QueltEngine.Vector3&,System.Single)")(this, &axis, radians);
}
Vector3 Transform::get_eulerAngles() { return get_rotation().get_eulerAngles(); }
void Transform::set_eulerAngles(Vector3 value) { set_rotation(Quaternion::Euler(value)); }
Vector3 Transform::get_right() { return Quaternion::op_Multiply_Vector3(get_rotation(), Vector3{1, 0, 0}); }
Vector3 Transform::get_up() { return Quaternion::op_Multiply_Vector3(get_rotation(), Vector3{0, 1, 0}); }
Vector3 Transform::get_forward() { return Quaternion::op_Multiply_Vector3(get_rotation(), Vector3{0, 0, 1}); }
void Transform::set_right(Vector3 value) { set_rotation(Quaternion::FromToRotation(Vector3{1, 0, 0}, value)); }
void Transform::set_up(Vector3 value) { set_rotation(Quaternion::FromToRotation(Vector3{0, 1, 0}, value)); }
void Transform::set_forward(Vector3 value) { set_rotation(Quaternion::LookRotation(value)); }

void Transform::Translate(Vector3 translation, Space relativeTo)
{
    const Vector3 offset = relativeTo == Space::World ? translation : TransformDirection(translation);
    const Vector3 p = get_position();
    set_position(Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z});
}
void Transform::Translate(Vector3 translation, Transform* relativeTo)
{
    const Vector3 offset = Object::op_Implicit(relativeTo) ? relativeTo->TransformDirection(translation) : translation;
    const Vector3 p = get_position();
    set_position(Vector3{p.x + offset.x, p.y + offset.y, p.z + offset.z});
}
void Transform::Rotate(Vector3 eulers, Space relativeTo)
{
    const Quaternion q = Quaternion::Euler(eulers.x, eulers.y, eulers.z);
    if (relativeTo == Space::Self) {
        set_localRotation(Quaternion::op_Multiply(get_localRotation(), q));
        return;
    }
    // The rotation is read afresh for each use, as the turn about the world axes reads it.
    set_rotation(Quaternion::op_Multiply(
        get_rotation(), Quaternion::op_Multiply(Quaternion::op_Multiply(Quaternion::Inverse(get_rotation()), q), get_rotation())));
}
void Transform::Rotate(Vector3 axis, float angle, Space relativeTo)
{
    if (relativeTo == Space::Self)
        axis = TransformDirection(axis);
    RotateAroundInternal(axis, angle * kDegToRad);
}
void Transform::LookAt(Transform* target, Vector3 worldUp)
{
    // A null or destroyed target is not an error: nothing turns.
    if (Object::op_Implicit(target))
        LookAt(target->get_position(), worldUp);
}
Transform::Enumerator* Transform::GetEnumerator()
{
    auto* e = static_cast<Enumerator*>(sr::NewObject(sr::ClassOf<Enumerator>::Get()));
    sr::WriteBarrier(&e->outer, this);
    e->currentIndex = -1;
    return e;
}
bool Transform::Enumerator::MoveNext()
{
    if (outer == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    // The count is read on every step: changes to the hierarchy show at once.
    const int32_t count = outer->get_childCount();
    return ++currentIndex < count;
}
Transform* Transform::Enumerator::get_Current()
{
    if (outer == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    return outer->GetChild(currentIndex);
}
void Transform::RotateAroundLocal(Vector3 axis, float angle)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*, float), "RotateAroundLocal_Injected(QueltEngine.Vector3&,System.Single)")(this, &axis, angle);
}
void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp)
{
    TRANSFORM_ICALL(void (*)(Transform*, Vector3*, Vector3*), "Internal_LookAt_Injected(QueltEngine.Vector3&,QueltEngine.Vector3&)")(
        this, &worldPosition, &worldUp);
}

#define RECT_ICALL(TYPE, SIGNATURE) QUELT_SCRIPT_ICALL(TYPE, "QueltEngine.RectTransform::" SIGNATURE)

Rect RectTransform::get_rect()
{
    Rect r{};
    RECT_ICALL(void (*)(RectTransform*, Rect*), "get_rect_Injected(QueltEngine.Rect&)")(this, &r);
    return r;
}

namespace {
Vector2 GetV2(RectTransform* self, void (*call)(RectTransform*, Vector2*))
{
    Vector2 v{};
    call(self, &v);
    return v;
}
} // namespace

Vector2 RectTransform::get_anchorMin()
{
    return GetV2(this, RECT_ICALL(void (*)(RectTransform*, Vector2*), "get_anchorMin_Injected(QueltEngine.Vector2&)"));
}
void RectTransform::set_anchorMin(Vector2 value)
{
    RECT_ICALL(void (*)(RectTransform*, Vector2*), "set_anchorMin_Injected(QueltEngine.Vector2&)")(this, &value);
}
Vector2 RectTransform::get_anchorMax()
{
    return GetV2(this, RECT_ICALL(void (*)(RectTransform*, Vector2*), "get_anchorMax_Injected(QueltEngine.Vector2&)"));
}
void RectTransform::set_anchorMax(Vector2 value)
{
    RECT_ICALL(void (*)(RectTransform*, Vector2*), "set_anchorMax_Injected(QueltEngine.Vector2&)")(this, &value);
}
Vector2 RectTransform::get_anchoredPosition()
{
    return GetV2(this, RECT_ICALL(void (*)(RectTransform*, Vector2*), "get_anchoredPosition_Injected(QueltEngine.Vector2&)"));
}
void RectTransform::set_anchoredPosition(Vector2 value)
{
    RECT_ICALL(void (*)(RectTransform*, Vector2*), "set_anchoredPosition_Injected(QueltEngine.Vector2&)")(this, &value);
}
Vector2 RectTransform::get_sizeDelta()
{
    return GetV2(this, RECT_ICALL(void (*)(RectTransform*, Vector2*), "get_sizeDelta_Injected(QueltEngine.Vector2&)"));
}
void RectTransform::set_sizeDelta(Vector2 value)
{
    RECT_ICALL(void (*)(RectTransform*, Vector2*), "set_sizeDelta_Injected(QueltEngine.Vector2&)")(this, &value);
}
Vector2 RectTransform::get_pivot()
{
    return GetV2(this, RECT_ICALL(void (*)(RectTransform*, Vector2*), "get_pivot_Injected(QueltEngine.Vector2&)"));
}
void RectTransform::set_pivot(Vector2 value)
{
    RECT_ICALL(void (*)(RectTransform*, Vector2*), "set_pivot_Injected(QueltEngine.Vector2&)")(this, &value);
}
Object* RectTransform::get_drivenByObject()
{
    return RECT_ICALL(Object* (*)(RectTransform*), "get_drivenByObject()")(this);
}
int32_t RectTransform::get_drivenProperties()
{
    return RECT_ICALL(int32_t (*)(RectTransform*), "get_drivenProperties()")(this);
}
void RectTransform::ForceUpdateRectTransforms()
{
    RECT_ICALL(void (*)(RectTransform*), "ForceUpdateRectTransforms()")(this);
}

namespace {
float& Component2(Vector2& v, int32_t axis)
{
    if (axis == 0)
        return v.x;
    if (axis == 1)
        return v.y;
    sr::Throw("System", "IndexOutOfRangeException", "Invalid Vector2 index!");
}
bool FourCorners(sr::Array* corners)
{
    if (corners == nullptr || static_cast<uint32_t>(corners->maxLength) < 4) {
        static const char kText[] = "Calling GetCorners with an array that is null or has less than 4 elements.";
        Debug::LogError(sr::NewStringUtf8(kText, sizeof kText - 1));
        return false;
    }
    return true;
}
} // namespace

Vector2 RectTransform::get_offsetMin()
{
    const Vector2 a = get_anchoredPosition(), s = get_sizeDelta(), p = get_pivot();
    return {a.x - s.x * p.x, a.y - s.y * p.y};
}
void RectTransform::set_offsetMin(Vector2 value)
{
    const Vector2 current = get_offsetMin();
    const Vector2 d{value.x - current.x, value.y - current.y};
    const Vector2 s = get_sizeDelta();
    set_sizeDelta({s.x - d.x, s.y - d.y});
    const Vector2 a = get_anchoredPosition(), p = get_pivot();
    set_anchoredPosition({a.x + d.x * (1.0f - p.x), a.y + d.y * (1.0f - p.y)});
}
Vector2 RectTransform::get_offsetMax()
{
    const Vector2 a = get_anchoredPosition(), s = get_sizeDelta(), p = get_pivot();
    return {a.x + s.x * (1.0f - p.x), a.y + s.y * (1.0f - p.y)};
}
void RectTransform::set_offsetMax(Vector2 value)
{
    const Vector2 current = get_offsetMax();
    const Vector2 d{value.x - current.x, value.y - current.y};
    const Vector2 s = get_sizeDelta();
    set_sizeDelta({s.x + d.x, s.y + d.y});
    const Vector2 a = get_anchoredPosition(), p = get_pivot();
    set_anchoredPosition({a.x + d.x * p.x, a.y + d.y * p.y});
}
void RectTransform::GetLocalCorners(sr::Array* corners)
{
    if (!FourCorners(corners))
        return;
    const Rect r = get_rect();
    auto* a = static_cast<Vector3*>(sr::ArrayElements(corners));
    a[0] = {r.m_XMin, r.m_YMin, 0};
    a[1] = {r.m_XMin, r.m_YMin + r.m_Height, 0};
    a[2] = {r.m_XMin + r.m_Width, r.m_YMin + r.m_Height, 0};
    a[3] = {r.m_XMin + r.m_Width, r.m_YMin, 0};
}
void RectTransform::GetWorldCorners(sr::Array* corners)
{
    if (!FourCorners(corners))
        return;
    GetLocalCorners(corners);
    const Matrix4x4 m = get_transform()->get_localToWorldMatrix();
    auto* a = static_cast<Vector3*>(sr::ArrayElements(corners));
    for (int i = 0; i < 4; ++i)
        a[i] = m.MultiplyPoint(a[i]);
}
void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size)
{
    const int32_t axis = edge == Edge::Top || edge == Edge::Bottom ? 1 : 0;
    const bool end = edge == Edge::Right || edge == Edge::Top;
    Vector2 v = get_anchorMin();
    Component2(v, axis) = end ? 1.0f : 0.0f;
    set_anchorMin(v);
    v = get_anchorMax();
    Component2(v, axis) = end ? 1.0f : 0.0f;
    set_anchorMax(v);
    v = get_sizeDelta();
    Component2(v, axis) = size;
    set_sizeDelta(v);
    Vector2 position = get_anchoredPosition();
    Vector2 pivot = get_pivot();
    Component2(position, axis) = end ? -inset - (1.0f - Component2(pivot, axis)) * size : inset + size * Component2(pivot, axis);
    set_anchoredPosition(position);
}
void RectTransform::SetSizeWithCurrentAnchors(Axis axis, float size)
{
    const int32_t i = static_cast<int32_t>(axis);
    Vector2 s = get_sizeDelta();
    Vector2 ps = GetParentSize();
    Vector2 max = get_anchorMax(), min = get_anchorMin();
    Component2(s, i) = size - Component2(ps, i) * (Component2(max, i) - Component2(min, i));
    set_sizeDelta(s);
}
Vector2 RectTransform::GetParentSize()
{
    Transform* parent = get_parent();
    if (parent == nullptr || parent->klass != sr::ClassOf<RectTransform>::Get() || !Object::op_Implicit(parent))
        return {0, 0};
    const Rect r = static_cast<RectTransform*>(parent)->get_rect();
    return {r.m_Width, r.m_Height};
}

} // namespace QueltEngine

namespace {
scriptruntime::Object* DoNothing(const scriptruntime::Method*, void*, void**)
{
    return nullptr;
}
} // namespace

QUELT_SCRIPT_CLASS(QueltEngine::Vector2, "QueltEngine.CoreModule.dll", "QueltEngine", "Vector2")
{
    using V = QueltEngine::Vector2;
    decl.Field<&V::x>("x").Field<&V::y>("y");
}
QUELT_SCRIPT_CLASS(QueltEngine::Rect, "QueltEngine.CoreModule.dll", "QueltEngine", "Rect")
{
    using R = QueltEngine::Rect;
    decl.Field<&R::m_XMin>("m_XMin").Field<&R::m_YMin>("m_YMin").Field<&R::m_Width>("m_Width").Field<&R::m_Height>("m_Height");
}
QUELT_SCRIPT_CLASS(QueltEngine::Matrix4x4, "QueltEngine.CoreModule.dll", "QueltEngine", "Matrix4x4")
{
    using M = QueltEngine::Matrix4x4;
    decl.Field<&M::m00>("m00").Field<&M::m10>("m10").Field<&M::m20>("m20").Field<&M::m30>("m30")
        .Field<&M::m01>("m01").Field<&M::m11>("m11").Field<&M::m21>("m21").Field<&M::m31>("m31")
        .Field<&M::m02>("m02").Field<&M::m12>("m12").Field<&M::m22>("m22").Field<&M::m32>("m32")
        .Field<&M::m03>("m03").Field<&M::m13>("m13").Field<&M::m23>("m23").Field<&M::m33>("m33");
}
QUELT_SCRIPT_CLASS(QueltEngine::Transform, "QueltEngine.CoreModule.dll", "QueltEngine", "Transform")
{
    using T = QueltEngine::Transform;
    decl.Parent<QueltEngine::Component>()
        .Property<&T::get_position, &T::set_position>("position")
        .Property<&T::get_localPosition, &T::set_localPosition>("localPosition")
        .Property<&T::get_rotation, &T::set_rotation>("rotation")
        .Property<&T::get_localRotation, &T::set_localRotation>("localRotation")
        .Property<&T::get_localScale, &T::set_localScale>("localScale")
        .ReadOnlyProperty<&T::get_lossyScale>("lossyScale")
        .Property<&T::get_parent, &T::set_parent>("parent")
        .ReadOnlyProperty<&T::get_root>("root")
        .ReadOnlyProperty<&T::get_childCount>("childCount")
        .Property<&T::get_hasChanged, &T::set_hasChanged>("hasChanged")
        .Method<&T::GetChild>("GetChild", {"index"})
        .Method<&T::SetParent>("SetParent", {"p", "worldPositionStays"})
        .Method<&T::Find>("Find", {"n"})
        .Method<&T::IsChildOf>("IsChildOf", {"parent"})
        .Method<&T::GetSiblingIndex>("GetSiblingIndex")
        .Method<&T::SetSiblingIndex>("SetSiblingIndex", {"index"});
}
QUELT_SCRIPT_CLASS(QueltEngine::RectTransform, "QueltEngine.CoreModule.dll", "QueltEngine", "RectTransform")
{
    using R = QueltEngine::RectTransform;
    decl.Parent<QueltEngine::Transform>()
        .Sealed()
        .ReadOnlyProperty<&R::get_rect>("rect")
        .Property<&R::get_anchorMin, &R::set_anchorMin>("anchorMin")
        .Property<&R::get_anchorMax, &R::set_anchorMax>("anchorMax")
        .Property<&R::get_anchoredPosition, &R::set_anchoredPosition>("anchoredPosition")
        .Property<&R::get_sizeDelta, &R::set_sizeDelta>("sizeDelta")
        .Property<&R::get_pivot, &R::set_pivot>("pivot")
        .RawMethod("SendReapplyDrivenProperties", {}, scriptruntime::TypeRef::Primitive(scriptruntime::ElementType::Void), &DoNothing,
                   scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic);
}
QUELT_SCRIPT_CLASS(QueltEngine::Transform::Enumerator, "QueltEngine.CoreModule.dll", "QueltEngine", "Enumerator")
{
    using E = QueltEngine::Transform::Enumerator;
    decl.NestedIn("Transform")
        .Sealed()
        .Implements("System.Collections", "IEnumerator")
        .Field<&E::outer>("outer", scriptruntime::kFieldAttrPrivate)
        .Field<&E::currentIndex>("currentIndex", scriptruntime::kFieldAttrPrivate)
        .Method<&E::MoveNext>("MoveNext")
        .Method<&E::get_Current>("get_Current")
        .Method<&E::Reset>("Reset");
}
