#pragma once
// The engine's module registry: collects the statically linked engine modules
// with their callbacks and runs module initialisation once.

#include "Runtime/Core/Callbacks/CallbackArray.h"
#include "Runtime/Utilities/dynamic_array.h"

class ModuleManager;

struct ModuleDescriptor
{
    const char* name;
    void* userData;
};

class ModuleManager
{
public:
    typedef void (*RegistrationFunction)();

    ModuleManager();

    // Runs once: the scripting-class registration, the engine-module
    // registration, the runtime initialize list, then the modules-initialized
    // callbacks.
    void InitializeModules();
    bool AreModulesInitialized() const { return m_ModulesInitialized; }

    void AddModule(const ModuleDescriptor& descriptor) { m_Modules.push_back(descriptor); }
    const dynamic_array<ModuleDescriptor>& GetModules() const { return m_Modules; }

    CallbackArray<> initializeCallbacks;
    CallbackArray<> afterLoadCallbacks;
    CallbackArray<> beforeUnloadCallbacks;
    CallbackArray<ModuleManager*> modulesInitializedCallbacks;

    // The generated per-build registrations (script runtime bridge); null
    // when none is installed.
    static void SetScriptingClassRegistration(RegistrationFunction function);
    static void SetEngineModuleRegistration(RegistrationFunction function);

private:
    dynamic_array<ModuleDescriptor> m_Modules;
    bool m_ModulesInitialized;
};

// The registry, created on first access (label "Manager"), freed at engine cleanup.
ModuleManager& GetModuleManager();
