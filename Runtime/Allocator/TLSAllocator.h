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

// The per-thread value that holds each thread's stack allocator. A C++
// thread-local read with no library call; the process-wide generation stands
// for the key: recreating it (the runtime cleanup does) makes every thread's
// old value invisible, so after an engine cleanup no thread sees its old
// allocator.
namespace TLSAllocatorKey
{
struct ThreadValue
{
    void* value;
    uint32_t generation;
};
extern thread_local constinit ThreadValue t_Value __attribute__((tls_model("initial-exec")));
extern std::atomic<uint32_t> g_Generation;

inline void* GetValue()
{
    const ThreadValue& v = t_Value;
    return v.generation == g_Generation.load(std::memory_order_relaxed) ? v.value : nullptr;
}
void SetValue(void* value);
void Recreate();
}

extern template class TLSAllocator<StackAllocator>;
