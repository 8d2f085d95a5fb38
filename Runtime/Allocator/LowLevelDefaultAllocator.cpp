#include "Runtime/Allocator/LowLevelDefaultAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/CoreRuntimeLog.h"

void* LowLevelAllocator::Malloc(size_t size)
{
    return malloc(size);
}

void* LowLevelAllocator::Realloc(void* ptr, size_t size, size_t)
{
    return realloc(ptr, size);
}

void LowLevelAllocator::Free(void* ptr, size_t)
{
    if (ptr)
        free(ptr);
}

void* LowLevelAllocator::CallocArray(size_t count, size_t size)
{
    if (count != 0 && size > SIZE_MAX / count)
    {
        CoreRuntimeLogText("Overflow in memory allocator.", kCoreLogError | kCoreLogFatal,
                           "./Runtime/Allocator/LowLevelDefaultAllocator.cpp", __LINE__);
        return nullptr;
    }
    void* p = malloc(count * size);
    if (p)
        memset(p, 0, count * size);
    return p;
}

namespace AllocationHeader
{
void* WriteAt(void* raw, size_t offset, size_t size)
{
    char* block = (char*)raw + offset;
    size_t padding = offset - kHeaderSize;
    uint64_t word = (uint64_t)size << 1;
    if (padding != 0)
    {
        word |= 1;
        memset(raw, 0xAB, padding - 4);
        ((uint32_t*)(block - kHeaderSize))[-1] = (uint32_t)(padding << 1) + 1;
    }
    ((uint64_t*)block)[-1] = word;
    return block;
}

void* Write(void* raw, size_t size, size_t align)
{
    uintptr_t start = (uintptr_t)raw + kHeaderSize;
    uintptr_t block = (start + align - 1) & ~(uintptr_t)(align - 1);
    return WriteAt(raw, block - (uintptr_t)raw, size);
}
}
