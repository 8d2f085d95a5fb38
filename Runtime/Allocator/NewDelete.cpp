// Global operator new and delete go through the memory manager under the
// "NewDelete" label. The manager needs no static construction, so allocations
// made before or during static initialisation are served too. In builds with a
// sanitizer, the sanitizer's runtime defines these operators as well and, being
// loaded first, its definitions are the ones the process uses: heap errors stay
// visible to it.
#include <new>

#include "Runtime/Allocator/MemoryManager.h"

void* QueltOverloadedNew(size_t size, bool isArray, bool nothrow, size_t align)
{
    if (!nothrow && size == 0)
        size = 4;
    return MallocWithLabel(size, align, kMemNewDelete, kAllocateOptionNone,
                           isArray ? "Overloaded New[]" : "Overloaded New", 0);
}

void QueltOverloadedDelete(void* ptr) noexcept
{
    if (ptr)
        FreeWithLabel(ptr, kMemNewDelete);
}

void* operator new(size_t size)
{
    return QueltOverloadedNew(size, false, false);
}

void* operator new[](size_t size)
{
    return QueltOverloadedNew(size, true, false);
}

void* operator new(size_t size, const std::nothrow_t&) noexcept
{
    return QueltOverloadedNew(size, false, true);
}

void* operator new[](size_t size, const std::nothrow_t&) noexcept
{
    return QueltOverloadedNew(size, true, true);
}

void* operator new(size_t size, std::align_val_t align)
{
    return QueltOverloadedNew(size, false, false, (size_t)align);
}

void* operator new[](size_t size, std::align_val_t align)
{
    return QueltOverloadedNew(size, true, false, (size_t)align);
}

void* operator new(size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return QueltOverloadedNew(size, false, true, (size_t)align);
}

void* operator new[](size_t size, std::align_val_t align, const std::nothrow_t&) noexcept
{
    return QueltOverloadedNew(size, true, true, (size_t)align);
}

void operator delete(void* ptr) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete[](void* ptr) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete(void* ptr, size_t) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete[](void* ptr, size_t) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete(void* ptr, const std::nothrow_t&) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete[](void* ptr, const std::nothrow_t&) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete(void* ptr, std::align_val_t) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete[](void* ptr, std::align_val_t) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete(void* ptr, size_t, std::align_val_t) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete[](void* ptr, size_t, std::align_val_t) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete(void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    QueltOverloadedDelete(ptr);
}

void operator delete[](void* ptr, std::align_val_t, const std::nothrow_t&) noexcept
{
    QueltOverloadedDelete(ptr);
}
