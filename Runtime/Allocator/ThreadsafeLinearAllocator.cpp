#include "Runtime/Allocator/ThreadsafeLinearAllocator.h"

#include <cstdlib>
#include <cstring>

#include "Runtime/Allocator/CoreRuntimeLog.h"
#include "Runtime/Allocator/MemoryManager.h"

static const char* const kTlaFile = "./Runtime/Allocator/ThreadsafeLinearAllocator.cpp";
static const uint64_t kLiveOne = uint64_t(1) << 32;

namespace
{
struct AllocationTag
{
    uint64_t size;
    uint64_t tag;
};

inline AllocationTag* TagOf(const void* ptr)
{
    return (AllocationTag*)((char*)ptr - sizeof(AllocationTag));
}
}

ThreadsafeLinearAllocator::ThreadsafeLinearAllocator(uint32_t blockSize, uint32_t maxBlocks, uint32_t lifetimeFrames,
                                                     bool ageCheck, const char* name)
    : BaseAllocator(name)
    , m_BlockSize(blockSize)
    , m_LargestBlockSize(blockSize * 8)
    , m_MaxBlocks(maxBlocks)
    , m_Lifetime(lifetimeFrames)
    , m_AgeCheck(ageCheck)
{
    GetMemoryManager();
    m_Blocks = (Block*)calloc(maxBlocks, sizeof(Block));
    Mutex::AutoLock lock(m_Mutex);
    if (m_Blocks)
        SwitchBlock(0);
}

ThreadsafeLinearAllocator::~ThreadsafeLinearAllocator()
{
    {
        Mutex::AutoLock lock(m_Mutex);
        uint64_t count = m_BlockCount.load();
        for (uint64_t i = 0; i < count; ++i)
            free(m_Blocks[i].memory);
        m_BlockCount.store(0);
    }
    free(m_Blocks);
}

uint32_t ThreadsafeLinearAllocator::GetBlockUsed(int index) const
{
    return (uint32_t)m_Blocks[index].usedAndLive.load(std::memory_order_acquire);
}

uint32_t ThreadsafeLinearAllocator::GetBlockFreed(int index) const
{
    return m_Blocks[index].freed.load(std::memory_order_acquire);
}

uint32_t ThreadsafeLinearAllocator::GetBlockLiveCount(int index) const
{
    return (uint32_t)(m_Blocks[index].usedAndLive.load(std::memory_order_acquire) >> 32);
}

// Under the mutex (or during construction).
bool ThreadsafeLinearAllocator::SwitchBlock(uint64_t minimumSize)
{
    int64_t current = m_CurrentBlock.load(std::memory_order_acquire);
    uint64_t count = m_BlockCount.load(std::memory_order_acquire);
    int64_t smallestFree = -1;
    for (uint64_t i = 0; i < count; ++i)
    {
        if ((int64_t)i == current)
            continue;
        Block& block = m_Blocks[i];
        uint64_t word = block.usedAndLive.load(std::memory_order_acquire);
        if ((word >> 32) != 0)
            continue;
        if (smallestFree < 0 || block.size < m_Blocks[smallestFree].size)
            smallestFree = (int64_t)i;
        if (block.size >= minimumSize)
        {
            // Reset only when nobody reserved in it meanwhile (a thread that read
            // an old current index may still add to it).
            if (!block.usedAndLive.compare_exchange_strong(word, 0, std::memory_order_acq_rel))
                continue;
            block.freed.store(0, std::memory_order_release);
            m_CurrentBlock.store((int64_t)i, std::memory_order_release);
            return true;
        }
    }

    uint64_t size = m_BlockSize;
    if (minimumSize > m_BlockSize)
        size = (minimumSize + m_BlockSize - 1) / m_BlockSize * m_BlockSize;

    if (count < m_MaxBlocks)
    {
        char* memory = (char*)malloc(size);
        if (!memory)
            return false;
        Block& block = m_Blocks[count];
        block.memory = memory;
        block.size = (uint32_t)size;
        block.freed.store(0, std::memory_order_relaxed);
        block.usedAndLive.store(0, std::memory_order_relaxed);
        m_BlockCount.store(count + 1, std::memory_order_release);
        m_CurrentBlock.store((int64_t)count, std::memory_order_release);
        AddReservedBytes((int64_t)size);
        return true;
    }

    if (smallestFree >= 0 && m_Blocks[smallestFree].size < m_LargestBlockSize)
    {
        Block& block = m_Blocks[smallestFree];
        uint64_t word = block.usedAndLive.load(std::memory_order_acquire);
        if ((word >> 32) != 0)
            return false;
        char* memory = (char*)malloc(size);
        if (!memory)
            return false;
        if (!block.usedAndLive.compare_exchange_strong(word, 0, std::memory_order_acq_rel))
        {
            free(memory);
            return false;
        }
        free(block.memory);
        int64_t oldSize = block.size;
        block.memory = memory;
        block.size = (uint32_t)size;
        block.freed.store(0, std::memory_order_release);
        m_CurrentBlock.store(smallestFree, std::memory_order_release);
        AddReservedBytes((int64_t)size - oldSize);
        return true;
    }
    return false;
}

void* ThreadsafeLinearAllocator::Allocate(size_t size, int align)
{
    uint64_t need = (uint64_t)size + (uint64_t)align + 15;
    char* region = nullptr;
    bool overflow = false;
    int64_t blockIndex = 0;

    if (need > m_LargestBlockSize)
    {
        overflow = true;
    }
    else
    {
        int64_t c = m_CurrentBlock.load(std::memory_order_acquire);
        for (;;)
        {
            if (c < 0)
            {
                overflow = true;
                break;
            }
            Block& block = m_Blocks[c];
            uint64_t oldWord = block.usedAndLive.fetch_add(need + kLiveOne, std::memory_order_acq_rel);
            uint64_t u0 = (uint32_t)oldWord;
            uint64_t u1 = u0 + need;
            if (u1 <= block.size)
            {
                region = block.memory + u0;
                blockIndex = c;
                break;
            }
            {
                Mutex::AutoLock lock(m_Mutex);
                uint64_t newWord = oldWord + need + kLiveOne;
                if (!block.usedAndLive.compare_exchange_strong(newWord, oldWord, std::memory_order_acq_rel))
                {
                    // Others reserved after us: count ours as allocated and freed.
                    block.usedAndLive.fetch_sub(kLiveOne, std::memory_order_acq_rel);
                    block.freed.fetch_add((uint32_t)need, std::memory_order_acq_rel);
                }
                int64_t expected = c;
                if (m_CurrentBlock.load(std::memory_order_acquire) == c && !SwitchBlock(need))
                    m_CurrentBlock.compare_exchange_strong(expected, -1, std::memory_order_acq_rel);
            }
            c = m_CurrentBlock.load(std::memory_order_acquire);
        }
    }

    if (overflow)
    {
        m_OverflowCount.fetch_add(1, std::memory_order_acq_rel);
        region = (char*)AllocateOverflow(need);
        if (!region)
        {
            m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
            return nullptr;
        }
    }

    uintptr_t a = (uintptr_t)align;
    char* result = (char*)(((uintptr_t)region + a + 15) & ~(a - 1));
    uint32_t stamp = m_FrameCounter.load(std::memory_order_acquire) & 15;
    AllocationTag* tag = TagOf(result);
    tag->size = size;
    tag->tag = ((uint64_t)(m_Lifetime & 15) << 60) | ((uint64_t)stamp << 56) | ((uint64_t)kMagic << 32) |
               ((uint64_t)((result - region) & 0x7FFFFF) << 9) | (overflow ? (1u << 8) : 0) |
               (overflow ? 0 : (uint64_t)(blockIndex & 0xFF));
    m_LiveByStamp[stamp].fetch_add(1, std::memory_order_acq_rel);
    return result;
}

void* ThreadsafeLinearAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    size_t old = TagOf(ptr)->size;
    if (old >= size && ((uintptr_t)ptr & ((uintptr_t)align - 1)) == 0)
        return ptr;
    void* block = Allocate(size, align);
    if (!block)
        return nullptr;
    memcpy(block, ptr, old < size ? old : size);
    Deallocate(ptr);
    return block;
}

void ThreadsafeLinearAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr)
        return;
    AllocationTag* header = TagOf(ptr);
    uint64_t tag = header->tag;
    if (((tag >> 32) & 0xFFFFFF) != kMagic)
    {
        CoreRuntimeLogText("Invalid memory pointer was detected in ThreadsafeLinearAllocator::Deallocate!",
                           kCoreLogError, kTlaFile, __LINE__);
        return;
    }
    uint32_t born = (uint32_t)(tag >> 56) & 15;
    if (m_AgeCheck)
    {
        uint32_t cur = m_FrameCounter.load(std::memory_order_acquire) & 15;
        uint32_t age = cur >= born ? cur - born : cur + 16 - born;
        if (age > m_Lifetime)
            CoreRuntimeLog(kCoreLogWarning, kTlaFile, __LINE__,
                           "Internal: deleting an allocation that is older than its permitted lifetime of %d frames (age = %d)",
                           (int)m_Lifetime, (int)age);
    }
    header->tag = (tag & ~(uint64_t(0xFFFFFF) << 32)) | ((uint64_t)kFreedMagic << 32);
    m_LiveByStamp[born].fetch_sub(1, std::memory_order_acq_rel);

    uint32_t distance = (uint32_t)(tag >> 9) & 0x7FFFFF;
    if (tag & (1u << 8))
    {
        DeallocateOverflow((char*)ptr - distance);
        m_OverflowCount.fetch_sub(1, std::memory_order_acq_rel);
        return;
    }
    int64_t index = (int64_t)(tag & 0xFF);
    Block& block = m_Blocks[index];
    uint64_t word = block.usedAndLive.fetch_sub(kLiveOne, std::memory_order_acq_rel) - kLiveOne;
    if ((word >> 32) == 0 && m_CurrentBlock.load(std::memory_order_acquire) == -1)
    {
        Mutex::AutoLock lock(m_Mutex);
        if (m_CurrentBlock.load(std::memory_order_acquire) == -1)
        {
            uint64_t expected = block.usedAndLive.load(std::memory_order_acquire);
            if ((expected >> 32) == 0 && block.usedAndLive.compare_exchange_strong(expected, 0))
            {
                block.freed.store(0, std::memory_order_release);
                m_CurrentBlock.store(index, std::memory_order_release);
            }
        }
    }
}

bool ThreadsafeLinearAllocator::TryDeallocate(void* ptr)
{
    Deallocate(ptr);
    return true;
}

bool ThreadsafeLinearAllocator::FindBlock(const void* ptr, int* index) const
{
    uint64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (uint64_t i = 0; i < count; ++i)
    {
        const Block& block = m_Blocks[i];
        if ((const char*)ptr >= block.memory && (const char*)ptr < block.memory + block.size)
        {
            if (index)
                *index = (int)i;
            return true;
        }
    }
    return false;
}

bool ThreadsafeLinearAllocator::Contains(const void* ptr) const
{
    if (ptr == nullptr)
        return false;
    if (FindBlock(ptr, nullptr))
        return true;
    if (m_OverflowCount.load(std::memory_order_acquire) >= 1)
        return OverflowContains(ptr);
    return false;
}

size_t ThreadsafeLinearAllocator::GetPtrSize(const void* ptr) const
{
    return (size_t)TagOf(ptr)->size;
}

size_t ThreadsafeLinearAllocator::GetAllocatedMemorySize() const
{
    size_t total = 0;
    uint64_t count = m_BlockCount.load(std::memory_order_acquire);
    for (uint64_t i = 0; i < count; ++i)
    {
        uint64_t word = m_Blocks[i].usedAndLive.load(std::memory_order_acquire);
        if ((word >> 32) > 0)
            total += (uint32_t)word - m_Blocks[i].freed.load(std::memory_order_acquire);
    }
    return total;
}

size_t ThreadsafeLinearAllocator::GetReservedMemorySize() const
{
    return m_ReservedBytes.load(std::memory_order_relaxed);
}

void ThreadsafeLinearAllocator::FrameMaintenance(bool cleanup)
{
    static const char* const kDebugHint =
        "To Debug, enable the define: TLA_DEBUG_STACK_LEAK in ThreadsafeLinearAllocator.cpp. This will output the callstacks of the leaked allocations";
    uint32_t frame = m_FrameCounter.load(std::memory_order_acquire);
    if (m_AgeCheck && frame >= m_Lifetime &&
        m_LiveByStamp[(frame - m_Lifetime) & 15].load(std::memory_order_acquire) != 0)
    {
        CoreRuntimeLogText("Internal: JobTempAlloc has allocations that are more than 4 frames old - this is not allowed and likely a leak",
                           kCoreLogWarning | kCoreLogNoStackTrace, kTlaFile, __LINE__);
        CoreRuntimeLogText(kDebugHint, kCoreLogWarning | kCoreLogNoStackTrace, kTlaFile, __LINE__);
    }
    m_FrameCounter.fetch_add(1, std::memory_order_acq_rel);
    if (cleanup)
    {
        uint64_t count = m_BlockCount.load(std::memory_order_acquire);
        for (uint64_t i = 0; i < count; ++i)
        {
            if ((m_Blocks[i].usedAndLive.load(std::memory_order_acquire) >> 32) != 0)
            {
                CoreRuntimeLogText("Internal: There are remaining Allocations on the JobTempAlloc. This is a leak, and will impact performance",
                                   kCoreLogWarning | kCoreLogNoStackTrace, kTlaFile, __LINE__);
                CoreRuntimeLogText(kDebugHint, kCoreLogWarning | kCoreLogNoStackTrace, kTlaFile, __LINE__);
                break;
            }
        }
    }
}

void* ThreadsafeLinearAllocator::AllocateOverflow(size_t size)
{
    return GetMemoryManager().Allocate(size, 16, kMemTempOverflow, kAllocateOptionNone, kTlaFile, __LINE__);
}

void ThreadsafeLinearAllocator::DeallocateOverflow(void* ptr)
{
    GetMemoryManager().Deallocate(ptr, kMemTempOverflow);
}

bool ThreadsafeLinearAllocator::OverflowContains(const void* ptr) const
{
    BaseAllocator* overflow = GetMemoryManager().GetAllocator(kMemTempOverflow);
    return overflow && overflow->Contains(ptr);
}
