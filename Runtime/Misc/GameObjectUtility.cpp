#include "Runtime/Misc/GameObjectUtility.h"

#include <cstdio>
#include <cstring>

#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/BaseClasses/TagManager.h"
#include "Runtime/GameCode/DelayedCallManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/ComponentRequirement.h"
#include "Runtime/Misc/GarbageCollectSharedAssets.h"

namespace
{
const char* const kSourceFile = "Runtime/Misc/GameObjectUtility";
const char* const kMultipleDestroy =
    "Destroying object multiple times. Don't use DestroyImmediate on the same object in OnDisable or OnDestroy.";

ScriptComponentHooks g_ScriptHooks;
AssetBundleObjectHooks g_BundleHooks;
PrimitiveHooks g_PrimitiveHooks;

const Type* TypeNamed(const char* name)
{
    TypeManager* tm = TypeManager::GetPtr();
    if (tm == nullptr)
        return nullptr;
    const Type* t = tm->FindTypeByName(name);
    if (t == nullptr || t->runtimeTypeIndex == kUndefinedRuntimeTypeIndex || t->runtimeTypeIndex >= GetRuntimeTypes().count)
        return nullptr;
    return t;
}


const Type* MonoBehaviourType()
{
    return TypeNamed("MonoBehaviour");
}

bool IsScriptComponentType(const Type* type)
{
    const Type* mb = MonoBehaviourType();
    return mb != nullptr && type != nullptr && type->IsDerivedFrom(mb);
}

void Append(core::string* error, const core::string& text)
{
    if (error != nullptr)
        *error += text;
}

core::string Fmt(const char* format, ...) __attribute__((format(printf, 1, 2)));
core::string Fmt(const char* format, ...)
{
    char stack[512];
    va_list args;
    va_start(args, format);
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(stack, sizeof stack, format, args);
    va_end(args);
    core::string out;
    if (n < 0)
    {
        va_end(copy);
        return out;
    }
    if (size_t(n) < sizeof stack)
        out.assign(stack, size_t(n));
    else
    {
        std::vector<char> big(size_t(n) + 1);
        std::vsnprintf(big.data(), big.size(), format, copy);
        out.assign(big.data(), size_t(n));
    }
    va_end(copy);
    return out;
}

void LogError(const core::string& message, int32_t instanceID)
{
    DebugStringToFile(message.c_str(), kSourceFile, __LINE__, kError, instanceID);
}

const char* ClassName(ScriptingClassPtr klass)
{
    return (klass != nullptr && g_ScriptHooks.GetClassName) ? g_ScriptHooks.GetClassName(klass) : "";
}

ScriptingClassPtr ComponentClass(Component& c)
{
    return g_ScriptHooks.GetComponentClass ? g_ScriptHooks.GetComponentClass(c) : nullptr;
}

bool ClassDerives(ScriptingClassPtr klass, ScriptingClassPtr parent)
{
    if (klass == nullptr || parent == nullptr)
        return false;
    if (klass == parent)
        return true;
    return g_ScriptHooks.ClassDerivesFrom && g_ScriptHooks.ClassDerivesFrom(klass, parent);
}

// ------------------------------------------------------------------ adding

struct PlannedComponent
{
    const Type* type;
    ScriptingClassPtr scriptClass;
};

bool IsPresentOrPlanned(GameObject& go, const std::vector<PlannedComponent>& plan, const Type* type)
{
    if (go.QueryComponentByType(type) != nullptr)
        return true;
    for (const PlannedComponent& p : plan)
        if (p.type->IsDerivedFrom(type))
            return true;
    return false;
}

bool IsScriptPresentOrPlanned(GameObject& go, const std::vector<PlannedComponent>& plan, ScriptingClassPtr klass)
{
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* c = go.GetComponentAtIndex(i);
        if (c != nullptr && c->IsScriptComponent() && ClassDerives(ComponentClass(*c), klass))
            return true;
    }
    for (const PlannedComponent& p : plan)
        if (ClassDerives(p.scriptClass, klass))
            return true;
    return false;
}

bool ValidateScript(ScriptingClassPtr klass, core::string* error)
{
    Object* script = g_ScriptHooks.GetScriptForClass ? g_ScriptHooks.GetScriptForClass(klass) : nullptr;
    if (klass == nullptr || script == nullptr)
    {
        Append(error, "Can't add script behaviour because the script couldn't be found.");
        return false;
    }
    const int code = g_ScriptHooks.CheckScriptClass ? g_ScriptHooks.CheckScriptClass(klass) : 0;
    const char* name = ClassName(klass);
    switch (code)
    {
    case 0:
        return true;
    case -1:
        Append(error, Fmt("Script %s has not finished compilation yet. Please wait until compilation of the script has "
                          "finished and try again.",
                          name));
        break;
    case -3:
        Append(error, Fmt("Can't add script behaviour %s. The scripts file name does not match the name of the class "
                          "defined in the script!",
                          name));
        break;
    case -4:
        Append(error, Fmt("Can't add script behaviour %s. The script class can't be abstract!", name));
        break;
    case -5:
        Append(error, Fmt("Can't add script behaviour %s. The script can't be an interface!", name));
        break;
    case -6:
        Append(error, Fmt("Can't add script behaviour %s. Generic MonoBehaviours are not supported!", name));
        break;
    default:
        Append(error, Fmt("Can't add script behaviour %s. The script needs to derive from MonoBehaviour!", name));
        break;
    }
    return false;
}

core::string ConcreteDerivedList(const Type* type)
{
    std::vector<const Type*> derived;
    TypeManager::Get().FindAllDerivedClasses(type, derived, true);
    core::string out;
    for (size_t i = 0; i < derived.size(); ++i)
    {
        if (i != 0)
            out += " or ";
        out += "'";
        out += derived[i]->className;
        out += "'";
    }
    return out;
}

bool PlanAddition(GameObject& go, const Type* type, ScriptingClassPtr scriptClass, std::vector<PlannedComponent>& plan,
                  core::string* error)
{
    if (go.GetActivationState() == GameObject::kDestroying)
    {
        Append(error, "Can't add component to object that is being destroyed.");
        return false;
    }
    if (type == nullptr || !type->IsDerivedFrom(Component::GetTypeStatic()))
    {
        Append(error, Fmt("Can't add component because '%s' is not derived from Component.", type ? type->className : "null"));
        return false;
    }
    const ComponentTypeList& conflicts = GetConflictingComponents(type);
    for (const Type* conflict : conflicts)
    {
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            Component* existing = go.GetComponentAtIndex(i);
            if (existing != nullptr && existing->Is(conflict))
            {
                Append(error, Fmt("Can't add component '%s' to %s because it conflicts with the existing '%s' derived "
                                  "component!",
                                  type->className, go.GetName(), existing->GetType()->className));
                return false;
            }
        }
        for (const PlannedComponent& p : plan)
            if (p.type->IsDerivedFrom(conflict))
            {
                Append(error, Fmt("Can't add component '%s' to %s because it conflicts with the '%s' derived component!",
                                  type->className, go.GetName(), p.type->className));
                return false;
            }
    }
    if (go.QueryComponentByType(type) != nullptr && !IsMultipleAllowed(type))
    {
        Append(error, Fmt("Can't add component '%s' to %s because such a component is already added to the game object!",
                          type->className, go.GetName()));
        return false;
    }
    if (type->isAbstract)
    {
        Append(error, Fmt("Cannot add component of type '%s' because it is abstract. Add component of type that is "
                          "derived from '%s' instead.",
                          type->className, type->className));
        return false;
    }

    // The pair is in progress while its requirements are planned, so that a
    // requirement cycle does not recurse forever.
    plan.push_back({type, scriptClass});
    const size_t inProgress = plan.size() - 1;
    for (const Type* required : GetRequiredComponents(type))
    {
        if (IsPresentOrPlanned(go, plan, required))
            continue;
        if (required->isAbstract)
        {
            Append(error, Fmt("Adding component failed. Add required component of type %s to the game object '%s' first.",
                              ConcreteDerivedList(required).c_str(), go.GetName()));
            return false;
        }
        if (!PlanAddition(go, required, nullptr, plan, error))
            return false;
    }

    if (scriptClass != nullptr || IsScriptComponentType(type))
    {
        if (!ValidateScript(scriptClass, error))
            return false;
        ScriptingClassPtr disallow =
            g_ScriptHooks.GetDisallowMultipleClass ? g_ScriptHooks.GetDisallowMultipleClass(scriptClass) : nullptr;
        if (disallow != nullptr)
        {
            for (size_t i = 0; i < go.GetComponentCount(); ++i)
            {
                Component* c = go.GetComponentAtIndex(i);
                if (c == nullptr || !c->IsScriptComponent())
                    continue;
                ScriptingClassPtr existing = ComponentClass(*c);
                if (!ClassDerives(existing, disallow))
                    continue;
                if (disallow == existing)
                    Append(error, Fmt("Can't add '%s' to %s because a '%s' is already added to the game object!",
                                      ClassName(scriptClass), go.GetName(), ClassName(existing)));
                else
                    Append(error, Fmt("Can't add '%s' to %s because a '%s' is already added to the game object!\nA "
                                      "GameObject can only contain one '%s' component.",
                                      ClassName(scriptClass), go.GetName(), ClassName(existing), ClassName(disallow)));
                return false;
            }
        }
        std::vector<ScriptingClassPtr> requiredClasses;
        if (g_ScriptHooks.GetRequiredComponentClasses)
            g_ScriptHooks.GetRequiredComponentClasses(scriptClass, requiredClasses);
        for (ScriptingClassPtr requiredClass : requiredClasses)
        {
            const char* ns = g_ScriptHooks.GetClassNamespace ? g_ScriptHooks.GetClassNamespace(requiredClass) : "";
            if (ns != nullptr && std::strcmp(ns, "QueltEngine") == 0)
            {
                const Type* native = TypeNamed(ClassName(requiredClass));
                if (native == nullptr || IsPresentOrPlanned(go, plan, native))
                    continue;
                if (!PlanAddition(go, native, nullptr, plan, error))
                    return false;
            }
            else
            {
                if (IsScriptPresentOrPlanned(go, plan, requiredClass))
                    continue;
                if (g_ScriptHooks.GetScriptForClass == nullptr || g_ScriptHooks.GetScriptForClass(requiredClass) == nullptr)
                    continue;
                if (!PlanAddition(go, MonoBehaviourType(), requiredClass, plan, error))
                    return false;
            }
        }
    }

    // Move the pair behind the components it requires.
    PlannedComponent self = plan[inProgress];
    plan.erase(plan.begin() + long(inProgress));
    plan.push_back(self);
    return true;
}

Component* CarryOut(GameObject& go, const PlannedComponent& p, core::string* error)
{
    Object* made = Object::Produce(Component::GetTypeStatic(), p.type, 0, kMemBaseObject, kCreateObjectDefault);
    if (made == nullptr)
    {
        Append(error, Fmt("Failure to create component of type '%s' (0x%08X)", p.type->className,
                          uint32_t(p.type->persistentTypeID)));
        return nullptr;
    }
    Component* c = static_cast<Component*>(made);
    const Type* transformType = GetTransformType();
    const bool isTransform = transformType != nullptr && c->Is(transformType);
    if (isTransform && go.QueryComponentByType(transformType) != nullptr)
    {
        Append(error, Fmt("Can't add a %s component because one is already added.", p.type->className));
        Object::Delete(c);
        return nullptr;
    }
    if (isTransform)
    {
        go.GetComponentContainerInternal().insert(go.GetComponentContainerInternal().begin(), ComponentPair::FromComponent(c));
        c->SetGameObjectInternal(&go);
        if (GetTransformHooks().DidReplace)
            GetTransformHooks().DidReplace(*c);
    }
    else
        go.AppendComponentNoHookup(c);
    c->SetHideFlags(go.GetHideFlags());
    go.RefreshSupportedMessagesOf(*c);

    if (p.scriptClass != nullptr || c->IsScriptComponent())
    {
        const int32_t id = c->GetInstanceID();
        if (g_ScriptHooks.BindScript)
        {
            Object* script = g_ScriptHooks.GetScriptForClass ? g_ScriptHooks.GetScriptForClass(p.scriptClass) : nullptr;
            g_ScriptHooks.BindScript(*c, p.scriptClass, script);
        }
        if (Object::IDToPointer(id) != c)
            return nullptr;
    }

    c->Reset();
    MessageData data(Component::GetTypeStatic(), reinterpret_cast<intptr_t>(c), 0);
    go.SendMessage(kDidAddComponent, data);
    c->AwakeFromLoad(AwakeFromLoadMode(kInstantiateOrCreateFromCodeAwakeFromLoad |
                                       (go.IsActiveInHierarchy() ? kActivateAwakeFromLoad : 0)));
    return c;
}

// ---------------------------------------------------------------- destroying

Component* ParentTransform(Component* transform)
{
    return (transform != nullptr && GetTransformHooks().GetParent) ? GetTransformHooks().GetParent(*transform) : nullptr;
}

void (*g_DetachTransform)(Component&) = nullptr;

// Children before parents, each game object's components before it.
void CollectTree(GameObject& go, std::vector<Object*>& out)
{
    const Type* transformType = GetTransformType();
    Component* t = transformType ? go.QueryComponentByType(transformType) : nullptr;
    if (t != nullptr && GetTransformHooks().GetChildrenCount && GetTransformHooks().GetChild)
    {
        const size_t n = GetTransformHooks().GetChildrenCount(*t);
        for (size_t i = 0; i < n; ++i)
        {
            Component* child = GetTransformHooks().GetChild(*t, i);
            GameObject* childGO = child ? child->GetGameObjectPtr() : nullptr;
            if (childGO == nullptr)
                continue;
            if (childGO->GetActivationState() != GameObject::kIdle && childGO->GetActivationState() != GameObject::kDestroying)
            {
                LogError("Cannot destroy GameObject while it is being activated or deactivated.", childGO->GetInstanceID());
                continue;
            }
            CollectTree(*childGO, out);
        }
    }
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
        if (Component* c = go.GetComponentAtIndex(i))
            out.push_back(c);
    out.push_back(&go);
}

void DestroyComponent(Component& c)
{
    const uint32_t deletions = Object::GetDeletionCount();
    const int32_t id = c.GetInstanceID();
    auto stillAlive = [&] { return Object::GetDeletionCount() == deletions || Object::IDToPointer(id) == &c; };

    GameObject* go = c.GetGameObjectPtr();
    if (go != nullptr && go->IsActiveInHierarchy())
    {
        c.Deactivate(kWillDestroySingleComponentDeactivate);
        if (!stillAlive())
            return;
    }
    c.WillDestroyComponent();
    if (!stillAlive())
        return;
    if (go != nullptr)
    {
        const int index = go->GetComponentIndex(&c);
        if (index < 0)
            ErrorString("Component Removing internal failure");
        else
            go->RemoveComponentAtIndex(size_t(index));
    }
    Object::Delete(&c);
}

void DestroyGameObjectTree(GameObject& go)
{
    go.Deactivate(kWillDestroyGameObjectDeactivate);
    std::vector<Object*> tree;
    CollectTree(go, tree);
    for (Object* o : tree)
        if (o->Is<GameObject>())
            static_cast<GameObject*>(o)->WillDestroyGameObject();

    const Type* transformType = GetTransformType();
    Component* t = transformType ? go.QueryComponentByType(transformType) : nullptr;
    if (t != nullptr && ParentTransform(t) != nullptr && g_DetachTransform != nullptr)
        g_DetachTransform(*t);

    DeleteBatch batch = BeginDeleteBatch(tree.size());
    for (Object* o : tree)
        AddToDeleteBatch(o, batch);
    CommitDeleteBatch(batch);
}

void DestroyCheckedForGameCode(Object* object, bool forced)
{
    DestroyObjectChecked(object, forced);
}

// Delayed destruction (Destroy with a delay, the delayed call manager) goes
// through the destroy checks once this library is loaded.
struct InstallDestroyHook
{
    InstallDestroyHook() { SetDestroyObjectCheckedFunction(&DestroyCheckedForGameCode); }
};
InstallDestroyHook g_InstallDestroyHook;
} // namespace

void SetScriptComponentHooks(const ScriptComponentHooks& hooks)
{
    g_ScriptHooks = hooks;
}

const ScriptComponentHooks& GetScriptComponentHooks()
{
    return g_ScriptHooks;
}

void SetAssetBundleObjectHooks(const AssetBundleObjectHooks& hooks)
{
    g_BundleHooks = hooks;
}

const AssetBundleObjectHooks& GetAssetBundleObjectHooks()
{
    return g_BundleHooks;
}

void SetPrimitiveHooks(const PrimitiveHooks& hooks)
{
    g_PrimitiveHooks = hooks;
}

void SetDetachTransformFunction(void (*detach)(Component& transform))
{
    g_DetachTransform = detach;
}

GameObject* CreateGameObject(const char* name, bool active, const char* const* componentNames)
{
    GameObject* go = Object::Produce<GameObject>(kMemBaseObject);
    if (go == nullptr)
        return nullptr;
    go->Reset();
    go->SetName(name ? name : "");
    go->AwakeFromLoad(kInstantiateOrCreateFromCodeAwakeFromLoad);
    if (active)
        go->Activate();
    for (const char* const* n = componentNames; n != nullptr && *n != nullptr; ++n)
    {
        core::string error;
        if (AddComponentByName(*go, *n, &error) == nullptr)
            LogError(error, go->GetInstanceID());
    }
    return go;
}

GameObject* CreateGameObjectWithComponents(const char* name, const char* const* componentNames)
{
    return CreateGameObject(name, true, componentNames);
}

GameObject* CreatePrimitive(int kind)
{
    static const struct
    {
        const char* name;
        const char* collider;
        const char* mesh;
    } kPrimitives[] = {
        {"Sphere", "SphereCollider", "New-Sphere.fbx"},   {"Capsule", "CapsuleCollider", "New-Capsule.fbx"},
        {"Cylinder", "CapsuleCollider", "New-Cylinder.fbx"}, {"Cube", "BoxCollider", "Cube.fbx"},
        {"Plane", "MeshCollider", "New-Plane.fbx"},        {"Quad", "MeshCollider", "Quad.fbx"},
    };
    if (kind < 0 || kind > kPrimitiveQuad)
        return nullptr;
    const char* const names[] = {"MeshFilter", kPrimitives[kind].collider, "MeshRenderer", nullptr};
    GameObject* go = CreateGameObjectWithComponents(kPrimitives[kind].name, names);
    if (go == nullptr)
        return nullptr;

    if (const Type* t = TypeNamed("MeshFilter"))
        if (Component* filter = go->QueryComponentByType(t))
        {
            const int32_t mesh = g_PrimitiveHooks.GetBuiltinMeshInstanceID
                                     ? g_PrimitiveHooks.GetBuiltinMeshInstanceID(kPrimitives[kind].mesh)
                                     : 0;
            if (g_PrimitiveHooks.SetMeshFilterMesh)
                g_PrimitiveHooks.SetMeshFilterMesh(*filter, mesh);
        }
    if (const Type* t = TypeNamed(kPrimitives[kind].collider))
        if (Component* collider = go->QueryComponentByType(t))
        {
            if (kind == kPrimitiveCapsule || kind == kPrimitiveCylinder)
            {
                if (g_PrimitiveHooks.SetCapsuleHeight)
                    g_PrimitiveHooks.SetCapsuleHeight(*collider, 2.0f);
            }
            else if (kind >= kPrimitiveCube)
            {
                collider->Reset();
                collider->SmartReset();
                collider->AwakeFromLoad(kDefaultAwakeFromLoad);
            }
        }
    if (const Type* t = TypeNamed("MeshRenderer"))
        if (Component* renderer = go->QueryComponentByType(t))
            if (g_PrimitiveHooks.SetDefaultMaterial)
                g_PrimitiveHooks.SetDefaultMaterial(*renderer);
    return go;
}

Component* AddComponentByName(GameObject& go, const char* className, core::string* error)
{
    if (className == nullptr)
        className = "";
    if (std::strncmp(className, "QueltEngine.", 12) == 0)
        className += 12;
    const Type* native = TypeNamed(className);
    if (native != nullptr && native->IsDerivedFrom(Component::GetTypeStatic()))
        return AddComponent(go, native, nullptr, error);
    ScriptingClassPtr klass = g_ScriptHooks.FindScriptClass ? g_ScriptHooks.FindScriptClass(className) : nullptr;
    if (klass != nullptr && MonoBehaviourType() != nullptr)
        return AddComponent(go, MonoBehaviourType(), klass, error);
    if (native != nullptr)
        Append(error, Fmt("Can't add component because '%s' is not derived from Component.", className));
    else
        Append(error, Fmt("Can't add component because class '%s' doesn't exist!", className));
    return nullptr;
}

Component* AddComponent(GameObject& go, const Type* type, ScriptingClassPtr scriptClass, core::string* error)
{
    std::vector<PlannedComponent> plan;
    if (!PlanAddition(go, type, scriptClass, plan, error))
        return nullptr;
    Component* last = nullptr;
    for (const PlannedComponent& p : plan)
    {
        last = CarryOut(go, p, error);
        if (last == nullptr)
            return nullptr;
    }
    return last;
}

bool CanRemoveComponent(Component& component, const Type* ignoreType, core::string* error)
{
    GameObject* go = component.GetGameObjectPtr();
    const Type* transformType = GetTransformType();
    if (transformType != nullptr && component.Is(transformType))
    {
        Append(error, Fmt("Can't destroy Transform component of '%s'. If you want to destroy the game object, please "
                          "call 'Destroy' on the game object instead. Destroying the transform component is not allowed.",
                          go ? go->GetName() : ""));
        return false;
    }
    if (go == nullptr)
        return true;

    core::string dependents;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* other = go->GetComponentAtIndex(i);
        if (other == nullptr || other == &component)
            continue;
        for (const Type* required : GetRequiredComponents(other->GetType()))
        {
            if (!component.Is(required))
                continue;
            if (ignoreType != nullptr && ignoreType->IsDerivedFrom(required))
                continue;
            if (!dependents.empty())
                dependents += ", ";
            dependents += other->GetType()->className;
            break;
        }
    }

    int providers = 0;
    ScriptingClassPtr klass = component.IsScriptComponent() ? ComponentClass(component) : nullptr;
    for (size_t i = 0; i < go->GetComponentCount(); ++i)
    {
        Component* other = go->GetComponentAtIndex(i);
        if (other == nullptr || other->GetType() != component.GetType())
            continue;
        if (klass != nullptr && ComponentClass(*other) != klass)
            continue;
        ++providers;
    }
    if (providers < 2 && !dependents.empty())
    {
        core::string display = klass != nullptr ? core::string(ClassName(klass)) + " (Script)"
                                                : core::string(component.GetType()->className);
        Append(error, Fmt("Can't remove %s because %s depends on it", display.c_str(), dependents.c_str()));
        return false;
    }
    return true;
}

bool CheckDestroyAllowedNow(Object* object)
{
    if (object == nullptr)
        return true;
    if (object->GetHideFlags() & 64u)
    {
        LogError(Fmt("Destroying object \"%s\" is not allowed at this time.", object->GetName()), object->GetInstanceID());
        return false;
    }
    return true;
}

bool DestroyObjectChecked(Object* object, bool forced)
{
    if (object == nullptr)
        return false;
    const int32_t id = object->GetInstanceID();
    const bool immediateForbidden = (GetExecutionRestrictions() & kDisallowImmediateDestruction) != 0;
    if (object->Is<Component>())
    {
        Component& c = static_cast<Component&>(*object);
        GameObject* go = c.GetGameObjectPtr();
        if (c.IsScriptComponent() && g_ScriptHooks.IsBeingDestroyed && g_ScriptHooks.IsBeingDestroyed(c))
        {
            LogError(kMultipleDestroy, id);
            return false;
        }
        if (immediateForbidden)
        {
            LogError("Destroying components immediately is not permitted during physics trigger/contact, animation event "
                     "callbacks or OnValidate. You must use Destroy instead.",
                     id);
            return false;
        }
        if (go != nullptr && go->GetActivationState() == GameObject::kDestroying)
        {
            LogError(kMultipleDestroy, id);
            return false;
        }
        if (go != nullptr && go->GetActivationState() != GameObject::kIdle)
        {
            LogError("Cannot destroy Component while GameObject is being activated or deactivated.", id);
            return false;
        }
        if (!forced)
        {
            core::string error;
            if (!CanRemoveComponent(c, nullptr, &error))
            {
                LogError(error, id);
                return false;
            }
        }
        const Type* transformType = GetTransformType();
        if (transformType != nullptr && c.Is(transformType))
        {
            const char* typeName = c.GetType()->className;
            LogError(Fmt("Can't destroy %s component of '%s'. If you want to destroy the game object, please call "
                         "'Destroy' on the game object instead. Destroying the %s component is not allowed.",
                         typeName, go ? go->GetName() : "", typeName),
                     id);
            return false;
        }
    }
    else if (object->Is<GameObject>())
    {
        GameObject& go = static_cast<GameObject&>(*object);
        if (immediateForbidden)
        {
            LogError("Destroying GameObjects immediately is not permitted during physics trigger/contact, animation event "
                     "callbacks or OnValidate. You must use Destroy instead.",
                     id);
            return false;
        }
        if (go.GetActivationState() == GameObject::kDestroying)
        {
            LogError(kMultipleDestroy, id);
            return false;
        }
        if (go.GetActivationState() != GameObject::kIdle)
        {
            LogError("Cannot destroy GameObject while it is being activated or deactivated.", id);
            return false;
        }
        const Type* transformType = GetTransformType();
        Component* parent = ParentTransform(transformType ? go.QueryComponentByType(transformType) : nullptr);
        GameObject* parentGO = parent ? parent->GetGameObjectPtr() : nullptr;
        if (parentGO != nullptr && parentGO->GetActivationState() != GameObject::kIdle &&
            parentGO->GetActivationState() != GameObject::kDestroying)
        {
            LogError("Cannot destroy GameObject while it's parent is being activated or deactivated.", id);
            return false;
        }
    }
    else if (g_BundleHooks.IsAssetBundleType && g_BundleHooks.IsAssetBundleType(object->GetType()))
    {
        LogError("Destroying AssetBundle directly is not permitted.\nUse AssetBundle.UnloadBundle to destroy an AssetBundle.",
                 id);
        return false;
    }
    DestroyObject(object);
    return true;
}

void DestroyObject(Object* object)
{
    if (object == nullptr)
        return;
    if (object->Is<Component>())
        DestroyComponent(static_cast<Component&>(*object));
    else if (object->Is<GameObject>())
        DestroyGameObjectTree(static_cast<GameObject&>(*object));
    else if (!(g_BundleHooks.DeleteObject && g_BundleHooks.DeleteObject(*object)))
        Object::Delete(object);
}

core::string GetObjectDescription(Object* object)
{
    if (object == nullptr)
        return "null";
    core::string typeName;
    ScriptingClassPtr klass =
        (object->Is<Component>() && object->IsScriptComponent()) ? ComponentClass(static_cast<Component&>(*object)) : nullptr;
    if (klass != nullptr)
        typeName = g_ScriptHooks.GetClassFullName ? g_ScriptHooks.GetClassFullName(klass) : core::string(ClassName(klass));
    else
        typeName = Fmt("QueltEngine.%s", object->GetType()->className);
    return Fmt("%s (%s)", object->GetName(), typeName.c_str());
}

Component* GetTransformOf(Object* object)
{
    const Type* transformType = GetTransformType();
    if (object == nullptr || transformType == nullptr)
        return nullptr;
    GameObject* go = object->Is<GameObject>()   ? static_cast<GameObject*>(object)
                     : object->Is<Component>() ? static_cast<Component*>(object)->GetGameObjectPtr()
                                               : nullptr;
    return go ? go->QueryComponentByType(transformType) : nullptr;
}

Component* GetComponentInParent(Object* componentOrGameObject, const Type* type)
{
    Component* t = GetTransformOf(componentOrGameObject);
    if (t == nullptr)
    {
        GameObject* go = componentOrGameObject == nullptr ? nullptr
                         : componentOrGameObject->Is<GameObject>()
                             ? static_cast<GameObject*>(componentOrGameObject)
                             : componentOrGameObject->Is<Component>()
                                   ? static_cast<Component*>(componentOrGameObject)->GetGameObjectPtr()
                                   : nullptr;
        return go ? go->QueryComponentByType(type) : nullptr;
    }
    for (; t != nullptr; t = ParentTransform(t))
        if (GameObject* go = t->GetGameObjectPtr())
            if (Component* c = go->QueryComponentByType(type))
                return c;
    return nullptr;
}

void GetComponentsInChildren(GameObject& go, bool includeInactive, const Type* type, std::vector<Component*>& out)
{
    if (!includeInactive && !go.IsActiveInHierarchy())
        return;
    for (size_t i = 0; i < go.GetComponentCount(); ++i)
    {
        Component* c = go.GetComponentAtIndex(i);
        if (c != nullptr && c->Is(type))
            out.push_back(c);
    }
    Component* t = GetTransformOf(&go);
    if (t == nullptr || !GetTransformHooks().GetChildrenCount || !GetTransformHooks().GetChild)
        return;
    const size_t n = GetTransformHooks().GetChildrenCount(*t);
    for (size_t i = 0; i < n; ++i)
        if (Component* child = GetTransformHooks().GetChild(*t, i))
            if (GameObject* childGO = child->GetGameObjectPtr())
                GetComponentsInChildren(*childGO, includeInactive, type, out);
}

Component* GetComponentOfTypeOrScript(GameObject& go, const Type* type, ScriptingClassPtr scriptClass)
{
    if (type != nullptr && IsScriptComponentType(type) && scriptClass != nullptr)
    {
        for (size_t i = 0; i < go.GetComponentCount(); ++i)
        {
            Component* c = go.GetComponentAtIndex(i);
            if (c != nullptr && c->IsScriptComponent() && ClassDerives(ComponentClass(*c), scriptClass))
                return c;
        }
        return nullptr;
    }
    return type ? go.QueryComponentByType(type) : nullptr;
}

int TagToIndex(const core::string& tag, core::string* error)
{
    if (tag.empty())
    {
        Append(error, "Tag: tag name is null or empty.");
        return -1;
    }
    TagManager* tm = GetTagManagerPtr();
    const int index = tm ? tm->StringToTag(tag) : -1;
    if (index == -1)
        Append(error, Fmt("Tag: %s is not defined.", tag.c_str()));
    return index;
}

int TagToIndexLogged(const core::string& tag, Object* context)
{
    core::string error;
    const int index = TagToIndex(tag, &error);
    if (index == -1)
        LogError(error, context ? context->GetInstanceID() : 0);
    return index;
}

void FindGameObjectsWithTag(int tag, std::vector<GameObject*>& out)
{
    if (GameObjectListNode* head = GetActiveGameObjectListHead(0))
        for (GameObjectListNode* p = head->next; p != head; p = p->next)
            if (p->owner->GetTag() == tag)
                out.push_back(p->owner);
}

GameObject* FindGameObjectWithTag(int tag)
{
    if (GameObjectListNode* head = GetActiveGameObjectListHead(0))
        for (GameObjectListNode* p = head->next; p != head; p = p->next)
            if (p->owner->GetTag() == tag)
                return p->owner;
    return nullptr;
}

Component* FindMainCamera()
{
    const Type* cameraType = TypeNamed("Camera");
    if (cameraType == nullptr)
        return nullptr;
    std::vector<GameObject*> tagged;
    FindGameObjectsWithTag(5, tagged);
    for (GameObject* go : tagged)
        for (size_t i = 0; i < go->GetComponentCount(); ++i)
        {
            Component* c = go->GetComponentAtIndex(i);
            if (c != nullptr && c->Is(cameraType) && c->GetEnabled())
                return c;
        }
    return nullptr;
}

core::string GetHierarchyPath(Object* object)
{
    if (object == nullptr || !(object->Is<GameObject>() || object->Is<Component>()))
        return core::string();
    Component* t = GetTransformOf(object);
    if (t == nullptr)
    {
        GameObject* go = object->Is<GameObject>() ? static_cast<GameObject*>(object)
                                                  : static_cast<Component*>(object)->GetGameObjectPtr();
        return go ? core::string(go->GetName()) : core::string();
    }
    std::vector<const char*> names;
    for (; t != nullptr; t = ParentTransform(t))
        names.push_back(t->GetGameObjectPtr() ? t->GetGameObjectPtr()->GetName() : "");
    core::string path;
    for (size_t i = names.size(); i-- > 0;)
    {
        path += names[i];
        if (i != 0)
            path += "/";
    }
    return path;
}

core::string GetHierarchyPathMessage(Object* object)
{
    core::string path = GetHierarchyPath(object);
    if (path.empty())
        return path;
    return core::string("Scene hierarchy path \"") + path + "\"";
}

void SendMessageToAllGameObjects(const MessageIdentifier& message, MessageData& data)
{
    std::vector<Object*> objects;
    Object::FindObjectsOfType(GameObject::GetTypeStatic(), objects);
    std::vector<int32_t> ids;
    ids.reserve(objects.size());
    for (Object* o : objects)
        ids.push_back(o->GetInstanceID());
    // Receivers may destroy objects; each one is looked up again before it gets the message.
    for (int32_t id : ids)
    {
        Object* o = Object::IDToPointer(id);
        if (o != nullptr && o->Is<GameObject>() && static_cast<GameObject*>(o)->IsActiveInHierarchy())
            static_cast<GameObject*>(o)->SendMessage(message, data);
    }
}

void InstallGameObjectUtilityHooks()
{
    SetDestroyObjectCheckedFunction(&DestroyCheckedForGameCode);
}
