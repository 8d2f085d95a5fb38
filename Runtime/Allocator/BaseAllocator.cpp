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

template<class T>
static inline void RelaxedAdd(std::atomic<T>& value, T delta)
{
    value.store(value.load(std::memory_order_relaxed) + delta, std::memory_order_relaxed);
}

void BaseAllocator::RegisterAllocation(size_t size, size_t overhead)
{
    if (!m_SingleOwner)
        m_StatisticsLock.WriteLock();
    RelaxedAdd<uint32_t>(m_NumAllocations, 1);
    RelaxedAdd<uint64_t>(m_UsedBytes, size);
    RelaxedAdd<uint64_t>(m_BookkeepingBytes, overhead);
    uint64_t used = m_UsedBytes.load(std::memory_order_relaxed);
    if (used > m_PeakUsedBytes.load(std::memory_order_relaxed))
        m_PeakUsedBytes.store(used, std::memory_order_relaxed);
    if (!m_SingleOwner)
        m_StatisticsLock.WriteUnlock();
}

void BaseAllocator::RegisterDeallocation(size_t size, size_t overhead)
{
    if (!m_SingleOwner)
        m_StatisticsLock.WriteLock();
    RelaxedAdd<uint32_t>(m_NumAllocations, (uint32_t)-1);
    RelaxedAdd<uint64_t>(m_UsedBytes, (uint64_t)0 - size);
    RelaxedAdd<uint64_t>(m_BookkeepingBytes, (uint64_t)0 - overhead);
    if (!m_SingleOwner)
        m_StatisticsLock.WriteUnlock();
}

void BaseAllocator::AddReservedBytes(int64_t delta)
{
    if (!m_SingleOwner)
        m_StatisticsLock.WriteLock();
    RelaxedAdd<uint64_t>(m_ReservedBytes, (uint64_t)delta);
    if (!m_SingleOwner)
        m_StatisticsLock.WriteUnlock();
}
