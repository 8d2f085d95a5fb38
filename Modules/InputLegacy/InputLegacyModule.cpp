#include "Modules/InputLegacy/InputLegacyModule.h"

#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

namespace InputLegacy
{
namespace
{
bool s_Installed = false;
void (*s_TestCall)(int) = nullptr;

void InvokeDoSendMouseEvents()
{
    if (s_TestCall != nullptr)
    {
        s_TestCall(1);
        return;
    }
    // The class lives in the module's script assembly; a missing method means
    // the script side does not deliver mouse events, and nothing is called.
    ScriptingInvocation invocation;
    invocation.InitWithAssemblyClassMethodName("QueltEngine.InputLegacyModule.dll", "QueltEngine", "SendMouseEvents",
                                               "DoSendMouseEvents");
    invocation.arguments.AddInt(1);
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);    // an exception is reported by the invocation
}

struct RegisterWithModuleRegistry
{
    RegisterWithModuleRegistry() { SetEngineModuleSetup("InputLegacy", &ModuleStart, &ModuleStop); }
} s_Register;
} // namespace

void ModuleStart()
{
    if (s_Installed)
        return;
    s_Installed = true;
    GetPlayerLoopSlotTable().callbacks[kPlayerLoop_PreUpdate_SendMouseEvents] = &SendMouseEventsSystem;
}

void ModuleStop()
{
    if (s_Installed)
        s_Installed = false;
}

bool IsInstalled()
{
    return s_Installed;
}

void SendMouseEventsSystem()
{
    if (!IsWorldPlayingThisFrame())
        return;
    BuildSettings* settings = GetBuildSettingsPtr();
    if (settings == nullptr || !settings->usesOnMouseEvents)
        return;
    InvokeDoSendMouseEvents();
}

void SetDoSendMouseEventsForTests(void (*call)(int))
{
    s_TestCall = call;
}
} // namespace InputLegacy
