// Internal calls of the script-side Object, GameObject, Component and
// Behaviour classes that are plain reads and writes of the object model: names,
// hide flags, text form, instance ids, creation, components by type, active
// state, layer and tag, finding by name and tag.
#include <cstdio>
#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/Behaviour.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/GameObjectUtility.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/ScriptObjectOperations.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ManagedStringArgument.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"
#include "Runtime/Threads/Thread.h"

#include "Runtime/BaseClasses/TypeManager.h"

namespace
{
ScriptingObjectPtr Wrap(::Object* object)
{
    return Scripting::GetOrCreateScriptingWrapper(object);
}

void WriteFastPathResult(void* oneFurtherThanResultValue, ScriptingObjectPtr result)
{
    ScriptingWriteBarrier(static_cast<ScriptingObjectPtr*>(oneFurtherThanResultValue) - 1, result);
}

GameObject& ComponentGameObjectOrRaise(ScriptingObjectPtr self)
{
    Component& c = Scripting::GetNativeOrRaise<Component>(self);
    if (c.GetGameObjectPtr() == nullptr)
        Scripting::RaiseNullReferenceException();
    return c.GetGameObject();
}

ScriptingObjectPtr FirstComponent(GameObject& go, ScriptingObjectPtr type)
{
    ComponentQuery q;
    q.gameObject = &go;
    q.systemType = type;
    q.firstOnly = true;
    q.includeInactive = true;
    q.elementClassFromType = true;
    return GameObjectScripting::FindComponentsOrRaise(q);
}
} // namespace

namespace ScriptBindings::QueltEngine
{
namespace Object
{
int32_t GetOffsetOfInstanceIDInCPlusPlusObject()
{
    return static_cast<int32_t>(::Object::GetOffsetOfInstanceIdMember());
}

bool CurrentThreadIsMainThread()
{
    return ::CurrentThreadIsMainThread();
}

// Under the global object lock: the id map, then files that are loaded; nothing is loaded.
bool DoesObjectWithInstanceIDExist(int32_t instanceID)
{
    return ::Object::IsInstanceIDAvailable(instanceID);
}

// The id map is read under the global object lock, so an object another thread
// deletes meanwhile is either still registered or already gone; nothing loads.
ScriptingObjectPtr FindObjectFromInstanceID(int32_t instanceID)
{
    ::Object* object = ::Object::FindLoadedObject(instanceID);
    return object != nullptr ? Wrap(object) : nullptr;
}

ScriptingStringPtr GetName(ScriptingObjectPtr obj)
{
    ::Object& o = Scripting::GetNativeOrRaise<::Object>(obj);
    return Scripting::NewStringUTF8(o.GetName());
}

void SetName(ScriptingObjectPtr obj, ScriptingStringPtr name)
{
    ::Object& o = Scripting::GetNativeOrRaise<::Object>(obj);
    ManagedStringArgument text(name);
    o.SetName(text.ToNative().c_str());
}

int32_t get_hideFlags(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Scripting::GetNativeOrRaise<::Object>(self).GetHideFlags());
}

void set_hideFlags(ScriptingObjectPtr self, int32_t flags)
{
    Scripting::GetNativeOrRaise<::Object>(self).SetHideFlags(static_cast<uint32_t>(flags));
}

ScriptingStringPtr ToString(ScriptingObjectPtr obj)
{
    ::Object* o = Scripting::GetNativeFromWrapper<::Object>(obj);
    if (o == nullptr)
        return Scripting::NewStringUTF8("null");
    core::string className;
    ScriptingClassPtr scriptClass = o->IsScriptedObject() ? Scripting::GetScriptObjectClass(o) : nullptr;
    if (scriptClass != nullptr)
    {
        const char* ns = ScriptingClassGetNamespace(scriptClass);
        if (ns != nullptr && *ns != '\0')
        {
            className = ns;
            className += ".";
        }
        className += ScriptingClassGetName(scriptClass);
    }
    else
    {
        className = "QueltEngine.";
        className += o->GetClassName();
    }
    core::string text = o->GetName();
    text += " (";
    text += className;
    text += ")";
    return Scripting::NewStringFromUTF8(text.c_str(), text.size());
}
} // namespace Object

namespace GameObject
{
ScriptingObjectPtr CreatePrimitive(int32_t type)
{
    if (type < 0 || type > 5)
        return nullptr;
    return Wrap(::CreatePrimitive(type));
}

void Internal_CreateGameObject(ScriptingObjectPtr self, ScriptingStringPtr name)
{
    ManagedStringArgument text(name);
    static const char* const kComponents[] = {"Transform", nullptr};
    ::GameObject* go = CreateGameObjectWithComponents(text.HasValue() ? text.ToNative().c_str() : "New Game Object", kComponents);
    if (go != nullptr && self != nullptr)
        Scripting::BindScriptingWrapper(self, go);
}

ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingObjectPtr type)
{
    return FirstComponent(Scripting::GetNativeOrRaise<::GameObject>(self), type);
}

void GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    WriteFastPathResult(oneFurtherThanResultValue, GameObjectScripting::GetComponentFast(go, type));
}

ScriptingObjectPtr AddComponentInternal(ScriptingObjectPtr self, ScriptingStringPtr className)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    ManagedStringArgument name(className);
    core::string error;
    Component* c = AddComponentByName(go, name.ToNative().c_str(), &error);
    if (c == nullptr)
    {
        DebugStringToFile(error, __FILE__, __LINE__, kScriptingLog, go.GetInstanceID());
        return nullptr;
    }
    return Wrap(c);
}

ScriptingObjectPtr Internal_AddComponentWithType(ScriptingObjectPtr self, ScriptingObjectPtr componentType)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    ScriptingClassPtr klass = componentType ? ScriptingClassFromSystemType(componentType) : nullptr;
    if (klass == nullptr)
    {
        WarningStringObject("AddComponent asking for invalid type", go.GetInstanceID());
        return nullptr;
    }
    ScriptingClassPtr monoBehaviourClass = Scripting::GetScriptingClassForNativeType(MonoBehaviour::GetTypeStatic());
    const ::Type* nativeType = nullptr;
    ScriptingClassPtr scriptClass = nullptr;
    if (klass == monoBehaviourClass)
    {
        ErrorStringObject("AddComponent with MonoBehaviour is not allowed. Create a class that derives from MonoBehaviour and add it "
                          "instead.",
                          go.GetInstanceID());
        return nullptr;
    }
    if (monoBehaviourClass != nullptr && ScriptingClassIsSubclassOf(klass, monoBehaviourClass))
    {
        nativeType = MonoBehaviour::GetTypeStatic();
        scriptClass = klass;
    }
    else
    {
        nativeType = Scripting::GetNativeTypeFromScriptingClass(klass);
        if (nativeType == nullptr || std::strcmp(nativeType->className, ScriptingClassGetName(klass)) != 0)
            nativeType = TypeManager::GetPtr() ? TypeManager::GetPtr()->FindTypeByName(ScriptingClassGetName(klass)) : nullptr;
        if (nativeType != nullptr && nativeType->runtimeTypeIndex == kUndefinedRuntimeTypeIndex)
            nativeType = nullptr;
        if (nativeType == nullptr)
        {
            char message[512];
            std::snprintf(message, sizeof(message), "AddComponent asking for \"%s\" which is not a Quelt engine type.",
                          ScriptingClassGetName(klass));
            WarningStringObject(message, go.GetInstanceID());
            return nullptr;
        }
    }
    core::string error;
    Component* c = AddComponent(go, nativeType, scriptClass, &error);
    if (c == nullptr)
    {
        if (!error.empty())
            DebugStringToFile(error, __FILE__, __LINE__, kScriptingLog, go.GetInstanceID());
        return nullptr;
    }
    return Wrap(c);
}

ScriptingObjectPtr get_transform(ScriptingObjectPtr self)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    return go.GetComponentCount() != 0 ? Wrap(go.GetComponentAtIndex(0)) : nullptr;
}

int32_t get_layer(ScriptingObjectPtr self)
{
    return static_cast<int32_t>(Scripting::GetNativeOrRaise<::GameObject>(self).GetLayer());
}

void set_layer(ScriptingObjectPtr self, int32_t layer)
{
    Scripting::GetNativeOrRaise<::GameObject>(self).SetLayer(static_cast<uint32_t>(layer));
}

bool get_activeInHierarchy(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<::GameObject>(self).IsActiveInHierarchy();
}

bool get_activeSelf(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<::GameObject>(self).IsActive();
}

void SetActive(ScriptingObjectPtr self, bool value)
{
    Scripting::GetNativeOrRaise<::GameObject>(self).SetActive(value);
}

void SetActiveRecursively(ScriptingObjectPtr self, bool value)
{
    Scripting::GetNativeOrRaise<::GameObject>(self).SetActiveRecursively(value);
}

bool get_isStatic(ScriptingObjectPtr self)
{
    Scripting::GetNativeOrRaise<::GameObject>(self);
    return false;
}

void set_isStatic(ScriptingObjectPtr self, bool)
{
    Scripting::GetNativeOrRaise<::GameObject>(self);
}

ScriptingStringPtr get_tag(ScriptingObjectPtr self)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    TagManager* tags = GetTagManagerPtr();
    const core::string text = tags ? tags->TagToString(go.GetTag()) : core::string();
    ScriptingStringPtr result = Scripting::NewStringFromUTF8(text.c_str(), text.size());
    if (text.empty())
        Scripting::RaiseManagedException(Scripting::CreateQueltException("GameObject has undefined tag!"));
    return result;
}

void set_tag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    ManagedStringArgument text(tag);
    const int id = TagToIndexLogged(text.ToNative(), &go);
    if (id != -1)
        go.SetTag(static_cast<uint16_t>(id));
}

bool CompareTag(ScriptingObjectPtr self, ScriptingStringPtr tag)
{
    ::GameObject& go = Scripting::GetNativeOrRaise<::GameObject>(self);
    ManagedStringArgument text(tag);
    const int id = TagToIndexLogged(text.ToNative(), &go);
    return id != -1 && id == static_cast<int>(go.GetTag());
}

namespace
{
int TagIdOrRaise(ScriptingStringPtr tag)
{
    ManagedStringArgument text(tag);
    core::string error;
    const int id = TagToIndex(text.ToNative(), &error);
    if (id == -1)
    {
        ScriptingExceptionPtr exception = text.ToNative().empty() ? Scripting::CreateArgumentException("%s", error.c_str())
                                                                  : Scripting::CreateQueltException("%s", error.c_str());
        Scripting::RaiseManagedException(exception);
    }
    return id;
}
} // namespace

ScriptingObjectPtr FindGameObjectWithTag(ScriptingStringPtr tag)
{
    const int id = TagIdOrRaise(tag);
    if (id == 0)
        return nullptr;
    return Wrap(::FindGameObjectWithTag(id));
}

ScriptingArrayPtr FindGameObjectsWithTag(ScriptingStringPtr tag)
{
    const int id = TagIdOrRaise(tag);
    std::vector<::GameObject*> found;
    if (id != 0)
        ::FindGameObjectsWithTag(id, found);
    return Marshalling::ObjectArrayResult::ToScript(found.data(), found.size());
}
} // namespace GameObject

namespace Component
{
ScriptingObjectPtr get_gameObject(ScriptingObjectPtr self)
{
    return Wrap(Scripting::GetNativeOrRaise<::Component>(self).GetGameObjectPtr());
}

ScriptingObjectPtr get_transform(ScriptingObjectPtr self)
{
    ::Component& c = Scripting::GetNativeOrRaise<::Component>(self);
    if (c.GetGameObjectPtr() == nullptr || c.GetGameObject().GetComponentCount() == 0)
        Scripting::RaiseManagedException(Scripting::CreateQueltException("The component is not attached to any game object!"));
    return Wrap(c.GetGameObject().GetComponentAtIndex(0));
}

ScriptingObjectPtr GetComponent(ScriptingObjectPtr self, ScriptingStringPtr type)
{
    ::Component& c = Scripting::GetNativeOrRaise<::Component>(self);
    if (c.GetGameObjectPtr() == nullptr)
        return nullptr;
    ManagedStringArgument name(type);
    return GameObjectScripting::GetComponentByName(c.GetGameObject(), name.ToNative().c_str());
}

void GetComponentFastPath(ScriptingObjectPtr self, ScriptingObjectPtr type, void* oneFurtherThanResultValue)
{
    ::Component& c = Scripting::GetNativeOrRaise<::Component>(self);
    if (c.GetGameObjectPtr() == nullptr)
    {
        WriteFastPathResult(oneFurtherThanResultValue, nullptr);
        Scripting::RaiseNullReferenceException();
    }
    WriteFastPathResult(oneFurtherThanResultValue, GameObjectScripting::GetComponentFast(c.GetGameObject(), type));
}

void GetComponentsForListInternal(ScriptingObjectPtr self, ScriptingObjectPtr searchType, ScriptingObjectPtr resultList)
{
    ::Component& c = Scripting::GetNativeOrRaise<::Component>(self);
    if (c.GetGameObjectPtr() == nullptr)
        return;
    ComponentQuery q;
    q.gameObject = &c.GetGameObject();
    q.systemType = searchType;
    q.resultList = resultList;
    q.includeInactive = true;
    GameObjectScripting::FindComponentsOrRaise(q);
}
} // namespace Component

namespace Behaviour
{
bool get_enabled(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<::Behaviour>(self).GetEnabled();
}

void set_enabled(ScriptingObjectPtr self, bool value)
{
    Scripting::GetNativeOrRaise<::Behaviour>(self).SetEnabled(value);
}

bool get_isActiveAndEnabled(ScriptingObjectPtr self)
{
    return Scripting::GetNativeOrRaise<::Behaviour>(self).IsAddedToManager();
}
} // namespace Behaviour
} // namespace ScriptBindings::QueltEngine

namespace SB = ScriptBindings::QueltEngine;
QUELT_INTERNAL_CALL("QueltEngine.Object::GetOffsetOfInstanceIDInCPlusPlusObject", &SB::Object::GetOffsetOfInstanceIDInCPlusPlusObject);
QUELT_INTERNAL_CALL("QueltEngine.Object::CurrentThreadIsMainThread", &SB::Object::CurrentThreadIsMainThread);
QUELT_INTERNAL_CALL("QueltEngine.Object::DoesObjectWithInstanceIDExist", &SB::Object::DoesObjectWithInstanceIDExist);
QUELT_INTERNAL_CALL("QueltEngine.Object::FindObjectFromInstanceID", &SB::Object::FindObjectFromInstanceID);
QUELT_INTERNAL_CALL("QueltEngine.Object::GetName", &SB::Object::GetName);
QUELT_INTERNAL_CALL("QueltEngine.Object::SetName", &SB::Object::SetName);
QUELT_INTERNAL_CALL("QueltEngine.Object::get_hideFlags", &SB::Object::get_hideFlags);
QUELT_INTERNAL_CALL("QueltEngine.Object::set_hideFlags", &SB::Object::set_hideFlags);
QUELT_INTERNAL_CALL("QueltEngine.Object::ToString", &SB::Object::ToString);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::CreatePrimitive", &SB::GameObject::CreatePrimitive);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::Internal_CreateGameObject", &SB::GameObject::Internal_CreateGameObject);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponent", &SB::GameObject::GetComponent);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::TryGetComponentInternal", &SB::GameObject::GetComponent);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::GetComponentFastPath", &SB::GameObject::GetComponentFastPath);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::TryGetComponentFastPath", &SB::GameObject::GetComponentFastPath);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::AddComponentInternal", &SB::GameObject::AddComponentInternal);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::Internal_AddComponentWithType", &SB::GameObject::Internal_AddComponentWithType);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_transform", &SB::GameObject::get_transform);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_layer", &SB::GameObject::get_layer);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::set_layer", &SB::GameObject::set_layer);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_active", &SB::GameObject::get_activeInHierarchy);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::set_active", &SB::GameObject::SetActive);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::SetActive", &SB::GameObject::SetActive);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_activeSelf", &SB::GameObject::get_activeSelf);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_activeInHierarchy", &SB::GameObject::get_activeInHierarchy);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::SetActiveRecursively", &SB::GameObject::SetActiveRecursively);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_isStatic", &SB::GameObject::get_isStatic);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_isStaticBatchable", &SB::GameObject::get_isStatic);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::set_isStatic", &SB::GameObject::set_isStatic);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::get_tag", &SB::GameObject::get_tag);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::set_tag", &SB::GameObject::set_tag);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::CompareTag", &SB::GameObject::CompareTag);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::FindGameObjectWithTag", &SB::GameObject::FindGameObjectWithTag);
QUELT_INTERNAL_CALL("QueltEngine.GameObject::FindGameObjectsWithTag", &SB::GameObject::FindGameObjectsWithTag);
QUELT_INTERNAL_CALL("QueltEngine.Component::get_gameObject", &SB::Component::get_gameObject);
QUELT_INTERNAL_CALL("QueltEngine.Component::get_transform", &SB::Component::get_transform);
QUELT_INTERNAL_CALL("QueltEngine.Component::GetComponent", &SB::Component::GetComponent);
QUELT_INTERNAL_CALL("QueltEngine.Component::GetComponentFastPath", &SB::Component::GetComponentFastPath);
QUELT_INTERNAL_CALL("QueltEngine.Component::GetComponentsForListInternal", &SB::Component::GetComponentsForListInternal);
QUELT_INTERNAL_CALL("QueltEngine.Behaviour::get_enabled", &SB::Behaviour::get_enabled);
QUELT_INTERNAL_CALL("QueltEngine.Behaviour::set_enabled", &SB::Behaviour::set_enabled);
QUELT_INTERNAL_CALL("QueltEngine.Behaviour::get_isActiveAndEnabled", &SB::Behaviour::get_isActiveAndEnabled);
