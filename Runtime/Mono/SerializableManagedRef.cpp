#include "Runtime/Mono/SerializableManagedRef.h"

#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Mono/MonoBehaviour.h"
#include "Runtime/Mono/MonoScript.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Utilities/Word.h"

namespace
{
constexpr uint32_t kHostErrorMode = 1;
constexpr uint32_t kHostWarningMode = 0x200;

void LogHostError(const core::string& text)
{
    DebugStringToFile(text, __FILE__, __LINE__, kHostErrorMode, 0);
}

void LogHostWarning(const core::string& text, Object& host)
{
    DebugStringToFile(text, __FILE__, __LINE__, kHostWarningMode, host.GetInstanceID());
}

const char* ClassNameOrUnknown(ScriptingClassPtr klass)
{
    return klass ? ScriptingClassGetName(klass) : "Unknown";
}

// The script asset of an id, loaded when needed; none for 0 or a non-script.
MonoScript* ScriptOf(int32_t instanceID)
{
    return instanceID != 0 ? static_cast<MonoScript*>(PPtr<MonoScript>::FromInstanceID(instanceID)) : nullptr;
}

// Its cache, built on first use (a script read from a file is awoken without one).
MonoScriptCache* CacheOf(MonoScript* script)
{
    if (script != nullptr && script->GetScriptCache() == nullptr)
        script->RebuildCache();
    return script ? script->GetScriptCache() : nullptr;
}
} // namespace

void SerializableManagedRef::SetScriptCacheBase(MonoScriptCache* cache)
{
    if (cache == m_ScriptCache)
        return;
    MonoScriptCache::Retain(cache);
    MonoScriptCache* old = m_ScriptCache;
    m_ScriptCache = cache;
    MonoScriptCache::Release(old);
}

void SerializableManagedRef::DestroyInstance(Object& host)
{
    if (HasInstance(host))
        SetInstance(host, nullptr);
    SetScriptCache(nullptr);
}

core::string SerializableManagedRef::GetScriptErrorText() const
{
    return Format("The class named '%s' can't be instantiated!", ClassNameOrUnknown(GetClass()));
}

bool SerializableManagedRef::CanInstantiate(MonoScript* script, ScriptingClassPtr klass)
{
    MonoScriptCache* cache = CacheOf(script);
    const int32_t code = cache ? cache->scriptType : kScriptTypeNotInitialized;
    if (code == kScriptTypeClassIsAbstract)
    {
        LogHostError(Format("Can not create instance of abstract class '%s'.", ClassNameOrUnknown(klass)));
        return false;
    }
    if (code == kScriptTypeClassNotDerived || code >= 0)
        return true;
    LogHostError(Format("Incompatible class %s : can't be instantiated.", ClassNameOrUnknown(klass)));
    return false;
}

MonoScript* SerializableManagedRef::FindScriptForClass(ScriptingClassPtr klass)
{
    if (klass == nullptr)
    {
        LogHostError("Instance couldn't be created because type was null.");
        return nullptr;
    }
    MonoScript* found = nullptr;
    for (int32_t id : GetRuntimeScriptList())
    {
        MonoScript* script = ScriptOf(id);
        if (script != nullptr && CacheOf(script) != nullptr && script->GetClass() == klass)
        {
            found = script;
            break;
        }
    }
    if (found == nullptr)
        return nullptr;
    if (!CanInstantiate(found, klass))
        return nullptr;
    if (found->GetClass() != nullptr)
        return found;
    LogHostError(Format("Instance of %s couldn't be created. All script needs to successfully compile first!",
                        ClassNameOrUnknown(klass)));
    return nullptr;
}

void SerializableManagedRef::RebuildInstance(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr existing,
                                             MonoScript* script)
{
    DestroyInstance(host);
    if (m_ScriptCache == nullptr)
    {
        if (script != nullptr && CacheOf(script) != nullptr && script->GetClass() == klass)
            SetScriptCache(script->GetScriptCache());
        else if (klass != nullptr)
            SetScriptCache(MonoScriptCache::GetOrCreate(klass, script, script ? script->GetExecutionOrder() : 0));
    }
    MonoScriptCache* cache = m_ScriptCache;
    const int32_t code = cache ? cache->scriptType : kScriptTypeNotInitialized;
    if (cache != nullptr && cache->klass != nullptr && IsCompatibilityCodeUsable(code))
    {
        if (existing != nullptr)
        {
            Scripting::BindScriptingWrapper(existing, &host);
            return;
        }
        ScriptingObjectPtr instance = Scripting::NewObject(cache->klass);
        if (instance == nullptr)
        {
            if (IsWorldPlaying())
                LogHostWarning(Format("The script '%s' could not be instantiated!", GetScriptClassFullName().c_str()), host);
            return;
        }
        Scripting::BindScriptingWrapper(instance, &host);
        ScriptingMethodPtr constructor = Scripting::GetMethodByName(cache->klass, ".ctor", 0, kScriptingMethodInstanceOnly);
        if (constructor != nullptr)
        {
            ScriptingExceptionPtr exception = nullptr;
            Scripting::InvokeWithoutArguments(instance, constructor, host.GetInstanceID(), &exception);
            if (exception != nullptr)
                Scripting::LogException(exception, host.GetInstanceID(), nullptr, true);
        }
        return;
    }
    if (IsWorldPlaying())
        LogHostWarning(GetScriptErrorText(), host);
}

void SerializableManagedRef::SetScriptById(Object& host, int32_t scriptID, ScriptingObjectPtr instance)
{
    if (scriptID == m_Script)
    {
        ReportIfScriptMissing(host);
        return;
    }
    m_Script = CanChangeScript(host, scriptID, instance) ? scriptID : 0;
    MonoScript* script = ScriptOf(m_Script);
    CacheOf(script);
    RebuildInstance(host, script ? script->GetClass() : nullptr, instance, script);
}

void SerializableManagedRef::SetScriptByClass(Object& host, ScriptingClassPtr klass, ScriptingObjectPtr instance)
{
    if (klass == nullptr)
    {
        ReportIfScriptMissing(host);
        return;
    }
    MonoScript* script = FindScriptForClass(klass);
    if (script == nullptr)
        RebuildInstance(host, klass, instance, nullptr);
    else
        SetScriptById(host, script->GetInstanceID(), instance);
}

void SerializableManagedRef::SetScriptFromReference(Object& host, const SerializableManagedRef& source)
{
    if (source.m_Script != 0)
        SetScriptById(host, source.m_Script, nullptr);
    else
        SetScriptByClass(host, source.GetClass(), nullptr);
}

core::string SerializableManagedRef::GetScriptClassFullName() const
{
    if (MonoScript* script = dynamic_cast<MonoScript*>(Object::FindLoadedObject(m_Script)))
        return script->GetScriptFullName();
    ScriptingClassPtr klass = GetClass();
    if (klass == nullptr)
        return core::string();
    const char* nameSpace = ScriptingClassGetNamespace(klass);
    if (nameSpace == nullptr || *nameSpace == '\0')
        return core::string(ScriptingClassGetName(klass));
    return Format("%s.%s", nameSpace, ScriptingClassGetName(klass));
}

core::string SerializableManagedRef::GetScriptClassName() const
{
    if (MonoScript* script = dynamic_cast<MonoScript*>(Object::FindLoadedObject(m_Script)))
        return script->GetScriptClassName();
    ScriptingClassPtr klass = GetClass();
    return klass ? core::string(ScriptingClassGetName(klass)) : core::string();
}

ScriptingMethodPtr SerializableManagedRef::FindInstanceMethod(Object& host, const char* name) const
{
    if (IsInstanceMissing(host) || GetClass() == nullptr)
        return nullptr;
    return Scripting::FindMethodInHierarchy(GetClass(), name, kScriptingMethodInstanceOnly);
}

bool SerializableManagedRef::InvokeInstanceMethod(Object& host, ScriptingMethodPtr method)
{
    ScriptingObjectPtr instance = GetInstance(host);
    if (instance == nullptr || method == nullptr)
        return false;
    ScriptCallScope scope;
    ScriptingExceptionPtr exception = nullptr;
    Scripting::InvokeWithoutArguments(instance, method, host.GetInstanceID(), &exception);
    return exception == nullptr;
}

bool SerializableManagedRef::InvokeInstanceMethodByName(Object& host, const char* name)
{
    ScriptingClassPtr klass = GetClass();
    ScriptingMethodPtr method = klass ? Scripting::FindMethodInHierarchy(klass, name, kScriptingMethodNoParameters) : nullptr;
    return method != nullptr && InvokeInstanceMethod(host, method);
}
