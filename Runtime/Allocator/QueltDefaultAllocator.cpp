#include "Runtime/Allocator/QueltDefaultAllocator.h"

#include <cstring>

#include "Runtime/Allocator/CoreRuntimeLog.h"

// Statistics. Each thread counts its own allocations and frees in its slot
// (plain stores, no shared cache line), and a read sums the slots, the totals
// of threads that ended and the shared counters used where a thread has no
// slot. Used bytes and counts are exact whenever the allocating threads are
// quiet. The peak is folded in at every read: it is the largest of the
// previous peak, the current total, and for each thread that allocated since
// the previous read, its highest usage since then plus everyone else's usage
// now. It is therefore exact whenever, between two reads, one thread at a time
// moved the allocator's usage (every single-threaded caller and sequence of
// calls); with several threads allocating at once it lies between the current
// total and the sum of their separate highs. A peak is never lower than any
// total a read has returned.

template<class LL>
QueltDefaultAllocator<LL>::QueltDefaultAllocator(const char* name)
    : BaseAllocator(name)
{
    m_Kind = Kind::kDefaultHeap;
    // Cached blocks all sit 16 bytes after their platform heap block.
    m_CacheIndex = ThreadBlockCache::Attach(this, GetAllocatorIdentifier(), 16);
    ThreadBlockCache::SetClientEpoch(m_CacheIndex, &m_ReadEpoch);
}

template<class LL>
QueltDefaultAllocator<LL>::~QueltDefaultAllocator()
{
    ThreadBlockCache::Detach(m_CacheIndex, GetAllocatorIdentifier());
}

template<class LL>
inline void QueltDefaultAllocator<LL>::CountAllocation(ThreadBlockCache::Slot* slot, size_t size)
{
    if (slot)
        ThreadBlockCache::CountAllocation(slot, size, m_ReadEpoch.load(std::memory_order_relaxed));
    else
        RegisterAllocation(size, kBookkeepingPerBlock);
}

template<class LL>
inline void QueltDefaultAllocator<LL>::CountDeallocation(ThreadBlockCache::Slot* slot, size_t size)
{
    if (slot)
        ThreadBlockCache::CountDeallocation(slot, size);
    else
        RegisterDeallocation(size, kBookkeepingPerBlock);
}

template<class LL>
void* QueltDefaultAllocator<LL>::NewBlock(size_t size, size_t align, size_t capacity, ThreadBlockCache::Slot* slot)
{
    void* raw = LL::Malloc(capacity);
    if (!raw)
        return nullptr;
    void* block = AllocationHeader::Write(raw, size, align);
    // A block the map cannot record could never be found again: treat it as
    // memory that could not be had.
    if (!m_Blocks.Insert(block))
    {
        LL::Free(raw, size);
        return nullptr;
    }
    CountAllocation(slot, size);
    return block;
}

template<class LL>
void* QueltDefaultAllocator<LL>::Allocate(size_t size, int align)
{
    const size_t need = size + (size_t)align + 7;
    if (align == 16 && need <= ThreadBlockCache::kMaxCapacity)
    {
        if (void* block = TryAllocateCached(size))
            return block;
        return NewBlock(size, 16, ThreadBlockCache::ClassCapacity(ThreadBlockCache::ClassOf(need)),
                        ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier()));
    }
    return NewBlock(size, (size_t)align, ThreadBlockCache::RoundedCapacity(need),
                    ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier()));
}

template<class LL>
void* QueltDefaultAllocator<LL>::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    size_t oldSize = AllocationHeader::GetRequestedSize(ptr);
    void* oldRaw = AllocationHeader::GetRaw(ptr);
    size_t oldOffset = (char*)ptr - (char*)oldRaw;
    m_Blocks.Remove(ptr);
    size_t keep = oldSize < size ? oldSize : size;
    size_t need = size + (size_t)align + 7;
    if (need < oldOffset + keep)
        need = oldOffset + keep;
    // Rounded to its size class like every block, so that a block freed later
    // serves any request of its class from a thread's cache.
    void* raw = LL::Realloc(oldRaw, ThreadBlockCache::RoundedCapacity(need), oldSize + oldOffset);
    if (!raw)
    {
        m_Blocks.Insert(ptr);
        return nullptr;
    }
    uintptr_t start = (uintptr_t)raw + AllocationHeader::kHeaderSize;
    uintptr_t aligned = (start + (size_t)align - 1) & ~(uintptr_t)((size_t)align - 1);
    size_t offset = aligned - (uintptr_t)raw;
    if (offset != oldOffset)
        memmove((char*)raw + offset, (char*)raw + oldOffset, keep);
    void* block = AllocationHeader::WriteAt(raw, offset, size);
    m_Blocks.Insert(block);
    ThreadBlockCache::Slot* slot = ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier());
    CountDeallocation(slot, oldSize);
    CountAllocation(slot, size);
    return block;
}

template<class LL>
void QueltDefaultAllocator<LL>::ReleaseBlock(void* ptr, size_t size)
{
    m_Blocks.Remove(ptr);
    LL::Free(AllocationHeader::GetRaw(ptr), size);
}

template<class LL>
void QueltDefaultAllocator<LL>::Deallocate(void* ptr)
{
    if (ptr == nullptr || TryDeallocateCached(ptr))
        return;
    const uint64_t word = ((const uint64_t*)ptr)[-1];
    if (word == kCachedMark)
        return; // already freed and cached: nothing to give back twice
    const size_t size = (size_t)(word >> 1);
    CountDeallocation(ThreadBlockCache::SlotFor(m_CacheIndex, GetAllocatorIdentifier()), size);
    ReleaseBlock(ptr, size);
}

template<class LL>
bool QueltDefaultAllocator<LL>::TryDeallocate(void* ptr)
{
    if (TryDeallocateCached(ptr))
        return true;
    if (!QueltDefaultAllocator::Contains(ptr))
        return false;
    QueltDefaultAllocator::Deallocate(ptr);
    return true;
}

template<class LL>
void QueltDefaultAllocator<LL>::ReleaseCachedBlock(void* block)
{
    ReleaseBlock(block, 0);
}

template<class LL>
void QueltDefaultAllocator<LL>::RetireThreadStatistics(int64_t used, int64_t count,
                                                       const ThreadBlockCache::Totals& totals)
{
    // The ending thread's high since the last read must not leave with it.
    FoldPeak(totals);
    m_RetiredUsed.fetch_add(used, std::memory_order_relaxed);
    m_RetiredCount.fetch_add(count, std::memory_order_relaxed);
}

template<class LL>
bool QueltDefaultAllocator<LL>::Contains(const void* ptr) const
{
    // The header is read only for a block the map knows: memory of ours.
    return m_Blocks.Contains(ptr) && ((const uint64_t*)ptr)[-1] != kCachedMark;
}

template<class LL>
size_t QueltDefaultAllocator<LL>::GetPtrSize(const void* ptr) const
{
    return AllocationHeader::GetRequestedSize(ptr);
}

template<class LL>
struct QueltDefaultAllocator<LL>::FoldContext
{
    const QueltDefaultAllocator* allocator;
    Statistics result;
};

// Runs under the registry lock, so that a thread ending (which moves its
// statistics from its slot to the retired totals) is seen either before or after.
template<class LL>
void QueltDefaultAllocator<LL>::FoldStatistics(void* context, const ThreadBlockCache::Totals& totals)
{
    auto& c = *static_cast<FoldContext*>(context);
    c.result = c.allocator->FoldPeak(totals);
    // Threads start their highs afresh from here on.
    c.allocator->m_ReadEpoch.fetch_add(1, std::memory_order_relaxed);
}

// Runs under the registry lock (statistics reads and threads ending).
template<class LL>
typename QueltDefaultAllocator<LL>::Statistics QueltDefaultAllocator<LL>::FoldPeak(
    const ThreadBlockCache::Totals& totals) const
{
    const QueltDefaultAllocator& a = *this;
    const int64_t used = totals.used + a.m_RetiredUsed.load(std::memory_order_relaxed) +
                         (int64_t)a.m_UsedBytes.load(std::memory_order_relaxed);
    const int64_t count = totals.count + a.m_RetiredCount.load(std::memory_order_relaxed) +
                          (int64_t)(int32_t)a.m_NumAllocations.load(std::memory_order_relaxed);
    int64_t peak = a.m_Peak.load(std::memory_order_relaxed);
    const int64_t candidates[] = {used, used + totals.largestRise,
                                  (int64_t)a.m_PeakUsedBytes.load(std::memory_order_relaxed)};
    for (int64_t candidate : candidates)
        if (candidate > peak)
            peak = candidate;
    a.m_Peak.store(peak, std::memory_order_relaxed);
    return Statistics{used, count, peak};
}

template<class LL>
typename QueltDefaultAllocator<LL>::Statistics QueltDefaultAllocator<LL>::ReadStatistics() const
{
    FoldContext context{this, {}};
    ThreadBlockCache::CollectStatistics(m_CacheIndex, GetAllocatorIdentifier(), m_ReadEpoch, FoldStatistics,
                                        &context);
    return context.result;
}

template class QueltDefaultAllocator<LowLevelAllocator>;
