#pragma once
// The engine's rules for building and tearing down game objects: creating them
// with components (and the built-in primitives), adding a component with the
// components it requires and the refusals for conflicts, duplicates, abstract
// types and invalid scripts, the destroy checks and the destruction of objects,
// components and whole trees (through the batch delete), tag lookups, component
// searches, the main camera and hierarchy paths.
//
// Classes that belong to other areas (Transform, MonoBehaviour, Camera, the
// renderers and colliders) are found through the type manager by name, so a
// class that is not registered simply never matches. What the script side
// provides (script classes, their checks and required components, binding a
// script component to its class) comes through ScriptComponentHooks, installed
// by the script components.
#include <cstdint>
#include <vector>

#include "Runtime/BaseClasses/GameObject.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Scripting/ScriptingApi.h"


struct ScriptComponentHooks
{
    // The script manager's class of that name, or null.
    ScriptingClassPtr (*FindScriptClass)(const char* name) = nullptr;
    // The script asset (MonoScript) of a class, or null when no script exists.
    Object* (*GetScriptForClass)(ScriptingClassPtr klass) = nullptr;
    // The script manager's class check: 0 valid, -1 compiling, -3 file/class
    // name mismatch, -4 abstract, -5 interface, -6 generic, other: not a behaviour.
    int (*CheckScriptClass)(ScriptingClassPtr klass) = nullptr;
    // The classes the class's required-components list names.
    void (*GetRequiredComponentClasses)(ScriptingClassPtr klass, std::vector<ScriptingClassPtr>& out) = nullptr;
    // The parent class (or the class itself) that forbids adding the component twice, or null.
    ScriptingClassPtr (*GetDisallowMultipleClass)(ScriptingClassPtr klass) = nullptr;
    bool (*ClassDerivesFrom)(ScriptingClassPtr klass, ScriptingClassPtr parent) = nullptr;
    const char* (*GetClassName)(ScriptingClassPtr klass) = nullptr;
    const char* (*GetClassNamespace)(ScriptingClassPtr klass) = nullptr;
    // The full class name of a class (namespace and name).
    core::string (*GetClassFullName)(ScriptingClassPtr klass) = nullptr;
    // The class of a script component, or null.
    ScriptingClassPtr (*GetComponentClass)(Component& component) = nullptr;
    // Binds a new script component to its script (or its bare class when no script exists).
    void (*BindScript)(Component& component, ScriptingClassPtr klass, Object* script) = nullptr;
    // A script component whose destruction has begun.
    bool (*IsBeingDestroyed)(Component& component) = nullptr;
    // Whether a script component's managed reference is for a script-backed object
    // and should release its script object before deletion (unused-asset collection).
    void (*ReleaseScriptObject)(Object& object) = nullptr;
};
void SetScriptComponentHooks(const ScriptComponentHooks& hooks);
const ScriptComponentHooks& GetScriptComponentHooks();

// Whether the asset-bundle module claims a type (its objects are destroyed,
// collected and unloaded by that module); installed by the module.
struct AssetBundleObjectHooks
{
    bool (*IsAssetBundleType)(const Type* type) = nullptr;
    // Takes over deleting the object; false when the plain delete should run.
    bool (*DeleteObject)(Object& object) = nullptr;
    // Instance ids of objects the loaded bundles hold in use.
    void (*ListObjectsInUse)(std::vector<int32_t>& out) = nullptr;
};
void SetAssetBundleObjectHooks(const AssetBundleObjectHooks& hooks);
const AssetBundleObjectHooks& GetAssetBundleObjectHooks();

// What creating primitives needs of the renderers, the physics module and the
// built-in resources; installed by those areas. Each may be null.
struct PrimitiveHooks
{
    int32_t (*GetBuiltinMeshInstanceID)(const char* name) = nullptr;
    void (*SetMeshFilterMesh)(Component& meshFilter, int32_t meshInstanceID) = nullptr;
    void (*SetCapsuleHeight)(Component& capsule, float height) = nullptr;
    void (*SetDefaultMaterial)(Component& renderer) = nullptr;
};
void SetPrimitiveHooks(const PrimitiveHooks& hooks);
// Detaches a root transform from its parent before its tree is destroyed; installed by the transform code.
void SetDetachTransformFunction(void (*detach)(Component& transform));

enum PrimitiveType
{
    kPrimitiveSphere = 0,
    kPrimitiveCapsule = 1,
    kPrimitiveCylinder = 2,
    kPrimitiveCube = 3,
    kPrimitivePlane = 4,
    kPrimitiveQuad = 5,
};

GameObject* CreatePrimitive(int kind);
// `componentNames` is a null-terminated list of class names.
GameObject* CreateGameObjectWithComponents(const char* name, const char* const* componentNames);
GameObject* CreateGameObject(const char* name, bool active, const char* const* componentNames);

Component* AddComponentByName(GameObject& go, const char* className, core::string* error = nullptr);
Component* AddComponent(GameObject& go, const Type* type, ScriptingClassPtr scriptClass = nullptr,
                        core::string* error = nullptr);
bool CanRemoveComponent(Component& component, const Type* ignoreType = nullptr, core::string* error = nullptr);

bool DestroyObjectChecked(Object* object, bool forced = false);
bool CheckDestroyAllowedNow(Object* object);
// Destroys without the checks (the checks have passed).
void DestroyObject(Object* object);

core::string GetObjectDescription(Object* object);
Component* GetComponentInParent(Object* componentOrGameObject, const Type* type);
void GetComponentsInChildren(GameObject& go, bool includeInactive, const Type* type, std::vector<Component*>& out);
Component* GetComponentOfTypeOrScript(GameObject& go, const Type* type, ScriptingClassPtr scriptClass);
Component* GetTransformOf(Object* object);

// -1 and an error text in `error` for an empty or undefined tag.
int TagToIndex(const core::string& tag, core::string* error);
int TagToIndexLogged(const core::string& tag, Object* context);
GameObject* FindGameObjectWithTag(int tag);
void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& out);
Component* FindMainCamera();

core::string GetHierarchyPath(Object* object);
core::string GetHierarchyPathMessage(Object* object);
void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data);

// Installs DestroyObjectChecked as the game code's destroy function (done
// when the library loads; again after someone replaced it).
void InstallGameObjectUtilityHooks();
