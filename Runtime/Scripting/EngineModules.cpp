#include <cstring>

#include "Runtime/Core/Modules/ModuleManager.h"
#include "Runtime/Scripting/EngineRegistration.h"

namespace
{
// The modules of this build in registration order; unnamed rows are modules
// without requirements or set-up of their own.
EngineModuleRecord s_EarlyModules[] = {
    {"TLS", nullptr, 0, nullptr, nullptr, false},
    {"", nullptr, 0, nullptr, nullptr, false},
};

EngineModuleRecord s_Modules[] = {
    {"Core", nullptr, 0, nullptr, nullptr, false},
    {"Animation", nullptr, 0, nullptr, nullptr, false},
    {"AssetBundle", nullptr, 0, nullptr, nullptr, false},
    {"Audio", nullptr, 0, nullptr, nullptr, false},
    {"ParticleSystem", nullptr, 0, nullptr, nullptr, false},
    {"Physics", nullptr, 0, nullptr, nullptr, false},
    {"Physics2D", nullptr, 0, nullptr, nullptr, false},
    {"TextRendering", nullptr, 0, nullptr, nullptr, false},
    {"UI", nullptr, 0, nullptr, nullptr, false},
    {"QueltConnect", nullptr, 0, nullptr, nullptr, false},
    {"AI", nullptr, 0, nullptr, nullptr, false},
    {"", nullptr, 0, nullptr, nullptr, false},
    {"InputLegacy", nullptr, 0, nullptr, nullptr, false},
    {"IMGUI", nullptr, 0, nullptr, nullptr, false},
    {"ImageConversion", nullptr, 0, nullptr, nullptr, false},
    {"JSONSerialize", nullptr, 0, nullptr, nullptr, false},
    {"QueltWebRequest", nullptr, 0, nullptr, nullptr, false},
    {"QNET", nullptr, 0, nullptr, nullptr, false},
    {"QueltWebRequestAssetBundle", nullptr, 0, nullptr, nullptr, false},
    {"", nullptr, 0, nullptr, nullptr, false},
    {"", nullptr, 0, nullptr, nullptr, false},
    {"QueltAnalytics", nullptr, 0, nullptr, nullptr, false},
    {"GameCenter", nullptr, 0, nullptr, nullptr, false},
    {"TextCore", nullptr, 0, nullptr, nullptr, false},
    {"", nullptr, 0, nullptr, nullptr, false},
};

void EmptyModuleHook() {}

void InitializeModule(const void* userData)
{
    auto* record = static_cast<EngineModuleRecord*>(const_cast<void*>(userData));
    if (record->initialized)
        return;
    record->initialized = true;
    if (record->setup)
        record->setup();
}

void CleanupModule(const void* userData)
{
    auto* record = static_cast<EngineModuleRecord*>(const_cast<void*>(userData));
    if (!record->initialized)
        return;
    record->initialized = false;
    if (record->teardown)
        record->teardown();
}

void RegisterModule(EngineModuleRecord& record)
{
    ModuleManager& registry = GetModuleManager();
    registry.AddModule(ModuleDescriptor{record.name, &record});
    registry.afterLoadCallbacks.Register(&EmptyModuleHook);
    registry.initializeCallbacks.Register(&InitializeModule, &record);
    registry.beforeUnloadCallbacks.Register(&CleanupModule, &record);
}

struct InstallModuleRegistrations
{
    InstallModuleRegistrations()
    {
        ModuleManager::SetScriptingClassRegistration(&RegisterEarlyEngineModules);
        ModuleManager::SetEngineModuleRegistration(&RegisterEngineModules);
    }
} s_InstallModuleRegistrations;
} // namespace

// The generated unit that hands the modules' component-requirement tables to
// their records; named here so that it is linked wherever the records are.
void LinkScriptingRegistryRequirements();

void RegisterEarlyEngineModules()
{
    LinkScriptingRegistryRequirements();
    for (EngineModuleRecord& record : s_EarlyModules)
        RegisterModule(record);
}

void RegisterEngineModules()
{
    // The first registration of the build is empty; the TLS module registers a
    // second time at the end, where its flag makes the set-up a no-op.
    for (EngineModuleRecord& record : s_Modules)
        RegisterModule(record);
    RegisterModule(s_EarlyModules[0]);
}

EngineModuleRecord* FindEngineModuleRecord(const char* moduleName)
{
    for (EngineModuleRecord& record : s_EarlyModules)
        if (std::strcmp(record.name, moduleName) == 0)
            return &record;
    for (EngineModuleRecord& record : s_Modules)
        if (std::strcmp(record.name, moduleName) == 0)
            return &record;
    return nullptr;
}

void SetEngineModuleSetup(const char* moduleName, void (*setup)(), void (*teardown)())
{
    if (EngineModuleRecord* record = FindEngineModuleRecord(moduleName))
    {
        record->setup = setup;
        record->teardown = teardown;
    }
}

void SetEngineModuleRequirements(const char* moduleName, const ComponentRequirementPair* pairs, int count)
{
    if (EngineModuleRecord* record = FindEngineModuleRecord(moduleName))
    {
        record->requirements = pairs;
        record->requirementCount = count;
    }
}
