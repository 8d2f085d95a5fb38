#pragma once
// What the engine is made of, told at start-up: native classes (with the type
// manager), engine modules (with the module registry) and internal calls (with
// the script runtime, bound by "Namespace.Class::Method" before any script runs).

// One internal call: its name and native implementation.
typedef void (*InternalCallHook)(const char* name, const void* implementation);

// Calls every hook with the pair in registration order, then binds the pair in
// the script runtime's internal-call table.
void RegisterInternalCall(const char* name, const void* implementation);
// Appends a hook; a hook registered before RegisterInternalCalls sees every pair.
void RegisterInternalCallHook(InternalCallHook hook);
// Runs every internal-call registration once (later calls do nothing).
void RegisterInternalCalls();
// Registers the non-object types, then every native class.
void RegisterEngineClasses();

// Number of registrations linked at program load.
int GetInternalCallRegistrationCount();

// One registration, linked at program load by the code that implements the call.
struct InternalCallRegistration
{
    InternalCallRegistration(const char* name, const void* implementation);
    const char* name;
    const void* implementation;
    InternalCallRegistration* next;
};

#define QUELT_ICALL_CONCAT_(a, b) a##b
#define QUELT_ICALL_CONCAT(a, b) QUELT_ICALL_CONCAT_(a, b)
// Binds an internal call: QUELT_INTERNAL_CALL("QueltEngine.Transform::GetChild", &Transform_CUSTOM_GetChild);
#define QUELT_INTERNAL_CALL(NAME, IMPLEMENTATION)                                                            \
    static InternalCallRegistration QUELT_ICALL_CONCAT(s_InternalCallRegistration_, __LINE__)(NAME,          \
        reinterpret_cast<const void*>(IMPLEMENTATION))

// Engine modules. Each registration adds the module (name, component-requirement
// table) to the module registry and its three callbacks: an empty hook, the
// initialise callback (sets the module's initialised flag once, then runs the
// module's own set-up) and the clean-up callback (acts only when the flag is set).
struct ComponentRequirementPair
{
    const char* componentType;
    const char* requiredType;
};

struct EngineModuleRecord
{
    const char* name;
    const ComponentRequirementPair* requirements;
    int requirementCount;
    void (*setup)();
    void (*teardown)();
    bool initialized;
};

// The two registrations made before the others (TLS and one module without set-up).
void RegisterEarlyEngineModules();
// The 27 registrations of this build, in order.
void RegisterEngineModules();
// A module's own set-up and tear-down, installed by the module (first record of that name).
void SetEngineModuleSetup(const char* moduleName, void (*setup)(), void (*teardown)());
void SetEngineModuleRequirements(const char* moduleName, const ComponentRequirementPair* pairs, int count);
EngineModuleRecord* FindEngineModuleRecord(const char* moduleName);
