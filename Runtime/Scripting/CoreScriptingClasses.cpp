#include "Runtime/Scripting/CoreScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
CoreScriptingClasses* s_CoreScriptingClasses = nullptr;
constexpr const char* kCoreModule = "QueltEngine.CoreModule.dll";
} // namespace

void BuildCoreScriptingClasses(void*)
{
    // A build without the clean-up before it replaces the old record.
    CleanupCoreScriptingClasses();
    auto* record = static_cast<CoreScriptingClasses*>(
        MallocWithLabel(sizeof(CoreScriptingClasses), 8, kMemScriptManager, kAllocateOptionNone, "CoreScriptingClasses", 21));
    std::memset(record, 0, sizeof(CoreScriptingClasses));
    // Published before the first lookup: an error logged by a lookup may reach
    // the record again and must find it, not start a second build.
    s_CoreScriptingClasses = record;

    s_CoreScriptingClasses->defaultExecutionOrder = FindScriptingClass(kCoreModule, "QueltEngine", "DefaultExecutionOrder");
    s_CoreScriptingClasses->debugCallOverridenDebugHandler = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "Debug", "CallOverridenDebugHandler");
    s_CoreScriptingClasses->disallowMultipleComponent = GetCommonScriptingClass(kCoreModule, "QueltEngine", "DisallowMultipleComponent");
    s_CoreScriptingClasses->monoBehaviour = GetCommonScriptingClass(kCoreModule, "QueltEngine", "MonoBehaviour");
    s_CoreScriptingClasses->object = GetCommonScriptingClass(kCoreModule, "QueltEngine", "Object");
    s_CoreScriptingClasses->requireComponent = GetCommonScriptingClass(kCoreModule, "QueltEngine", "RequireComponent");
    s_CoreScriptingClasses->stackTraceUtilityExtractStackTrace = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "StackTraceUtility", "ExtractStackTrace");
    s_CoreScriptingClasses->stackTraceUtilityExtractStringFromExceptionInternal = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "StackTraceUtility", "ExtractStringFromExceptionInternal");
    s_CoreScriptingClasses->stackTraceUtilitySetProjectFolder = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "StackTraceUtility", "SetProjectFolder");
    s_CoreScriptingClasses->unhandledExceptionHandlerRegisterUECatcher = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "UnhandledExceptionHandler", "RegisterUECatcher");
    s_CoreScriptingClasses->queltException = GetCommonScriptingClass(kCoreModule, "QueltEngine", "QueltException");
    s_CoreScriptingClasses->queltSynchronizationContextExecuteTasks = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "QueltSynchronizationContext", "ExecuteTasks");
    s_CoreScriptingClasses->queltSynchronizationContextInitializeSynchronizationContext = GetCommonScriptingMethod(kCoreModule, "QueltEngine", "QueltSynchronizationContext", "InitializeSynchronizationContext");
}

void CleanupCoreScriptingClasses()
{
    if (s_CoreScriptingClasses)
        FreeWithLabel(s_CoreScriptingClasses, kMemScriptManager);
    s_CoreScriptingClasses = nullptr;
}

CoreScriptingClasses* GetCoreScriptingClasses()
{
    if (s_CoreScriptingClasses)
        return s_CoreScriptingClasses;
    BuildCoreScriptingClasses(nullptr);
    RegisterScriptingClassesCallbacks(&BuildCoreScriptingClasses, &CleanupCoreScriptingClasses);
    return s_CoreScriptingClasses;
}

namespace Scripting { namespace QueltEngine {

namespace
{
// The exception-slot rule of the generated callers: a caller's slot takes the
// exception unlogged; without one the invocation routes it itself.
ScriptingObjectPtr CallStatic(ScriptingMethodPtr method, ScriptingInvocation& invocation, ScriptingExceptionPtr* outException,
    bool* booleanResult)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = outException ? outException : &local;
    invocation.logException = outException == nullptr;
    if (method == nullptr)
    {
        // The lookup already reported the missing method; skip the call.
        *slot = nullptr;
        if (booleanResult)
            *booleanResult = false;
        return nullptr;
    }
    if (booleanResult)
    {
        *booleanResult = invocation.InvokeBoolean(slot);
        return nullptr;
    }
    return invocation.Invoke(slot);
}
} // namespace

bool DebugProxy::CallOverridenDebugHandler(ScriptingObjectPtr exception, ScriptingObjectPtr context, ScriptingExceptionPtr* outException)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses()->debugCallOverridenDebugHandler;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddObject(exception);
    invocation.arguments.AddObject(context);
    bool result = false;
    CallStatic(method, invocation, outException, &result);
    return result;
}

void QueltSynchronizationContextProxy::ExecuteTasks(ScriptingExceptionPtr* outException)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses()->queltSynchronizationContextExecuteTasks;
    ScriptingInvocation invocation(method);
    CallStatic(method, invocation, outException, nullptr);
}

void QueltSynchronizationContextProxy::InitializeSynchronizationContext(ScriptingExceptionPtr* outException)
{
    ScriptingMethodPtr method = GetCoreScriptingClasses()->queltSynchronizationContextInitializeSynchronizationContext;
    ScriptingInvocation invocation(method);
    CallStatic(method, invocation, outException, nullptr);
}

} } // namespace Scripting::QueltEngine
