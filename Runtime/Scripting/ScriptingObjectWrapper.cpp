#include "Runtime/Scripting/ScriptingObjectWrapper.h"

#include <algorithm>
#include <cstring>

#include "Platform/ScriptRuntime/Corlib.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManager.h"

namespace
{
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";

// Read without the object lock by any thread that returns the object: the
// handle is published last when a wrapper is bound (ScriptingManager's
// strong-handle hook), so a handle seen set comes with its kind and wrapper.
ScriptingObjectPtr LiveWrapper(::Object* object)
{
    const ObjectWrapperHandle& h = object->GetScriptingHandle();
    const int32_t handle = __atomic_load_n(&h.handle, __ATOMIC_ACQUIRE);
    if (handle == -1)
        return nullptr;
    if (__atomic_load_n(&h.kind, __ATOMIC_RELAXED) == ScriptingGCHandle::kStrong)
        return static_cast<ScriptingObjectPtr>(__atomic_load_n(&h.cachedWrapper, __ATOMIC_RELAXED));
    return ScriptingGCHandle::ResolveTarget(handle);
}

ScriptingClassPtr EngineClass(const char* name)
{
    return FindScriptingClass(kCoreModule, "QueltEngine", name);
}

struct InstallWrapperFunctions
{
    InstallWrapperFunctions()
    {
        Scripting::SetGetOrCreateWrapperFunction(&Scripting::GetOrCreateScriptingWrapperImpl);
        Scripting::SetBindScriptingWrapperFunction(
            [](ScriptingObjectPtr wrapper, ::Object* object) { Scripting::BindScriptingWrapperImpl(wrapper, object); });
    }
} s_InstallWrapperFunctions;
} // namespace

namespace Scripting
{
ScriptingObjectPtr GetOrCreateScriptingWrapperImpl(::Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (ScriptingObjectPtr live = LiveWrapper(object))
        return live;
    // Script objects own their instance; it is never made up here.
    if (object->IsScriptedObject())
        return nullptr;
    ScriptingManager* manager = GetScriptingManagerPtr();
    if (manager == nullptr)
        return nullptr;
    ScriptingClassPtr klass = nullptr;
    for (const ::Type* t = object->GetType(); t != nullptr && t != ::Object::GetTypeStatic() && klass == nullptr; t = t->base)
        klass = manager->GetScriptClassForNativeType(t->runtimeTypeIndex);
    if (klass == nullptr)
        return nullptr;
    ScriptingObjectPtr instance = Scripting::NewObject(klass);
    return BindScriptingWrapperImpl(instance, object);
}

ScriptingObjectPtr BindScriptingWrapperImpl(ScriptingObjectPtr wrapper, ::Object* object)
{
    if (wrapper == nullptr || object == nullptr)
        return nullptr;
    LockObjectCreation();
    ScriptingObjectPtr result = LiveWrapper(object);
    if (result == nullptr)
    {
        ScriptingObjectSetCachedPtr(wrapper, object);
        object->SetCachedScriptingObject(wrapper);
        result = wrapper;
    }
    UnlockObjectCreation();
    return result;
}

int32_t GetInstanceIDFromScriptingWrapper(ScriptingObjectPtr wrapper)
{
    if (wrapper == nullptr)
        return 0;
    ::Object* object = static_cast<::Object*>(ScriptingObjectGetCachedPtr(wrapper));
    return object ? object->GetInstanceID() : 0;
}

ScriptingObjectPtr GetOrCreateWrapperForHandleOwner(ScriptingGCHandle* handle, ScriptingClassPtr klass)
{
    if (handle->GetKind() == ScriptingGCHandle::kStrong && handle->m_Object != nullptr)
        return handle->m_Object;
    if (handle->HasTarget())
    {
        if (ScriptingObjectPtr target = handle->Resolve())
            return target;
        handle->Release();
    }
    ScriptingObjectPtr instance = Scripting::NewObject(klass);
    handle->AcquireStrong(instance);
    ScriptingObjectSetCachedPtr(instance, handle);
    return instance;
}

const ::Type* GetNativeTypeFromScriptingClass(ScriptingClassPtr klass)
{
    ScriptingClassPtr engineObject = EngineClass("Object");
    ScriptingClassPtr monoBehaviour = EngineClass("MonoBehaviour");
    ScriptingClassPtr scriptableObject = EngineClass("ScriptableObject");
    TypeManager* types = TypeManager::GetPtr();
    if (engineObject == nullptr || types == nullptr)
        return nullptr;
    const ::Type* nativeMonoBehaviour = types->FindTypeByName("MonoBehaviour");
    for (ScriptingClassPtr k = klass; k != nullptr && ScriptingClassIsSubclassOf(k, engineObject); k = ScriptingClassGetParent(k))
    {
        const char* name = ScriptingClassGetName(k);
        if (std::strcmp(name, "ScriptableObject") == 0 && std::strcmp(ScriptingClassGetNamespace(k), "QueltEngine") == 0)
            name = "MonoBehaviour";
        const ::Type* native = types->FindTypeByName(name);
        if (native == nullptr)
            continue;
        const bool scriptDerived = (monoBehaviour && ScriptingClassIsSubclassOf(k, monoBehaviour)) ||
                                   (scriptableObject && ScriptingClassIsSubclassOf(k, scriptableObject));
        const bool nativeDerived = nativeMonoBehaviour != nullptr && native->IsDerivedFrom(nativeMonoBehaviour);
        if (scriptDerived == nativeDerived)
            return native;
    }
    return nullptr;
}

ScriptingClassPtr GetScriptingClassForNativeType(const ::Type* type)
{
    ScriptingManager* manager = GetScriptingManagerPtr();
    return manager && type ? manager->GetScriptClassForNativeType(type->runtimeTypeIndex) : nullptr;
}

ScriptingArrayPtr CreateObjectArray(const ScriptingObjectPtr* objects, size_t count, ScriptingClassPtr elementClass)
{
    ScriptingArrayPtr array = NewArray(elementClass, sizeof(void*), count);
    for (size_t i = 0; i < count; ++i)
        ScriptingArraySetObject(array, static_cast<int32_t>(i), objects[i]);
    return array;
}

ScriptingArrayPtr StringVectorToArray(const std::vector<const char*>& texts)
{
    ScriptingClassPtr stringClass = GetCorlibScriptingClass("System", "String");
    ScriptingArrayPtr array = NewArray(stringClass, sizeof(void*), texts.size());
    for (size_t i = 0; i < texts.size(); ++i)
        ScriptingArraySetObject(array, static_cast<int32_t>(i), NewStringUTF8(texts[i] ? texts[i] : ""));
    return array;
}

ScriptingClassPtr GetScriptObjectClass(::Object* object)
{
    if (object == nullptr || !object->IsScriptedObject())
        return nullptr;
    ScriptingObjectPtr instance = LiveWrapper(object);
    return instance ? ScriptingObjectGetClassFast(instance) : nullptr;
}

ScriptingArrayPtr FindAllObjectsOfType(ScriptingObjectPtr systemType, int mode)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (klass == nullptr)
    {
        DebugStringToFile("FindAllObjectsOfType: Invalid Type", "Runtime/Scripting/Scripting", 0, kError);
        return nullptr;
    }
    const ::Type* native = GetNativeTypeFromScriptingClass(klass);
    if (native == nullptr)
    {
        DebugStringToFile(core::string((std::string("FindAllObjectsOfType: The type has to be derived from QueltEngine.Object. Type is ") +
                                        ScriptingClassGetName(klass) + ".")
                                           .c_str()),
                          "Runtime/Scripting/Scripting", 0, kError);
        return nullptr;
    }
    std::vector<::Object*> objects;
    ::Object::FindObjectsOfType(native, objects, true);

    ScriptingClassPtr scriptableObject = EngineClass("ScriptableObject");
    std::vector<ScriptingObjectPtr> results;
    results.reserve(objects.size());
    for (::Object* o : objects)
    {
        if (mode != kFindAll && (o->GetHideFlags() & kDontUnloadUnusedAsset))
            continue;
        if (mode == kFindSceneObjects)
        {
            if (o->IsPersistent())
                continue;
            if (o->Is<GameObject>())
            {
                if (!static_cast<GameObject*>(o)->IsActiveInHierarchy())
                    continue;
            }
            else if (o->Is<Component>())
            {
                ScriptingClassPtr scriptClass = GetScriptObjectClass(o);
                const bool scriptAsset = scriptClass && scriptableObject && ScriptingClassIsSubclassOf(scriptClass, scriptableObject);
                GameObject* go = static_cast<Component*>(o)->GetGameObjectPtr();
                if (!scriptAsset && (go == nullptr || !go->IsActiveInHierarchy()))
                    continue;
            }
        }
        ScriptingObjectPtr wrapper = GetOrCreateScriptingWrapper(o);
        if (wrapper != nullptr && ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(wrapper), klass))
            results.push_back(wrapper);
    }
    return CreateObjectArray(results.data(), results.size(), klass);
}
} // namespace Scripting

// ---------------------------------------------------------------------------
// Component queries.

namespace
{
enum SearchKind
{
    kSearchNative,
    kSearchInterface,
    kSearchScriptClass,
};

struct Matcher
{
    SearchKind kind;
    ScriptingClassPtr klass;
    const ::Type* native;

    bool Matches(Component& c) const
    {
        switch (kind)
        {
        case kSearchNative:
            return c.Is(native);
        case kSearchScriptClass:
        {
            ScriptingClassPtr own = Scripting::GetScriptObjectClass(&c);
            return own != nullptr && ScriptingClassIsSubclassOf(own, klass);
        }
        case kSearchInterface:
        {
            ScriptingClassPtr own = c.IsScriptedObject() ? Scripting::GetScriptObjectClass(&c)
                                                          : Scripting::GetScriptingClassForNativeType(c.GetType());
            return own != nullptr && ScriptingClassIsSubclassOf(own, klass);
        }
        }
        return false;
    }
};

// Appends the matches of one game object; true when the search must stop.
bool CollectOwn(GameObject& go, const Matcher& matcher, bool firstOnly, std::vector<Component*>& out)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* c = go.GetComponentAtIndex(i);
        if (c != nullptr && matcher.Matches(*c))
        {
            out.push_back(c);
            if (firstOnly)
                return true;
        }
    }
    return false;
}

// Depth-first over the children; false with the exception set on a broken hierarchy.
bool CollectChildren(GameObject& go, const Matcher& matcher, const ComponentQuery& q, std::vector<Component*>& out,
                     ScriptingExceptionPtr* exception)
{
    std::vector<GameObject*> children;
    bool missing = false;
    GameObjectScripting::GetChildGameObjects(go, children, &missing);
    if (missing)
    {
        *exception = Scripting::CreateInvalidOperationException(
            "Accessing game object transform hiearchy before loading of scene has completed. This is not allowed.");
        return false;
    }
    for (GameObject* child : children)
    {
        if (!(child->IsActive() || q.includeInactive))
            continue;
        if (CollectOwn(*child, matcher, q.firstOnly, out) && q.firstOnly)
            return true;
        if (!CollectChildren(*child, matcher, q, out, exception))
            return false;
        if (q.firstOnly && !out.empty())
            return true;
    }
    return true;
}
} // namespace

namespace GameObjectScripting
{
GameObject* GetParentGameObject(GameObject& gameObject)
{
    const TransformHooks& hooks = GetTransformHooks();
    const ::Type* transformType = GetTransformType();
    if (transformType == nullptr || hooks.GetParent == nullptr)
        return nullptr;
    Component* transform = gameObject.QueryComponentByType(transformType);
    Component* parent = transform ? hooks.GetParent(*transform) : nullptr;
    return parent ? parent->GetGameObjectPtr() : nullptr;
}

void GetChildGameObjects(GameObject& gameObject, std::vector<GameObject*>& out, bool* missingGameObject)
{
    const TransformHooks& hooks = GetTransformHooks();
    const ::Type* transformType = GetTransformType();
    if (transformType == nullptr || hooks.GetChildrenCount == nullptr || hooks.GetChild == nullptr)
        return;
    Component* transform = gameObject.QueryComponentByType(transformType);
    if (transform == nullptr)
        return;
    const size_t n = hooks.GetChildrenCount(*transform);
    for (size_t i = 0; i < n; ++i)
    {
        Component* child = hooks.GetChild(*transform, i);
        GameObject* go = child ? child->GetGameObjectPtr() : nullptr;
        if (go == nullptr)
        {
            if (missingGameObject)
                *missingGameObject = true;
            return;
        }
        out.push_back(go);
    }
}

ScriptingObjectPtr FindComponents(const ComponentQuery& q, ScriptingExceptionPtr* exception)
{
    if (q.systemType == nullptr)
    {
        *exception = Scripting::CreateArgumentException("Type cannot be null.");
        return nullptr;
    }
    ScriptingClassPtr klass = ScriptingClassFromSystemType(q.systemType);
    Matcher matcher{kSearchScriptClass, klass, nullptr};
    if (const void* native = ScriptingClassGetNativeType(klass))
    {
        matcher.kind = kSearchNative;
        matcher.native = static_cast<const ::Type*>(native);
    }
    else if (ScriptingClassIsInterface(klass))
        matcher.kind = kSearchInterface;

    std::vector<Component*> matches;
    if (q.gameObject != nullptr)
    {
        if (!q.recursive)
            CollectOwn(*q.gameObject, matcher, q.firstOnly, matches);
        else if (q.direction == 0)
        {
            if (!(CollectOwn(*q.gameObject, matcher, q.firstOnly, matches) && q.firstOnly))
                if (!CollectChildren(*q.gameObject, matcher, q, matches, exception))
                    return nullptr;
        }
        else if (q.direction == 1)
        {
            for (GameObject* go = q.gameObject; go != nullptr; go = GetParentGameObject(*go))
            {
                if (!q.includeInactive && !go->IsActiveInHierarchy())
                    continue;
                if (CollectOwn(*go, matcher, q.firstOnly, matches) && q.firstOnly)
                    break;
            }
        }
    }

    if (q.firstOnly)
        return matches.empty() ? nullptr : Scripting::GetOrCreateScriptingWrapper(matches.front());

    ScriptingClassPtr elementClass = q.elementClassFromType ? klass : FindScriptingClass(kCoreModule, "QueltEngine", "Component");
    std::vector<ScriptingObjectPtr> wrappers;
    wrappers.reserve(matches.size());
    for (Component* c : matches)
        wrappers.push_back(Scripting::GetOrCreateScriptingWrapper(c));

    if (q.resultList != nullptr)
    {
        auto* list = reinterpret_cast<System::List*>(q.resultList);
        const size_t n = wrappers.size();
        if (list->_items == nullptr || ScriptingArrayLength(list->_items) < static_cast<int64_t>(n))
            ScriptingWriteBarrier(&list->_items, Scripting::NewArray(elementClass, sizeof(void*), n));
        for (size_t i = 0; i < n; ++i)
            ScriptingArraySetObject(list->_items, static_cast<int32_t>(i), wrappers[i]);
        list->_size = static_cast<int32_t>(n);
        ++list->_version;
        return nullptr;
    }
    return Scripting::CreateObjectArray(wrappers.data(), wrappers.size(), elementClass);
}

ScriptingObjectPtr FindComponentsOrRaise(const ComponentQuery& query)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr result = FindComponents(query, &exception);
    if (exception != nullptr)
        Scripting::RaiseManagedException(exception);
    return result;
}

ScriptingObjectPtr GetComponentFast(GameObject& gameObject, ScriptingObjectPtr systemType)
{
    ScriptingClassPtr klass = systemType ? ScriptingClassFromSystemType(systemType) : nullptr;
    if (const void* native = ScriptingClassGetNativeType(klass))
    {
        Component* c = gameObject.QueryComponentByType(static_cast<const ::Type*>(native));
        return c ? Scripting::GetOrCreateScriptingWrapper(c) : nullptr;
    }
    ComponentQuery q;
    q.gameObject = &gameObject;
    q.systemType = systemType;
    q.firstOnly = true;
    q.includeInactive = true;
    q.elementClassFromType = true;
    return FindComponentsOrRaise(q);
}
} // namespace GameObjectScripting
