#pragma once
// Job memory that lives a few frames ("TempJob1Frame" ... "TempJobAsync"):
// large blocks filled by an atomic bump, each recycled as a whole once every
// allocation in it is freed. Every allocation carries a frame stamp so frees
// that come too late are reported. What does not fit goes to "TempOverflow".
#include <atomic>
#include <cstdint>

#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Threads/Mutex.h"

class ThreadsafeLinearAllocator : public BaseAllocator
{
public:
    ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, uint32_t lifetimeFrames, bool ageCheck,
                              const char* name);
    ~ThreadsafeLinearAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    size_t GetAllocatedMemorySize() const override;
    size_t GetReservedMemorySize() const override;
    void FrameMaintenance(bool cleanup) override;

    virtual void* AllocateOverflow(size_t size);
    virtual void DeallocateOverflow(void* ptr);
    virtual bool OverflowContains(const void* ptr) const;

    // Introspection (tests, reports).
    int64_t GetCurrentBlockIndex() const { return m_CurrentBlock.load(std::memory_order_acquire); }
    uint64_t GetBlockCount() const { return m_BlockCount.load(std::memory_order_acquire); }
    uint64_t GetOverflowCount() const { return m_OverflowCount.load(std::memory_order_acquire); }
    uint32_t GetBlockUsed(int index) const;
    uint32_t GetBlockFreed(int index) const;
    uint32_t GetBlockLiveCount(int index) const;
    uint32_t GetFrameCounter() const { return m_FrameCounter.load(std::memory_order_acquire); }

    static constexpr uint32_t kMagic = 0xd06f0d;
    static constexpr uint32_t kFreedMagic = 0xcdcdcd;

private:
    struct Block
    {
        char* memory;
        uint32_t size;
        std::atomic<uint32_t> freed;
        // Low half: used bytes; high half: live allocations.
        std::atomic<uint64_t> usedAndLive;
    };

    bool SwitchBlock(uint64_t minimumSize);
    bool FindBlock(const void* ptr, int* index) const;

    Block* m_Blocks;
    std::atomic<uint64_t> m_BlockCount{0};
    std::atomic<int64_t> m_CurrentBlock{-1};
    std::atomic<uint64_t> m_OverflowCount{0};
    uint32_t m_BlockSize;
    uint32_t m_LargestBlockSize;
    uint32_t m_MaxBlocks;
    uint32_t m_Lifetime;
    Mutex m_Mutex;
    std::atomic<uint32_t> m_FrameCounter{0};
    std::atomic<uint32_t> m_LiveByStamp[16] = {};
    bool m_AgeCheck;
};
