#pragma once
// The Core module's scripting-classes record: script classes and methods of
// "QueltEngine.CoreModule.dll" that native code uses, looked up once per load of
// the scripts and then read as plain fields. This holds the entries the
// scripting bridge itself needs; module code adds its own entries here.
#include "Runtime/Scripting/ScriptingApi.h"

struct CoreScriptingClasses
{
    ScriptingClassPtr defaultExecutionOrder;           // silent
    ScriptingMethodPtr debugCallOverridenDebugHandler;
    ScriptingClassPtr disallowMultipleComponent;
    ScriptingClassPtr monoBehaviour;
    ScriptingClassPtr object;
    ScriptingClassPtr requireComponent;
    ScriptingMethodPtr stackTraceUtilityExtractStackTrace;
    ScriptingMethodPtr stackTraceUtilityExtractStringFromExceptionInternal;
    ScriptingMethodPtr stackTraceUtilitySetProjectFolder;
    ScriptingMethodPtr unhandledExceptionHandlerRegisterUECatcher;
    ScriptingClassPtr queltException;
    ScriptingMethodPtr queltSynchronizationContextExecuteTasks;
    ScriptingMethodPtr queltSynchronizationContextInitializeSynchronizationContext;
};

// Never null once it returns; builds the record on first use. A call made while
// the record is being built returns the partly filled record.
CoreScriptingClasses* GetCoreScriptingClasses();
void BuildCoreScriptingClasses(void* argument);
void CleanupCoreScriptingClasses();

namespace Scripting { namespace QueltEngine {
struct DebugProxy
{
    static bool CallOverridenDebugHandler(ScriptingObjectPtr exception, ScriptingObjectPtr context, ScriptingExceptionPtr* outException);
};
struct QueltSynchronizationContextProxy
{
    static void ExecuteTasks(ScriptingExceptionPtr* outException);
    static void InitializeSynchronizationContext(ScriptingExceptionPtr* outException);
};
} } // namespace Scripting::QueltEngine
