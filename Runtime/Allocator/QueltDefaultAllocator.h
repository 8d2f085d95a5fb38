#pragma once
// The general heap allocator behind "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT" and
// "ALLOC_GFX": platform heap blocks with a size header, statistics, and a
// radix map of live block addresses that answers Contains exactly.
#include "Runtime/Allocator/AllocationMap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelDefaultAllocator.h"

template<class LLAllocator>
class QueltDefaultAllocator : public BaseAllocator
{
public:
    explicit QueltDefaultAllocator(const char* name);

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

private:
    static constexpr size_t kBookkeepingPerBlock = 23;
    AllocationMap m_Blocks;
};

extern template class QueltDefaultAllocator<LowLevelAllocator>;
