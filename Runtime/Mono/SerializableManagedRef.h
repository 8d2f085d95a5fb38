#pragma once
// The script instance host: what an engine object with a script part (a script
// component, a scriptable object) holds of it. The reference to the script
// asset that names the class, the class's shared script cache, and the
// operations that create, replace and serialize the script instance. The host
// decides whether a class can be instantiated and says why not. Hosts of
// concrete engine classes derive from it and supply where the instance lives.
#include <type_traits>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Mono/MonoScriptCache.h"
#include "Runtime/Mono/Serialization/ScriptObjectTransfer.h"
#include "Runtime/Scripting/ScriptingApi.h"

class SerializableManagedRef
{
public:
    virtual ~SerializableManagedRef() { SetScriptCacheBase(nullptr); }

    int32_t GetScriptInstanceID() const { return m_Script; }
    void SetScriptInstanceID(int32_t id) { m_Script = id; }
    MonoScriptCache* GetScriptCache() const { return m_ScriptCache; }
    ScriptingClassPtr GetClass() const { return m_ScriptCache ? m_ScriptCache->klass : nullptr; }
    int32_t GetScriptType() const { return m_ScriptCache ? m_ScriptCache->scriptType : kScriptTypeNotInitialized; }
    // The cache's execution order (0 without a cache).
    int32_t GetCacheOrder() const { return m_ScriptCache ? m_ScriptCache->executionOrder : 0; }
    // The cache's flags word (-1 without a cache).
    int32_t GetCacheFlags() const { return m_ScriptCache ? m_ScriptCache->flags : -1; }
    // The slot in which the class's command-list entry is remembered between
    // transfers (none without a cache).
    SerializationCache::CacheEntry** GetSerializationCacheSlot() const
    {
        return m_ScriptCache ? &m_ScriptCache->serializationCacheEntry : nullptr;
    }

    // Supplied by the derived host: where the instance lives.
    virtual bool IsInstanceMissing(Object& host) const = 0;
    virtual bool HasInstance(Object& host) const = 0;
    virtual ScriptingObjectPtr GetInstance(Object& host) const = 0;
    virtual void SetInstance(Object& host, ScriptingObjectPtr instance) = 0;

    // Clears the instance, then lets go of the script cache.
    virtual void DestroyInstance(Object& host);
    // Replaces the instance by one of `klass` (or binds `existing`); logs why not.
    virtual void RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing, MonoScript* script);
    // A script change that changed nothing, or no class: nothing in the base.
    virtual void ReportIfScriptMissing(Object& host) { (void)host; }
    // Why a refused compatibility code gives no instance.
    virtual core::string GetScriptErrorText() const;
    virtual bool CanChangeScript(Object& host, int32_t newScriptID, ScriptingObjectPtr instance)
    {
        (void)host, (void)newScriptID, (void)instance;
        return true;
    }
    virtual bool CanInstantiate(MonoScript* script, ScriptingClassPtr klass);
    // Classes deriving from neither script base (-2) and every script type (0 and up).
    virtual bool IsCompatibilityCodeUsable(int32_t code) const { return code == kScriptTypeClassNotDerived || code >= 0; }
    // Stores the cache and takes a reference to it.
    virtual void SetScriptCache(MonoScriptCache* cache) { SetScriptCacheBase(cache); }

    // The script asset of a class from the script manager's script list; none
    // (logged) for a null class, a refused class or a class not compiled.
    MonoScript* FindScriptForClass(ScriptingClassPtr klass);
    void SetScriptByClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance);
    void SetScriptById(Object& host, int32_t scriptID, ScriptingObjectPtr instance);
    void SetScriptFromReference(Object& host, const SerializableManagedRef& source);

    // "Namespace.Class" of the script (or of the cache's class); "" without either.
    core::string GetScriptClassFullName() const;
    // The class name of the script (or of the cache's class); "" without either.
    core::string GetScriptClassName() const;

    // An instance method of that name in the class and its bases; none without an instance.
    ScriptingMethodPtr FindInstanceMethod(Object& host, const char* name) const;
    // Calls a method on the instance with the host as log context; false when it threw.
    bool InvokeInstanceMethod(Object& host, ScriptingMethodPtr method);
    // Finds a parameterless method by name first; false when there is none.
    bool InvokeInstanceMethodByName(Object& host, const char* name);

    // The script components' older names of the same operations.
    bool CallMethod(Object& host, ScriptingMethodPtr method) { return InvokeInstanceMethod(host, method); }
    bool CallMethodByName(Object& host, const char* name) { return InvokeInstanceMethodByName(host, name); }
    ScriptingMethodPtr FindMethod(Object& host, const char* name) const { return FindInstanceMethod(host, name); }

    // The transfer of the owning class calls both: first the script reference
    // ("m_Script"), later the instance's fields.
    template<class TransferFunction>
    void TransferScriptReference(TransferFunction& transfer, Object& host);
    template<class TransferFunction>
    void TransferInstanceFields(TransferFunction& transfer, Object& host)
    {
        if (!HasInstance(host))
            return;
        if constexpr (std::is_same_v<TransferFunction, SafeBinaryRead>)
        {
            // Former field names of the script's fields are registered under its class's name.
            const char* stored = transfer.GetCurrentTypeName();
            transfer.SetCurrentTypeName(ScriptingClassGetName(GetClass()));
            TransferScriptObject(transfer, GetInstance(host), GetClass(), GetSerializationCacheSlot());
            transfer.SetCurrentTypeName(stored);
        }
        else if constexpr (kTransfersScriptFieldsByCommands<TransferFunction>)
            TransferScriptObject(transfer, GetInstance(host), GetClass(), GetSerializationCacheSlot());
    }

protected:
    void SetScriptCacheBase(MonoScriptCache* cache);
    int32_t m_Script = 0;
    MonoScriptCache* m_ScriptCache = nullptr;
};

// A host whose instance is the owning engine object's own script object.
class ObjectStoredSerializableManagedRef : public SerializableManagedRef
{
public:
    bool IsInstanceMissing(Object& host) const override { return host.GetCachedScriptingObject() == nullptr; }
    bool HasInstance(Object& host) const override { return host.GetCachedScriptingObject() != nullptr; }
    ScriptingObjectPtr GetInstance(Object& host) const override
    {
        return static_cast<ScriptingObjectPtr>(host.GetCachedScriptingObject());
    }
    void SetInstance(Object& host, ScriptingObjectPtr instance) override { host.SetCachedScriptingObject(instance); }
};

template<class TransferFunction>
void SerializableManagedRef::TransferScriptReference(TransferFunction& transfer, Object& host)
{
    PPtr<MonoScript> script = PPtr<MonoScript>::FromInstanceID(m_Script);
    if constexpr (std::is_same_v<TransferFunction, PPtrRemapTransfer>)
    {
        // The script id goes through the transfer's id functor; it is applied
        // only when the transfer writes ids back.
        transfer.Transfer(script, "m_Script");
        if (transfer.IsReadingPPtr())
            SetScriptById(host, script.GetInstanceID(), nullptr);
    }
    else
    {
        transfer.Transfer(script, "m_Script");
        if (transfer.IsReading() && transfer.DidReadLastField())
            SetScriptById(host, script.GetInstanceID(), nullptr);
    }
}
