#pragma once
// The engine-side base of the script manager: the assembly table, the common
// classes, the map between native engine classes and the script classes that
// stand for them, and the registry of per-class script caches.
#include <unordered_map>
#include <utility>
#include <vector>

#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"

// A per-class script cache as the registry sees it: reference counted, keyed
// by the bitwise complement of its class pointer.
class ScriptingCacheBase
{
public:
    virtual ~ScriptingCacheBase() {}
    virtual int GetReferenceCount() const = 0;
    virtual void Release() = 0;
    virtual uint64_t GetKey() const = 0;
};

class ScriptingManager : public GlobalGameManager
{
public:
    ScriptingManager(MemLabelIdentifier label, ObjectCreationMode mode);
    ~ScriptingManager() override;

    // Answers false; the script manager does not override it.
    virtual bool IsScriptingManagerExtension() const { return false; }

    // The slot of an assembly name, -1 when none (the script manager keeps the name map).
    virtual int FindAssemblySlot(const char* name) const { (void)name; return -1; }

    // True once the script manager's destruction has started.
    virtual bool IsBeingDestroyed() const { return false; }

    int GetAssemblyCount() const { return static_cast<int>(m_AssemblyNames.size()); }
    core::string GetAssemblyName(int slot) const;
    ScriptingImagePtr GetAssemblyImage(int slot) const;
    uint32_t GetAssemblyKind(int slot) const;

    void BuildNativeClassMap();
    ScriptingClassPtr FindModuleClass(const char* className, const char* moduleName);
    const ::Type* GetNativeTypeForScriptClass(ScriptingClassPtr klass) const;
    ScriptingClassPtr GetScriptClassForNativeType(uint32_t runtimeTypeIndex) const;
    ScriptingObjectPtr CreateInstance(ScriptingClassPtr klass);

    ScriptingCacheBase* FindScriptCache(uint64_t key) const;
    void RegisterScriptCache(ScriptingCacheBase* cache);
    void ReleaseScriptCache(uint64_t key);

    CommonScriptingClasses& GetCommonClasses() { return m_CommonClasses; }
    const std::vector<std::pair<ScriptingClassPtr, const ::Type*>>& GetClassPairs() const { return m_ClassPairs; }

protected:
    CommonScriptingClasses m_CommonClasses;
    std::vector<ScriptingClassPtr> m_NativeClassMap;
    std::unordered_map<uint64_t, ScriptingCacheBase*> m_ScriptCaches;
    std::vector<std::pair<ScriptingClassPtr, const ::Type*>> m_ClassPairs;
    std::vector<core::string> m_AssemblyNames;
    std::vector<uint32_t> m_AssemblyKinds;
    std::vector<ScriptingImagePtr> m_AssemblyImages;
};

// The script manager in manager slot 5, or null.
ScriptingManager* GetScriptingManagerPtr();
