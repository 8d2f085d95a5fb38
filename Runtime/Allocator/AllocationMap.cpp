#include "Runtime/Allocator/AllocationMap.h"

#include <sys/mman.h>

static void* ReserveZeroed(size_t size)
{
    void* p = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    return p == MAP_FAILED ? nullptr : p;
}

AllocationMap::~AllocationMap()
{
    std::atomic<std::atomic<uint64_t>*>* top = m_Top.load(std::memory_order_acquire);
    if (!top)
        return;
    for (size_t i = 0; i < kRangeCount; ++i)
    {
        if (std::atomic<uint64_t>* range = top[i].load(std::memory_order_relaxed))
            munmap(range, kWordsPerRange * sizeof(uint64_t));
    }
    munmap(top, kRangeCount * sizeof(*top));
}

std::atomic<uint64_t>* AllocationMap::GetRange(uintptr_t address, bool create)
{
    uintptr_t index = address >> 32;
    if (index >= kRangeCount)
        return nullptr;
    std::atomic<std::atomic<uint64_t>*>* top = m_Top.load(std::memory_order_acquire);
    if (!top)
    {
        if (!create)
            return nullptr;
        auto* fresh = static_cast<std::atomic<std::atomic<uint64_t>*>*>(ReserveZeroed(kRangeCount * sizeof(*top)));
        if (!fresh)
            return nullptr;
        if (m_Top.compare_exchange_strong(top, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            top = fresh;
        else
            munmap(fresh, kRangeCount * sizeof(*top));
    }
    std::atomic<uint64_t>* range = top[index].load(std::memory_order_acquire);
    if (!range && create)
    {
        auto* fresh = static_cast<std::atomic<uint64_t>*>(ReserveZeroed(kWordsPerRange * sizeof(uint64_t)));
        if (!fresh)
            return nullptr;
        if (top[index].compare_exchange_strong(range, fresh, std::memory_order_acq_rel, std::memory_order_acquire))
            range = fresh;
        else
            munmap(fresh, kWordsPerRange * sizeof(uint64_t));
    }
    return range;
}

bool AllocationMap::Insert(const void* ptr)
{
    uintptr_t address = (uintptr_t)ptr;
    std::atomic<uint64_t>* range = GetRange(address, true);
    if (!range)
        return false;
    uint32_t granule = (uint32_t)address >> kGranuleShift;
    range[granule >> 6].fetch_or(uint64_t(1) << (granule & 63), std::memory_order_release);
    return true;
}

void AllocationMap::Remove(const void* ptr)
{
    uintptr_t address = (uintptr_t)ptr;
    std::atomic<uint64_t>* range = GetRange(address, false);
    if (!range)
        return;
    uint32_t granule = (uint32_t)address >> kGranuleShift;
    range[granule >> 6].fetch_and(~(uint64_t(1) << (granule & 63)), std::memory_order_release);
}
