#include "Modules/InputLegacy/InputLegacyModule.h"

#include "Modules/InputLegacy/InputLegacyScriptingClasses.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace InputLegacy
{
namespace
{
bool s_Installed = false;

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
    Scripting::QueltEngine::SendMouseEventsProxy::DoSendMouseEvents(1);
}
} // namespace InputLegacy
