#pragma once
// The legacy input module's scripting-classes record and its managed-method
// callers. The record holds the two static methods of the script class
// "QueltEngine.SendMouseEvents" (assembly "QueltEngine.InputLegacyModule.dll"),
// looked up once per load of the scripts; a missing class or method is
// reported by the lookup and leaves its slot null, and a caller of a null
// slot calls nothing.
#include <cstdint>

#include "Runtime/Scripting/ScriptingApi.h"

struct InputLegacyScriptingClasses
{
    ScriptingMethodPtr sendMouseEventsDoSendMouseEvents;
    ScriptingMethodPtr sendMouseEventsSetMouseMoved;
};

// Never null once it returns; builds the record on first use.
InputLegacyScriptingClasses* GetInputLegacyScriptingClasses();
void BuildInputLegacyScriptingClasses(void* argument);
void CleanupInputLegacyScriptingClasses();

namespace Scripting { namespace QueltEngine {
struct SendMouseEventsProxy
{
    // Static script calls. With an exception slot the exception lands there
    // unlogged; without one the invocation logs it.
    static ScriptingObjectPtr DoSendMouseEvents(int32_t skipRTCameras, ScriptingExceptionPtr* outException = nullptr);
    static ScriptingObjectPtr SetMouseMoved(ScriptingExceptionPtr* outException = nullptr);
};
} } // namespace Scripting::QueltEngine
