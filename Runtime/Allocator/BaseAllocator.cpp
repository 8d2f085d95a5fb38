#include "Runtime/Allocator/BaseAllocator.h"

static std::atomic<uint32_t> s_NextAllocatorIdentifier{0};

BaseAllocator::BaseAllocator(const char* name, bool singleOwner)
    : m_Name(name)
    , m_AllocatorIdentifier(s_NextAllocatorIdentifier.fetch_add(1, std::memory_order_relaxed) + 1)
    , m_SingleOwner(singleOwner)
{
}

BaseAllocator::~BaseAllocator() = default;

bool BaseAllocator::TryDeallocate(void* ptr)
{
    if (!Contains(ptr))
        return false;
    Deallocate(ptr);
    return true;
}

// Shared allocators update their counters with atomic adds rather than under
// the statistics lock: under contention the lock costs far more than the
// allocation itself. Each counter stays exact; a reader may see the counters
// of one allocation a moment apart.
void BaseAllocator::RegisterAllocation(size_t size, size_t overhead)
{
    if (m_SingleOwner)
    {
        RegisterAllocationSingleOwner(size, overhead);
        return;
    }
    m_NumAllocations.fetch_add(1, std::memory_order_relaxed);
    uint64_t used = m_UsedBytes.fetch_add(size, std::memory_order_relaxed) + size;
    if (overhead)
        m_BookkeepingBytes.fetch_add(overhead, std::memory_order_relaxed);
    uint64_t peak = m_PeakUsedBytes.load(std::memory_order_relaxed);
    while (used > peak && !m_PeakUsedBytes.compare_exchange_weak(peak, used, std::memory_order_relaxed))
    {
    }
}

void BaseAllocator::RegisterDeallocation(size_t size, size_t overhead)
{
    if (m_SingleOwner)
    {
        RegisterDeallocationSingleOwner(size, overhead);
        return;
    }
    m_NumAllocations.fetch_sub(1, std::memory_order_relaxed);
    m_UsedBytes.fetch_sub(size, std::memory_order_relaxed);
    if (overhead)
        m_BookkeepingBytes.fetch_sub(overhead, std::memory_order_relaxed);
}

void BaseAllocator::AddReservedBytes(int64_t delta)
{
    if (m_SingleOwner)
        m_ReservedBytes.store(m_ReservedBytes.load(std::memory_order_relaxed) + (uint64_t)delta,
                              std::memory_order_relaxed);
    else
        m_ReservedBytes.fetch_add((uint64_t)delta, std::memory_order_relaxed);
}
