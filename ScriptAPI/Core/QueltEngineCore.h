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
};
struct Quaternion {
    float x, y, z, w;
};
struct Vector3Int {
    int32_t m_X, m_Y, m_Z;
};
struct Bounds {
    Vector3 m_Center;
    Vector3 m_Extents;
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

// Engine object wrapper; compares equal to null once its native object is gone.
struct Object : scriptruntime::Object {
    void* m_CachedPtr;

    int32_t GetInstanceID();
    // Script-side equality with null: destroyed engine objects read as null.
    static bool IsNull(Object* object) { return object == nullptr || object->m_CachedPtr == nullptr; }
    static void Destroy(Object* object, float delay);
    static void DestroyImmediate(Object* object);
    static scriptruntime::Array* FindObjectsOfType(scriptruntime::Object* type);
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
    scriptruntime::Object* GetComponent(scriptruntime::Object* type);
    void SendMessage(String* methodName, scriptruntime::Object* value);
    void SendMessageUpwards(String* methodName, scriptruntime::Object* value);
    void BroadcastMessage(String* methodName, scriptruntime::Object* value);
};

struct GameObject : Object {
    scriptruntime::Object* GetComponent(scriptruntime::Object* type);
    void SendMessage(String* methodName, scriptruntime::Object* value);
};

struct Behaviour : Component {};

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
};

struct ScriptableObject : Object {};

// Steps coroutines for the engine.
struct SetupCoroutine : scriptruntime::Object {
    // Calls the enumerator's MoveNext and stores its answer at `result` (a bool*).
    static void InvokeMoveNext(scriptruntime::Object* enumerator, void* result);
    // Calls the named one-parameter method, converting the argument on the script side.
    static scriptruntime::Object* InvokeMember(scriptruntime::Object* target, String* name, scriptruntime::Object* argument);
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
