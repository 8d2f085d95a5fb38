#pragma once
// RapidJSON's allocator over the engine's memory manager: every request is a
// reallocation with alignment 16 under the label "TempAlloc", every release a
// free under the same label.
#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

class JSONAllocator
{
public:
    static const bool kNeedFree = true;

    void* Malloc(size_t size)
    {
        return size != 0 ? QUELT_REALLOC_ALIGNED(kMemTempAlloc, nullptr, size, 16) : nullptr;
    }
    void* Realloc(void* original, size_t /*originalSize*/, size_t newSize)
    {
        if (newSize == 0)
        {
            Free(original);
            return nullptr;
        }
        return QUELT_REALLOC_ALIGNED(kMemTempAlloc, original, newSize, 16);
    }
    static void Free(void* pointer)
    {
        if (pointer != nullptr)
            QUELT_FREE(kMemTempAlloc, pointer);
    }
    bool operator==(const JSONAllocator&) const { return true; }
    bool operator!=(const JSONAllocator&) const { return false; }
};
