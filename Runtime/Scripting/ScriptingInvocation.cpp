#include "Runtime/Scripting/ScriptingInvocation.h"

#include <cstring>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/CoreScriptingClasses.h"
#include "Runtime/Scripting/ScriptingStackTrace.h"

// ---------------------------------------------------------------------------
// Arguments.

ScriptingArguments::ScriptingArguments(const ScriptingArguments& other)
{
    std::memset(arguments, 0, sizeof(arguments));
    CopyFrom(other);
}

ScriptingArguments& ScriptingArguments::operator=(const ScriptingArguments& other)
{
    if (this != &other)
        CopyFrom(other);
    return *this;
}

bool ScriptingArguments::HasRoom() const
{
    // A thirteenth argument is refused: the list keeps its first twelve.
    return count < MAXARGS;
}

void ScriptingArguments::AppendValue(int32_t kind, uint64_t value)
{
    if (!HasRoom())
        return;
    values[count] = value;
    arguments[count] = &values[count];
    argumentTypes[count] = kind;
    ++count;
}

void ScriptingArguments::AppendPointer(int32_t kind, void* pointer)
{
    if (!HasRoom())
        return;
    if (kind == ARGTYPE_STRING || kind == ARGTYPE_OBJECT || kind == ARGTYPE_ARRAY)
        ScriptingWriteBarrier(&arguments[count], static_cast<ScriptingObjectPtr>(pointer));
    else
        arguments[count] = pointer;
    argumentTypes[count] = kind;
    ++count;
}

void ScriptingArguments::AddBoolean(bool value) { AppendValue(ARGTYPE_BOOLEAN, value ? 1 : 0); }

void ScriptingArguments::AddInt(int32_t value)
{
    uint64_t slot = 0;
    std::memcpy(&slot, &value, sizeof(value));
    AppendValue(ARGTYPE_INT, slot);
}

void ScriptingArguments::AddFloat(float value)
{
    uint64_t slot = 0;
    std::memcpy(&slot, &value, sizeof(value));
    AppendValue(ARGTYPE_FLOAT, slot);
}

void ScriptingArguments::AddString(const char* utf8) { AppendPointer(ARGTYPE_STRING, Scripting::NewStringUTF8(utf8)); }
void ScriptingArguments::AddString(ScriptingStringPtr str) { AppendPointer(ARGTYPE_STRING, str); }
void ScriptingArguments::AddObject(ScriptingObjectPtr object) { AppendPointer(ARGTYPE_OBJECT, object); }
void ScriptingArguments::AddIntPtr(void* address) { AppendPointer(ARGTYPE_STRUCT, address); }
void ScriptingArguments::AddArray(ScriptingArrayPtr array) { AppendPointer(ARGTYPE_ARRAY, array); }

void ScriptingArguments::AddEnum(int32_t value)
{
    uint64_t slot = 0;
    std::memcpy(&slot, &value, sizeof(value));
    AppendValue(ARGTYPE_ENUM, slot);
}

void ScriptingArguments::AddLong(int64_t value) { AppendValue(ARGTYPE_LONG, static_cast<uint64_t>(value)); }
void ScriptingArguments::AddPointerValue(void* pointer) { AppendValue(ARGTYPE_POINTER, reinterpret_cast<uintptr_t>(pointer)); }
void ScriptingArguments::AddULong(uint64_t value) { AppendValue(ARGTYPE_ULONG, value); }
void ScriptingArguments::AddOutReference(ScriptingObjectPtr* variable) { AppendPointer(ARGTYPE_OUT_REFERENCE, variable); }

bool ScriptingArguments::GetBoolean(int index) const
{
    return static_cast<uint8_t>(values[index]) == 1;
}

void ScriptingArguments::CopyFrom(const ScriptingArguments& other)
{
    count = 0;
    for (int i = 0; i < other.count; ++i)
    {
        const int32_t kind = other.argumentTypes[i];
        switch (kind)
        {
            case ARGTYPE_BOOLEAN:
                AddBoolean(static_cast<uint8_t>(other.values[i]) == 1);
                break;
            case ARGTYPE_INT:
            case ARGTYPE_FLOAT:
            case ARGTYPE_ENUM:
                AppendValue(kind, other.values[i] & 0xFFFFFFFFu);
                break;
            case ARGTYPE_INT64:
            case ARGTYPE_LONG:
            case ARGTYPE_POINTER:
            case ARGTYPE_ULONG:
                AppendValue(kind, other.values[i]);
                break;
            case ARGTYPE_STRING:
            case ARGTYPE_OBJECT:
            case ARGTYPE_ARRAY:
            case ARGTYPE_STRUCT:
            case ARGTYPE_OUT_REFERENCE:
                AppendPointer(kind, other.arguments[i]);
                break;
            default:
                AppendValue(kind, other.values[i]);
                break;
        }
    }
}

// ---------------------------------------------------------------------------
// Invocation.

void ScriptingInvocation::Reset()
{
    arguments.Clear();
    method = nullptr;
    object = nullptr;
    logContext = 0;
    logException = true;
}

void ScriptingInvocation::InitWithTarget(ScriptingObjectPtr target, ScriptingMethodPtr m)
{
    Reset();
    method = m;
    ScriptingWriteBarrier(&object, target);
}

void ScriptingInvocation::InitWithMethodName(ScriptingObjectPtr target, const char* methodName)
{
    Reset();
    method = target ? Scripting::GetMethodByName(ScriptingObjectGetClassFast(target), methodName, -1) : nullptr;
    ScriptingWriteBarrier(&object, target);
}

void ScriptingInvocation::InitWithClassMethodName(ScriptingClassPtr klass, const char* methodName)
{
    Reset();
    method = klass ? Scripting::GetMethodByName(klass, methodName, -1) : nullptr;
}

void ScriptingInvocation::InitWithAssemblyClassMethodName(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName)
{
    Reset();
    method = FindScriptingMethod(assemblyName, nameSpace, className, methodName);
}

void ScriptingInvocation::ReportException(ScriptingExceptionPtr exception) const
{
    if (logException)
        Scripting::LogException(exception, logContext, nullptr, true);
}

bool ScriptingInvocation::Check()
{
    if (method == nullptr)
    {
        LogEntry entry;
        entry.message = "Failed to call function because it was null";
        entry.file = "Runtime/Scripting/ScriptingInvocation";
        entry.mode = kError;
        WriteLogEntry(entry);
        return false;
    }
    return ScriptingMethodGetParameterCount(method) == arguments.count;
}

ScriptingObjectPtr ScriptingInvocation::InvokeChecked(ScriptingExceptionPtr* exception)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = exception ? exception : &local;
    if (!Check())
    {
        *slot = nullptr;
        return nullptr;
    }
    return Invoke(slot, false);
}

bool ScriptingInvocation::InvokeBoolean(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return false;
    return *static_cast<const uint8_t*>(ScriptingObjectUnbox(result)) != 0;
}

int32_t ScriptingInvocation::InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments)
{
    ScriptingObjectPtr result = Invoke(exception, convertArguments);
    if (*exception != nullptr || result == nullptr)
        return 0;
    int32_t value;
    std::memcpy(&value, ScriptingObjectUnbox(result), sizeof(value));
    return value;
}

int ScriptingInvocation::AdjustArgumentCount()
{
    const int parameters = ScriptingMethodGetParameterCount(method);
    if (arguments.count > parameters)
        arguments.count = parameters;
    return parameters;
}

// ---------------------------------------------------------------------------
// Exception route.

namespace
{
Scripting::GetOrCreateWrapperFunction s_GetOrCreateWrapper = nullptr;
// An exception thrown while the debug handler runs goes straight to the engine
// log, so a failing handler cannot recurse without bound.
thread_local int t_DebugHandlerDepth = 0;
} // namespace

namespace Scripting
{
void SetGetOrCreateWrapperFunction(GetOrCreateWrapperFunction function)
{
    s_GetOrCreateWrapper = function;
}

ScriptingObjectPtr GetOrCreateScriptingWrapper(::Object* object)
{
    if (object == nullptr)
        return nullptr;
    if (s_GetOrCreateWrapper)
        return s_GetOrCreateWrapper(object);
    return static_cast<ScriptingObjectPtr>(object->GetCachedScriptingObject());
}

ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID)
{
    if (instanceID == 0)
        return nullptr;
    ::Object* object = ::Object::IDToPointer(instanceID);
    if (object == nullptr)
        object = ::Object::LoadObjectForReference(instanceID, false);
    return GetOrCreateScriptingWrapper(object);
}

void LogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix, bool forwardToLogCallbacks)
{
    if (t_DebugHandlerDepth == 0)
    {
        ScriptingObjectPtr context = GetScriptingWrapperForInstanceID(contextInstanceID);
        ++t_DebugHandlerDepth;
        const bool handled = QueltEngine::DebugProxy::CallOverridenDebugHandler(exception, context, nullptr);
        --t_DebugHandlerDepth;
        if (handled)
            return;
    }
    LogExceptionToEngineLog(exception, contextInstanceID, messagePrefix, forwardToLogCallbacks);
}

void LogExceptionToEngineLog(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix, bool forwardToLogCallbacks)
{
    ManagedExceptionInfo info;
    ExtractExceptionInfo(exception, info);
    core::string message(messagePrefix ? messagePrefix : "", kMemString);
    message.append(info.message.c_str(), info.message.size());
    const char* className = exception ? ScriptingClassGetName(ScriptingObjectGetClassFast(exception)) : "";

    LogEntry entry;
    entry.message = message.c_str();
    entry.secondText = className;
    entry.strippedStacktrace = info.strippedStackTrace.c_str();
    entry.stacktrace = info.stackTrace.c_str();
    entry.file = info.file.c_str();
    entry.line = info.line;
    entry.column = info.column;
    entry.mode = 0x420100;
    entry.instanceID = contextInstanceID;
    entry.identifier = 0;
    entry.forwardToCallbacks = forwardToLogCallbacks;
    WriteLogEntry(entry);
}

ScriptingObjectPtr CreateInstanceAndConstruct(ScriptingClassPtr klass)
{
    ScriptingExceptionPtr exception = nullptr;
    ScriptingObjectPtr instance = NewObjectAndConstruct(klass, &exception);
    if (exception)
        LogException(exception, 0, nullptr, true);
    return instance;
}

void ConstructObject(ScriptingObjectPtr object)
{
    if (object == nullptr)
        return;
    ScriptingMethodPtr ctor = GetMethodByName(ScriptingObjectGetClassFast(object), ".ctor", 0, kScriptingMethodInstanceOnly);
    if (ctor == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithTarget(object, ctor);
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
    if (exception)
        LogException(exception, 0, nullptr, true);
}

ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* methodName, int searchFlags)
{
    for (ScriptingClassPtr k = klass; k != nullptr; k = ScriptingClassGetParent(k))
    {
        if (ScriptingMethodPtr m = GetMethodByName(k, methodName, -1, searchFlags))
            return m;
        if (searchFlags & kScriptingMethodThisClassOnly)
            break;
    }
    return nullptr;
}

ScriptingMethodPtr FindDeclaredMethodBelow(const char* methodName, ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    for (ScriptingClassPtr k = klass; k != nullptr && k != stopClass; k = ScriptingClassGetParent(k))
        if (ScriptingMethodPtr m = GetMethodByName(k, methodName, -1, kScriptingMethodThisClassOnly))
            return m;
    return nullptr;
}

ScriptingClassPtr SkipGenericBaseClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass)
{
    while (klass != nullptr && klass != stopClass && ScriptingClassIsGeneric(klass))
        klass = ScriptingClassGetParent(klass);
    return klass;
}
} // namespace Scripting
