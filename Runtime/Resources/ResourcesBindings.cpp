#include "Runtime/Resources/ResourcesBindings.h"

#include <cstring>
#include <vector>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/BuiltinResourceManager.h"
#include "Runtime/Misc/ResourceManager.h"
#include "Runtime/Resources/LoadResourceOperation.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingObjectWrapper.h"

namespace
{
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";

// The script class a System.Type argument names and its native class (null
// for classes that are not engine objects).
struct RequestedType
{
    ScriptingClassPtr klass = nullptr;
    const Type* native = nullptr;
};

RequestedType ResolveType(ScriptingObjectPtr systemTypeInstance, const char* parameterName)
{
    if (systemTypeInstance == nullptr)
        Scripting::RaiseArgumentNullException(parameterName);
    RequestedType t;
    t.klass = ScriptingClassFromSystemType(systemTypeInstance);
    if (t.klass != nullptr)
        t.native = Scripting::GetNativeTypeFromScriptingClass(t.klass);
    return t;
}

core::string PathArgument(ScriptingStringPtr path)
{
    if (path == nullptr)
        Scripting::RaiseArgumentNullException("path");
    return Scripting::StringToCore(path);
}

// The object's wrapper when it is an instance of the requested script class.
ScriptingObjectPtr WrapperOfType(::Object* object, const RequestedType& type)
{
    if (object == nullptr || type.klass == nullptr || type.native == nullptr)
        return nullptr;
    if (object->GetType()->runtimeTypeIndex == kUndefinedRuntimeTypeIndex || !object->GetType()->IsDerivedFrom(type.native))
        return nullptr;
    ScriptingObjectPtr wrapper = Scripting::GetOrCreateScriptingWrapper(object);
    if (wrapper == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(wrapper), type.klass))
        return nullptr;
    return wrapper;
}

// Loads a catalogue entry after what it depends on.
ScriptingObjectPtr LoadEntry(ResourceManager& resources, int32_t instanceID, const RequestedType& type)
{
    if (instanceID == 0)
        return nullptr;
    resources.PreloadDependencies(instanceID);
    return WrapperOfType(::Object::IDToPointer(instanceID, false), type);
}

// A key lies in the folder when it is the folder's own entry or below it.
bool IsInFolder(const core::string& key, const core::string& folder)
{
    if (folder.empty())
        return true;
    if (key.size() < folder.size())
        return false;
    for (size_t i = 0; i < folder.size(); ++i)
        if (key[i] != folder[i])
            return false;
    return key.size() == folder.size() || key[folder.size()] == '/';
}

void SetObjectField(ScriptingObjectPtr object, const char* name, ScriptingObjectPtr value)
{
    ScriptingFieldPtr field = ScriptingClassGetField(ScriptingObjectGetClassFast(object), name);
    if (field != nullptr && ScriptingFieldGetOffset(field) >= int32_t(sizeof(scriptruntime::Object)))
        ScriptingWriteBarrier(reinterpret_cast<char*>(object) + ScriptingFieldGetOffset(field), value);
}
} // namespace

namespace ScriptBindings::QueltEngine::Resources
{
ScriptingObjectPtr Load(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    const core::string key = PathArgument(path);
    const RequestedType type = ResolveType(systemTypeInstance, "systemTypeInstance");
    ResourceManager* resources = GetResourceManagerPtr();
    if (resources == nullptr)
        return nullptr;
    const ResourceManager::range found = resources->GetPathRange(key);
    // Loading may add objects but never changes the catalogue, so the range stays valid.
    for (ResourceManager::iterator it = found.first; it != found.second; ++it)
        if (ScriptingObjectPtr wrapper = LoadEntry(*resources, it->second.GetInstanceID(), type))
            return wrapper;
    return nullptr;
}

ScriptingArrayPtr LoadAll(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    core::string folder = ToLowerResourcePath(PathArgument(path));
    const RequestedType type = ResolveType(systemTypeInstance, "systemTypeInstance");
    while (!folder.empty() && folder[folder.size() - 1] == '/')
        folder = core::string(folder.c_str(), folder.size() - 1);
    std::vector<ScriptingObjectPtr> wrappers;
    if (ResourceManager* resources = GetResourceManagerPtr())
    {
        const ResourceManager::range all = resources->GetAllResources();
        for (ResourceManager::iterator it = all.first; it != all.second; ++it)
            if (IsInFolder(it->first, folder))
                if (ScriptingObjectPtr wrapper = LoadEntry(*resources, it->second.GetInstanceID(), type))
                    wrappers.push_back(wrapper);
    }
    return Scripting::CreateObjectArray(wrappers.data(), wrappers.size(), FindScriptingClass(kCoreModule, "QueltEngine", "Object"));
}

ScriptingObjectPtr LoadAsyncInternal(ScriptingStringPtr path, ScriptingObjectPtr systemTypeInstance)
{
    const core::string key = PathArgument(path);
    ResolveType(systemTypeInstance, "type");
    ScriptingClassPtr klass = FindScriptingClass(kCoreModule, "QueltEngine", "ResourceRequest");
    if (klass == nullptr)
        klass = FindScriptingClass(kCoreModule, "QueltEngine", "AsyncOperation");
    ScriptingFieldPtr pointerField = klass ? ScriptingClassGetField(klass, "m_Ptr") : nullptr;
    if (pointerField == nullptr)
        Scripting::RaiseInvalidOperationException("The script API has no asynchronous operation class.");

    LoadResourceOperation* operation = LoadAsync(key);
    ScriptingObjectPtr request = Scripting::NewObject(klass);
    // The script object keeps the reference the operation was created with;
    // the script side gives it up when the object goes away.
    *reinterpret_cast<void**>(reinterpret_cast<char*>(request) + ScriptingFieldGetOffset(pointerField)) =
        static_cast<AsyncOperation*>(operation);
    SetObjectField(request, "m_Path", path);
    SetObjectField(request, "m_Type", systemTypeInstance);
    operation->SetCachedScriptingObject(request);
    return request;
}

ScriptingObjectPtr GetBuiltinResource(ScriptingObjectPtr systemTypeInstance, ScriptingStringPtr path)
{
    if (path == nullptr || ScriptingStringGetLength(path) == 0)
        Scripting::RaiseArgumentException("Invalid path");
    const RequestedType type = ResolveType(systemTypeInstance, "type");
    BuiltinResourceManager* builtin = GetBuiltinResourceManager();
    if (builtin == nullptr)
        return nullptr;
    const core::string name = Scripting::StringToCore(path);
    // Names are C strings in the table: a NUL inside would cut the key short.
    if (std::strlen(name.c_str()) != name.size())
        return nullptr;
    ::Object* object = builtin->GetResource(type.native, name.c_str());
    ScriptingObjectPtr wrapper = object ? Scripting::GetOrCreateScriptingWrapper(object) : nullptr;
    if (wrapper == nullptr || type.klass == nullptr || !ScriptingClassIsSubclassOf(ScriptingObjectGetClassFast(wrapper), type.klass))
        return nullptr;
    return wrapper;
}
} // namespace ScriptBindings::QueltEngine::Resources

QUELT_INTERNAL_CALL("QueltEngine.Resources::Load", &ScriptBindings::QueltEngine::Resources::Load);
QUELT_INTERNAL_CALL("QueltEngine.Resources::LoadAll", &ScriptBindings::QueltEngine::Resources::LoadAll);
QUELT_INTERNAL_CALL("QueltEngine.Resources::LoadAsyncInternal", &ScriptBindings::QueltEngine::Resources::LoadAsyncInternal);
QUELT_INTERNAL_CALL("QueltEngine.Resources::GetBuiltinResource", &ScriptBindings::QueltEngine::Resources::GetBuiltinResource);
