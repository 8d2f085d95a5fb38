#pragma once
// Object operations that scripts call through the engine API and that need
// script components: messages by name, GetComponent by name, Destroy,
// UnloadAsset, scriptable objects, delayed method calls.
#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Scripting/ScriptingApi.h"

class MonoBehaviour;

namespace GameObjectScripting
{
bool SendMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
bool SendMessageUpwards(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
bool BroadcastMessage(GameObject& gameObject, const char* methodName, ScriptingObjectPtr value);
ScriptingObjectPtr GetComponentByName(GameObject& gameObject, const char* typeName);
} // namespace GameObjectScripting

// The engine's destroy checks: false for objects that may not be destroyed now.
bool CanDestroyObject(::Object* object);
// Removes the object from the instance-id map and frees it (after the running script call).
void UnloadObject(::Object* object);

namespace Scripting
{
void DestroyObjectFromScript(int32_t instanceID, float delay);
void DestroyObjectFromScriptImmediate(::Object* object, ScriptingExceptionPtr* exception);
void UnloadAssetFromScript(::Object* object);
ScriptingObjectPtr CreateScriptableObjectInstanceFromType(ScriptingObjectPtr systemType, bool applyDefaultsAndReset);
void CreateScriptableObjectForManagedInstance(ScriptingObjectPtr instance);
// Destroys an object the way the engine does for scripts: a behaviour leaves its
// managers (OnDisable), gets OnDestroy, leaves its game object and is deleted; a
// game object takes its components and children with it.
void DestroyObjectChecked(::Object* object);
} // namespace Scripting
