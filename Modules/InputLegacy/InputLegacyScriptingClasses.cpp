#include "Modules/InputLegacy/InputLegacyScriptingClasses.h"

#include <cstring>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace
{
InputLegacyScriptingClasses* s_Record = nullptr;
constexpr const char* kInputLegacyModule = "QueltEngine.InputLegacyModule.dll";

ScriptingObjectPtr CallStatic(ScriptingMethodPtr method, ScriptingInvocation& invocation, ScriptingExceptionPtr* outException)
{
    ScriptingExceptionPtr local = nullptr;
    ScriptingExceptionPtr* slot = outException ? outException : &local;
    *slot = nullptr;
    if (method == nullptr)
        return nullptr; // the lookup reported it once; nothing to call
    invocation.logException = outException == nullptr;
    return invocation.Invoke(slot, false);
}
} // namespace

void BuildInputLegacyScriptingClasses(void*)
{
    CleanupInputLegacyScriptingClasses();
    auto* record = static_cast<InputLegacyScriptingClasses*>(MallocWithLabel(
        sizeof(InputLegacyScriptingClasses), 8, kMemScriptManager, kAllocateOptionNone, "InputLegacyScriptingClasses", 21));
    std::memset(record, 0, sizeof(InputLegacyScriptingClasses));
    s_Record = record;
    record->sendMouseEventsDoSendMouseEvents =
        GetCommonScriptingMethod(kInputLegacyModule, "QueltEngine", "SendMouseEvents", "DoSendMouseEvents");
    record->sendMouseEventsSetMouseMoved =
        GetCommonScriptingMethod(kInputLegacyModule, "QueltEngine", "SendMouseEvents", "SetMouseMoved");
}

void CleanupInputLegacyScriptingClasses()
{
    if (s_Record)
        FreeWithLabel(s_Record, kMemScriptManager);
    s_Record = nullptr;
}

InputLegacyScriptingClasses* GetInputLegacyScriptingClasses()
{
    if (s_Record)
        return s_Record;
    BuildInputLegacyScriptingClasses(nullptr);
    RegisterScriptingClassesCallbacks(&BuildInputLegacyScriptingClasses, &CleanupInputLegacyScriptingClasses);
    return s_Record;
}

namespace Scripting { namespace QueltEngine {

ScriptingObjectPtr SendMouseEventsProxy::DoSendMouseEvents(int32_t skipRTCameras, ScriptingExceptionPtr* outException)
{
    ScriptingMethodPtr method = GetInputLegacyScriptingClasses()->sendMouseEventsDoSendMouseEvents;
    ScriptingInvocation invocation(method);
    invocation.arguments.AddInt(skipRTCameras);
    return CallStatic(method, invocation, outException);
}

ScriptingObjectPtr SendMouseEventsProxy::SetMouseMoved(ScriptingExceptionPtr* outException)
{
    ScriptingMethodPtr method = GetInputLegacyScriptingClasses()->sendMouseEventsSetMouseMoved;
    ScriptingInvocation invocation(method);
    return CallStatic(method, invocation, outException);
}

} } // namespace Scripting::QueltEngine
