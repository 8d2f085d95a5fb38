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

void Object_Destroy(ScriptingObjectPtr obj, float t)
{
    Scripting::DestroyObjectFromScript(Scripting::GetInstanceIDFromScriptingWrapper(obj), t);
}
void Object_DestroyImmediate(ScriptingObjectPtr obj)
{
    ScriptingExceptionPtr exception = nullptr;
    Scripting::DestroyObjectFromScriptImmediate(static_cast<::Object*>(ScriptingObjectGetCachedPtr(obj)), &exception);
}
ScriptingArrayPtr Object_FindObjectsOfType(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(type, Scripting::kFindSceneObjects);
}
ScriptingArrayPtr Object_FindObjectsOfTypeIncludingAssets(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(type, Scripting::kFindIncludingAssets);
}
ScriptingArrayPtr Resources_FindObjectsOfTypeAll(ScriptingObjectPtr type)
{
    return Scripting::FindAllObjectsOfType(type, Scripting::kFindAll);
}
void Resources_UnloadAsset(ScriptingObjectPtr obj)
{
    Scripting::UnloadAssetFromScript(static_cast<::Object*>(ScriptingObjectGetCachedPtr(obj)));
}
ScriptingObjectPtr GameObject_GetComponentByName(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return GameObjectScripting::GetComponentByName(Scripting::GetNativeOrRaise<GameObject>(self), NameOf(name).c_str());
}
ScriptingObjectPtr GameObject_GetComponentsInternal(ScriptingObjectPtr self, ScriptingObjectPtr type, bool useSearchTypeAsArrayReturnType,
                                                    bool recursive, bool includeInactive, bool reverse, ScriptingObjectPtr resultList)
{
    ComponentQuery q;
    q.gameObject = &Scripting::GetNativeOrRaise<GameObject>(self);
    q.systemType = type;
    q.resultList = resultList;
    q.recursive = recursive;
    q.includeInactive = includeInactive;
    q.direction = reverse ? 1 : 0;
    q.elementClassFromType = useSearchTypeAsArrayReturnType;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
ScriptingObjectPtr GameObject_GetComponentInChildren(ScriptingObjectPtr self, ScriptingObjectPtr type, bool includeInactive)
{
    ComponentQuery q;
    q.gameObject = &Scripting::GetNativeOrRaise<GameObject>(self);
    q.systemType = type;
    q.recursive = true;
    q.firstOnly = true;
    q.includeInactive = includeInactive;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
ScriptingObjectPtr GameObject_GetComponentInParent(ScriptingObjectPtr self, ScriptingObjectPtr type, bool includeInactive)
{
    ComponentQuery q;
    q.gameObject = &Scripting::GetNativeOrRaise<GameObject>(self);
    q.systemType = type;
    q.recursive = true;
    q.firstOnly = true;
    q.includeInactive = includeInactive;
    q.direction = 1;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
// The options are not consulted: nobody receiving a message is no error.
void GameObject_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessage(Scripting::GetNativeOrRaise<GameObject>(self), NameOf(name).c_str(), value);
}
void GameObject_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessageUpwards(Scripting::GetNativeOrRaise<GameObject>(self), NameOf(name).c_str(), value);
}
void GameObject_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::BroadcastMessage(Scripting::GetNativeOrRaise<GameObject>(self), NameOf(name).c_str(), value);
}
GameObject& GameObjectOf(ScriptingObjectPtr self)
{
    Component& c = Scripting::GetNativeOrRaise<Component>(self);
    if (c.GetGameObjectPtr() == nullptr)
        Scripting::RaiseNullReferenceException();
    return c.GetGameObject();
}
void Component_SendMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessage(GameObjectOf(self), NameOf(name).c_str(), value);
}
void Component_SendMessageUpwards(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::SendMessageUpwards(GameObjectOf(self), NameOf(name).c_str(), value);
}
void Component_BroadcastMessage(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value, int32_t)
{
    GameObjectScripting::BroadcastMessage(GameObjectOf(self), NameOf(name).c_str(), value);
}
ScriptingObjectPtr ScriptableObject_CreateScriptableObjectInstanceFromType(ScriptingObjectPtr type, bool applyDefaultsAndReset)
{
    return Scripting::CreateScriptableObjectInstanceFromType(type, applyDefaultsAndReset);
}
void ScriptableObject_CreateScriptableObject(ScriptingObjectPtr self)
{
    Scripting::CreateScriptableObjectForManagedInstance(self);
}
void MonoBehaviour_InvokeDelayed(ScriptingObjectPtr self, ScriptingStringPtr name, float time, float repeatRate)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).InvokeDelayed(NameOf(name).c_str(), time, repeatRate);
}
void MonoBehaviour_CancelInvoke(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).CancelInvoke(NameOf(name).c_str());
}
void MonoBehaviour_CancelInvokeAll(ScriptingObjectPtr self)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).CancelInvoke(nullptr);
}
bool MonoBehaviour_IsInvoking(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    return Scripting::GetNativeOrRaise<MonoBehaviour>(self).IsInvoking(NameOf(name).c_str());
}
bool MonoBehaviour_IsInvokingAll(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<MonoBehaviour>(self).IsInvoking(nullptr);
}
bool MonoBehaviour_GetUseGUILayout(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<MonoBehaviour>(self).GetUseGUILayout();
}
void MonoBehaviour_SetUseGUILayout(ScriptingObjectPtr self, bool value)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).SetUseGUILayout(value);
}
bool MonoBehaviour_IsObjectMonoBehaviour(ScriptingObjectPtr obj)
{
    ::Object* o = static_cast<::Object*>(ScriptingObjectGetCachedPtr(obj));
    return o != nullptr && o->GetInstanceID() != 0 && o->Is<MonoBehaviour>();
}
ScriptingStringPtr MonoBehaviour_GetScriptClassName(ScriptingObjectPtr self)
{
    core::string name = Scripting::GetNativeOrRaise<MonoBehaviour>(self).GetScriptClassName();
    return Scripting::NewStringWithLength(name.c_str(), name.size());
}
ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged(ScriptingObjectPtr self, ScriptingStringPtr name, ScriptingObjectPtr value)
{
    return Scripting::GetNativeOrRaise<MonoBehaviour>(self).StartCoroutineManaged(NameOf(name).c_str(), value);
}
ScriptingObjectPtr MonoBehaviour_StartCoroutineManaged2(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    return Scripting::GetNativeOrRaise<MonoBehaviour>(self).StartCoroutineManaged2(enumerator);
}
void MonoBehaviour_StopCoroutine(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).StopCoroutine(NameOf(name).c_str());
}
void MonoBehaviour_StopCoroutineFromEnumeratorManaged(ScriptingObjectPtr self, ScriptingObjectPtr enumerator)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).StopCoroutineFromEnumerator(enumerator);
}
void MonoBehaviour_StopCoroutineManaged(ScriptingObjectPtr self, ScriptingObjectPtr coroutine)
{
    MonoBehaviour& b = Scripting::GetNativeOrRaise<MonoBehaviour>(self);
    if (coroutine != nullptr)
        b.StopCoroutineManaged(static_cast<Coroutine*>(ScriptingObjectGetCachedPtr(coroutine)));
}
void MonoBehaviour_StopAllCoroutines(ScriptingObjectPtr self)
{
    Scripting::GetNativeOrRaise<MonoBehaviour>(self).StopAllCoroutines();
}
void Coroutine_ReleaseCoroutine(void* record)
{
    Coroutine::ReleaseCoroutine(static_cast<Coroutine*>(record));
}
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.Object::Destroy", &Object_Destroy);
QUELT_INTERNAL_CALL("QueltEngine.Object::DestroyImmediate", &Object_DestroyImmediate);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindObjectsOfType", &Object_FindObjectsOfType);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindSceneObjectsOfType", &Object_FindObjectsOfType);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindObjectsOfTypeIncludingAssets", &Object_FindObjectsOfTypeIncludingAssets);
QUELT_INTERNAL_CALL("QueltEngine.Resources::FindObjectsOfTypeAll", &Resources_FindObjectsOfTypeAll);
QUELT_INTERNAL_CALL("QueltEngine.Resources::UnloadAsset", &Resources_UnloadAsset);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentByName", &GameObject_GetComponentByName);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentsInternal", &GameObject_GetComponentsInternal);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentInChildren", &GameObject_GetComponentInChildren);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentInParent", &GameObject_GetComponentInParent);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::SendMessage", &GameObject_SendMessage);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::SendMessageUpwards", &GameObject_SendMessageUpwards);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::BroadcastMessage", &GameObject_BroadcastMessage);
QUELT_INTERNAL_CALL("QueltEngine.Component::SendMessage", &Component_SendMessage);
QUELT_INTERNAL_CALL("QueltEngine.Component::SendMessageUpwards", &Component_SendMessageUpwards);
QUELT_INTERNAL_CALL("QueltEngine.Component::BroadcastMessage", &Component_BroadcastMessage);
QUELT_INTERNAL_CALL("QueltEngine.ScriptableObject::CreateScriptableObjectInstanceFromType", &ScriptableObject_CreateScriptableObjectInstanceFromType);
QUELT_INTERNAL_CALL("QueltEngine.ScriptableObject::CreateScriptableObject", &ScriptableObject_CreateScriptableObject);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::InvokeDelayed", &MonoBehaviour_InvokeDelayed);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::CancelInvoke", &MonoBehaviour_CancelInvoke);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::Internal_CancelInvokeAll", &MonoBehaviour_CancelInvokeAll);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::IsInvoking", &MonoBehaviour_IsInvoking);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::Internal_IsInvokingAll", &MonoBehaviour_IsInvokingAll);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::get_useGUILayout", &MonoBehaviour_GetUseGUILayout);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::set_useGUILayout", &MonoBehaviour_SetUseGUILayout);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::IsObjectMonoBehaviour", &MonoBehaviour_IsObjectMonoBehaviour);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::GetScriptClassName", &MonoBehaviour_GetScriptClassName);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StartCoroutineManaged", &MonoBehaviour_StartCoroutineManaged);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StartCoroutineManaged2", &MonoBehaviour_StartCoroutineManaged2);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopCoroutine", &MonoBehaviour_StopCoroutine);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopCoroutineFromEnumeratorManaged", &MonoBehaviour_StopCoroutineFromEnumeratorManaged);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopCoroutineManaged", &MonoBehaviour_StopCoroutineManaged);
QUELT_INTERNAL_CALL("QueltEngine.MonoBehaviour::StopAllCoroutines", &MonoBehaviour_StopAllCoroutines);
QUELT_INTERNAL_CALL("QueltEngine.Coroutine::ReleaseCoroutine", &Coroutine_ReleaseCoroutine);
