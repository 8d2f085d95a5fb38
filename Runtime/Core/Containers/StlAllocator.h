#pragma once
// Standard-library allocator over the memory manager, for node containers
// (sets, maps, lists) whose nodes belong under one memory label.

#include <cstddef>

#include "Runtime/Allocator/MemoryManager.h"

namespace core
{
template<typename T, MemLabelIdentifier Label = kMemSTL>
class StlAllocator
{
public:
    typedef T value_type;
    template<typename U>
    struct rebind
    {
        typedef StlAllocator<U, Label> other;
    };

    StlAllocator() = default;
    template<typename U>
    StlAllocator(const StlAllocator<U, Label>&) {}

    T* allocate(size_t n)
    {
        size_t align = alignof(T) < 16 ? 16 : alignof(T);
        return static_cast<T*>(MallocWithLabel(n * sizeof(T), align, Label, kAllocateOptionNone,
            "./Runtime/Core/Containers/StlAllocator.h", __LINE__));
    }
    void deallocate(T* p, size_t) { FreeWithLabel(p, Label); }

    template<typename U>
    bool operator==(const StlAllocator<U, Label>&) const { return true; }
    template<typename U>
    bool operator!=(const StlAllocator<U, Label>&) const { return false; }
};
} // namespace core
