#pragma once
// Engine object wrappers: every native engine object the scripts can see has
// one managed wrapper whose first field "m_CachedPtr" holds the native
// pointer, while the native object holds the wrapper through a strong GC
// handle. Wrappers are made on demand and bound under the object-creation
// lock. Also the component queries and FindObjectsOfType of the script API.
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"

namespace Scripting
{
ScriptingObjectPtr GetOrCreateScriptingWrapperImpl(::Object* object);
// Binds under the object-creation lock; returns the wrapper that is bound afterwards.
ScriptingObjectPtr BindScriptingWrapperImpl(ScriptingObjectPtr wrapper, ::Object* object);
int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper);
ScriptingObjectPtr GetOrCreateWrapperForHandleOwner(ScriptingGCHandle* handle, ScriptingClassPtr klass);
const ::Type* GetNativeTypeFromScriptingClass(ScriptingClassPtr klass);
ScriptingClassPtr GetScriptingClassForNativeType(const ::Type* type);
ScriptingArrayPtr CreateObjectArray(const ScriptingObjectPtr* objects, size_t count, ScriptingClassPtr elementClass);
ScriptingArrayPtr StringVectorToArray(const std::vector<const char*>& texts);
// The native object behind a wrapper, or null (destroyed or unbound).
template<class T>
T* GetNativeFromWrapper(ScriptingObjectPtr wrapper)
{
    ::Object* o = static_cast<::Object*>(ScriptingObjectGetCachedPtr(wrapper));
    return o != nullptr && o->Is<T>() ? static_cast<T*>(o) : nullptr;
}
// The native object behind a wrapper an internal call requires; a null,
// destroyed or mistyped one raises the script null-reference error.
template<class T>
T& GetNativeOrRaise(ScriptingObjectPtr wrapper)
{
    T* native = GetNativeFromWrapper<T>(wrapper);
    if (native == nullptr)
        RaiseNullReferenceException();
    return *native;
}

// FindAllObjectsOfType modes.
enum FindMode
{
    kFindIncludingAssets = 0,
    kFindSceneObjects = 1,
    kFindAll = 2,
};
ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode);

// The managed class of a script object's instance (the wrapper's class), or null.
ScriptingClassPtr GetScriptObjectClass(::Object* object);
} // namespace Scripting

// The request of the component internal calls.
struct ComponentQuery
{
    GameObject* gameObject = nullptr;
    ScriptingObjectPtr systemType = nullptr;
    ScriptingObjectPtr resultList = nullptr; // System.Collections.Generic.List`1 or null
    bool recursive = false;
    bool firstOnly = false;
    bool includeInactive = false;
    int32_t direction = 0; // 0 children, 1 parents
    bool elementClassFromType = false;
};

namespace GameObjectScripting
{
ScriptingObjectPtr FindComponents(const ComponentQuery& query, ScriptingExceptionPtr* exception);
ScriptingObjectPtr FindComponentsOrRaise(const ComponentQuery& query);
ScriptingObjectPtr GetComponentFast(GameObject& gameObject, ScriptingObjectPtr systemType);
// The game objects of a game object's transform children, or of its parent; null without hooks.
GameObject* GetParentGameObject(GameObject& gameObject);
void GetChildGameObjects(GameObject& gameObject, std::vector<GameObject*>& out, bool* missingGameObject = nullptr);
} // namespace GameObjectScripting
