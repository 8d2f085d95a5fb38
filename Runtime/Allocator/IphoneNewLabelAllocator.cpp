#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

#include "Runtime/Allocator/AllocationMap.h"

// Built on first use in static storage without a constructor call at load, so
// it is usable from the very first allocation of the process.
static AllocationMap& PlatformHeapBlocks()
{
    alignas(AllocationMap) static unsigned char s_Storage[sizeof(AllocationMap)];
    static AllocationMap* s_Map = new (s_Storage) AllocationMap();
    return *s_Map;
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
    PlatformHeapBlocks();
}

static void* PlatformAllocate(size_t size, int align)
{
    void* p = nullptr;
    if (align > 8)
    {
        if (posix_memalign(&p, (size_t)align, size) != 0)
            return nullptr;
    }
    else
    {
        p = malloc(size);
    }
    if (p && !PlatformHeapBlocks().Insert(p))
    {
        free(p);
        return nullptr;
    }
    return p;
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    return PlatformAllocate(size, align);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (size != 0 && align > 8)
    {
        void* block = PlatformAllocate(size, align);
        if (!block)
            return nullptr;
        if (ptr != nullptr && Contains(ptr))
        {
            size_t old = malloc_usable_size(ptr);
            memcpy(block, ptr, old < size ? old : size);
            Deallocate(ptr);
        }
        return block;
    }
    if (ptr != nullptr)
        PlatformHeapBlocks().Remove(ptr);
    void* block = realloc(ptr, size);
    if (block)
        PlatformHeapBlocks().Insert(block);
    else if (ptr != nullptr && size != 0)
        PlatformHeapBlocks().Insert(ptr);
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    PlatformHeapBlocks().Remove(ptr);
    free(ptr);
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    return ptr != nullptr && PlatformHeapBlocks().Contains(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return Contains(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
