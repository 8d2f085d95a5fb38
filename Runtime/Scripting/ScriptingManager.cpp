#include "Runtime/Scripting/ScriptingManager.h"

#include <algorithm>

#include "Runtime/BaseClasses/ObjectScriptingHooks.h"
#include "Runtime/BaseClasses/TypeManager.h"
#include "Runtime/Utilities/Word.h"

ScriptingManager::ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode)
    , m_CommonClasses{}
{
    SetManagerInContext(kMonoManager, this);
}

ScriptingManager::~ScriptingManager()
{
    m_AssemblyImages.clear();
    m_AssemblyKinds.clear();
    m_AssemblyNames.clear();
    m_ClassPairs.clear();
    m_ScriptCaches.clear();
    m_NativeClassMap.clear();
    if (GetManagerPtrFromContext(kMonoManager) == this)
        SetManagerInContext(kMonoManager, nullptr);
}

core::string ScriptingManager::GetAssemblyName(int slot) const
{
    if (slot >= 0 && static_cast<size_t>(slot) < m_AssemblyImages.size() && m_AssemblyImages[static_cast<size_t>(slot)] != nullptr
        && static_cast<size_t>(slot) < m_AssemblyNames.size())
        return m_AssemblyNames[static_cast<size_t>(slot)];
    return core::string(kMemString);
}

ScriptingImagePtr ScriptingManager::GetAssemblyImage(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_AssemblyImages.size() ? m_AssemblyImages[static_cast<size_t>(slot)] : nullptr;
}

uint32_t ScriptingManager::GetAssemblyKind(int slot) const
{
    return slot >= 0 && static_cast<size_t>(slot) < m_AssemblyKinds.size() ? m_AssemblyKinds[static_cast<size_t>(slot)] : 0;
}

ScriptingClassPtr ScriptingManager::FindModuleClass(const char* className, const char* moduleName)
{
    static const char* const kNamespaces[] = {
        "QueltEngine", "QueltEngine.Audio", "QueltEngine.Playables", "QueltEngine.Playables.Audio", "QueltEngine.U2D",
        "QueltEngine.AI", "QueltEngine.Profiling", "QueltEngine.XR", "QueltEngine.Rendering", "QueltEngine.Animations",
        "QueltEngine.Tilemaps", "QueltEngine.Experimental.U2D", "QueltEngine.Video", "QueltEngine.Experimental.VFX",
    };
    core::string assembly = Format("QueltEngine.%sModule.dll", moduleName);
    for (const char* ns : kNamespaces)
        if (ScriptingClassPtr klass = FindScriptingClass(assembly.c_str(), ns, className))
            return klass;
    return nullptr;
}

void ScriptingManager::BuildNativeClassMap()
{
    std::vector<const ::Type*> natives;
    TypeManager::Get().FindAllDerivedClasses(::Object::GetTypeStatic(), natives, false);

    m_NativeClassMap.clear();
    m_NativeClassMap.resize(GetRuntimeTypes().count, nullptr);
    m_ClassPairs.clear();

    ScriptingClassPtr scriptObject = FindScriptingClass("QueltEngine.dll", "QueltEngine", "Object");
    auto scriptClassOf = [&](const ::Type* t) -> ScriptingClassPtr {
        ScriptingClassPtr klass = FindModuleClass(t->className, t->module);
        return klass && scriptObject && ScriptingClassIsSubclassOf(klass, scriptObject) ? klass : nullptr;
    };

    for (const ::Type* t : natives)
    {
        ScriptingClassPtr own = scriptClassOf(t);
        ScriptingClassPtr found = own;
        for (const ::Type* base = t->base; found == nullptr && base != nullptr && base != ::Object::GetTypeStatic(); base = base->base)
            found = scriptClassOf(base);
        if (t->runtimeTypeIndex < m_NativeClassMap.size())
            m_NativeClassMap[t->runtimeTypeIndex] = found;
        if (own)
        {
            m_ClassPairs.emplace_back(own, t);
            ScriptingClassSetNativeType(own, t);
        }
    }

    auto addValuePair = [&](ScriptingClassPtr klass, const char* nativeName) {
        const ::Type* native = TypeManager::Get().FindTypeByName(nativeName);
        if (klass && native)
            m_ClassPairs.emplace_back(klass, native);
    };
    addValuePair(FindModuleClass("Collision", "Physics"), "Collision");
    addValuePair(FindModuleClass("Collision2D", "Physics2D"), "Collision2D");
    addValuePair(m_CommonClasses.boolean, "bool");
    addValuePair(m_CommonClasses.int32, "int");
    addValuePair(m_CommonClasses.floatSingle, "float");

    std::stable_sort(m_ClassPairs.begin(), m_ClassPairs.end(),
        [](const auto& a, const auto& b) { return std::less<ScriptingClassPtr>()(a.first, b.first); });
    m_ClassPairs.erase(std::unique(m_ClassPairs.begin(), m_ClassPairs.end(),
                           [](const auto& a, const auto& b) { return a.first == b.first; }),
        m_ClassPairs.end());
}

const ::Type* ScriptingManager::GetNativeTypeForScriptClass(ScriptingClassPtr klass) const
{
    auto it = std::lower_bound(m_ClassPairs.begin(), m_ClassPairs.end(), klass,
        [](const auto& pair, ScriptingClassPtr k) { return std::less<ScriptingClassPtr>()(pair.first, k); });
    return it != m_ClassPairs.end() && it->first == klass ? it->second : nullptr;
}

ScriptingClassPtr ScriptingManager::GetScriptClassForNativeType(uint32_t runtimeTypeIndex) const
{
    return runtimeTypeIndex < m_NativeClassMap.size() ? m_NativeClassMap[runtimeTypeIndex] : nullptr;
}

ScriptingObjectPtr ScriptingManager::CreateInstance(ScriptingClassPtr klass)
{
    return klass ? Scripting::NewObject(klass) : nullptr;
}

ScriptingCacheBase* ScriptingManager::FindScriptCache(uint64_t key) const
{
    auto it = m_ScriptCaches.find(key);
    return it == m_ScriptCaches.end() ? nullptr : it->second;
}

void ScriptingManager::RegisterScriptCache(ScriptingCacheBase* cache)
{
    ScriptingCacheBase*& slot = m_ScriptCaches[cache->GetKey()];
    if (slot == nullptr)
        slot = cache;
}

void ScriptingManager::ReleaseScriptCache(uint64_t key)
{
    auto it = m_ScriptCaches.find(key);
    if (it == m_ScriptCaches.end() || it->second == nullptr)
        return;
    ScriptingCacheBase* cache = it->second;
    if (cache->GetReferenceCount() > 1)
        return;
    m_ScriptCaches.erase(it);
    cache->Release();
}

ScriptingManager* GetScriptingManagerPtr()
{
    return dynamic_cast<ScriptingManager*>(GetManagerPtrFromContext(kMonoManager));
}

// ---------------------------------------------------------------------------
// The object system's wrapper handles go through the script runtime's GC handles.

namespace
{
void HookAcquireStrong(ObjectWrapperHandle& handle, void* wrapper)
{
    ScriptingGCHandle gc;
    gc.AcquireStrong(static_cast<ScriptingObjectPtr>(wrapper));
    if (handle.handle != -1)
        scriptruntime::GCHandleFree(static_cast<uint32_t>(handle.handle));
    // Published handle last: a thread that reads the handle without the
    // object lock (GetCachedScriptingObject) then sees the kind and wrapper.
    __atomic_store_n(&handle.cachedWrapper, wrapper, __ATOMIC_RELAXED);
    __atomic_store_n(&handle.kind, static_cast<int32_t>(ScriptingGCHandle::kStrong), __ATOMIC_RELAXED);
    __atomic_store_n(&handle.handle, static_cast<int32_t>(gc.m_Handle), __ATOMIC_RELEASE);
}

void* HookResolveTarget(int32_t handle)
{
    return ScriptingGCHandle::ResolveTarget(handle);
}

void HookRelease(ObjectWrapperHandle& handle)
{
    if (handle.handle != -1)
        scriptruntime::GCHandleFree(static_cast<uint32_t>(handle.handle));
    __atomic_store_n(&handle.handle, -1, __ATOMIC_RELEASE);
    __atomic_store_n(&handle.kind, 0, __ATOMIC_RELAXED);
}

void HookClearNativePointer(void* wrapper)
{
    // The wrapper now compares equal to null on the script side.
    ScriptingObjectSetCachedPtr(static_cast<ScriptingObjectPtr>(wrapper), nullptr);
}

bool HookHasNativePointer(void* wrapper)
{
    return ScriptingObjectGetCachedPtr(static_cast<ScriptingObjectPtr>(wrapper)) != nullptr;
}

void* HookGetMonoManagerPtr()
{
    return GetScriptingManagerPtr();
}

struct InstallObjectScriptingHooks
{
    InstallObjectScriptingHooks()
    {
        ObjectScriptingHooks hooks;
        hooks.AcquireStrong = &HookAcquireStrong;
        hooks.ResolveTarget = &HookResolveTarget;
        hooks.Release = &HookRelease;
        hooks.ClearNativePointer = &HookClearNativePointer;
        hooks.HasNativePointer = &HookHasNativePointer;
        hooks.GetMonoManagerPtr = &HookGetMonoManagerPtr;
        SetObjectScriptingHooks(hooks);
    }
} s_InstallObjectScriptingHooks;
} // namespace
