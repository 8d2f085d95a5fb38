#pragma once
// The machinery behind the generated scripting registries. Native code reaches
// script classes only through per-module records (class and method handles
// looked up once per load of the scripts), managed-method callers (one prepared
// call per script method) and class proxies (a class and an empty array of it,
// held while the scripts are loaded). The build writes each module's instances
// from its data file under Registries/; the work they share is here.
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/Scripting/CommonScriptingClasses.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/Scripting/ScriptingManagedProxySupport.h"

enum ScriptingRegistryEntryKind : uint8_t
{
    kScriptingEntryClass,          // GetCommonScriptingClass: reports a missing class
    kScriptingEntryOptionalClass,  // FindScriptingClass: silent
    kScriptingEntryMethod,         // GetCommonScriptingMethod: reports a missing method
    kScriptingEntryOptionalMethod, // FindScriptingMethod: silent
};

struct ScriptingRegistryEntry
{
    ScriptingRegistryEntryKind kind;
    const char* nameSpace;
    const char* className; // a nested class as "Outer/Nested"
    const char* methodName; // null for a class entry
    const char* fieldName;  // the record field that holds the slot
};

struct ScriptingRegistryTable
{
    const char* assembly;
    const char* sourceName;
    const ScriptingRegistryEntry* entries;
    size_t count;
};

// Frees the old record, allocates a zeroed one, publishes it in `record` before
// the first lookup (a reader reached from a lookup's error sees the partly built
// record), then runs every lookup in slot order; a failed lookup leaves null.
void BuildScriptingRecord(void*& record, const ScriptingRegistryTable& table);
void CleanupScriptingRecord(void*& record);
// The slot of an entry by its field name, or null when the table has no such entry.
void* const* FindScriptingRecordSlot(const void* record, const ScriptingRegistryTable& table, const char* fieldName);

// The exception-slot rule of every managed-method caller: with a slot, logging
// is off and the exception comes back there; without one the invocation routes
// and logs it. A method that was not found is never called: the caller gets its
// empty result (nothing, false, 0, null).
// Picks the exception slot and the logging switch; false when there is nothing to call.
inline bool PrepareScriptingRegistryCall(ScriptingInvocation& invocation, ScriptingExceptionPtr*& slot,
    ScriptingExceptionPtr* outException, ScriptingExceptionPtr& local)
{
    local = nullptr;
    slot = outException ? outException : &local;
    *slot = nullptr;
    invocation.logException = outException == nullptr;
    // The lookup already reported a missing method when the record was built.
    return invocation.method != nullptr;
}

inline ScriptingObjectPtr InvokeScriptingRegistryCaller(ScriptingInvocation& invocation, ScriptingExceptionPtr* outException)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot;
    if (!PrepareScriptingRegistryCall(invocation, slot, outException, local))
        return nullptr;
    return invocation.Invoke(slot, false);
}

inline bool InvokeScriptingRegistryCallerBoolean(ScriptingInvocation& invocation, ScriptingExceptionPtr* outException)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot;
    if (!PrepareScriptingRegistryCall(invocation, slot, outException, local))
        return false;
    return invocation.InvokeBoolean(slot, false) && *slot == nullptr;
}

inline int32_t InvokeScriptingRegistryCallerInt(ScriptingInvocation& invocation, ScriptingExceptionPtr* outException)
{
    ScriptingExceptionPtr local;
    ScriptingExceptionPtr* slot;
    if (!PrepareScriptingRegistryCall(invocation, slot, outException, local))
        return 0;
    const int32_t result = invocation.InvokeInt(slot, false);
    return *slot == nullptr ? result : 0;
}

// A script-side field that native code reads inside objects of a proxy's class.
struct ScriptingProxyField
{
    int32_t offset;         // -1 until found
    const char* name;       // short name, fixed
    const char* scriptName; // the field's name on the script side
    ScriptingFieldPtr field;
};

struct ScriptingClassProxy
{
    const char* name; // the name it registers under
    const char* assembly;
    const char* nameSpace;
    const char* className;
    int32_t elementSize;
    ScriptingProxyField* fields;
    size_t fieldCount;
    ScriptingClassPtr klass = nullptr;
    ScriptingGCHandle array;
};

// Finds the class silently; when found, holds one empty array of it and fills the fields.
void ScriptingClassProxyLookup(ScriptingClassProxy& proxy);
// Class null, array released, fields unset; harmless when already empty.
void ScriptingClassProxyCleanup(ScriptingClassProxy& proxy);

struct ScriptingClassProxyList
{
    ScriptingClassProxy* const* proxies;
    const RuntimeInitializeAndCleanupFunction* registerSteps;
    // One start-up record per proxy, side by side: the start-up list runs equal
    // orders by record address, so the registry receives them in list order.
    RuntimeInitializeAndCleanup* startupRecords;
    size_t count;
};

// One generated unit's static-initialisation pass: each proxy emptied and its
// start-up record (order 0, the registration step) linked in list order, and
// unlinked again at program exit.
void RunScriptingProxyPass(const ScriptingClassProxyList& list);
