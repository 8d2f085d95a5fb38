#pragma once
// A radix map of block start addresses: one bit per 8-byte granule, so an
// allocator can tell exactly whether a pointer is the start of one of its live
// blocks without reading the memory around it. The top level indexes bits
// 47..32 of the address; each 4 GiB range gets its bitmap (reserved address
// space, touched only where blocks live) when its first block arrives.
// Lock-free; needs no heap, so the memory manager can use it before any
// allocator exists.
#include <atomic>
#include <cstddef>
#include <cstdint>

class AllocationMap
{
public:
    AllocationMap() = default;
    ~AllocationMap();
    AllocationMap(const AllocationMap&) = delete;
    AllocationMap& operator=(const AllocationMap&) = delete;

    // False when the address cannot be recorded (outside 48-bit user space or
    // the address space for the bitmap could not be reserved).
    bool Insert(const void* ptr);
    void Remove(const void* ptr);
    bool Contains(const void* ptr) const
    {
        const uintptr_t address = (uintptr_t)ptr;
        if (address == 0 || (address & ((uintptr_t(1) << kGranuleShift) - 1)) != 0 || (address >> 32) >= kRangeCount)
            return false;
        std::atomic<std::atomic<uint64_t>*>* top = m_Top.load(std::memory_order_acquire);
        if (!top)
            return false;
        std::atomic<uint64_t>* range = top[address >> 32].load(std::memory_order_acquire);
        if (!range)
            return false;
        const uint32_t granule = (uint32_t)address >> kGranuleShift;
        return (range[granule >> 6].load(std::memory_order_acquire) >> (granule & 63)) & 1;
    }

private:
    static constexpr int kGranuleShift = 3;
    static constexpr size_t kRangeCount = size_t(1) << 16;
    static constexpr size_t kWordsPerRange = (size_t(1) << (32 - kGranuleShift)) / 64;

    std::atomic<uint64_t>* GetRange(uintptr_t address, bool create);

    std::atomic<std::atomic<std::atomic<uint64_t>*>*> m_Top{nullptr};
};
