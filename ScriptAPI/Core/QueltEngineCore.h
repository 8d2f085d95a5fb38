#pragma once
// Script-side classes of the engine's core module ("QueltEngine.CoreModule.dll",
// namespace "QueltEngine") that script components and coroutines are built on.
// Each engine object wrapper keeps its native object's address in its first
// field "m_CachedPtr"; script code reaches the engine through internal calls
// resolved by name on first use.
#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Corlib.h"

namespace QueltEngine {

using scriptruntime::String;

struct Component;
struct Vector3 {
    float x, y, z;
    static Vector3 get_up() { return {0, 1, 0}; }
};
// A rotation: products, comparisons, angles and normalisation are computed
// here; building from and reading back Euler angles, axes and directions,
// inversion and interpolation are the engine's (QueltEngineQuaternion.cpp).
// No invariant: values need not be of unit length.
struct Quaternion {
    float x, y, z, w;

    static constexpr float kDotThreshold = 0.999999f;
    static constexpr float kRad2Deg = 57.29578f;
    static constexpr float kDeg2Rad = 0.017453292f;
    static constexpr float kWrapLow = -0.005729578f;
    static constexpr float kWrapHigh = 359.99426f;

    static Quaternion New(float x, float y, float z, float w) { return {x, y, z, w}; }
    void Set(float newX, float newY, float newZ, float newW) { x = newX, y = newY, z = newZ, w = newW; }
    // Index 0..3 is x, y, z, w; any other raises IndexOutOfRangeException.
    float get_Item(int32_t index) const;
    void set_Item(int32_t index, float value);
    static Quaternion get_identity() { return {0.0f, 0.0f, 0.0f, 1.0f}; }

    static Quaternion op_Multiply(Quaternion lhs, Quaternion rhs)
    {
        return {((lhs.w * rhs.x + lhs.x * rhs.w) + lhs.y * rhs.z) - lhs.z * rhs.y,
                ((lhs.w * rhs.y + lhs.y * rhs.w) + lhs.z * rhs.x) - lhs.x * rhs.z,
                ((lhs.w * rhs.z + lhs.z * rhs.w) + lhs.x * rhs.y) - lhs.y * rhs.x,
                ((lhs.w * rhs.w - lhs.x * rhs.x) - lhs.y * rhs.y) - lhs.z * rhs.z};
    }
    // The point rotated by the rotation as it is (not normalised first).
    static Vector3 op_Multiply_Vector3(Quaternion q, Vector3 v)
    {
        const float X = q.x * 2.0f, Y = q.y * 2.0f, Z = q.z * 2.0f;
        const float xx = q.x * X, yy = q.y * Y, zz = q.z * Z, xy = q.x * Y, xz = q.x * Z, yz = q.y * Z;
        const float wx = q.w * X, wy = q.w * Y, wz = q.w * Z;
        return {((1.0f - (yy + zz)) * v.x + (xy - wz) * v.y) + (xz + wy) * v.z,
                ((xy + wz) * v.x + (1.0f - (xx + zz)) * v.y) + (yz - wx) * v.z,
                ((xz - wy) * v.x + (yz + wx) * v.y) + (1.0f - (xx + yy)) * v.z};
    }
    static float Dot(Quaternion a, Quaternion b) { return ((a.x * b.x + a.y * b.y) + a.z * b.z) + a.w * b.w; }
    static bool IsDotEqual(float dot) { return dot > kDotThreshold; }
    // q and -q are the same rotation but compare unequal.
    static bool op_Equality(Quaternion a, Quaternion b) { return IsDotEqual(Dot(a, b)); }
    static bool op_Inequality(Quaternion a, Quaternion b) { return !op_Equality(a, b); }
    static float Angle(Quaternion a, Quaternion b);

    static Quaternion Euler(float x, float y, float z);
    static Quaternion Euler(Vector3 euler);
    Vector3 get_eulerAngles() const;
    void set_eulerAngles(Vector3 value);
    // Per component: below -0.005729578 adds 360, above 359.99426 takes 360.
    static Vector3 WrapEulerDegrees(Vector3 euler);
    void ToAngleAxis(float* angle, Vector3* axis) const;
    void SetFromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion LookRotation(Vector3 forward);
    static Quaternion LookRotation(Vector3 forward, Vector3 upwards);
    void SetLookRotation(Vector3 view);
    void SetLookRotation(Vector3 view, Vector3 up);
    static Quaternion RotateTowards(Quaternion from, Quaternion to, float maxDegreesDelta);
    // Below the smallest normal float (Mathf.Epsilon) the identity; a NaN
    // length divides. Inline: game code normalises every frame.
    static Quaternion Normalize(Quaternion q)
    {
        const float length = __builtin_sqrtf(Dot(q, q));
        if (length < 1.17549435e-38f)
            return get_identity();
        return {q.x / length, q.y / length, q.z / length, q.w / length};
    }
    void Normalize() { *this = Normalize(*this); }
    Quaternion get_normalized() const { return Normalize(*this); }

    int32_t GetHashCode() const;
    bool Equals(const Quaternion& other) const;
    bool EqualsObject(scriptruntime::Object* other) const;
    String* ToString() const;
    String* ToString(String* format) const;

    // Over the engine's calls (each public member copies its arguments into
    // locals and zeroes its result first).
    static Quaternion FromToRotation(Vector3 fromDirection, Vector3 toDirection);
    static Quaternion Inverse(Quaternion rotation);
    static Quaternion Slerp(Quaternion a, Quaternion b, float t);
    static Quaternion SlerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Lerp(Quaternion a, Quaternion b, float t);
    static Quaternion LerpUnclamped(Quaternion a, Quaternion b, float t);
    static Quaternion Internal_FromEulerRad(Vector3 euler);
    static Vector3 Internal_ToEulerRad(Quaternion rotation);
    static void Internal_ToAxisAngleRad(Quaternion q, Vector3* axis, float* angle);
    static Quaternion AngleAxis(float angle, Vector3 axis);
    // The `_Injected` members themselves, sharing their slots with the above.
    static void FromToRotation_Injected(Vector3* fromDirection, Vector3* toDirection, Quaternion* ret);
    static void Inverse_Injected(Quaternion* rotation, Quaternion* ret);
    static void Slerp_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret);
    static void SlerpUnclamped_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret);
    static void Lerp_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret);
    static void LerpUnclamped_Injected(Quaternion* a, Quaternion* b, float t, Quaternion* ret);
    static void Internal_FromEulerRad_Injected(Vector3* euler, Quaternion* ret);
    static void Internal_ToEulerRad_Injected(Quaternion* rotation, Vector3* ret);
    static void Internal_ToAxisAngleRad_Injected(Quaternion* q, Vector3* axis, float* angle);
    static void AngleAxis_Injected(float angle, Vector3* axis, Quaternion* ret);
    static void LookRotation_Injected(Vector3* forward, Vector3* upwards, Quaternion* ret);

    // The older radian surface.
    static Quaternion FromEulerRadians(float x, float y, float z) { return Internal_FromEulerRad({x, y, z}); }
    static Quaternion FromEulerRadians(Vector3 euler) { return Internal_FromEulerRad(euler); }
    static Quaternion RotationFromEulerRadians(float x, float y, float z) { return FromEulerRadians(x, y, z); }
    static Quaternion RotationFromEulerRadians(Vector3 euler) { return FromEulerRadians(euler); }
    void SetFromEulerRadians(float ex, float ey, float ez) { *this = Internal_FromEulerRad({ex, ey, ez}); }
    void SetFromEulerRadians(Vector3 euler) { *this = Internal_FromEulerRad(euler); }
    void AssignEulerRadians(float ex, float ey, float ez) { SetFromEulerRadians(ex, ey, ez); }
    void AssignEulerRadians(Vector3 euler) { SetFromEulerRadians(euler); }
    Vector3 ToEulerRadians() const { return Internal_ToEulerRad(*this); }
    Vector3 GetEulerRadians() const { return Internal_ToEulerRad(*this); }
    static Vector3 EulerRadiansOf(Quaternion rotation) { return Internal_ToEulerRad(rotation); }
    void ToAxisAngleRadians(Vector3* axis, float* angle) const { Internal_ToAxisAngleRad(*this, axis, angle); }
    static Quaternion FromAxisAngleRadians(Vector3 axis, float angle) { return AngleAxis(angle * kRad2Deg, axis); }
    void SetFromAxisAngleRadians(Vector3 axis, float angle) { *this = FromAxisAngleRadians(axis, angle); }
};
struct Vector3Int {
    int32_t m_X, m_Y, m_Z;
};
struct Ray;
struct Bounds {
    Vector3 m_Center;
    Vector3 m_Extents;
    // Box arithmetic and the native queries (QueltEngineMath.cpp).
    static Bounds New(Vector3 center, Vector3 size);
    Vector3 get_center() const { return m_Center; }
    void set_center(Vector3 value) { m_Center = value; }
    Vector3 get_extents() const { return m_Extents; }
    void set_extents(Vector3 value) { m_Extents = value; }
    Vector3 get_size() const;
    void set_size(Vector3 value);
    // The per-frame members are inline (game code calls them on every box).
    Vector3 get_min() const { return {m_Center.x - m_Extents.x, m_Center.y - m_Extents.y, m_Center.z - m_Extents.z}; }
    Vector3 get_max() const { return {m_Center.x + m_Extents.x, m_Center.y + m_Extents.y, m_Center.z + m_Extents.z}; }
    void set_min(Vector3 value) { SetMinMax(value, get_max()); }
    void set_max(Vector3 value) { SetMinMax(get_min(), value); }
    void SetMinMax(Vector3 min, Vector3 max)
    {
        m_Extents = {(max.x - min.x) * 0.5f, (max.y - min.y) * 0.5f, (max.z - min.z) * 0.5f};
        m_Center = {min.x + m_Extents.x, min.y + m_Extents.y, min.z + m_Extents.z};
    }
    int32_t GetHashCode() const;
    bool Equals(const Bounds& other) const;
    bool EqualsObject(scriptruntime::Object* other) const;
    static bool op_Equality(const Bounds& lhs, const Bounds& rhs);
    static bool op_Inequality(const Bounds& lhs, const Bounds& rhs) { return !op_Equality(lhs, rhs); }
    // Vector3.Min / Vector3.Max of the corners and the point (Mathf.Min per component).
    void Encapsulate(Vector3 point)
    {
        const Vector3 mn = get_min(), mx = get_max();
        SetMinMax({mn.x < point.x ? mn.x : point.x, mn.y < point.y ? mn.y : point.y, mn.z < point.z ? mn.z : point.z},
                  {mx.x > point.x ? mx.x : point.x, mx.y > point.y ? mx.y : point.y, mx.z > point.z ? mx.z : point.z});
    }
    void Encapsulate(const Bounds& bounds)
    {
        Encapsulate(bounds.get_min());
        Encapsulate(bounds.get_max());
    }
    void Expand(float amount);
    void Expand(Vector3 amount);
    // Touching boxes intersect.
    bool Intersects(const Bounds& other) const
    {
        const Vector3 mn = get_min(), mx = get_max(), omn = other.get_min(), omx = other.get_max();
        return mn.x <= omx.x && mx.x >= omn.x && mn.y <= omx.y && mx.y >= omn.y && mn.z <= omx.z && mx.z >= omn.z;
    }
    bool IntersectRay(const Ray& ray) const;
    bool IntersectRay(const Ray& ray, float* distance) const;
    bool Contains(Vector3 point) const;
    float SqrDistance(Vector3 point) const;
    Vector3 ClosestPoint(Vector3 point) const;
    // "Center: (x, y, z), Extents: (x, y, z)", two decimals or the given numeric format.
    String* ToString() const;
    String* ToString(String* format) const;
};
struct BoundsInt {
    Vector3Int m_Position;
    Vector3Int m_Size;
};
struct PropertyName {
    int32_t id;
};
namespace Rendering {
// Nine coefficients per colour channel, red first.
struct SphericalHarmonicsL2 {
    float shr0, shr1, shr2, shr3, shr4, shr5, shr6, shr7, shr8;
    float shg0, shg1, shg2, shg3, shg4, shg5, shg6, shg7, shg8;
    float shb0, shb1, shb2, shb3, shb4, shb5, shb6, shb7, shb8;
};
} // namespace Rendering

struct GameObject;
struct Transform;

// How an object is kept out of view and out of saving (7 bits of the native flags).
enum class HideFlags : int32_t {
    None = 0,
    HideInHierarchy = 1,
    HideInInspector = 2,
    DontSaveInEditor = 4,
    NotEditable = 8,
    DontSaveInBuild = 16,
    DontUnloadUnusedAsset = 32,
    DontSave = 52,
    HideAndDontSave = 61,
};
// Passed with messages; the engine does not consult it.
enum class SendMessageOptions : int32_t {
    RequireReceiver = 0,
    DontRequireReceiver = 1,
};
enum class PrimitiveType : int32_t { Sphere = 0, Capsule = 1, Cylinder = 2, Cube = 3, Plane = 4, Quad = 5 };
// Which layout values another object drives; nothing records them in this build.
enum class DrivenTransformProperties : int32_t { None = 0 };
struct Scene {
    int32_t m_Handle;
};

// Engine object wrapper; compares equal to null once its native object is gone.
// Every method that reaches the engine resolves its internal call by the
// call's signature text on first use and keeps it.
struct Object : scriptruntime::Object {
    void* m_CachedPtr;

    // Byte offset of the instance id inside a native object; -1 until first use.
    static int32_t s_OffsetOfInstanceIdInCPlusPlusObject;

    // 0 when unbound or destroyed; read from the native object's memory (off
    // the main thread under the global object lock, so a concurrent destroy is
    // either not yet seen or fully seen).
    int32_t GetInstanceID();
    int32_t GetHashCode();
    bool Equals(scriptruntime::Object* other);
    void* GetCachedPtr() { return m_CachedPtr; }
    String* get_name();
    void set_name(String* value);
    int32_t get_hideFlags();
    void set_hideFlags(int32_t value);
    String* ToString();

    // Both null, or the non-null one destroyed, or the same object.
    static bool CompareObjects(Object* lhs, Object* rhs);
    static bool op_Equality(Object* x, Object* y) { return CompareObjects(x, y); }
    static bool op_Inequality(Object* x, Object* y) { return !CompareObjects(x, y); }
    static bool op_Implicit(Object* exists) { return !CompareObjects(exists, nullptr); }
    static bool IsAlive(Object* o) { return o->m_CachedPtr != nullptr; }
    // Script-side equality with null: destroyed engine objects read as null.
    static bool IsNull(Object* object) { return object == nullptr || object->m_CachedPtr == nullptr; }
    static void Destroy(Object* object, float delay = 0.0f);
    static void DestroyObject(Object* object, float delay = 0.0f) { Destroy(object, delay); }
    static void DestroyImmediate(Object* object, bool allowDestroyingAssets = false);
    static void DontDestroyOnLoad(Object* target);
    static scriptruntime::Array* FindObjectsOfType(scriptruntime::Object* type);
    static Object* FindObjectOfType(scriptruntime::Object* type);
    static scriptruntime::Array* FindSceneObjectsOfType(scriptruntime::Object* type);
    static scriptruntime::Array* FindObjectsOfTypeIncludingAssets(scriptruntime::Object* type);
    static scriptruntime::Array* FindObjectsOfTypeAll(scriptruntime::Object* type);
    static bool DoesObjectWithInstanceIDExist(int32_t instanceID);
    static Object* FindObjectFromInstanceID(int32_t instanceID);
    // Raises InvalidOperationException off the main thread.
    static void RequireMainThread();
    // Copies of an engine object (a game object with its whole hierarchy; a
    // component copies its game object and answers the copy's component).
    // A null source raises ArgumentException; a copy that is gone at once
    // raises QueltException. `parent` is a transform's wrapper.
    static Object* Instantiate(Object* original);
    static Object* Instantiate(Object* original, Component* parent, bool instantiateInWorldSpace = false);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation);
    static Object* Instantiate(Object* original, Vector3 position, Quaternion rotation, Component* parent);
};

struct Component : Object {
    Transform* get_transform();
    GameObject* get_gameObject();
    scriptruntime::Object* GetComponent(scriptruntime::Object* type);
    scriptruntime::Object* GetComponentByName(String* type);
    bool TryGetComponent(scriptruntime::Object* type, scriptruntime::Object** component);
    scriptruntime::Object* GetComponentInChildren(scriptruntime::Object* type, bool includeInactive = false);
    scriptruntime::Array* GetComponentsInChildren(scriptruntime::Object* type, bool includeInactive = false);
    scriptruntime::Object* GetComponentInParent(scriptruntime::Object* type);
    scriptruntime::Array* GetComponentsInParent(scriptruntime::Object* type, bool includeInactive = false);
    scriptruntime::Array* GetComponents(scriptruntime::Object* type);
    void GetComponentsList(scriptruntime::Object* type, scriptruntime::Object* results);
    String* get_tag();
    void set_tag(String* value);
    bool CompareTag(String* tag);
    void SendMessage(String* methodName, scriptruntime::Object* value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(String* methodName, scriptruntime::Object* value = nullptr,
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(String* methodName, scriptruntime::Object* value = nullptr,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
    // The first component of T's script class, through the fast path.
    template<class T>
    T* GetComponent()
    {
        return static_cast<T*>(GetComponentFast(scriptruntime::ClassGetTypeObject(scriptruntime::ClassOf<T>::Get())));
    }
    scriptruntime::Object* GetComponentFast(scriptruntime::Object* type);
};

struct GameObject : Object {
    // The constructors: a new scene object with a Transform, bound to the new wrapper.
    static GameObject* New();
    static GameObject* New(String* name);
    static GameObject* New(String* name, scriptruntime::Array* components);
    void Ctor(String* name);
    static GameObject* CreatePrimitive(int32_t type);
    scriptruntime::Object* GetComponent(scriptruntime::Object* type);
    scriptruntime::Object* GetComponentByName(String* type);
    scriptruntime::Object* GetComponentFast(scriptruntime::Object* type);
    template<class T>
    T* GetComponent()
    {
        return static_cast<T*>(GetComponentFast(scriptruntime::ClassGetTypeObject(scriptruntime::ClassOf<T>::Get())));
    }
    bool TryGetComponent(scriptruntime::Object* type, scriptruntime::Object** component);
    scriptruntime::Object* GetComponentInChildren(scriptruntime::Object* type, bool includeInactive = false);
    scriptruntime::Object* GetComponentInParent(scriptruntime::Object* type);
    scriptruntime::Array* GetComponents(scriptruntime::Object* type);
    void GetComponentsList(scriptruntime::Object* type, scriptruntime::Object* results);
    scriptruntime::Array* GetComponentsInChildren(scriptruntime::Object* type, bool includeInactive = false);
    scriptruntime::Array* GetComponentsInParent(scriptruntime::Object* type, bool includeInactive = false);
    Component* AddComponent(scriptruntime::Object* componentType);
    Component* AddComponentByName(String* className);
    Transform* get_transform();
    int32_t get_layer();
    void set_layer(int32_t value);
    bool get_active();
    void set_active(bool value);
    bool get_activeSelf();
    bool get_activeInHierarchy();
    bool get_isStatic();
    void set_isStatic(bool value);
    bool get_isStaticBatchable();
    String* get_tag();
    void set_tag(String* value);
    bool CompareTag(String* tag);
    void SetActive(bool value);
    void SetActiveRecursively(bool state);
    GameObject* get_gameObject() { return this; }
    Scene get_scene();
    static GameObject* FindWithTag(String* tag) { return FindGameObjectWithTag(tag); }
    static GameObject* FindGameObjectWithTag(String* tag);
    static scriptruntime::Array* FindGameObjectsWithTag(String* tag);
    static GameObject* Find(String* name);
    void SendMessage(String* methodName, scriptruntime::Object* value = nullptr,
                     SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void SendMessageUpwards(String* methodName, scriptruntime::Object* value = nullptr,
                            SendMessageOptions options = SendMessageOptions::RequireReceiver);
    void BroadcastMessage(String* methodName, scriptruntime::Object* value = nullptr,
                          SendMessageOptions options = SendMessageOptions::RequireReceiver);
};

// Engine calls fill script lists through these without a new array per call.
struct NoAllocHelpers : scriptruntime::Object {
    // Clears the list, grows its capacity to `size` when smaller, then makes
    // its first `size` (zeroed) elements its content.
    static void ResizeList(System::List* list, int32_t size, scriptruntime::Class* elementClass);
    static scriptruntime::Array* ExtractArrayFromList(scriptruntime::Object* list);
    // The backing array as an array of the element type.
    template<class T>
    static T* ExtractArrayFromListT(System::List* list, int32_t* length)
    {
        scriptruntime::Array* items = ExtractArrayFromList(list);
        *length = SafeLength(items);
        return items ? static_cast<T*>(scriptruntime::ArrayElements(items)) : nullptr;
    }
    static int32_t SafeLength(scriptruntime::Array* values);
};

struct Vector4;
struct Matrix4x4 {
    float m00, m10, m20, m30, m01, m11, m21, m31, m02, m12, m22, m32, m03, m13, m23, m33;
    // Matrix arithmetic and the native operations (QueltEngineMath.cpp).
    static Matrix4x4 zeroMatrix;
    static Matrix4x4 identityMatrix;
    static Matrix4x4 get_identity() { return identityMatrix; }
    static Matrix4x4 get_zero() { return zeroMatrix; }
    Vector4 GetColumn(int32_t index) const;
    int32_t GetHashCode() const;
    bool Equals(const Matrix4x4& other) const;
    bool EqualsObject(scriptruntime::Object* other) const;
    static Matrix4x4 op_Multiply(const Matrix4x4& lhs, const Matrix4x4& rhs);
    Vector3 MultiplyPoint(Vector3 point) const;
    Vector3 MultiplyPoint3x4(Vector3 point) const;
    Vector3 get_lossyScale() const;
    static Matrix4x4 TRS(Vector3 pos, Quaternion q, Vector3 s);
    // The sixteen elements row by row, five decimals, tab separated.
    String* ToString() const;
};
struct Vector2 {
    float x, y;
};
// An axis-aligned rectangle: x, y, width, height. Sizes may be negative;
// only the allow-inverse members treat that as a mirrored rectangle. Low
// edges are inclusive, high edges exclusive (QueltEngineRect.cpp).
struct Rect {
    float m_XMin, m_YMin, m_Width, m_Height;

    static Rect New(float x, float y, float width, float height) { return {x, y, width, height}; }
    static Rect New(Vector2 position, Vector2 size) { return {position.x, position.y, size.x, size.y}; }
    void Set(float x, float y, float width, float height) { *this = {x, y, width, height}; }
    static Rect get_zero() { return {0, 0, 0, 0}; }
    static Rect MinMaxRect(float xmin, float ymin, float xmax, float ymax) { return {xmin, ymin, xmax - xmin, ymax - ymin}; }
    float get_x() const { return m_XMin; }
    void set_x(float v) { m_XMin = v; }
    float get_y() const { return m_YMin; }
    void set_y(float v) { m_YMin = v; }
    float get_width() const { return m_Width; }
    void set_width(float v) { m_Width = v; }
    float get_height() const { return m_Height; }
    void set_height(float v) { m_Height = v; }
    Vector2 get_position() const { return {m_XMin, m_YMin}; }
    void set_position(Vector2 v) { m_XMin = v.x, m_YMin = v.y; }
    Vector2 get_size() const { return {m_Width, m_Height}; }
    void set_size(Vector2 v) { m_Width = v.x, m_Height = v.y; }
    Vector2 get_center() const { return {m_XMin + m_Width * 0.5f, m_YMin + m_Height * 0.5f}; }
    void set_center(Vector2 c) { m_XMin = c.x - m_Width * 0.5f, m_YMin = c.y - m_Height * 0.5f; }
    float get_xMin() const { return m_XMin; }
    float get_yMin() const { return m_YMin; }
    // Moving a low edge keeps the high edge where it was.
    void set_xMin(float v) { m_Width = (m_Width + m_XMin) - v, m_XMin = v; }
    void set_yMin(float v) { m_Height = (m_Height + m_YMin) - v, m_YMin = v; }
    Vector2 get_min() const { return {get_xMin(), get_yMin()}; }
    void set_min(Vector2 v) { set_xMin(v.x), set_yMin(v.y); }
    float get_xMax() const { return m_XMin + m_Width; }
    float get_yMax() const { return m_YMin + m_Height; }
    void set_xMax(float v) { m_Width = v - m_XMin; }
    void set_yMax(float v) { m_Height = v - m_YMin; }
    Vector2 get_max() const { return {get_xMax(), get_yMax()}; }
    void set_max(Vector2 v) { set_xMax(v.x), set_yMax(v.y); }
    float get_left() const { return m_XMin; }
    float get_right() const { return m_XMin + m_Width; }
    float get_top() const { return m_YMin; }
    float get_bottom() const { return m_YMin + m_Height; }
    bool Contains(Vector2 p) const
    {
        return p.x >= m_XMin && p.x < get_xMax() && p.y >= m_YMin && p.y < get_yMax();
    }
    bool Contains(Vector3 p) const { return Contains(Vector2{p.x, p.y}); }
    bool Contains(Vector3 p, bool allowInverse) const;
    static Rect OrderMinMax(Rect r);
    bool Overlaps(Rect other) const
    {
        return other.get_xMax() > m_XMin && other.m_XMin < get_xMax() && other.get_yMax() > m_YMin && other.m_YMin < get_yMax();
    }
    bool Overlaps(Rect other, bool allowInverse) const
    {
        return allowInverse ? OrderMinMax(*this).Overlaps(OrderMinMax(other)) : Overlaps(other);
    }
    static Vector2 NormalizedToPoint(Rect rect, Vector2 normalizedRectCoordinates);
    static Vector2 PointToNormalized(Rect rect, Vector2 point);
    // Float ==: a NaN field makes two rects unequal.
    static bool op_Equality(Rect a, Rect b)
    {
        return a.m_XMin == b.m_XMin && a.m_YMin == b.m_YMin && a.m_Width == b.m_Width && a.m_Height == b.m_Height;
    }
    static bool op_Inequality(Rect a, Rect b) { return !op_Equality(a, b); }
    bool Equals(const Rect& other) const;
    bool EqualsObject(scriptruntime::Object* other) const;
    int32_t GetHashCode() const;
    String* ToString() const;
    String* ToString(String* format) const;
};

// The position, rotation and scale of a scene object in its hierarchy.
struct Transform : Component {
    Vector3 get_position();
    void set_position(Vector3 value);
    Vector3 get_localPosition();
    void set_localPosition(Vector3 value);
    Quaternion get_rotation();
    void set_rotation(Quaternion value);
    Quaternion get_localRotation();
    void set_localRotation(Quaternion value);
    Vector3 get_localScale();
    void set_localScale(Vector3 value);
    Vector3 get_lossyScale();
    Vector3 get_localEulerAngles();
    void set_localEulerAngles(Vector3 value);
    Matrix4x4 get_localToWorldMatrix();
    Matrix4x4 get_worldToLocalMatrix();
    Transform* get_parent();
    void set_parent(Transform* value);
    void SetParent(Transform* parent, bool worldPositionStays = true);
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Transform* get_root();
    int32_t get_childCount();
    Transform* GetChild(int32_t index);
    void DetachChildren();
    void SetAsFirstSibling();
    void SetAsLastSibling();
    void SetSiblingIndex(int32_t index);
    int32_t GetSiblingIndex();
    Transform* Find(String* name);
    bool IsChildOf(Transform* parent);
    bool get_hasChanged();
    void set_hasChanged(bool value);
    int32_t get_hierarchyCapacity();
    void set_hierarchyCapacity(int32_t value);
    int32_t get_hierarchyCount();
    Vector3 TransformPoint(Vector3 position);
    Vector3 InverseTransformPoint(Vector3 position);
    Vector3 TransformDirection(Vector3 direction);
    Vector3 InverseTransformDirection(Vector3 direction);
    Vector3 TransformVector(Vector3 vector);
    Vector3 InverseTransformVector(Vector3 vector);
    void RotateAround(Vector3 point, Vector3 axis, float angle);
    void RotateAroundLocal(Vector3 axis, float angle);
    void RotateAroundInternal(Vector3 axis, float radians);
    void LookAt(Vector3 worldPosition, Vector3 worldUp);
    void LookAt(Vector3 worldPosition) { LookAt(worldPosition, Vector3{0, 1, 0}); }
    void LookAt(Transform* target, Vector3 worldUp);
    void LookAt(Transform* target) { LookAt(target, Vector3{0, 1, 0}); }

    enum class Space : int32_t { World = 0, Self = 1 };
    Vector3 get_eulerAngles();
    void set_eulerAngles(Vector3 value);
    Vector3 get_right();
    void set_right(Vector3 value);
    Vector3 get_up();
    void set_up(Vector3 value);
    Vector3 get_forward();
    void set_forward(Vector3 value);
    // World adds the offset as given; any other space turns it with the transform first.
    void Translate(Vector3 translation, Space relativeTo);
    void Translate(Vector3 translation) { Translate(translation, Space::Self); }
    void Translate(float x, float y, float z) { Translate(Vector3{x, y, z}, Space::Self); }
    void Translate(float x, float y, float z, Space relativeTo) { Translate(Vector3{x, y, z}, relativeTo); }
    // Along the other transform's axes; null or destroyed: as given.
    void Translate(Vector3 translation, Transform* relativeTo);
    void Translate(float x, float y, float z, Transform* relativeTo) { Translate(Vector3{x, y, z}, relativeTo); }
    void Rotate(Vector3 eulers, Space relativeTo);
    void Rotate(Vector3 eulers) { Rotate(eulers, Space::Self); }
    void Rotate(float x, float y, float z, Space relativeTo) { Rotate(Vector3{x, y, z}, relativeTo); }
    void Rotate(float x, float y, float z) { Rotate(Vector3{x, y, z}, Space::Self); }
    void Rotate(Vector3 axis, float angle, Space relativeTo);
    void Rotate(Vector3 axis, float angle) { Rotate(axis, angle, Space::Self); }
    Transform* FindChild(String* name) { return Find(name); }

    // Walks the children by index, reading the count on every step, so
    // changes made while it runs show at once.
    struct Enumerator : scriptruntime::Object {
        Transform* outer;
        int32_t currentIndex;
        bool MoveNext();
        Transform* get_Current();
        void Reset() { currentIndex = -1; }
    };
    Enumerator* GetEnumerator();
};

// A transform of a user-interface layout: anchors, pivot and size.
struct RectTransform : Transform {
    Rect get_rect();
    Vector2 get_anchorMin();
    void set_anchorMin(Vector2 value);
    Vector2 get_anchorMax();
    void set_anchorMax(Vector2 value);
    Vector2 get_anchoredPosition();
    void set_anchoredPosition(Vector2 value);
    Vector2 get_sizeDelta();
    void set_sizeDelta(Vector2 value);
    Vector2 get_pivot();
    void set_pivot(Vector2 value);
    Object* get_drivenByObject();
    int32_t get_drivenProperties();
    void ForceUpdateRectTransforms();

    enum class Edge : int32_t { Left = 0, Right = 1, Top = 2, Bottom = 3 };
    enum class Axis : int32_t { Horizontal = 0, Vertical = 1 };
    // Offsets of the lower-left and upper-right corners from their anchors;
    // setting one moves that corner only. Each read is its own engine call.
    Vector2 get_offsetMin();
    void set_offsetMin(Vector2 value);
    Vector2 get_offsetMax();
    void set_offsetMax(Vector2 value);
    // Clockwise from the lower left, in local or world space, into the first
    // four elements of a Vector3 array; a null or short array logs an error.
    void GetLocalCorners(scriptruntime::Array* corners);
    void GetWorldCorners(scriptruntime::Array* corners);
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // An axis other than 0 or 1 raises IndexOutOfRangeException before any write.
    void SetSizeWithCurrentAnchors(Axis axis, float size);
    // The parent's rectangle size; (0, 0) without a live RectTransform parent.
    Vector2 GetParentSize();
};

struct Behaviour : Component {
    bool get_enabled();
    void set_enabled(bool value);
    bool get_isActiveAndEnabled();
};

struct YieldInstruction : scriptruntime::Object {};

// A running coroutine; m_Ptr is the native coroutine record.
struct Coroutine : YieldInstruction {
    void* m_Ptr;
};

struct WaitForSeconds : YieldInstruction {
    float m_Seconds;
    static WaitForSeconds* New(float seconds);
};
struct WaitForFixedUpdate : YieldInstruction {
    static WaitForFixedUpdate* New();
};
struct WaitForEndOfFrame : YieldInstruction {
    static WaitForEndOfFrame* New();
};

// An engine operation in the background; m_Ptr is the native operation (one
// reference, given up by the finaliser), m_completeCallback the completion
// callbacks (System.Action`1 taking the operation). QueltEngineAsyncOperation.cpp.
struct AsyncOperation : YieldInstruction {
    void* m_Ptr;
    scriptruntime::Object* m_completeCallback;
    bool get_isDone();
    float get_progress();
    int32_t get_priority();
    void set_priority(int32_t value);
    bool get_allowSceneActivation();
    void set_allowSceneActivation(bool value);
    // Called once by the engine when the operation completes.
    void InvokeCompletionEvent();
    // Called at once when the operation is already done, else kept until it is.
    void add_completed(scriptruntime::Object* value);
    void remove_completed(scriptruntime::Object* value);
    static void Finalize(scriptruntime::Object* self);
};

struct MonoBehaviour : Behaviour {
    Coroutine* StartCoroutine(String* methodName);
    Coroutine* StartCoroutineWithArgument(String* methodName, scriptruntime::Object* value);
    Coroutine* StartCoroutineEnumerator(scriptruntime::Object* routine);
    void StopCoroutine(String* methodName);
    void StopCoroutineEnumerator(scriptruntime::Object* routine);
    void StopCoroutineCoroutine(Coroutine* routine);
    void StopAllCoroutines();
    void Invoke(String* methodName, float time);
    void InvokeRepeating(String* methodName, float time, float repeatRate);
    void CancelInvoke(String* methodName);
    void CancelAllInvokes();
    bool IsInvoking(String* methodName);
    bool get_useGUILayout();
    void set_useGUILayout(bool value);
    // Logs the message as Debug.Log does.
    static void print(scriptruntime::Object* message);
};

struct ScriptableObject : Object {};

// Steps coroutines for the engine.
struct SetupCoroutine : scriptruntime::Object {
    // Calls the enumerator's MoveNext and stores its answer, 0 or 1, in the
    // byte at `result`; a null address raises ArgumentException.
    static void InvokeMoveNext(scriptruntime::Object* enumerator, void* result);
    // Who named the method: the engine from its own tables may reach
    // non-public instance methods; a name from downloaded data (a message
    // from a web page, a server or a bridge) reaches public ones only.
    enum class MemberAccess { AnyInstance, PublicOnly };
    // The engine's entry point: the named instance method with no parameter
    // (null argument) or one (the argument, converted on the script side).
    static scriptruntime::Object* InvokeMember(scriptruntime::Object* target, String* name, scriptruntime::Object* argument);
    static scriptruntime::Object* InvokeMember(scriptruntime::Object* target, String* name, scriptruntime::Object* argument,
                                               MemberAccess access);
};

struct TextAsset : Object {
    static TextAsset* New(String* text);
    String* get_text();
    scriptruntime::Array* get_bytes();
};

struct DefaultExecutionOrder : System::Attribute {
    int32_t m_Order;
};

} // namespace QueltEngine

// The helper for script code: a managed string from UTF-8 text.
inline scriptruntime::String* QueltString(const char* text)
{
    return scriptruntime::NewStringUtf8(text, __builtin_strlen(text));
}
