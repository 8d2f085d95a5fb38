#include "Runtime/Allocator/IphoneNewLabelAllocator.h"

#include <cstddef>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <malloc.h>

#include "Runtime/Allocator/AllocationMap.h"
#include "Runtime/Allocator/ThreadBlockCache.h"

namespace PlatformHeapCacheState
{
constinit State g_State = {nullptr, 0, -1};
}

using namespace PlatformHeapCacheState;

namespace
{
// The platform heap aligns every block to this.
constexpr size_t kHeapAlignment = alignof(std::max_align_t);

class PlatformHeapCache final : public ThreadBlockCacheClient
{
public:
    PlatformHeapCache()
    {
        // A secret per process, so that no block's data can pass for the mark.
        uint64_t seed = (uint64_t)(uintptr_t)this ^ ((uint64_t)time(nullptr) << 20) ^ (uint64_t)clock();
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        seed ^= (uint64_t)now.tv_nsec * 0x9E3779B97F4A7C15ull;
        g_State.secret = seed | 1;
        g_State.blocks = &m_Blocks;
        g_State.index = ThreadBlockCache::Attach(this, kCacheOwner, 0);
    }

    AllocationMap& Blocks() { return m_Blocks; }

    void ReleaseCachedBlock(void* block) override
    {
        m_Blocks.Remove(block);
        // The platform heap may hand the same bytes out again untouched (a
        // block merged back into the heap's top keeps its contents): no block
        // of ours may start with the mark of a cached one. A volatile store:
        // the compiler would drop a plain one as dead before the free.
        *(volatile uint64_t*)((uint64_t*)block + 1) = 0;
        free(block);
    }
    void RetireThreadStatistics(int64_t, int64_t, const ThreadBlockCache::Totals&) override {}

private:
    AllocationMap m_Blocks;
};

// Built on first use in static storage and never destroyed, so it is usable
// from the very first allocation of the process to its very last free.
PlatformHeapCache& Heap()
{
    alignas(PlatformHeapCache) static unsigned char s_Storage[sizeof(PlatformHeapCache)];
    static PlatformHeapCache* s_Heap = new (s_Storage) PlatformHeapCache();
    return *s_Heap;
}

void* PlatformAllocate(size_t size, int align)
{
    PlatformHeapCache& heap = Heap();
    void* p = nullptr;
    if ((size_t)align > kHeapAlignment)
    {
        if (posix_memalign(&p, (size_t)align, size < kMinBlock ? kMinBlock : size) != 0)
            return nullptr;
    }
    else
    {
        p = malloc(ThreadBlockCache::RoundedCapacity(size < kMinBlock ? kMinBlock : size));
    }
    if (p && !heap.Blocks().Insert(p))
    {
        free(p);
        return nullptr;
    }
    return p;
}

void PlatformFree(void* ptr)
{
    Heap().Blocks().Remove(ptr);
    free(ptr);
}
}

IphoneNewLabelAllocator::IphoneNewLabelAllocator(const char* name)
    : BaseAllocator(name)
{
    m_Kind = Kind::kPlatformHeap;
    Heap();
}

void* IphoneNewLabelAllocator::Allocate(size_t size, int align)
{
    if ((size_t)align <= kHeapAlignment)
    {
        if (void* block = TryAllocateCached(size))
            return block;
    }
    return PlatformAllocate(size, align);
}

void* IphoneNewLabelAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (size != 0 && (size_t)align > kHeapAlignment)
    {
        void* block = PlatformAllocate(size, align);
        if (!block)
            return nullptr;
        if (ptr != nullptr && Contains(ptr))
        {
            size_t old = malloc_usable_size(ptr);
            memcpy(block, ptr, old < size ? old : size);
            Deallocate(ptr);
        }
        return block;
    }
    AllocationMap& blocks = Heap().Blocks();
    if (ptr != nullptr)
        blocks.Remove(ptr);
    // Never below the least block size, and rounded to its class like every
    // block, so that the block can be cached when freed.
    void* block = realloc(ptr, size == 0 ? 0 : ThreadBlockCache::RoundedCapacity(size < kMinBlock ? kMinBlock : size));
    if (block)
        blocks.Insert(block);
    else if (ptr != nullptr && size != 0)
        blocks.Insert(ptr);
    return block;
}

void IphoneNewLabelAllocator::Deallocate(void* ptr)
{
    if (ptr == nullptr || TryDeallocateCached(ptr))
        return;
    PlatformHeapCache& heap = Heap();
    if (heap.Blocks().Contains(ptr) && IsCached(ptr))
        return; // already freed and cached
    PlatformFree(ptr);
}

bool IphoneNewLabelAllocator::TryDeallocate(void* ptr)
{
    if (TryDeallocateCached(ptr))
        return true;
    if (!IphoneNewLabelAllocator::Contains(ptr))
        return false;
    PlatformFree(ptr);
    return true;
}

bool IphoneNewLabelAllocator::Contains(const void* ptr) const
{
    PlatformHeapCache& heap = Heap();
    return ptr != nullptr && heap.Blocks().Contains(ptr) && !IsCached(ptr);
}

size_t IphoneNewLabelAllocator::GetPtrSize(const void* ptr) const
{
    return Contains(ptr) ? malloc_usable_size(const_cast<void*>(ptr)) : 0;
}
