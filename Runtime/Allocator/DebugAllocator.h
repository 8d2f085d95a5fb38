#pragma once
// Puts every block right before a guard page of its own mapping, so that
// writing past a block's end faults at once. Protection modes: 0 none, 1 guard
// page read-only, 2 guard page inaccessible.
#include <atomic>

#include "Runtime/Allocator/AllocationMap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class DebugAllocator : public BaseAllocator
{
public:
    explicit DebugAllocator(const char* name, int protectionMode = 2);
    ~DebugAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    int GetProtectionMode() const { return m_ProtectionMode; }
    void SetProtectionMode(int mode) { m_ProtectionMode = mode; }

    static constexpr uint32_t kMagic = 0x0D09F00D;

private:
    struct Header
    {
        uint64_t size;
        uint16_t distance;
        uint16_t slack;
        uint32_t magic;
    };
    void* MapRegion(size_t total);

    size_t m_PageSize;
    size_t m_Granularity;
    int m_ProtectionMode;
    Mutex m_Mutex;
    std::atomic<uint64_t> m_NextAddressHint{0};
    AllocationMap m_Blocks;
};
