#include "Runtime/Mono/ScriptObjectOperations.h"

#include <cstring>
#include <vector>

#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/Coroutine.h"
#include "Runtime/Mono/LazyScriptCache.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr const char* kScriptingFile = "Runtime/Scripting/Scripting";

MonoBehaviour* LiveScript(Component* c)
{
    if (c == nullptr || c->GetType() != MonoBehaviour::GetTypeStatic())
        return nullptr;
    MonoBehaviour* b = static_cast<MonoBehaviour*>(c);
    return b->IsInstanceValid() ? b : nullptr;
}
} // namespace

namespace GameObjectScripting
{
bool SendMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    ScriptCallScope scope;
    if (!gameObject.IsActiveInHierarchy())
        return false;
    if (GetExecutionRestrictions() & kDisallowSendMessage)
        DebugStringToFile("SendMessage cannot be called during Awake, CheckConsistency, or OnValidate.", kScriptingFile, 0, kScriptingWarning,
                          gameObject.GetInstanceID());
    const int32_t id = gameObject.GetInstanceID();
    bool received = false;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
    {
        MonoBehaviour* b = LiveScript(gameObject.GetComponentAtIndex(i));
        if (b == nullptr)
            continue;
        ScriptingMethodPtr method = LazyScriptCache::GetMethod(ScriptingObjectGetClassFast(b->GetInstance()), methodName);
        if (method == nullptr)
            continue;
        b->InvokeMethodOrCoroutineChecked(method, value);
        received = true;
        if (!IsObjectAlive(id, &gameObject))
            return true;
    }
    return received;
}

bool SendMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    ScriptCallScope scope;
    bool received = false;
    std::vector<int32_t> chain;
    for (GameObject* go = &gameObject; go != nullptr; go = GetParentGameObject(*go))
        chain.push_back(go->GetInstanceID());
    for (int32_t id : chain)
        if (GameObject* go = dynamic_cast<GameObject*>(Object::FindLoadedObject(id)))
            if (!IsObjectPendingDelete(go))
                received |= SendMessage(*go, methodName, value);
    return received;
}

bool BroadcastMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value)
{
    ScriptCallScope scope;
    bool received = SendMessage(gameObject, methodName, value);
    std::vector<GameObject*> children;
    if (IsObjectAlive(gameObject.GetInstanceID(), &gameObject))
        GetChildGameObjects(gameObject, children);
    std::vector<int32_t> ids;
    ids.reserve(children.size());
    for (GameObject* child : children)
        ids.push_back(child->GetInstanceID());
    for (int32_t id : ids)
        if (GameObject* child = dynamic_cast<GameObject*>(Object::FindLoadedObject(id)))
            if (!IsObjectPendingDelete(child))
                received |= BroadcastMessage(*child, methodName, value);
    return received;
}

ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* typeName)
{
    if (typeName == nullptr)
        return nullptr;
    if (const ::Type* native = TypeManager::Get().FindTypeByName(typeName))
        if (native->IsDerivedFrom(Component::GetTypeStatic()))
        {
            Component* c = gameObject.QueryComponentByType(native);
            return c ? Scripting::GetOrCreateScriptingWrapper(c) : nullptr;
        }
    ScriptingClassPtr klass = nullptr;
    if (MonoScript* script = MonoScript::FindByName(GetRuntimeScriptList(), typeName))
        klass = script->GetClass();
    if (klass == nullptr && typeName[0] != '\0')
        for (size_t i = gameObject.GetComponentCount(); i-- > 0;)
        {
            Component* c = gameObject.GetComponentAtIndex(i);
            if (c && c->GetType() == MonoBehaviour::GetTypeStatic())
                if (ScriptingClassPtr k = static_cast<MonoBehaviour*>(c)->GetClass())
                    if (std::strcmp(ScriptingClassGetName(k), typeName) == 0)
                    {
                        klass = k;
                        break;
                    }
        }
    if (klass == nullptr)
        return nullptr;
    for (size_t i = 0; i < gameObject.GetComponentCount(); ++i)
        if (MonoBehaviour* b = LiveScript(gameObject.GetComponentAtIndex(i)))
            if (ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(b->GetInstance()), klass))
                return b->GetInstance();
    return nullptr;
}
} // namespace GameObjectScripting

bool CanDestroyObject(::Object* object)
{
    // No object of this engine carries a not-destroyable-now mark: only
    // objects already on their way out are refused.
    return object != nullptr && !IsObjectPendingDelete(object);
}

void UnloadObject(::Object* object)
{
    if (object != nullptr)
        DeleteObjectWhenSafe(object);
}

namespace Scripting
{
void DestroyObjectChecked(::Object* object)
{
    if (object == nullptr)
        return;
    if (object->Is<GameObject>())
    {
        GameObject& go = static_cast<GameObject&>(*object);
        if (go.GetActivationState() == GameObject::kDestroying || IsObjectPendingDelete(&go))
            return;
        const int32_t id = go.GetInstanceID();
        if (go.IsActive())
            go.Deactivate(kWillDestroyGameObjectDeactivate);
        go.WillDestroyGameObject();
        std::vector<GameObject*> children;
        GameObjectScripting::GetChildGameObjects(go, children);
        std::vector<int32_t> childIDs;
        for (GameObject* child : children)
            childIDs.push_back(child->GetInstanceID());
        for (int32_t childID : childIDs)
            DestroyObjectChecked(::Object::FindLoadedObject(childID));
        if (!IsObjectAlive(id, &go))
            return;
        while (go.GetComponentCount() > 0)
        {
            const size_t last = go.GetComponentCount() - 1;
            Component* c = go.GetComponentAtIndex(last);
            go.RemoveComponentAtIndex(last);
            if (c)
            {
                c->MainThreadCleanup();
                DeleteObjectWhenSafe(c);
            }
        }
        go.MainThreadCleanup();
        DeleteObjectWhenSafe(&go);
        return;
    }
    if (IsObjectPendingDelete(object))
        return;
    if (object->Is<Component>())
    {
        Component& c = static_cast<Component&>(*object);
        const int32_t id = c.GetInstanceID();
        if (c.IsBehaviour() && c.GetGameObjectPtr() != nullptr)
            c.Deactivate(kWillDestroySingleComponentDeactivate);
        c.WillDestroyComponent();
        if (!IsObjectAlive(id, &c))
            return;
        if (GameObject* go = c.GetGameObjectPtr())
        {
            const int index = go->GetComponentIndex(&c);
            if (index >= 0)
                go->RemoveComponentAtIndex(static_cast<size_t>(index));
        }
    }
    object->MainThreadCleanup();
    DeleteObjectWhenSafe(object);
}

void DestroyObjectFromScript(int32_t instanceID, float delay)
{
    if (!IsWorldPlaying())
    {
        ErrorString("Destroy may not be called from edit mode! Use DestroyImmediate instead.\nDestroying an object in edit mode destroys it permanently.");
        return;
    }
    ::Object* object = ::Object::IDToPointer(instanceID);
    if (object == nullptr)
        return;
    if (delay <= 0.0f)
    {
        if (object->Is<Behaviour>())
            static_cast<Behaviour*>(object)->SetEnabled(false);
        else if (object->Is<GameObject>())
        {
            auto disableAll = [](GameObject& go) {
                for (size_t i = 0; i < go.GetComponentCount(); ++i)
                {
                    Component* c = go.GetComponentAtIndex(i);
                    if (c && c->IsBehaviour())
                        c->SetEnabled(false);
                }
            };
            GameObject& go = static_cast<GameObject&>(*object);
            disableAll(go);
            std::vector<GameObject*> children;
            GameObjectScripting::GetChildGameObjects(go, children);
            for (GameObject* child : children)
                disableAll(*child);
        }
    }
    if (CanDestroyObject(object))
        DestroyObjectDelayed(object, delay);
}

void DestroyObjectFromScriptImmediate(::Object* object, ScriptingExceptionPtr* exception)
{
    if (exception)
        *exception = nullptr;
    if (CanDestroyObject(object))
        DestroyObjectChecked(object);
}

void UnloadAssetFromScript(::Object* object)
{
    if (object == nullptr)
        return;
    if (!object->IsPersistent())
    {
        DebugStringToFile("UnloadAsset can only be used on assets;", kScriptingFile, 0, kError, object->GetInstanceID());
        return;
    }
    const bool scriptAsset = object->Is<MonoBehaviour>() && static_cast<MonoBehaviour*>(object)->IsScriptableObject();
    if (object->Is<GameObject>() || (object->Is<Component>() && !scriptAsset) || object->Is<GlobalGameManager>())
    {
        DebugStringToFile("UnloadAsset may only be used on individual assets and can not be used on GameObject's / Components / AssetBundles or GameManagers",
                          kScriptingFile, 0, kError, object->GetInstanceID());
        return;
    }
    if (object->Is<MonoBehaviour>())
        static_cast<MonoBehaviour*>(object)->ReleaseManagedInstance();
    object->MainThreadCleanup();
    UnloadObject(object);
}

namespace
{
MonoBehaviour* NewScriptObject(ScriptingClassPtr klass, ScriptingObjectPtr existing)
{
    MonoBehaviour* host = ::Object::Produce<MonoBehaviour>();
    MonoScript* script = MonoScript::FindByClass(GetRuntimeScriptList(), klass);
    if (script == nullptr)
        script = MonoScript::CreateForClass(klass);
    if (existing != nullptr)
    {
        host->GetManagedReference().SetScriptCache(script->GetScriptCache());
        host->GetManagedReference().SetScriptInstanceID(script->GetInstanceID());
        Scripting::BindScriptingWrapper(existing, host);
    }
    else
        host->SetScript(script);
    return host;
}
} // namespace

ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingObjectPtr systemType, bool applyDefaultsAndReset)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
        return nullptr;
    MonoBehaviour* host = NewScriptObject(klass, nullptr);
    if (applyDefaultsAndReset)
        ResetAndAwake(*host, true);
    return host->GetInstance();
}

void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr instance)
{
    if (instance == nullptr || ScriptingObjectGetCachedPtr(instance) != nullptr)
        return;
    ScriptingClassPtr klass = ScriptingObjectGetClassFast(instance);
    const char* ns = ScriptingClassGetNamespace(klass);
    const char* name = ScriptingClassGetName(klass);
    DebugStringToFile(Format("%s%s%s must be instantiated using the ScriptableObject.CreateInstance method instead of new %s.", ns,
                             ns[0] ? "." : "", name, name),
                      kScriptingFile, 0, kScriptingWarning);
    MonoBehaviour* host = NewScriptObject(klass, instance);
    ResetAndAwake(*host, true);
}
} // namespace Scripting

// ---------------------------------------------------------------------------
// Delayed method calls by name.

namespace
{
int InvokeByNameCallback(Object* object, void* userData)
{
    MonoBehaviour* b = static_cast<MonoBehaviour*>(object);
    if (b->IsInstanceValid())
        b->GetManagedReference().CallMethodByName(*b, static_cast<const char*>(userData));
    return 1;
}

void FreeName(void* userData)
{
    delete[] static_cast<char*>(userData);
}

bool SameName(void* userData, void* matchData)
{
    return std::strcmp(static_cast<const char*>(userData), static_cast<const char*>(matchData)) == 0;
}
} // namespace

void MonoBehaviour::InvokeDelayed(const char* methodName, float delay, float repeatRate)
{
    const size_t n = std::strlen(methodName) + 1;
    char* copy = new char[n];
    std::memcpy(copy, methodName, n);
    if (GetDelayedCallManagerPtr() == nullptr)
    {
        FreeName(copy);
        return;
    }
    CallDelayed(&InvokeByNameCallback, GetInstanceID(), copy, &FreeName, kDelayedCallFixedTime | kDelayedCallDynamicTime, delay, repeatRate);
}

void MonoBehaviour::CancelInvoke(const char* methodName)
{
    if (DelayedCallManager* calls = GetDelayedCallManagerPtr())
        calls->CancelCallDelayed(GetInstanceID(), &InvokeByNameCallback, methodName ? &SameName : nullptr, const_cast<char*>(methodName));
}

bool MonoBehaviour::IsInvoking(const char* methodName)
{
    DelayedCallManager* calls = GetDelayedCallManagerPtr();
    return calls && calls->HasDelayedCall(GetInstanceID(), &InvokeByNameCallback, methodName ? &SameName : nullptr, const_cast<char*>(methodName));
}

// ---------------------------------------------------------------------------
// Internal calls.

namespace
{

std::string NameOf(ScriptingStringPtr s)
{
    core::string c = Scripting::StringToCore(s);
    return std::string(c.c_str(), c.size());
}

namespace ScriptBindings::QueltEngine::Object
{
void Destroy(ScriptingObjectPtr obj, float t)
{
    Scripting::DestroyObjectFromScript(Scripting::GetInstanceIDFromScriptingWrapper(obj), t);
}
void DestroyImmediate(ScriptingObjectPtr obj, bool /*allowDestroyingAssets: not consulted*/)
{
    ScriptingExceptionPtr exception = nullptr;
    Scripting::DestroyObjectFromScriptImmediate(static_cast<::Object*>(ScriptingObjectGetCachedPtr(obj)), &exception);
}
ScriptingArrayPtr FindObjectsOfType(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(type, Scripting::kFindSceneObjects);
}
ScriptingArrayPtr FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(type, Scripting::kFindIncludingAssets);
}
} // namespace ScriptBindings::QueltEngine::Object
namespace ScriptBindings::QueltEngine::Resources
{
ScriptingArrayPtr FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(type, Scripting::kFindAll);
}
void UnloadAsset(ScriptingObjectPtr obj)
{
    Scripting::UnloadAssetFromScript(static_cast<::Object*>(ScriptingObjectGetCachedPtr(obj)));
}
} // namespace ScriptBindings::QueltEngine::Resources
namespace ScriptBindings::QueltEngine::GameObject
{
ScriptingObjectPtr GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return GameObjectScripting::GetComponentByName(Scripting::GetNativeOrRaise<::GameObject>(self), NameOf(name).c_str());
}
ScriptingObjectPtr GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool useSearchTypeAsArrayReturnType,
                                                    bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    ComponentQuery q;
    q.gameObject = &Scripting::GetNativeOrRaise<::GameObject>(self);
    q.systemType = type;
    q.resultList = resultList;
    q.recursive = recursive;
    q.includeInactive = includeInactive;
    q.direction = reverse ? 1 : 0;
    q.elementClassFromType = useSearchTypeAsArrayReturnType;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
ScriptingObjectPtr GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type, bool includeInactive)
{
    ComponentQuery q;
    q.gameObject = &Scripting::GetNativeOrRaise<::GameObject>(self);
    q.systemType = type;
    q.recursive = true;
    q.firstOnly = true;
    q.includeInactive = includeInactive;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
ScriptingObjectPtr GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type, bool includeInactive)
{
    ComponentQuery q;
    q.gameObject = &Scripting::GetNativeOrRaise<::GameObject>(self);
    q.systemType = type;
    q.recursive = true;
    q.firstOnly = true;
    q.includeInactive = includeInactive;
    q.direction = 1;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
} // namespace ScriptBindings::QueltEngine::GameObject
// The options are not consulted: nobody receiving a message is no error.
namespace ScriptBindings::QueltEngine::GameObject
{
void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessage(Scripting::GetNativeOrRaise<::GameObject>(self), NameOf(name).c_str(), value);
}
void SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessageUpwards(Scripting::GetNativeOrRaise<::GameObject>(self), NameOf(name).c_str(), value);
}
void BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::BroadcastMessage(Scripting::GetNativeOrRaise<::GameObject>(self), NameOf(name).c_str(), value);
}
} // namespace ScriptBindings::QueltEngine::GameObject
GameObject& GameObjectOf(ScriptingObjectPtr self)
{
    Component& c = Scripting::GetNativeOrRaise<Component>(self);
    if (c.GetGameObjectPtr() == nullptr)
        Scripting::RaiseNullReferenceException();
    return c.GetGameObject();
}
namespace ScriptBindings::QueltEngine::Component
{
void SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessage(GameObjectOf(self), NameOf(name).c_str(), value);
}
void SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessageUpwards(GameObjectOf(self), NameOf(name).c_str(), value);
}
void BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::BroadcastMessage(GameObjectOf(self), NameOf(name).c_str(), value);
}
} // namespace ScriptBindings::QueltEngine::Component
namespace ScriptBindings::QueltEngine::ScriptableObject
{
ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingObjectPtr type, bool applyDefaultsAndReset)
{
    return Scripting::CreateScriptableObjectInstanceFromType(type, applyDefaultsAndReset);
}
void CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateScriptableObjectForManagedInstance(self);
}
} // namespace ScriptBindings::QueltEngine::ScriptableObject
namespace ScriptBindings::QueltEngine::MonoBehaviour
{
void InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr name, float time, float repeatRate)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).InvokeDelayed(NameOf(name).c_str(), time, repeatRate);
}
void CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).CancelInvoke(NameOf(name).c_str());
}
void Internal_CancelInvokeAll(ScriptingObjectPtr self)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).CancelInvoke(nullptr);
}
bool IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return Scripting::GetNativeOrRaise<::MonoBehaviour>(self).IsInvoking(NameOf(name).c_str());
}
bool Internal_IsInvokingAll(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<::MonoBehaviour>(self).IsInvoking(nullptr);
}
bool get_useGUILayout(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<::MonoBehaviour>(self).GetUseGUILayout();
}
void set_useGUILayout(ScriptingObjectPtr self, bool value)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).SetUseGUILayout(value);
}
// A null or destroyed object raises the null-reference error, as every
// call that requires its object does.
bool IsObjectMonoBehaviour(ScriptingObjectPtr obj)
{
    ::Object& o = Scripting::GetNativeOrRaise<::Object>(obj);
    return o.GetInstanceID() != 0 && o.Is<::MonoBehaviour>();
}
ScriptingStringPtr GetScriptClassName(ScriptingObjectPtr self)
{
    core::string name = Scripting::GetNativeOrRaise<::MonoBehaviour>(self).GetScriptClassName();
    return Scripting::NewStringWithLength(name.c_str(), name.size());
}
ScriptingObjectPtr StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    return Scripting::GetNativeOrRaise<::MonoBehaviour>(self).StartCoroutineManaged(NameOf(name).c_str(), value);
}
ScriptingObjectPtr StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return Scripting::GetNativeOrRaise<::MonoBehaviour>(self).StartCoroutineManaged2(enumerator);
}
void StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).StopCoroutine(NameOf(name).c_str());
}
void StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).StopCoroutineFromEnumerator(enumerator);
}
void StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    ::MonoBehaviour& b = Scripting::GetNativeOrRaise<::MonoBehaviour>(self);
    if (coroutine != nullptr)
        b.StopCoroutineManaged(static_cast<::Coroutine*>(ScriptingObjectGetCachedPtr(coroutine)));
}
void StopAllCoroutines(ScriptingObjectPtr self)
{
    Scripting::GetNativeOrRaise<::MonoBehaviour>(self).StopAllCoroutines();
}
} // namespace ScriptBindings::QueltEngine::MonoBehaviour
namespace ScriptBindings::QueltEngine::Coroutine
{
void ReleaseCoroutine(void* record)
{
    ::Coroutine::ReleaseCoroutine(static_cast<::Coroutine*>(record));
}
} // namespace ScriptBindings::QueltEngine::Coroutine
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Object::Destroy", &ScriptBindings::QueltEngine::Object::Destroy);
QUELT_INTERNAL_CALL("QueltEngine.Object::DestroyImmediate", &ScriptBindings::QueltEngine::Object::DestroyImmediate);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindObjectsOfType", &ScriptBindings::QueltEngine::Object::FindObjectsOfType);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindSceneObjectsOfType", &ScriptBindings::QueltEngine::Object::FindObjectsOfType);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindObjectsOfTypeIncludingAssets", &ScriptBindings::QueltEngine::Object::FindObjectsOfTypeIncludingAssets);
QUELT_INTERNAL_CALL("QueltEngine.Resources::FindObjectsOfTypeAll", &ScriptBindings::QueltEngine::Resources::FindObjectsOfTypeAll);
QUELT_INTERNAL_CALL("QueltEngine.Resources::UnloadAsset", &ScriptBindings::QueltEngine::Resources::UnloadAsset);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentByName", &ScriptBindings::QueltEngine::GameObject::GetComponentByName);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentsInternal", &ScriptBindings::QueltEngine::GameObject::GetComponentsInternal);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentInChildren", &ScriptBindings::QueltEngine::GameObject::GetComponentInChildren);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentInParent", &ScriptBindings::QueltEngine::GameObject::GetComponentInParent);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::SendMessage", &ScriptBindings::QueltEngine::GameObject::SendMessage);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::SendMessageUpwards", &ScriptBindings::QueltEngine::GameObject::SendMessageUpwards);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::BroadcastMessage", &ScriptBindings::QueltEngine::GameObject::BroadcastMessage);
QUELT_INTERNAL_CALL("QueltEngine.Component::SendMessage", &ScriptBindings::QueltEngine::Component::SendMessage);
QUELT_INTERNAL_CALL("QueltEngine.Component::SendMessageUpwards", &ScriptBindings::QueltEngine::Component::SendMessageUpwards);
QUELT_INTERNAL_CALL("QueltEngine.Component::BroadcastMessage", &ScriptBindings::QueltEngine::Component::BroadcastMessage);
QUELT_INTERNAL_CALL("QueltEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", &ScriptBindings::QueltEngine::ScriptableObject::CreateScriptableObjectInstanceFromType);
QUELT_INTERNAL_CALL("QueltEngine.ScriptableObject::CreateScriptableObject", &ScriptBindings::QueltEngine::ScriptableObject::CreateScriptableObject);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::InvokeDelayed", &ScriptBindings::QueltEngine::MonoBehaviour::InvokeDelayed);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::CancelInvoke", &ScriptBindings::QueltEngine::MonoBehaviour::CancelInvoke);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::Internal_CancelInvokeAll", &ScriptBindings::QueltEngine::MonoBehaviour::Internal_CancelInvokeAll);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::IsInvoking", &ScriptBindings::QueltEngine::MonoBehaviour::IsInvoking);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::Internal_IsInvokingAll", &ScriptBindings::QueltEngine::MonoBehaviour::Internal_IsInvokingAll);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::get_useGUILayout", &ScriptBindings::QueltEngine::MonoBehaviour::get_useGUILayout);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::set_useGUILayout", &ScriptBindings::QueltEngine::MonoBehaviour::set_useGUILayout);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::IsObjectMonoBehaviour", &ScriptBindings::QueltEngine::MonoBehaviour::IsObjectMonoBehaviour);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::GetScriptClassName", &ScriptBindings::QueltEngine::MonoBehaviour::GetScriptClassName);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StartCoroutineManaged", &ScriptBindings::QueltEngine::MonoBehaviour::StartCoroutineManaged);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StartCoroutineManaged2", &ScriptBindings::QueltEngine::MonoBehaviour::StartCoroutineManaged2);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopCoroutine", &ScriptBindings::QueltEngine::MonoBehaviour::StopCoroutine);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged", &ScriptBindings::QueltEngine::MonoBehaviour::StopCoroutineFromEnumeratorManaged);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopCoroutineManaged", &ScriptBindings::QueltEngine::MonoBehaviour::StopCoroutineManaged);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopAllCoroutines", &ScriptBindings::QueltEngine::MonoBehaviour::StopAllCoroutines);
QUELT_INTERNAL_CALL("QueltEngine.Coroutine::ReleaseCoroutine", &ScriptBindings::QueltEngine::Coroutine::ReleaseCoroutine);
