#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"

#include <algorithm>
#include <functional>

#include "Runtime/Allocator/MemoryManager.h"

// Constant-initialised, so records of any unit may register during static
// initialisation.
static RuntimeInitializeAndCleanup* s_ListHead = nullptr;

void RegisterRuntimeInitializeAndCleanup(RuntimeInitializeAndCleanup* record,
                                         RuntimeInitializeAndCleanupFunction initialize,
                                         RuntimeInitializeAndCleanupFunction cleanup, int32_t order, void* userData)
{
    record->order = order;
    record->initialized = false;
    record->initialize = initialize;
    record->cleanup = cleanup;
    record->userData = userData;
    record->previous = nullptr;
    record->next = s_ListHead;
    if (s_ListHead)
        s_ListHead->previous = record;
    s_ListHead = record;
}

void UnregisterRuntimeInitializeAndCleanup(RuntimeInitializeAndCleanup* record)
{
    if (record->previous)
        record->previous->next = record->next;
    else if (s_ListHead == record)
        s_ListHead = record->next;
    if (record->next)
        record->next->previous = record->previous;
    record->next = nullptr;
    record->previous = nullptr;
}

namespace
{
struct SortedRecords
{
    RuntimeInitializeAndCleanup** records = nullptr;
    size_t count = 0;
    MemLabelIdentifier label;

    explicit SortedRecords(MemLabelIdentifier memLabel) : label(memLabel)
    {
        for (RuntimeInitializeAndCleanup* r = s_ListHead; r; r = r->next)
            ++count;
        if (count == 0)
            return;
        records = (RuntimeInitializeAndCleanup**)MallocWithLabel(count * sizeof(*records), 16, label,
                                                                  kAllocateOptionNone, __FILE__, __LINE__);
        size_t i = 0;
        for (RuntimeInitializeAndCleanup* r = s_ListHead; r; r = r->next)
            records[i++] = r;
        std::sort(records, records + count, [](const RuntimeInitializeAndCleanup* a, const RuntimeInitializeAndCleanup* b) {
            if (a->order != b->order)
                return a->order < b->order;
            return std::less<const void*>()(a, b);
        });
    }
    ~SortedRecords() { FreeWithLabel(records, label); }
};
}

void ExecuteInitializations()
{
    SortedRecords sorted(kMemTempAlloc);
    for (size_t i = 0; i < sorted.count; ++i)
    {
        RuntimeInitializeAndCleanup* record = sorted.records[i];
        if (record->initialized)
            continue;
        if (record->initialize)
            record->initialize(record->userData);
        record->initialized = true;
    }
}

void ExecuteCleanup()
{
    SortedRecords sorted(kMemManager);
    for (size_t i = sorted.count; i-- > 0;)
    {
        RuntimeInitializeAndCleanup* record = sorted.records[i];
        if (!record->initialized)
            continue;
        if (record->cleanup)
            record->cleanup(record->userData);
        record->initialized = false;
    }
}
