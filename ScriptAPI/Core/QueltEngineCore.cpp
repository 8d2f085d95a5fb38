#include "ScriptAPI/Core/QueltEngineCore.h"

#include <cstdlib>
#include <string>

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
} // namespace

int32_t Object::GetInstanceID()
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(Object*), "QueltEngine.Object::GetInstanceID")(this);
}

void Object::Destroy(Object* object, float delay)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*, float), "QueltEngine.Object::Destroy")(object, delay);
}

void Object::DestroyImmediate(Object* object)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*), "QueltEngine.Object::DestroyImmediate")(object);
}

sr::Array* Object::FindObjectsOfType(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(sr::Object*), "QueltEngine.Object::FindObjectsOfType")(type);
}

namespace {
[[noreturn]] void RaiseCore(sr::Image* image, const char* nameSpace, const char* name, const char* message)
{
    sr::Raise(sr::NewException(image, nameSpace, name, message));
}

void CheckSource(Object* original)
{
    if (original == nullptr)
        RaiseCore(sr::GetCorlib(), "System", "ArgumentException", "The Object you want to instantiate is null.");
}

Object* CheckCopy(Object* copy)
{
    if (Object::IsNull(copy))
        RaiseCore(sr::FindImage(kCore), "QueltEngine", "QueltException",
                  "Instantiate failed because the clone was destroyed during creation.");
    return copy;
}
} // namespace

Object* Object::Instantiate(Object* original)
{
    CheckSource(original);
    return CheckCopy(QUELT_SCRIPT_ICALL(Object* (*)(Object*), "QueltEngine.Object::Internal_CloneSingle")(original));
}

Object* Object::Instantiate(Object* original, Component* parent, bool instantiateInWorldSpace)
{
    if (IsNull(parent))
        return Instantiate(original);
    CheckSource(original);
    return CheckCopy(QUELT_SCRIPT_ICALL(Object* (*)(Object*, Component*, bool), "QueltEngine.Object::Internal_CloneSingleWithParent")(
        original, parent, instantiateInWorldSpace));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation)
{
    CheckSource(original);
    if (sr::ClassIsSubclassOf(original->klass, sr::ClassOf<ScriptableObject>::Get(), false))
        RaiseCore(sr::GetCorlib(), "System", "ArgumentException", "Cannot instantiate a ScriptableObject with a position and rotation");
    return CheckCopy(QUELT_SCRIPT_ICALL(Object* (*)(Object*, Vector3*, Quaternion*), "QueltEngine.Object::Internal_InstantiateSingle_Injected")(
        original, &position, &rotation));
}

Object* Object::Instantiate(Object* original, Vector3 position, Quaternion rotation, Component* parent)
{
    if (IsNull(parent))
        return Instantiate(original, position, rotation);
    CheckSource(original);
    return CheckCopy(QUELT_SCRIPT_ICALL(Object* (*)(Object*, Component*, Vector3*, Quaternion*),
                                        "QueltEngine.Object::Internal_InstantiateSingleWithParent_Injected")(original, parent, &position, &rotation));
}

sr::Object* Component::GetComponent(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(Component*, sr::Object*), "QueltEngine.Component::GetComponentFastPath")(this, type);
}

void Component::SendMessage(String* methodName, sr::Object* value)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, String*, sr::Object*), "QueltEngine.Component::SendMessage")(this, methodName, value);
}

void Component::SendMessageUpwards(String* methodName, sr::Object* value)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, String*, sr::Object*), "QueltEngine.Component::SendMessageUpwards")(this, methodName, value);
}

void Component::BroadcastMessage(String* methodName, sr::Object* value)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, String*, sr::Object*), "QueltEngine.Component::BroadcastMessage")(this, methodName, value);
}

sr::Object* GameObject::GetComponent(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, sr::Object*), "QueltEngine.GameObject::GetComponentFastPath")(this, type);
}

void GameObject::SendMessage(String* methodName, sr::Object* value)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, String*, sr::Object*), "QueltEngine.GameObject::SendMessage")(this, methodName, value);
}

WaitForSeconds* WaitForSeconds::New(float seconds)
{
    auto* w = static_cast<WaitForSeconds*>(sr::NewObject(sr::ClassOf<WaitForSeconds>::Get()));
    w->m_Seconds = seconds;
    return w;
}

WaitForFixedUpdate* WaitForFixedUpdate::New()
{
    return static_cast<WaitForFixedUpdate*>(sr::NewObject(sr::ClassOf<WaitForFixedUpdate>::Get()));
}

WaitForEndOfFrame* WaitForEndOfFrame::New()
{
    return static_cast<WaitForEndOfFrame*>(sr::NewObject(sr::ClassOf<WaitForEndOfFrame>::Get()));
}

Coroutine* MonoBehaviour::StartCoroutine(String* methodName)
{
    return StartCoroutineWithArgument(methodName, nullptr);
}

Coroutine* MonoBehaviour::StartCoroutineWithArgument(String* methodName, sr::Object* value)
{
    return QUELT_SCRIPT_ICALL(Coroutine* (*)(MonoBehaviour*, String*, sr::Object*), "QueltEngine.MonoBehaviour::StartCoroutineManaged")(
        this, methodName, value);
}

Coroutine* MonoBehaviour::StartCoroutineEnumerator(sr::Object* routine)
{
    if (routine == nullptr)
        sr::Throw("System", "NullReferenceException", "routine is null");
    return QUELT_SCRIPT_ICALL(Coroutine* (*)(MonoBehaviour*, sr::Object*), "QueltEngine.MonoBehaviour::StartCoroutineManaged2")(this, routine);
}

void MonoBehaviour::StopCoroutine(String* methodName)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, String*), "QueltEngine.MonoBehaviour::StopCoroutine")(this, methodName);
}

void MonoBehaviour::StopCoroutineEnumerator(sr::Object* routine)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, sr::Object*), "QueltEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged")(this, routine);
}

void MonoBehaviour::StopCoroutineCoroutine(Coroutine* routine)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, Coroutine*), "QueltEngine.MonoBehaviour::StopCoroutineManaged")(this, routine);
}

void MonoBehaviour::StopAllCoroutines()
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*), "QueltEngine.MonoBehaviour::StopAllCoroutines")(this);
}

void MonoBehaviour::Invoke(String* methodName, float time)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, String*, float, float), "QueltEngine.MonoBehaviour::InvokeDelayed")(this, methodName, time, 0.0f);
}

void MonoBehaviour::InvokeRepeating(String* methodName, float time, float repeatRate)
{
    if (repeatRate <= 0.00001f && repeatRate != 0.0f)
        sr::Throw("QueltEngine", "QueltException", "Invoke repeat rate has to be larger than 0.00001F)");
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, String*, float, float), "QueltEngine.MonoBehaviour::InvokeDelayed")(
        this, methodName, time, repeatRate);
}

void MonoBehaviour::CancelInvoke(String* methodName)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, String*), "QueltEngine.MonoBehaviour::CancelInvoke")(this, methodName);
}

void MonoBehaviour::CancelAllInvokes()
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*), "QueltEngine.MonoBehaviour::Internal_CancelInvokeAll")(this);
}

bool MonoBehaviour::IsInvoking(String* methodName)
{
    if (methodName == nullptr)
        return QUELT_SCRIPT_ICALL(bool (*)(MonoBehaviour*), "QueltEngine.MonoBehaviour::Internal_IsInvokingAll")(this);
    return QUELT_SCRIPT_ICALL(bool (*)(MonoBehaviour*, String*), "QueltEngine.MonoBehaviour::IsInvoking")(this, methodName);
}

bool MonoBehaviour::get_useGUILayout()
{
    return QUELT_SCRIPT_ICALL(bool (*)(MonoBehaviour*), "QueltEngine.MonoBehaviour::get_useGUILayout")(this);
}

void MonoBehaviour::set_useGUILayout(bool value)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, bool), "QueltEngine.MonoBehaviour::set_useGUILayout")(this, value);
}

void SetupCoroutine::InvokeMoveNext(sr::Object* enumerator, void* result)
{
    if (enumerator == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    sr::Class* iEnumerator = sr::FindClassAnywhere("System.Collections", "IEnumerator");
    sr::Method* moveNext = nullptr;
    for (sr::Method* m : iEnumerator->methods)
        if (m->name == "MoveNext")
            moveNext = m;
    sr::Method* impl = sr::ClassGetVirtualMethod(enumerator->klass, moveNext);
    // Exceptions travel on to the caller's invocation boundary.
    sr::Object* boxed = sr::Invoke(impl, enumerator, nullptr, nullptr);
    *static_cast<bool*>(result) = boxed != nullptr && *static_cast<bool*>(sr::Unbox(boxed));
}

sr::Object* SetupCoroutine::InvokeMember(sr::Object* target, String* name, sr::Object* argument)
{
    if (target == nullptr || name == nullptr)
        sr::Throw("System", "ArgumentNullException", "target");
    const std::string methodName = sr::StringToUtf8(name);
    sr::Method* method = nullptr;
    for (sr::Class* k = target->klass; k && !method; k = k->parent)
        for (sr::Method* m : k->methods)
            if (m->name == methodName && m->params.size() == 1 && !(m->flags & sr::kMethodAttrStatic))
            {
                method = m;
                break;
            }
    if (method == nullptr)
        sr::Throw("System", "MissingMethodException", ("Method '" + methodName + "' not found.").c_str());

    // The binder's conversions: a string to a number parameter parses it.
    const sr::Type& param = method->params[0];
    double number = 0.0;
    bool isNumber = false;
    if (argument && argument->klass == sr::FindClassAnywhere("System", "String"))
    {
        const std::string text = sr::StringToUtf8(static_cast<String*>(argument));
        char* end = nullptr;
        number = std::strtod(text.c_str(), &end);
        isNumber = end != text.c_str() && *end == '\0';
    }
    int32_t i4 = 0;
    float r4 = 0.0f;
    double r8 = 0.0;
    void* args[1] = {argument};
    switch (param.kind)
    {
    case sr::ElementType::I4:
        if (!isNumber || !(number >= -2147483648.0 && number <= 2147483647.0))
            sr::Throw("System", "ArgumentException", "Object of the argument's type cannot be converted to System.Int32.");
        i4 = static_cast<int32_t>(number);
        args[0] = &i4;
        break;
    case sr::ElementType::R4:
        if (!isNumber)
            sr::Throw("System", "ArgumentException", "Object of the argument's type cannot be converted to System.Single.");
        r4 = static_cast<float>(number);
        args[0] = &r4;
        break;
    case sr::ElementType::R8:
        if (!isNumber)
            sr::Throw("System", "ArgumentException", "Object of the argument's type cannot be converted to System.Double.");
        r8 = number;
        args[0] = &r8;
        break;
    default:
        if (!sr::TypeIsReference(param))
            sr::Throw("System", "ArgumentException", "The argument cannot be converted to the parameter's type.");
        break;
    }
    return sr::Invoke(method, target, args, nullptr);
}

TextAsset* TextAsset::New(String* text)
{
    auto* asset = static_cast<TextAsset*>(sr::NewObject(sr::ClassOf<TextAsset>::Get()));
    QUELT_SCRIPT_ICALL(void (*)(TextAsset*, String*), "QueltEngine.TextAsset::Internal_CreateInstance")(asset, text);
    return asset;
}

String* TextAsset::get_text()
{
    return QUELT_SCRIPT_ICALL(String* (*)(TextAsset*), "QueltEngine.TextAsset::get_text")(this);
}

sr::Array* TextAsset::get_bytes()
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(TextAsset*), "QueltEngine.TextAsset::get_bytes")(this);
}

} // namespace QueltEngine

using scriptruntime::TypeRef;

// The main engine assembly keeps a forwarding stub; the classes live in the modules.
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.dll", "QueltEngine", "ScriptingUtility") {}

QUELT_SCRIPT_CLASS(QueltEngine::Object, "QueltEngine.CoreModule.dll", "QueltEngine", "Object")
{
    using O = QueltEngine::Object;
    decl.Field<&O::m_CachedPtr>("m_CachedPtr", scriptruntime::kFieldAttrPrivate)
        .Method<&O::GetInstanceID>("GetInstanceID")
        .Method<&O::Destroy>("Destroy", {"obj", "t"})
        .Method<&O::DestroyImmediate>("DestroyImmediate", {"obj"})
        .Method<&O::FindObjectsOfType>("FindObjectsOfType", {"type"})
        .Method<static_cast<O* (*)(O*)>(&O::Instantiate)>("Instantiate", {"original"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Vector3, "QueltEngine.CoreModule.dll", "QueltEngine", "Vector3")
{
    using V = QueltEngine::Vector3;
    decl.Field<&V::x>("x").Field<&V::y>("y").Field<&V::z>("z");
}
QUELT_SCRIPT_CLASS(QueltEngine::Quaternion, "QueltEngine.CoreModule.dll", "QueltEngine", "Quaternion")
{
    using Q = QueltEngine::Quaternion;
    decl.Field<&Q::x>("x").Field<&Q::y>("y").Field<&Q::z>("z").Field<&Q::w>("w");
}
QUELT_SCRIPT_CLASS(QueltEngine::Vector3Int, "QueltEngine.CoreModule.dll", "QueltEngine", "Vector3Int")
{
    using V = QueltEngine::Vector3Int;
    decl.Field<&V::m_X>("m_X").Field<&V::m_Y>("m_Y").Field<&V::m_Z>("m_Z");
}
QUELT_SCRIPT_CLASS(QueltEngine::Bounds, "QueltEngine.CoreModule.dll", "QueltEngine", "Bounds")
{
    using B = QueltEngine::Bounds;
    decl.Field<&B::m_Center>("m_Center").Field<&B::m_Extents>("m_Extents");
}
QUELT_SCRIPT_CLASS(QueltEngine::BoundsInt, "QueltEngine.CoreModule.dll", "QueltEngine", "BoundsInt")
{
    using B = QueltEngine::BoundsInt;
    decl.Field<&B::m_Position>("m_Position").Field<&B::m_Size>("m_Size");
}
QUELT_SCRIPT_CLASS(QueltEngine::PropertyName, "QueltEngine.CoreModule.dll", "QueltEngine", "PropertyName")
{
    using P = QueltEngine::PropertyName;
    decl.Field<&P::id>("id");
}
QUELT_SCRIPT_CLASS(QueltEngine::Rendering::SphericalHarmonicsL2, "QueltEngine.CoreModule.dll", "QueltEngine.Rendering",
                   "SphericalHarmonicsL2")
{
    using S = QueltEngine::Rendering::SphericalHarmonicsL2;
    decl
        .Field<&S::shr0>("shr0")
        .Field<&S::shr1>("shr1")
        .Field<&S::shr2>("shr2")
        .Field<&S::shr3>("shr3")
        .Field<&S::shr4>("shr4")
        .Field<&S::shr5>("shr5")
        .Field<&S::shr6>("shr6")
        .Field<&S::shr7>("shr7")
        .Field<&S::shr8>("shr8")
        .Field<&S::shg0>("shg0")
        .Field<&S::shg1>("shg1")
        .Field<&S::shg2>("shg2")
        .Field<&S::shg3>("shg3")
        .Field<&S::shg4>("shg4")
        .Field<&S::shg5>("shg5")
        .Field<&S::shg6>("shg6")
        .Field<&S::shg7>("shg7")
        .Field<&S::shg8>("shg8")
        .Field<&S::shb0>("shb0")
        .Field<&S::shb1>("shb1")
        .Field<&S::shb2>("shb2")
        .Field<&S::shb3>("shb3")
        .Field<&S::shb4>("shb4")
        .Field<&S::shb5>("shb5")
        .Field<&S::shb6>("shb6")
        .Field<&S::shb7>("shb7")
        .Field<&S::shb8>("shb8");
}
QUELT_SCRIPT_CLASS(QueltEngine::Component, "QueltEngine.CoreModule.dll", "QueltEngine", "Component")
{
    using C = QueltEngine::Component;
    decl.Parent<QueltEngine::Object>()
        .Method<&C::GetComponent>("GetComponent", {"type"})
        .Method<&C::SendMessage>("SendMessage", {"methodName", "value"})
        .Method<&C::SendMessageUpwards>("SendMessageUpwards", {"methodName", "value"})
        .Method<&C::BroadcastMessage>("BroadcastMessage", {"methodName", "parameter"});
}
QUELT_SCRIPT_CLASS(QueltEngine::GameObject, "QueltEngine.CoreModule.dll", "QueltEngine", "GameObject")
{
    using G = QueltEngine::GameObject;
    decl.Parent<QueltEngine::Object>()
        .Sealed()
        .Method<&G::GetComponent>("GetComponent", {"type"})
        .Method<&G::SendMessage>("SendMessage", {"methodName", "value"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Behaviour, "QueltEngine.CoreModule.dll", "QueltEngine", "Behaviour")
{
    decl.Parent<QueltEngine::Component>();
}
QUELT_SCRIPT_CLASS(QueltEngine::MonoBehaviour, "QueltEngine.CoreModule.dll", "QueltEngine", "MonoBehaviour")
{
    using M = QueltEngine::MonoBehaviour;
    decl.Parent<QueltEngine::Behaviour>()
        .Method<&M::StartCoroutine>("StartCoroutine", {"methodName"})
        .Method<&M::StartCoroutineWithArgument>("StartCoroutine", {"methodName", "value"})
        .Method<&M::StartCoroutineEnumerator>("StartCoroutine", {"routine"})
        .Method<&M::StopCoroutine>("StopCoroutine", {"methodName"})
        .Method<&M::StopCoroutineEnumerator>("StopCoroutine", {"routine"})
        .Method<&M::StopCoroutineCoroutine>("StopCoroutine", {"routine"})
        .Method<&M::StopAllCoroutines>("StopAllCoroutines")
        .Method<&M::Invoke>("Invoke", {"methodName", "time"})
        .Method<&M::InvokeRepeating>("InvokeRepeating", {"methodName", "time", "repeatRate"})
        .Method<&M::CancelInvoke>("CancelInvoke", {"methodName"})
        .Method<&M::CancelAllInvokes>("CancelInvoke")
        .Method<&M::IsInvoking>("IsInvoking", {"methodName"})
        .Property<&M::get_useGUILayout, &M::set_useGUILayout>("useGUILayout");
}
QUELT_SCRIPT_CLASS(QueltEngine::ScriptableObject, "QueltEngine.CoreModule.dll", "QueltEngine", "ScriptableObject")
{
    decl.Parent<QueltEngine::Object>();
}
QUELT_SCRIPT_CLASS(QueltEngine::YieldInstruction, "QueltEngine.CoreModule.dll", "QueltEngine", "YieldInstruction") {}
QUELT_SCRIPT_CLASS(QueltEngine::Coroutine, "QueltEngine.CoreModule.dll", "QueltEngine", "Coroutine")
{
    decl.Parent<QueltEngine::YieldInstruction>().Sealed().Field<&QueltEngine::Coroutine::m_Ptr>("m_Ptr", scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::WaitForSeconds, "QueltEngine.CoreModule.dll", "QueltEngine", "WaitForSeconds")
{
    decl.Parent<QueltEngine::YieldInstruction>().Sealed().Field<&QueltEngine::WaitForSeconds::m_Seconds>("m_Seconds",
                                                                                                         scriptruntime::kFieldAttrPrivate);
}
QUELT_SCRIPT_CLASS(QueltEngine::WaitForFixedUpdate, "QueltEngine.CoreModule.dll", "QueltEngine", "WaitForFixedUpdate")
{
    decl.Parent<QueltEngine::YieldInstruction>().Sealed();
}
QUELT_SCRIPT_CLASS(QueltEngine::WaitForEndOfFrame, "QueltEngine.CoreModule.dll", "QueltEngine", "WaitForEndOfFrame")
{
    decl.Parent<QueltEngine::YieldInstruction>().Sealed();
}
// AsyncOperation is declared in QueltEngineAsyncOperation.cpp.
QUELT_SCRIPT_CLASS(QueltEngine::SetupCoroutine, "QueltEngine.CoreModule.dll", "QueltEngine", "SetupCoroutine")
{
    using S = QueltEngine::SetupCoroutine;
    decl.Sealed()
        .RawMethod("InvokeMoveNext", {TypeRef::Named("System.Collections", "IEnumerator"), TypeRef::Primitive(scriptruntime::ElementType::I)},
                   TypeRef::Primitive(scriptruntime::ElementType::Void),
                   [](const scriptruntime::Method*, void*, void** args) -> scriptruntime::Object* {
                       S::InvokeMoveNext(static_cast<scriptruntime::Object*>(args[0]), *static_cast<void**>(args[1]));
                       return nullptr;
                   },
                   scriptruntime::kMethodAttrPublic | scriptruntime::kMethodAttrStatic)
        .Method<&S::InvokeMember>("InvokeMember", {"behaviour", "name", "variable"});
}
QUELT_SCRIPT_CLASS(QueltEngine::TextAsset, "QueltEngine.CoreModule.dll", "QueltEngine", "TextAsset")
{
    using T = QueltEngine::TextAsset;
    decl.Parent<QueltEngine::Object>()
        .Method<&T::New>("CreateInstance", {"text"})
        .ReadOnlyProperty<&T::get_text>("text")
        .ReadOnlyProperty<&T::get_bytes>("bytes");
}
QUELT_SCRIPT_CLASS(QueltEngine::DefaultExecutionOrder, "QueltEngine.CoreModule.dll", "QueltEngine", "DefaultExecutionOrder")
{
    decl.Parent<System::Attribute>()
        .Sealed()
        .Field<&QueltEngine::DefaultExecutionOrder::m_Order>("m_Order")
        .Attribute<System::AttributeUsageAttribute>([](System::AttributeUsageAttribute* u) {
            u->m_attributeTarget = 4;
            u->m_inherited = false;
        });
}
// Parameter classes the engine's messages and image effects name.
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "Texture") { decl.Parent<QueltEngine::Object>(); }
QUELT_SCRIPT_METADATA_CLASS("QueltEngine.CoreModule.dll", "QueltEngine", "RenderTexture") { decl.Parent("QueltEngine", "Texture"); }
