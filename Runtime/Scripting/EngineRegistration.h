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
