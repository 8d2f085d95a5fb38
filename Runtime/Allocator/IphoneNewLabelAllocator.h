#pragma once
// The allocator over the platform heap: the memory manager's initial allocator
// and the "NewDelete" label's allocator. Keeps no statistics. Whether a pointer
// is a live block of the platform heap is answered from one process-wide map
// of the blocks these allocators handed out, never by inspecting the memory
// around the pointer.
#include "Runtime/Allocator/BaseAllocator.h"

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
};
