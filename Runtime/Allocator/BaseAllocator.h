#pragma once
// The interface every allocator of the memory manager implements, with the
// statistics they share.
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "Runtime/Threads/ReadWriteSpinLock.h"
#include "Runtime/Utilities/NonCopyable.h"

class BaseAllocator : public NonCopyable
{
public:
    // singleOwner: used by one thread only, so statistics are updated without
    // taking the spin lock.
    explicit BaseAllocator(const char* name, bool singleOwner = false);
    virtual ~BaseAllocator();

    virtual void* Allocate(size_t size, int align) = 0;
    virtual void* Reallocate(void* ptr, size_t size, int align) = 0;
    virtual void Deallocate(void* ptr) = 0;
    // Deallocates when the block is this allocator's; false otherwise.
    virtual bool TryDeallocate(void* ptr);
    virtual bool Contains(const void* ptr) const = 0;
    // The size requested for the block.
    virtual size_t GetPtrSize(const void* ptr) const = 0;
    virtual bool IsOwnerSearchable() const { return true; }

    virtual size_t GetAllocatedMemorySize() const { return m_UsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetReservedMemorySize() const { return m_ReservedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetPeakAllocatedMemorySize() const { return m_PeakUsedBytes.load(std::memory_order_relaxed); }
    virtual size_t GetBookkeepingMemorySize() const { return m_BookkeepingBytes.load(std::memory_order_relaxed); }
    virtual uint32_t GetNumberOfAllocations() const { return m_NumAllocations.load(std::memory_order_relaxed); }

    virtual void ThreadInitialize(BaseAllocator* allocator) {}
    virtual void ThreadCleanup() {}
    virtual void FrameMaintenance(bool cleanup) {}

    // Allocators the memory manager reaches through an inlined fast path.
    enum class Kind : uint8_t
    {
        kOther,
        kDefaultHeap,  // QueltDefaultAllocator<LowLevelAllocator>
        kPlatformHeap, // IphoneNewLabelAllocator
    };
    Kind GetKind() const { return m_Kind; }

    const char* GetName() const { return m_Name; }
    uint32_t GetAllocatorIdentifier() const { return m_AllocatorIdentifier; }

protected:
    void RegisterAllocation(size_t size, size_t overhead);
    void RegisterDeallocation(size_t size, size_t overhead);
    // The same for an allocator used by one thread only (single owner):
    // plain stores, inlined on the allocation path.
    void RegisterAllocationSingleOwner(size_t size, size_t overhead)
    {
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        const uint64_t used = m_UsedBytes.load(std::memory_order_relaxed) + size;
        m_UsedBytes.store(used, std::memory_order_relaxed);
        m_BookkeepingBytes.store(m_BookkeepingBytes.load(std::memory_order_relaxed) + overhead,
                                 std::memory_order_relaxed);
        if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
            m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    }
    void RegisterDeallocationSingleOwner(size_t size, size_t overhead)
    {
        m_NumAllocations.store(m_NumAllocations.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
        m_UsedBytes.store(m_UsedBytes.load(std::memory_order_relaxed) - size, std::memory_order_relaxed);
        m_BookkeepingBytes.store(m_BookkeepingBytes.load(std::memory_order_relaxed) - overhead,
                                 std::memory_order_relaxed);
    }
    void AddReservedBytes(int64_t delta);

    const char* m_Name;
    uint32_t m_AllocatorIdentifier;
    // Relaxed atomics, so readers on other threads never race with the owner.
    std::atomic<uint32_t> m_NumAllocations{0};
    std::atomic<uint64_t> m_UsedBytes{0};
    std::atomic<uint64_t> m_ReservedBytes{0};
    std::atomic<uint64_t> m_PeakUsedBytes{0};
    std::atomic<uint64_t> m_BookkeepingBytes{0};
    mutable ReadWriteSpinLock m_StatisticsLock;
    bool m_SingleOwner;
    Kind m_Kind = Kind::kOther;
};
