#pragma once
// The per-class script cache: the class, whether it is a usable script class,
// its execution order and the method table that tells which engine methods and
// messages the class implements. Built and validated once per class, shared
// by every script asset, component and script object of the class.
#include <atomic>
#include <cstdint>

#include "Runtime/Scripting/ScriptingManager.h"
#include "Runtime/Utilities/dynamic_array.h"

class MonoScript;
namespace SerializationCache
{
struct CacheEntry;
}

// Indices of the common-method entries of the method table.
enum MonoScriptCommonMethod
{
    kMethodUpdate = 0,
    kMethodLateUpdate = 1,
    kMethodFixedUpdate = 2,
    kMethodAwake = 3,
    kMethodInternalAwake = 4,
    kMethodStart = 5,
    kMethodMain = 6,
    kMethodOnRenderObject = 7,
    kMethodOnEnable = 8,
    kMethodOnEnableInternal = 9,
    kMethodOnDisable = 10,
    kMethodOnDisableInternal = 11,
    kMethodCoroutineStart = 12,
    kMethodCoroutineMain = 13,
    kMethodOnRenderImage = 14,
    kMethodOnDrawGizmos = 15,
    kMethodOnGUI = 16,
    kMethodOnValidate = 17,
    kMethodOnDestroy = 18,
    kMethodOnAudioFilterRead = 19,
    kMethodOnDidApplyAnimationProperties = 20,
    kMethodCommonCount = 28,
};

// Script types (the cache's status).
enum MonoScriptType
{
    kScriptTypeMonoBehaviourDerived = 0,
    kScriptTypeScriptableObjectDerived = 1,
    kScriptTypeEditorScriptableObjectDerived = 2,
    kScriptTypeNotInitialized = -1,
    kScriptTypeClassNotDerived = -2,
    kScriptTypeClassDoesNotExist = -3,
    kScriptTypeClassIsAbstract = -4,
    kScriptTypeClassIsInterface = -5,
    kScriptTypeClassIsGeneric = -6,
    kScriptTypeNothing = -7,
};

// (method found by name, class, script) -> the method to store, or null.
typedef ScriptingMethodPtr (*MonoScriptMethodValidator)(ScriptingMethodPtr method, ScriptingClassPtr klass, MonoScript* script);

class MonoScriptCache : public ScriptingCacheBase
{
public:
    static MonoScriptCache* GetOrCreate(ScriptingClassPtr klass, MonoScript* script, int32_t executionOrder);
    static void Retain(MonoScriptCache* cache);
    static void Release(MonoScriptCache* cache);
    static void RegisterCommonMethod(int index, MonoScriptMethodValidator validator, const char* methodName);
    static bool CheckParameters(ScriptingMethodPtr method, ScriptingClassPtr klass, const ScriptingClassPtr* expected, int count,
                                MonoScript* script);

    // ScriptingCacheBase.
    int GetReferenceCount() const override { return m_RefCount.load(std::memory_order_relaxed); }
    void Release() override { Release(this); }
    uint64_t GetKey() const override { return m_Key; }

    ScriptingClassPtr klass = nullptr;
    dynamic_array<ScriptingMethodPtr> methods{kMemDynamicArray};
    int32_t scriptType = kScriptTypeNotInitialized;
    int32_t executionOrder = 0;
    // The script runtime's flags word of the class's script cache.
    int32_t flags = 0;
    // The class's entry in the serialization command cache, remembered by the
    // first transfer of an instance; a clear of that cache forgets it here too.
    SerializationCache::CacheEntry* serializationCacheEntry = nullptr;

    ScriptingMethodPtr GetMethod(int index) const
    {
        return static_cast<size_t>(index) < methods.size() ? methods[static_cast<size_t>(index)] : nullptr;
    }

private:
    MonoScriptCache();
    ~MonoScriptCache() override;
    void Build(MonoScript* script);

    std::atomic<int32_t> m_RefCount{1};
    uint64_t m_Key = 0;
};

// The name of a common-method entry ("" for an unregistered one).
const char* GetMonoScriptCommonMethodName(int index);
