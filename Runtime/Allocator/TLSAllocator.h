#pragma once
// The allocator of label "TempAlloc": forwards each call to the calling
// thread's own stack allocator, found through a platform thread-local key, and
// keeps a table of all threads' stack allocators for statistics and shutdown.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/StackAllocator.h"

template<class T>
class TLSAllocator : public BaseAllocator
{
public:
    static constexpr int kMaxThreads = 128;

    explicit TLSAllocator(const char* name);
    ~TLSAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    bool IsOwnerSearchable() const override { return GetCurrentAllocator() != nullptr; }

    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    size_t GetBookkeepingMemorySize() const override;

    void ThreadInitialize(BaseAllocator* allocator) override;
    void ThreadCleanup() override;
    void FrameMaintenance(bool cleanup) override;

    // The calling thread's allocator, or null.
    T* GetCurrentAllocator() const;
    static int GetInstanceCount();

private:
    T* m_Allocators[kMaxThreads] = {};
};

// The thread-local key of the stack allocators (-1 equivalent: not created).
// Recreated by the runtime cleanup, so after an engine cleanup no thread sees
// its old allocator.
namespace TLSAllocatorKey
{
void* GetValue();
void SetValue(void* value);
void Recreate();
}

extern template class TLSAllocator<StackAllocator>;
