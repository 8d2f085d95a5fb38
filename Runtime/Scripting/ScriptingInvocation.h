#pragma once
// The one way native code calls a managed method: a prepared call with up to 12
// typed arguments, invoked once, with a fixed exception route (the script-side
// debug handler first, else one Exception entry in the engine log).
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

struct ScriptingArguments
{
    enum { MAXARGS = 12 };
    enum ArgType
    {
        ARGTYPE_BOOLEAN = 0,
        ARGTYPE_INT = 1,
        ARGTYPE_FLOAT = 2,
        ARGTYPE_INT64 = 3,
        ARGTYPE_STRING = 4,
        ARGTYPE_OBJECT = 5,
        ARGTYPE_STRUCT = 6,
        ARGTYPE_ARRAY = 7,
        ARGTYPE_ENUM = 8,
        ARGTYPE_LONG = 9,
        ARGTYPE_POINTER = 10,
        ARGTYPE_ULONG = 11,
        ARGTYPE_OUT_REFERENCE = 12,
    };

    uint64_t values[MAXARGS];
    void* arguments[MAXARGS];
    int32_t argumentTypes[MAXARGS];
    int32_t count;

    ScriptingArguments() : count(0) {}
    ScriptingArguments(const ScriptingArguments& other);
    ScriptingArguments& operator=(const ScriptingArguments& other);

    void Clear() { count = 0; }
    // The slots for a call of a method with `parameterCount` parameters: the
    // ones not filled read as null, both for the method and for the collector,
    // which reads a running call's slots by the method's parameters.
    void** ForCall(size_t parameterCount)
    {
        for (size_t i = static_cast<size_t>(count); i < parameterCount && i < MAXARGS; ++i)
            arguments[i] = nullptr;
        return arguments;
    }
    void AddBoolean(bool value);
    void AddInt(int32_t value);
    void AddFloat(float value);
    void AddString(const char* utf8);
    void AddString(ScriptingStringPtr str);
    void AddObject(ScriptingObjectPtr object);
    void AddIntPtr(void* address);
    void AddArray(ScriptingArrayPtr array);
    void AddEnum(int32_t value);
    void AddLong(int64_t value);
    void AddPointerValue(void* pointer);
    void AddULong(uint64_t value);
    void AddOutReference(ScriptingObjectPtr* variable);
    bool GetBoolean(int index) const;
    int GetCount() const { return count; }

private:
    // False (and nothing appended) when all 12 slots are taken.
    bool HasRoom() const;
    void AppendValue(int32_t kind, uint64_t value);
    void AppendPointer(int32_t kind, void* pointer);
    void CopyFrom(const ScriptingArguments& other);
};

struct ScriptingInvocation
{
    ScriptingArguments arguments;
    ScriptingMethodPtr method;
    ScriptingObjectPtr object;
    int32_t logContext;
    bool logException;

    ScriptingInvocation() : method(nullptr), object(nullptr), logContext(0), logException(true) {}
    explicit ScriptingInvocation(ScriptingMethodPtr m) : method(m), object(nullptr), logContext(0), logException(true) {}
    // A call of `m` on `target`, logging an exception with `context` as the log context.
    ScriptingInvocation(ScriptingObjectPtr target, ScriptingMethodPtr m, int32_t context)
        : method(m), object(target), logContext(context), logException(true)
    {
    }
    void InitWithTarget(ScriptingObjectPtr target, ScriptingMethodPtr method);
    void InitWithMethodName(ScriptingObjectPtr target, const char* methodName);
    void InitWithClassMethodName(ScriptingClassPtr klass, const char* methodName);
    void InitWithAssemblyClassMethodName(const char* assemblyName, const char* nameSpace, const char* className, const char* methodName);

    // Calls the method; the exception slot is written first. A method slot that
    // failed its lookup is never called: the result is null and the slot stays clear.
    ScriptingObjectPtr Invoke(ScriptingExceptionPtr* exception, bool convertArguments = false)
    {
        // Arguments arrive already in the parameter types, so the converting
        // and the plain call are the same.
        (void)convertArguments;
        *exception = nullptr;
        if (method == nullptr)
            return nullptr;
        void* target = object;
        if (object && method->klass->valueType)
            target = ScriptingObjectUnbox(object);
        ScriptingObjectPtr result = scriptruntime::Invoke(method, target, arguments.ForCall(method->params.size()), exception);
        if (__builtin_expect(*exception == nullptr, 1))
            return result;
        ReportException(*exception);
        return nullptr;
    }
    ScriptingObjectPtr InvokeChecked(ScriptingExceptionPtr* exception);
    bool InvokeBoolean(ScriptingExceptionPtr* exception, bool convertArguments = false);
    int32_t InvokeInt(ScriptingExceptionPtr* exception, bool convertArguments = false);
    ScriptingStringPtr InvokeString(ScriptingExceptionPtr* exception, bool convertArguments = false)
    {
        return static_cast<ScriptingStringPtr>(Invoke(exception, convertArguments));
    }
    ScriptingArrayPtr InvokeArray(ScriptingExceptionPtr* exception, bool convertArguments = false)
    {
        return static_cast<ScriptingArrayPtr>(Invoke(exception, convertArguments));
    }
    bool Check();
    int AdjustArgumentCount();

private:
    void Reset();
    void ReportException(ScriptingExceptionPtr exception) const;
};

namespace Scripting
{
void LogException(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix, bool forwardToLogCallbacks = true);
void LogExceptionToEngineLog(ScriptingExceptionPtr exception, int32_t contextInstanceID, const char* messagePrefix, bool forwardToLogCallbacks = true);
ScriptingObjectPtr CreateInstanceAndConstruct(ScriptingClassPtr klass);
void ConstructObject(ScriptingObjectPtr object);
ScriptingObjectPtr GetScriptingWrapperForInstanceID(int32_t instanceID);
ScriptingMethodPtr FindMethodInHierarchy(ScriptingClassPtr klass, const char* methodName, int searchFlags);
ScriptingMethodPtr FindDeclaredMethodBelow(const char* methodName, ScriptingClassPtr klass, ScriptingClassPtr stopClass);
ScriptingClassPtr SkipGenericBaseClasses(ScriptingClassPtr klass, ScriptingClassPtr stopClass);

// The wrapper of a native object, made on demand by the object-wrapper code once
// it installs its function; until then an existing cached wrapper or null.
typedef ScriptingObjectPtr (*GetOrCreateWrapperFunction)(::Object* object);
void SetGetOrCreateWrapperFunction(GetOrCreateWrapperFunction function);
ScriptingObjectPtr GetOrCreateScriptingWrapper(::Object* object);
} // namespace Scripting

namespace Scripting
{
// A call of a method without parameters on `target` (null for a static
// method), with ScriptingInvocation's exception route but no argument list.
[[gnu::always_inline]] inline ScriptingObjectPtr InvokeWithoutArguments(ScriptingObjectPtr target, ScriptingMethodPtr method, int32_t logContext,
                                                 ScriptingExceptionPtr* exception)
{
    if (method == nullptr || !method->params.empty() || (target != nullptr && method->klass->valueType))
    {
        ScriptingInvocation invocation(target, method, logContext);
        return invocation.Invoke(exception);
    }
    ScriptingObjectPtr result = scriptruntime::Invoke(method, target, nullptr, exception);
    if (__builtin_expect(*exception == nullptr, 1))
        return result;
    LogException(*exception, logContext, nullptr, true);
    return nullptr;
}
} // namespace Scripting
