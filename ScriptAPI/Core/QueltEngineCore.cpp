#include "ScriptAPI/Core/QueltEngineCore.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

#include <cstdlib>
#include <cstring>
#include <string>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Thread.h"

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
constexpr const char* kCore = "QueltEngine.CoreModule.dll";
} // namespace

int32_t Object::s_OffsetOfInstanceIdInCPlusPlusObject = -1;

int32_t Object::GetInstanceID()
{
    int32_t offset = __atomic_load_n(&s_OffsetOfInstanceIdInCPlusPlusObject, __ATOMIC_RELAXED);
    if (offset == -1)
    {
        offset = QUELT_SCRIPT_ICALL(int32_t (*)(), "QueltEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject()")();
        __atomic_store_n(&s_OffsetOfInstanceIdInCPlusPlusObject, offset, __ATOMIC_RELAXED);
    }
    if (CurrentThreadIsMainThread())
        return m_CachedPtr ? *reinterpret_cast<const int32_t*>(static_cast<const char*>(m_CachedPtr) + offset) : 0;
    // Another thread may destroy the object meanwhile: its wrapper is cleared
    // under the global object lock before the memory can be freed.
    LockObjectCreation();
    const void* native = m_CachedPtr;
    const int32_t id = native ? *reinterpret_cast<const int32_t*>(static_cast<const char*>(native) + offset) : 0;
    UnlockObjectCreation();
    return id;
}

int32_t Object::GetHashCode()
{
    const uintptr_t p = reinterpret_cast<uintptr_t>(this);
    return static_cast<int32_t>((p >> 4) ^ (p >> 36));
}

bool Object::Equals(sr::Object* other)
{
    if (other != nullptr && !sr::ClassIsSubclassOf(other->klass, sr::ClassOf<Object>::Get(), false))
        return false;
    return CompareObjects(this, static_cast<Object*>(other));
}

bool Object::CompareObjects(Object* lhs, Object* rhs)
{
    if (lhs == nullptr && rhs == nullptr)
        return true;
    if (rhs == nullptr)
        return !IsAlive(lhs);
    if (lhs == nullptr)
        return !IsAlive(rhs);
    return lhs == rhs;
}

String* Object::get_name()
{
    return QUELT_SCRIPT_ICALL(String* (*)(Object*), "QueltEngine.Object::GetName(QueltEngine.Object)")(this);
}

void Object::set_name(String* value)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*, String*), "QueltEngine.Object::SetName(QueltEngine.Object,System.String)")(this, value);
}

int32_t Object::get_hideFlags()
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(Object*), "QueltEngine.Object::get_hideFlags()")(this);
}

void Object::set_hideFlags(int32_t value)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*, int32_t), "QueltEngine.Object::set_hideFlags(QueltEngine.HideFlags)")(this, value);
}

String* Object::ToString()
{
    return QUELT_SCRIPT_ICALL(String* (*)(Object*), "QueltEngine.Object::ToString(QueltEngine.Object)")(this);
}

void Object::Destroy(Object* object, float delay)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*, float), "QueltEngine.Object::Destroy(QueltEngine.Object,System.Single)")(object, delay);
}

void Object::DestroyImmediate(Object* object, bool allowDestroyingAssets)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*, bool), "QueltEngine.Object::DestroyImmediate(QueltEngine.Object,System.Boolean)")(
        object, allowDestroyingAssets);
}

void Object::DontDestroyOnLoad(Object* target)
{
    QUELT_SCRIPT_ICALL(void (*)(Object*), "QueltEngine.Object::DontDestroyOnLoad(QueltEngine.Object)")(target);
}

sr::Array* Object::FindObjectsOfType(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(sr::Object*), "QueltEngine.Object::FindObjectsOfType(System.Type)")(type);
}

Object* Object::FindObjectOfType(sr::Object* type)
{
    sr::Array* all = FindObjectsOfType(type);
    if (all == nullptr || static_cast<uint32_t>(all->maxLength) == 0)
        return nullptr;
    return *static_cast<Object**>(sr::ArrayElements(all));
}

sr::Array* Object::FindSceneObjectsOfType(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(sr::Object*), "QueltEngine.Object::FindSceneObjectsOfType(System.Type)")(type);
}

sr::Array* Object::FindObjectsOfTypeIncludingAssets(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(sr::Object*), "QueltEngine.Object::FindObjectsOfTypeIncludingAssets(System.Type)")(type);
}

sr::Array* Object::FindObjectsOfTypeAll(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(sr::Object*), "QueltEngine.Resources::FindObjectsOfTypeAll(System.Type)")(type);
}

bool Object::DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return QUELT_SCRIPT_ICALL(bool (*)(int32_t), "QueltEngine.Object::DoesObjectWithInstanceIDExist(System.Int32)")(instanceID);
}

Object* Object::FindObjectFromInstanceID(int32_t instanceID)
{
    return QUELT_SCRIPT_ICALL(Object* (*)(int32_t), "QueltEngine.Object::FindObjectFromInstanceID(System.Int32)")(instanceID);
}

void Object::RequireMainThread()
{
    if (!QUELT_SCRIPT_ICALL(bool (*)(), "QueltEngine.Object::CurrentThreadIsMainThread()")())
        sr::Throw("System", "InvalidOperationException", "This function can only be called from the main thread.");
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

namespace {
using Type = sr::Object;

GameObject* GameObjectOrRaise(Component* c)
{
    GameObject* go = c->get_gameObject();
    if (go == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    return go;
}

// The fast path writes its result into the slot that ends at the address it gets.
sr::Object* FastPath(sr::Object* self, sr::Object* type, void (*call)(sr::Object*, sr::Object*, void*))
{
    struct {
        sr::Object* result;
    } slot{nullptr};
    call(self, type, &slot.result + 1);
    return slot.result;
}
} // namespace

Transform* Component::get_transform()
{
    return QUELT_SCRIPT_ICALL(Transform* (*)(Component*), "QueltEngine.Component::get_transform()")(this);
}

GameObject* Component::get_gameObject()
{
    return QUELT_SCRIPT_ICALL(GameObject* (*)(Component*), "QueltEngine.Component::get_gameObject()")(this);
}

sr::Object* Component::GetComponentFast(sr::Object* type)
{
    return FastPath(this, type,
                    QUELT_SCRIPT_ICALL(void (*)(sr::Object*, sr::Object*, void*),
                                       "QueltEngine.Component::GetComponentFastPath(System.Type,System.IntPtr)"));
}

sr::Object* Component::GetComponent(sr::Object* type)
{
    return GameObjectOrRaise(this)->GetComponent(type);
}

sr::Object* Component::GetComponentByName(String* type)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(Component*, String*), "QueltEngine.Component::GetComponent(System.String)")(this, type);
}

bool Component::TryGetComponent(sr::Object* type, sr::Object** component)
{
    return GameObjectOrRaise(this)->TryGetComponent(type, component);
}

sr::Object* Component::GetComponentInChildren(sr::Object* type, bool includeInactive)
{
    return GameObjectOrRaise(this)->GetComponentInChildren(type, includeInactive);
}

sr::Array* Component::GetComponentsInChildren(sr::Object* type, bool includeInactive)
{
    return GameObjectOrRaise(this)->GetComponentsInChildren(type, includeInactive);
}

sr::Object* Component::GetComponentInParent(sr::Object* type)
{
    return GameObjectOrRaise(this)->GetComponentInParent(type);
}

sr::Array* Component::GetComponentsInParent(sr::Object* type, bool includeInactive)
{
    return GameObjectOrRaise(this)->GetComponentsInParent(type, includeInactive);
}

sr::Array* Component::GetComponents(sr::Object* type)
{
    return GameObjectOrRaise(this)->GetComponents(type);
}

void Component::GetComponentsList(sr::Object* type, sr::Object* results)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, sr::Object*, sr::Object*),
                       "QueltEngine.Component::GetComponentsForListInternal(System.Type,System.Object)")(this, type, results);
}

String* Component::get_tag()
{
    return GameObjectOrRaise(this)->get_tag();
}

void Component::set_tag(String* value)
{
    GameObjectOrRaise(this)->set_tag(value);
}

bool Component::CompareTag(String* tag)
{
    return GameObjectOrRaise(this)->CompareTag(tag);
}

void Component::SendMessage(String* methodName, sr::Object* value, SendMessageOptions options)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, String*, sr::Object*, SendMessageOptions), "QueltEngine.Component::SendMessage")(this, methodName, value,
                                                                                                                    options);
}

void Component::SendMessageUpwards(String* methodName, sr::Object* value, SendMessageOptions options)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, String*, sr::Object*, SendMessageOptions), "QueltEngine.Component::SendMessageUpwards")(this, methodName, value,
                                                                                                                    options);
}

void Component::BroadcastMessage(String* methodName, sr::Object* value, SendMessageOptions options)
{
    QUELT_SCRIPT_ICALL(void (*)(Component*, String*, sr::Object*, SendMessageOptions), "QueltEngine.Component::BroadcastMessage")(this, methodName, value,
                                                                                                                    options);
}

bool Behaviour::get_enabled()
{
    return QUELT_SCRIPT_ICALL(bool (*)(Behaviour*), "QueltEngine.Behaviour::get_enabled()")(this);
}

void Behaviour::set_enabled(bool value)
{
    QUELT_SCRIPT_ICALL(void (*)(Behaviour*, bool), "QueltEngine.Behaviour::set_enabled(System.Boolean)")(this, value);
}

bool Behaviour::get_isActiveAndEnabled()
{
    return QUELT_SCRIPT_ICALL(bool (*)(Behaviour*), "QueltEngine.Behaviour::get_isActiveAndEnabled()")(this);
}

void GameObject::Ctor(String* name)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, String*), "QueltEngine.GameObject::Internal_CreateGameObject(QueltEngine.GameObject,System.String)")(
        this, name);
}

GameObject* GameObject::New()
{
    return New(static_cast<String*>(nullptr));
}

GameObject* GameObject::New(String* name)
{
    auto* go = static_cast<GameObject*>(sr::NewObject(sr::ClassOf<GameObject>::Get()));
    go->Ctor(name);
    return go;
}

GameObject* GameObject::New(String* name, sr::Array* components)
{
    GameObject* go = New(name);
    if (components == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    const uint32_t count = static_cast<uint32_t>(components->maxLength);
    for (uint32_t i = 0; i < count; ++i)
        go->AddComponent(static_cast<sr::Object**>(sr::ArrayElements(components))[i]);
    return go;
}

GameObject* GameObject::CreatePrimitive(int32_t type)
{
    return QUELT_SCRIPT_ICALL(GameObject* (*)(int32_t), "QueltEngine.GameObject::CreatePrimitive(QueltEngine.PrimitiveType)")(type);
}

sr::Object* GameObject::GetComponent(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, sr::Object*), "QueltEngine.GameObject::GetComponent(System.Type)")(this, type);
}

sr::Object* GameObject::GetComponentByName(String* type)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, String*), "QueltEngine.GameObject::GetComponentByName(System.String)")(this, type);
}

sr::Object* GameObject::GetComponentFast(sr::Object* type)
{
    return FastPath(this, type,
                    QUELT_SCRIPT_ICALL(void (*)(sr::Object*, sr::Object*, void*),
                                       "QueltEngine.GameObject::GetComponentFastPath(System.Type,System.IntPtr)"));
}

bool GameObject::TryGetComponent(sr::Object* type, sr::Object** component)
{
    sr::Object* found = QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, sr::Object*),
                                           "QueltEngine.GameObject::TryGetComponentInternal(System.Type)")(this, type);
    *component = found;
    return op_Inequality(static_cast<Object*>(found), nullptr);
}

sr::Object* GameObject::GetComponentInChildren(sr::Object* type, bool includeInactive)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, sr::Object*, bool),
                              "QueltEngine.GameObject::GetComponentInChildren(System.Type,System.Boolean)")(this, type, includeInactive);
}

sr::Object* GameObject::GetComponentInParent(sr::Object* type)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, sr::Object*, bool),
                              "QueltEngine.GameObject::GetComponentInParent(System.Type)")(this, type, false);
}

namespace {
sr::Object* ComponentsInternal(GameObject* go, sr::Object* type, bool recursive, bool includeInactive, bool reverse, sr::Object* list)
{
    return QUELT_SCRIPT_ICALL(sr::Object* (*)(GameObject*, sr::Object*, bool, bool, bool, bool, sr::Object*),
                              "QueltEngine.GameObject::GetComponentsInternal(System.Type,System.Boolean,System.Boolean,System.Boolean,"
                              "System.Boolean,System.Object)")(go, type, false, recursive, includeInactive, reverse, list);
}
} // namespace

sr::Array* GameObject::GetComponents(sr::Object* type)
{
    return static_cast<sr::Array*>(ComponentsInternal(this, type, false, true, false, nullptr));
}

void GameObject::GetComponentsList(sr::Object* type, sr::Object* results)
{
    ComponentsInternal(this, type, false, true, false, results);
}

sr::Array* GameObject::GetComponentsInChildren(sr::Object* type, bool includeInactive)
{
    return static_cast<sr::Array*>(ComponentsInternal(this, type, true, includeInactive, false, nullptr));
}

sr::Array* GameObject::GetComponentsInParent(sr::Object* type, bool includeInactive)
{
    return static_cast<sr::Array*>(ComponentsInternal(this, type, true, includeInactive, true, nullptr));
}

Component* GameObject::AddComponent(sr::Object* componentType)
{
    return QUELT_SCRIPT_ICALL(Component* (*)(GameObject*, sr::Object*), "QueltEngine.GameObject::Internal_AddComponentWithType(System.Type)")(
        this, componentType);
}

Component* GameObject::AddComponentByName(String* className)
{
    return QUELT_SCRIPT_ICALL(Component* (*)(GameObject*, String*), "QueltEngine.GameObject::AddComponentInternal(System.String)")(
        this, className);
}

Transform* GameObject::get_transform()
{
    return QUELT_SCRIPT_ICALL(Transform* (*)(GameObject*), "QueltEngine.GameObject::get_transform()")(this);
}

int32_t GameObject::get_layer()
{
    return QUELT_SCRIPT_ICALL(int32_t (*)(GameObject*), "QueltEngine.GameObject::get_layer()")(this);
}

void GameObject::set_layer(int32_t value)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, int32_t), "QueltEngine.GameObject::set_layer(System.Int32)")(this, value);
}

bool GameObject::get_active()
{
    return QUELT_SCRIPT_ICALL(bool (*)(GameObject*), "QueltEngine.GameObject::get_active()")(this);
}

void GameObject::set_active(bool value)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, bool), "QueltEngine.GameObject::set_active(System.Boolean)")(this, value);
}

bool GameObject::get_activeSelf()
{
    return QUELT_SCRIPT_ICALL(bool (*)(GameObject*), "QueltEngine.GameObject::get_activeSelf()")(this);
}

bool GameObject::get_activeInHierarchy()
{
    return QUELT_SCRIPT_ICALL(bool (*)(GameObject*), "QueltEngine.GameObject::get_activeInHierarchy()")(this);
}

bool GameObject::get_isStatic()
{
    return QUELT_SCRIPT_ICALL(bool (*)(GameObject*), "QueltEngine.GameObject::get_isStatic()")(this);
}

void GameObject::set_isStatic(bool value)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, bool), "QueltEngine.GameObject::set_isStatic(System.Boolean)")(this, value);
}

bool GameObject::get_isStaticBatchable()
{
    return QUELT_SCRIPT_ICALL(bool (*)(GameObject*), "QueltEngine.GameObject::get_isStaticBatchable()")(this);
}

String* GameObject::get_tag()
{
    return QUELT_SCRIPT_ICALL(String* (*)(GameObject*), "QueltEngine.GameObject::get_tag()")(this);
}

void GameObject::set_tag(String* value)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, String*), "QueltEngine.GameObject::set_tag(System.String)")(this, value);
}

bool GameObject::CompareTag(String* tag)
{
    return QUELT_SCRIPT_ICALL(bool (*)(GameObject*, String*), "QueltEngine.GameObject::CompareTag(System.String)")(this, tag);
}

void GameObject::SetActive(bool value)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, bool), "QueltEngine.GameObject::SetActive(System.Boolean)")(this, value);
}

void GameObject::SetActiveRecursively(bool state)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, bool), "QueltEngine.GameObject::SetActiveRecursively(System.Boolean)")(this, state);
}

Scene GameObject::get_scene()
{
    Scene scene{0};
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, Scene*), "QueltEngine.GameObject::get_scene_Injected(QueltEngine.SceneManagement.Scene&)")(
        this, &scene);
    return scene;
}

GameObject* GameObject::FindGameObjectWithTag(String* tag)
{
    return QUELT_SCRIPT_ICALL(GameObject* (*)(String*), "QueltEngine.GameObject::FindGameObjectWithTag(System.String)")(tag);
}

sr::Array* GameObject::FindGameObjectsWithTag(String* tag)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(String*), "QueltEngine.GameObject::FindGameObjectsWithTag(System.String)")(tag);
}

GameObject* GameObject::Find(String* name)
{
    return QUELT_SCRIPT_ICALL(GameObject* (*)(String*), "QueltEngine.GameObject::Find(System.String)")(name);
}

void GameObject::SendMessage(String* methodName, sr::Object* value, SendMessageOptions options)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, String*, sr::Object*, SendMessageOptions), "QueltEngine.GameObject::SendMessage")(this, methodName, value,
                                                                                                                      options);
}
void GameObject::SendMessageUpwards(String* methodName, sr::Object* value, SendMessageOptions options)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, String*, sr::Object*, SendMessageOptions), "QueltEngine.GameObject::SendMessageUpwards")(this, methodName, value,
                                                                                                                      options);
}
void GameObject::BroadcastMessage(String* methodName, sr::Object* value, SendMessageOptions options)
{
    QUELT_SCRIPT_ICALL(void (*)(GameObject*, String*, sr::Object*, SendMessageOptions), "QueltEngine.GameObject::BroadcastMessage")(this, methodName, value,
                                                                                                                      options);
}

void NoAllocHelpers::ResizeList(System::List* list, int32_t size, sr::Class* elementClass)
{
    if (list == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    if (size < 0)
        sr::Throw("System", "ArgumentOutOfRangeException", "size");
    if (list->_items != nullptr)
        std::memset(sr::ArrayElements(list->_items), 0,
                    static_cast<size_t>(static_cast<uint32_t>(list->_items->maxLength)) * sr::ClassArrayElementSize(elementClass));
    list->_size = 0;
    if (list->_items == nullptr || static_cast<uint32_t>(list->_items->maxLength) < static_cast<uint32_t>(size))
        sr::WriteBarrier(&list->_items, sr::NewArray(elementClass, static_cast<uintptr_t>(size)));
    QUELT_SCRIPT_ICALL(void (*)(sr::Object*, int32_t), "QueltEngine.NoAllocHelpers::Internal_ResizeList(System.Object,System.Int32)")(list, size);
}

sr::Array* NoAllocHelpers::ExtractArrayFromList(sr::Object* list)
{
    return QUELT_SCRIPT_ICALL(sr::Array* (*)(sr::Object*), "QueltEngine.NoAllocHelpers::ExtractArrayFromList(System.Object)")(list);
}

int32_t NoAllocHelpers::SafeLength(sr::Array* values)
{
    return values != nullptr ? static_cast<int32_t>(static_cast<uint32_t>(values->maxLength)) : 0;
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

namespace {
// Coroutine entry points check their argument first, then that the object is
// a script component (a destroyed one raises the null-reference error there),
// before the engine is asked to do anything.
void CheckScriptComponent(MonoBehaviour* self)
{
    if (!QUELT_SCRIPT_ICALL(bool (*)(MonoBehaviour*), "QueltEngine.MonoBehaviour::IsObjectMonoBehaviour")(self))
        sr::Throw("System", "ArgumentException", "Coroutines can only be started on a MonoBehaviour");
}

void CheckRoutine(sr::Object* routine)
{
    if (routine == nullptr)
        sr::Throw("System", "NullReferenceException", "routine is null");
}
} // namespace

Coroutine* MonoBehaviour::StartCoroutine(String* methodName)
{
    return StartCoroutineWithArgument(methodName, nullptr);
}

void MonoBehaviour::print(sr::Object* message)
{
    Debug::Log(message);
}

Coroutine* MonoBehaviour::StartCoroutineWithArgument(String* methodName, sr::Object* value)
{
    if (methodName == nullptr || methodName->length == 0)
        sr::Throw("System", "NullReferenceException", "methodName is null or empty");
    CheckScriptComponent(this);
    return QUELT_SCRIPT_ICALL(Coroutine* (*)(MonoBehaviour*, String*, sr::Object*), "QueltEngine.MonoBehaviour::StartCoroutineManaged")(
        this, methodName, value);
}

Coroutine* MonoBehaviour::StartCoroutineEnumerator(sr::Object* routine)
{
    CheckRoutine(routine);
    CheckScriptComponent(this);
    return QUELT_SCRIPT_ICALL(Coroutine* (*)(MonoBehaviour*, sr::Object*), "QueltEngine.MonoBehaviour::StartCoroutineManaged2")(this, routine);
}

void MonoBehaviour::StopCoroutine(String* methodName)
{
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, String*), "QueltEngine.MonoBehaviour::StopCoroutine")(this, methodName);
}

void MonoBehaviour::StopCoroutineEnumerator(sr::Object* routine)
{
    CheckRoutine(routine);
    CheckScriptComponent(this);
    QUELT_SCRIPT_ICALL(void (*)(MonoBehaviour*, sr::Object*), "QueltEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged")(this, routine);
}

void MonoBehaviour::StopCoroutineCoroutine(Coroutine* routine)
{
    CheckRoutine(routine);
    CheckScriptComponent(this);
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
        RaiseCore(sr::FindImage(kCore), "QueltEngine", "QueltException", "Invoke repeat rate has to be larger than 0.00001F");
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
    // The answer byte is checked before the enumerator is touched.
    if (result == nullptr)
        sr::Throw("System", "ArgumentException", "The address for MoveNext's answer is null.");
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
    *static_cast<uint8_t*>(result) = boxed != nullptr && *static_cast<bool*>(sr::Unbox(boxed)) ? 1 : 0;
}

sr::Object* SetupCoroutine::InvokeMember(sr::Object* target, String* name, sr::Object* argument)
{
    return InvokeMember(target, name, argument, MemberAccess::AnyInstance);
}

sr::Object* SetupCoroutine::InvokeMember(sr::Object* target, String* name, sr::Object* argument, MemberAccess access)
{
    if (target == nullptr)
        sr::Throw("System", "NullReferenceException", "Object reference not set to an instance of an object");
    if (name == nullptr)
        sr::Raise(sr::NewArgumentNullException("name"));
    const std::string methodName = sr::StringToUtf8(name);
    // No argument calls the method without parameters, one argument the
    // method with one; static methods are never reached, and a name that
    // came from outside the engine reaches public methods only.
    const size_t paramCount = argument ? 1 : 0;
    sr::Method* method = nullptr;
    for (sr::Class* k = target->klass; k && !method; k = k->parent)
        for (sr::Method* m : k->methods)
        {
            if (m->name != methodName || m->params.size() != paramCount || (m->flags & sr::kMethodAttrStatic))
                continue;
            if (access == MemberAccess::PublicOnly && (m->flags & 0x7) != sr::kMethodAttrPublic)
                continue;
            method = m;
            break;
        }
    if (method == nullptr)
        sr::Throw("System", "MissingMethodException", ("Method '" + methodName + "' not found.").c_str());
    if (paramCount == 0)
        return sr::Invoke(method, target, nullptr, nullptr);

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
        .Method<&O::GetHashCode>("GetHashCode")
        .Method<&O::Equals>("Equals", {"other"})
        .Method<&O::CompareObjects>("CompareObjects", {"lhs", "rhs"})
        .Method<&O::op_Equality>("op_Equality", {"x", "y"})
        .Method<&O::op_Inequality>("op_Inequality", {"x", "y"})
        .Method<&O::op_Implicit>("op_Implicit", {"exists"})
        .Method<&O::GetCachedPtr>("GetCachedPtr")
        .Property<&O::get_name, &O::set_name>("name")
        .Property<&O::get_hideFlags, &O::set_hideFlags>("hideFlags")
        .Method<&O::ToString>("ToString")
        .Method<&O::Destroy>("Destroy", {"obj", "t"})
        .Method<&O::DestroyObject>("DestroyObject", {"obj", "t"})
        .Method<&O::DestroyImmediate>("DestroyImmediate", {"obj", "allowDestroyingAssets"})
        .Method<&O::DontDestroyOnLoad>("DontDestroyOnLoad", {"target"})
        .Method<&O::FindObjectOfType>("FindObjectOfType", {"type"})
        .Method<&O::FindSceneObjectsOfType>("FindSceneObjectsOfType", {"type"})
        .Method<&O::FindObjectsOfTypeIncludingAssets>("FindObjectsOfTypeIncludingAssets", {"type"})
        .Method<&O::FindObjectsOfTypeAll>("FindObjectsOfTypeAll", {"type"})
        .Method<&O::DoesObjectWithInstanceIDExist>("DoesObjectWithInstanceIDExist", {"instanceID"})
        .Method<&O::FindObjectFromInstanceID>("FindObjectFromInstanceID", {"instanceID"})
        .Method<&O::RequireMainThread>("RequireMainThread")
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
        .ReadOnlyProperty<&C::get_transform>("transform")
        .ReadOnlyProperty<&C::get_gameObject>("gameObject")
        .Property<&C::get_tag, &C::set_tag>("tag")
        .Method<&C::CompareTag>("CompareTag", {"tag"})
        .Method<&C::GetComponentByName>("GetComponent", {"type"})
        .Method<&C::GetComponentInChildren>("GetComponentInChildren", {"t", "includeInactive"})
        .Method<&C::GetComponentsInChildren>("GetComponentsInChildren", {"t", "includeInactive"})
        .Method<&C::GetComponentInParent>("GetComponentInParent", {"t"})
        .Method<&C::GetComponentsInParent>("GetComponentsInParent", {"t", "includeInactive"})
        .Method<&C::GetComponents>("GetComponents", {"type"})
        .Method<static_cast<sr::Object* (C::*)(sr::Object*)>(&C::GetComponent)>("GetComponent", {"type"})
        .Method<&C::SendMessage>("SendMessage", {"methodName", "value", "options"})
        .Method<&C::SendMessageUpwards>("SendMessageUpwards", {"methodName", "value", "options"})
        .Method<&C::BroadcastMessage>("BroadcastMessage", {"methodName", "parameter", "options"});
}
QUELT_SCRIPT_CLASS(QueltEngine::GameObject, "QueltEngine.CoreModule.dll", "QueltEngine", "GameObject")
{
    using G = QueltEngine::GameObject;
    decl.Parent<QueltEngine::Object>()
        .Sealed()
        .Method<&G::CreatePrimitive>("CreatePrimitive", {"type"})
        .Method<&G::GetComponentByName>("GetComponent", {"type"})
        .Method<&G::GetComponentInChildren>("GetComponentInChildren", {"type", "includeInactive"})
        .Method<&G::GetComponentInParent>("GetComponentInParent", {"type"})
        .Method<&G::GetComponents>("GetComponents", {"type"})
        .Method<&G::GetComponentsInChildren>("GetComponentsInChildren", {"type", "includeInactive"})
        .Method<&G::GetComponentsInParent>("GetComponentsInParent", {"type", "includeInactive"})
        .Method<&G::AddComponent>("AddComponent", {"componentType"})
        .Method<&G::AddComponentByName>("AddComponent", {"className"})
        .Property<&G::get_layer, &G::set_layer>("layer")
        .Property<&G::get_active, &G::set_active>("active")
        .ReadOnlyProperty<&G::get_activeSelf>("activeSelf")
        .ReadOnlyProperty<&G::get_activeInHierarchy>("activeInHierarchy")
        .Property<&G::get_isStatic, &G::set_isStatic>("isStatic")
        .ReadOnlyProperty<&G::get_isStaticBatchable>("isStaticBatchable")
        .Property<&G::get_tag, &G::set_tag>("tag")
        .Method<&G::CompareTag>("CompareTag", {"tag"})
        .Method<&G::SetActive>("SetActive", {"value"})
        .Method<&G::SetActiveRecursively>("SetActiveRecursively", {"state"})
        .Method<&G::FindWithTag>("FindWithTag", {"tag"})
        .Method<&G::FindGameObjectWithTag>("FindGameObjectWithTag", {"tag"})
        .Method<&G::FindGameObjectsWithTag>("FindGameObjectsWithTag", {"tag"})
        .Method<&G::Find>("Find", {"name"})
        .Method<static_cast<sr::Object* (G::*)(sr::Object*)>(&G::GetComponent)>("GetComponent", {"type"})
        .Method<&G::SendMessage>("SendMessage", {"methodName", "value", "options"})
        .Method<&G::SendMessageUpwards>("SendMessageUpwards", {"methodName", "value", "options"})
        .Method<&G::BroadcastMessage>("BroadcastMessage", {"methodName", "parameter", "options"});
}
QUELT_SCRIPT_CLASS(QueltEngine::Behaviour, "QueltEngine.CoreModule.dll", "QueltEngine", "Behaviour")
{
    using B = QueltEngine::Behaviour;
    decl.Parent<QueltEngine::Component>()
        .Property<&B::get_enabled, &B::set_enabled>("enabled")
        .ReadOnlyProperty<&B::get_isActiveAndEnabled>("isActiveAndEnabled");
}
QUELT_SCRIPT_CLASS(QueltEngine::NoAllocHelpers, "QueltEngine.CoreModule.dll", "QueltEngine", "NoAllocHelpers")
{
    using N = QueltEngine::NoAllocHelpers;
    decl.Sealed()
        .Method<&N::ExtractArrayFromList>("ExtractArrayFromList", {"list"})
        .Method<&N::SafeLength>("SafeLength", {"values"});
}
QUELT_SCRIPT_CLASS(QueltEngine::MonoBehaviour, "QueltEngine.CoreModule.dll", "QueltEngine", "MonoBehaviour")
{
    using M = QueltEngine::MonoBehaviour;
    decl.Parent<QueltEngine::Behaviour>()
        .Method<&M::StartCoroutine>("StartCoroutine", {"methodName"})
        .Method<&M::StartCoroutineWithArgument>("StartCoroutine", {"methodName", "value"})
        .Method<&M::StartCoroutineEnumerator>("StartCoroutine", {"routine"})
        .Method<&M::StartCoroutineEnumerator>("StartCoroutine_Auto", {"routine"})
        .Method<&M::print>("print", {"message"})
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
        .Method<static_cast<scriptruntime::Object* (*)(scriptruntime::Object*, scriptruntime::String*, scriptruntime::Object*)>(&S::InvokeMember)>(
            "InvokeMember", {"behaviour", "name", "variable"});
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
QUELT_SCRIPT_CLASS(QueltEngine::HideFlags, "QueltEngine.CoreModule.dll", "QueltEngine", "HideFlags") {}
QUELT_SCRIPT_CLASS(QueltEngine::SendMessageOptions, "QueltEngine.CoreModule.dll", "QueltEngine", "SendMessageOptions") {}
QUELT_SCRIPT_CLASS(QueltEngine::PrimitiveType, "QueltEngine.CoreModule.dll", "QueltEngine", "PrimitiveType") {}
QUELT_SCRIPT_CLASS(QueltEngine::DrivenTransformProperties, "QueltEngine.CoreModule.dll", "QueltEngine", "DrivenTransformProperties") {}
