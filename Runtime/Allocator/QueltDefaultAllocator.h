#pragma once
// The general heap allocator behind "ALLOC_DEFAULT", "ALLOC_GAMEOBJECT" and
// "ALLOC_GFX": platform heap blocks with a size header, statistics, and a
// radix map of block addresses that answers Contains without reading the
// memory around a pointer.
//
// Freed blocks of 16-byte alignment are kept in per-thread caches
// (ThreadBlockCache) and reused by the same thread; a cached block keeps its
// map entry and is marked in its header word, so Contains stays exact.
// Statistics are kept per thread and summed when read (see ReadStatistics).
#include "Runtime/Allocator/AllocationMap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/LowLevelDefaultAllocator.h"
#include "Runtime/Allocator/ThreadBlockCache.h"

template<class LLAllocator>
class QueltDefaultAllocator : public BaseAllocator, private ThreadBlockCacheClient
{
public:
    explicit QueltDefaultAllocator(const char* name);
    ~QueltDefaultAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    // Fast paths the memory manager inlines: a request of 16-byte alignment
    // served from the calling thread's cache (null when it cannot be), and a
    // free of one of this allocator's blocks into the cache (false when the
    // block is not this allocator's or does not go to the cache; nothing has
    // been done then).
    void* TryAllocateCached(size_t size)
    {
        ThreadBlockCache::Slot* slot = ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier());
        return slot ? AllocateFromSlot(slot, size) : nullptr;
    }
    bool TryDeallocateCached(void* ptr)
    {
        if (!m_Blocks.Contains(ptr))
            return false;
        ThreadBlockCache::Slot* slot = ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier());
        return slot && DeallocateOwnedToSlot(slot, ptr);
    }
    // The calling thread's cache slot of this allocator, or null.
    ThreadBlockCache::Slot* GetThreadSlot() { return ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier()); }
    // The same with the calling thread's slot of this allocator already at hand.
    void* AllocateFromSlot(ThreadBlockCache::Slot* slot, size_t size)
    {
        const size_t need = size + 23;
        if (need > ThreadBlockCache::kMaxCapacity)
            return nullptr;
        void* block = ThreadBlockCache::Pop(slot, ThreadBlockCache::ClassOf(need));
        if (!block)
            return nullptr;
        // A cached block sits 16 bytes into its platform block, after the
        // padding word and the 0xAB fill written when it was made.
        ((uint64_t*)block)[-1] = ((uint64_t)size << 1) | 1;
        ThreadBlockCache::CountAllocation(slot, size, m_ReadEpoch.load(std::memory_order_relaxed));
        return block;
    }
    bool DeallocateToSlot(ThreadBlockCache::Slot* slot, void* ptr)
    {
        return m_Blocks.Contains(ptr) && DeallocateOwnedToSlot(slot, ptr);
    }

    size_t GetAllocatedMemorySize() const override { return (size_t)ReadStatistics().used; }
    size_t GetPeakAllocatedMemorySize() const override { return (size_t)ReadStatistics().peak; }
    size_t GetBookkeepingMemorySize() const override
    {
        return (size_t)ReadStatistics().count * kBookkeepingPerBlock;
    }
    uint32_t GetNumberOfAllocations() const override { return (uint32_t)ReadStatistics().count; }

private:
    static constexpr size_t kBookkeepingPerBlock = 23;
    // Header word of a block that sits in a thread's cache.
    static constexpr uint64_t kCachedMark = ~uint64_t(0);

    struct Statistics
    {
        int64_t used;
        int64_t count;
        int64_t peak;
    };
    // Sums the per-thread statistics and folds the peak (see the .cpp).
    Statistics ReadStatistics() const;
    struct FoldContext;
    static void FoldStatistics(void* context, const ThreadBlockCache::Totals& totals);

    // `ptr` is a block of this allocator (the map says so).
    bool DeallocateOwnedToSlot(ThreadBlockCache::Slot* slot, void* ptr)
    {
        const uint64_t word = ((const uint64_t*)ptr)[-1];
        const size_t size = (size_t)(word >> 1);
        // Only blocks 16 bytes into their platform block (padding word 8 x 2 + 1)
        // are cached; their capacity covers their whole size class.
        if (word == kCachedMark || !(word & 1) || size > ThreadBlockCache::kMaxCapacity - 23 ||
            ((const uint32_t*)ptr)[-3] != 17u)
            return false;
        if (!ThreadBlockCache::Push(slot, ThreadBlockCache::ClassOf(size + 23), ptr))
            return false;
        ((uint64_t*)ptr)[-1] = kCachedMark;
        ThreadBlockCache::CountDeallocation(slot, size);
        return true;
    }
    void ReleaseCachedBlock(void* block) override;
    void RetireThreadStatistics(int64_t used, int64_t count, const ThreadBlockCache::Totals& totals) override;
    // Folds totals into the peak and returns the statistics they give.
    Statistics FoldPeak(const ThreadBlockCache::Totals& totals) const;
    void CountAllocation(ThreadBlockCache::Slot* slot, size_t size);
    void CountDeallocation(ThreadBlockCache::Slot* slot, size_t size);
    void* NewBlock(size_t size, size_t align, size_t capacity, ThreadBlockCache::Slot* slot);
    void ReleaseBlock(void* ptr, size_t size);

    AllocationMap m_Blocks;
    int m_CacheIndex = -1;
    // Statistics of threads that ended; the shared counters of BaseAllocator
    // hold what was counted without a thread slot.
    std::atomic<int64_t> m_RetiredUsed{0};
    std::atomic<int64_t> m_RetiredCount{0};
    mutable std::atomic<uint32_t> m_ReadEpoch{0};
    mutable std::atomic<int64_t> m_Peak{0};
};

extern template class QueltDefaultAllocator<LowLevelAllocator>;
