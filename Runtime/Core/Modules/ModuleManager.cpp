#include "Runtime/Core/Modules/ModuleManager.h"

#include "Runtime/Utilities/RuntimeStatic.h"

namespace
{
RuntimeStatic<ModuleManager, false> s_ModuleManager(kMemManager);
ModuleManager::RegistrationFunction s_ScriptingClassRegistration = nullptr;
ModuleManager::RegistrationFunction s_EngineModuleRegistration = nullptr;
} // namespace

ModuleManager::ModuleManager() : m_Modules(kMemDynamicArray), m_ModulesInitialized(false) {}

void ModuleManager::SetScriptingClassRegistration(RegistrationFunction function) { s_ScriptingClassRegistration = function; }
void ModuleManager::SetEngineModuleRegistration(RegistrationFunction function) { s_EngineModuleRegistration = function; }

void ModuleManager::InitializeModules()
{
    if (m_ModulesInitialized)
        return;
    if (s_ScriptingClassRegistration)
        s_ScriptingClassRegistration();
    if (s_EngineModuleRegistration)
        s_EngineModuleRegistration();
    ExecuteInitializations();
    modulesInitializedCallbacks.Invoke(this);
    m_ModulesInitialized = true;
}

ModuleManager& GetModuleManager()
{
    return *s_ModuleManager.EnsureInitialized();
}
