#include "Runtime/Allocator/MemoryManager.h"

#include <cstdlib>
#include <cstring>
#include <malloc.h>

// Interim: every label is served by the platform heap until the manager's
// allocators are in place.
static void* HeapAllocate(size_t size, size_t align)
{
    if (size == 0)
        size = 1;
    if (align < 16)
        align = 16;
    void* p = nullptr;
    if (posix_memalign(&p, align, size) != 0)
        return nullptr;
    return p;
}

void* MallocWithLabel(size_t size, size_t align, MemLabelIdentifier, AllocateOptions options, const char*, int)
{
    void* p = HeapAllocate(size, align);
    if (!p && !(options & kAllocateOptionReturnNullIfOutOfMemory))
        abort();
    return p;
}

void* MallocAlignedWithLabel(size_t size, MemLabelIdentifier label, size_t align, const char* file, int line)
{
    return MallocWithLabel(size, align, label, kAllocateOptionNone, file, line);
}

void* ReallocWithLabel(void* ptr, size_t size, size_t align, MemLabelIdentifier label, AllocateOptions options,
                       const char* file, int line)
{
    if (ptr == nullptr)
        return MallocWithLabel(size, align, label, options, file, line);
    if (size == 0)
    {
        free(ptr);
        return nullptr;
    }
    void* p = MallocWithLabel(size, align, label, options, file, line);
    if (p)
    {
        size_t old = malloc_usable_size(ptr);
        memcpy(p, ptr, old < size ? old : size);
        free(ptr);
    }
    return p;
}

void FreeWithLabel(void* ptr, MemLabelIdentifier)
{
    free(ptr);
}

void FreeWithLabelNoThrow(void* ptr, MemLabelIdentifier) noexcept
{
    free(ptr);
}

void* CallocWithLabel(size_t count, size_t elementSize, size_t align, MemLabelIdentifier label, AllocateOptions options,
                      const char* file, int line)
{
    if (elementSize != 0 && count > SIZE_MAX / elementSize)
    {
        if (options & kAllocateOptionReturnNullIfOutOfMemory)
            return nullptr;
        abort();
    }
    void* p = MallocWithLabel(count * elementSize, align, label, options, file, line);
    if (p)
        memset(p, 0, count * elementSize);
    return p;
}

void MemoryManager::ThreadInitialize(size_t)
{
}

void MemoryManager::ThreadCleanup()
{
}
