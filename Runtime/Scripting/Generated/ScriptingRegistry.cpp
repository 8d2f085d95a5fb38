#include "Runtime/Scripting/Generated/ScriptingRegistry.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingInvocation.h"

void BuildScriptingRecord(void*& record, const ScriptingRegistryTable& table)
{
    // A build without the clean-up before it replaces the old record.
    CleanupScriptingRecord(record);
    const size_t bytes = table.count * sizeof(void*);
    void* block = MallocWithLabel(bytes ? bytes : sizeof(void*), 8, kMemScriptManager, kAllocateOptionNone, table.sourceName, 21);
    std::memset(block, 0, bytes);
    record = block;
    for (size_t i = 0; i < table.count; ++i)
    {
        const ScriptingRegistryEntry& e = table.entries[i];
        void* found = nullptr;
        switch (e.kind)
        {
        case kScriptingEntryClass: found = GetCommonScriptingClass(table.assembly, e.nameSpace, e.className); break;
        case kScriptingEntryOptionalClass: found = FindScriptingClass(table.assembly, e.nameSpace, e.className); break;
        case kScriptingEntryMethod: found = GetCommonScriptingMethod(table.assembly, e.nameSpace, e.className, e.methodName); break;
        case kScriptingEntryOptionalMethod: found = FindScriptingMethod(table.assembly, e.nameSpace, e.className, e.methodName); break;
        }
        // Through the record pointer: a reader during the build may not replace it,
        // but it is what the readers see.
        if (record != nullptr)
            static_cast<void**>(record)[i] = found;
    }
}

void CleanupScriptingRecord(void*& record)
{
    if (record != nullptr)
        FreeWithLabel(record, kMemScriptManager);
    record = nullptr;
}

void* const* FindScriptingRecordSlot(const void* record, const ScriptingRegistryTable& table, const char* fieldName)
{
    if (record == nullptr)
        return nullptr;
    for (size_t i = 0; i < table.count; ++i)
        if (std::strcmp(table.entries[i].fieldName, fieldName) == 0)
            return static_cast<void* const*>(record) + i;
    return nullptr;
}

void ScriptingClassProxyLookup(ScriptingClassProxy& proxy)
{
    proxy.klass = FindScriptingClass(proxy.assembly, proxy.nameSpace, proxy.className);
    if (proxy.klass == nullptr)
        return;
    // A lookup without the clean-up before it must not leave a second array held.
    proxy.array.Release();
    proxy.array.AcquireStrong(reinterpret_cast<ScriptingObjectPtr>(Scripting::NewArray(proxy.klass, proxy.elementSize, 0)));
    for (size_t i = 0; i < proxy.fieldCount; ++i)
    {
        ScriptingProxyField& f = proxy.fields[i];
        f.field = ScriptingClassGetField(proxy.klass, f.scriptName);
        if (f.field != nullptr)
            f.offset = ScriptingFieldGetOffset(f.field);
    }
}

void ScriptingClassProxyCleanup(ScriptingClassProxy& proxy)
{
    proxy.klass = nullptr;
    proxy.array.Release();
    for (size_t i = 0; i < proxy.fieldCount; ++i)
    {
        proxy.fields[i].field = nullptr;
        proxy.fields[i].offset = -1;
    }
}

namespace
{
std::vector<RuntimeInitializeAndCleanup*>& LinkedRecords()
{
    static std::vector<RuntimeInitializeAndCleanup*>* records = new std::vector<RuntimeInitializeAndCleanup*>();
    return *records;
}

void UnlinkAll()
{
    for (RuntimeInitializeAndCleanup* record : LinkedRecords())
        UnregisterRuntimeInitializeAndCleanup(record);
    LinkedRecords().clear();
}
} // namespace

void LinkAndroidJNIStubs();

void RunScriptingProxyPass(const ScriptingClassProxyList& list)
{
    LinkAndroidJNIStubs();
    if (LinkedRecords().empty())
        std::atexit(&UnlinkAll);
    for (size_t i = 0; i < list.count; ++i)
    {
        ScriptingClassProxy& proxy = *list.proxies[i];
        proxy.klass = nullptr;
        proxy.array = ScriptingGCHandle();
        for (size_t f = 0; f < proxy.fieldCount; ++f)
        {
            proxy.fields[f].offset = -1;
            proxy.fields[f].field = nullptr;
        }
        RegisterRuntimeInitializeAndCleanup(&list.startupRecords[i], list.registerSteps[i], nullptr, 0, nullptr);
        LinkedRecords().push_back(&list.startupRecords[i]);
    }
}
