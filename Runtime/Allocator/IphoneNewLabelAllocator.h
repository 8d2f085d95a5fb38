#pragma once
// The allocator over the platform heap: the memory manager's initial allocator
// and the "NewDelete" label's allocator. Keeps no statistics. Whether a pointer
// is a live block of the platform heap is answered from one process-wide map
// of the blocks these allocators handed out, never by inspecting the memory
// around an unknown pointer.
//
// Freed blocks go to per-thread caches (ThreadBlockCache) shared by all
// instances, like their map. A cached block keeps its map entry and carries a
// process-secret mark in its second word, so Contains stays false for it; the
// mark is read only for blocks the map knows.
#include <malloc.h>

#include "Runtime/Allocator/AllocationMap.h"
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/ThreadBlockCache.h"

// The state the inlined fast paths read: set once, when the first platform
// heap allocator is made (the memory manager's first act).
namespace PlatformHeapCacheState
{
struct State
{
    AllocationMap* blocks;
    uint64_t secret;
    int index; // client index of the per-thread caches; -1 = none
};
extern constinit State g_State;
// Every block is at least this large, so a cached block holds its list link
// and its mark.
constexpr size_t kMinBlock = 16;
// The owner identifier of the caches: above every allocator identifier.
constexpr uint64_t kCacheOwner = uint64_t(1) << 40;

inline uint64_t MarkOf(const void* block)
{
    return g_State.secret ^ (uint64_t)(uintptr_t)block;
}
inline bool IsCached(const void* block)
{
    return ((const uint64_t*)block)[1] == MarkOf(block);
}
// The largest class a block of `usable` bytes covers entirely.
inline uint32_t FloorClassOf(size_t usable)
{
    const uint32_t cls = ThreadBlockCache::ClassOf(usable);
    return ThreadBlockCache::ClassCapacity(cls) == usable ? cls : cls - 1;
}
}

class IphoneNewLabelAllocator : public BaseAllocator
{
public:
    explicit IphoneNewLabelAllocator(const char* name = "IOS new_delete");

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;

    // Fast paths of the memory manager: a request of at most 16-byte
    // alignment served from the calling thread's cache (null when it cannot
    // be), and a free of a platform heap block into it (false when the block
    // is not one of these allocators' or does not go to the cache; nothing has
    // been done then).
    static void* TryAllocateCached(size_t size)
    {
        using namespace PlatformHeapCacheState;
        ThreadBlockCache::Slot* slot = ThreadBlockCache::SlotFor(g_State.index, kCacheOwner);
        return slot ? AllocateFromSlot(slot, size) : nullptr;
    }
    static bool TryDeallocateCached(void* ptr)
    {
        using namespace PlatformHeapCacheState;
        if (ptr == nullptr || g_State.blocks == nullptr || !g_State.blocks->Contains(ptr) || IsCached(ptr))
            return false;
        ThreadBlockCache::Slot* slot = ThreadBlockCache::SlotFor(g_State.index, kCacheOwner);
        return slot && DeallocateOwnedToSlot(slot, ptr);
    }
    // The calling thread's cache slot of these allocators, or null.
    static ThreadBlockCache::Slot* GetThreadSlot()
    {
        return ThreadBlockCache::SlotFor(PlatformHeapCacheState::g_State.index, PlatformHeapCacheState::kCacheOwner);
    }
    // The same with the calling thread's slot of the caches already at hand.
    static void* AllocateFromSlot(ThreadBlockCache::Slot* slot, size_t size)
    {
        using namespace PlatformHeapCacheState;
        const size_t need = size < kMinBlock ? kMinBlock : size;
        if (need > ThreadBlockCache::kMaxCapacity)
            return nullptr;
        void* block = ThreadBlockCache::Pop(slot, ThreadBlockCache::ClassOf(need));
        if (block)
            ((uint64_t*)block)[1] = 0; // no longer marked as cached
        return block;
    }
    static bool DeallocateToSlot(ThreadBlockCache::Slot* slot, void* ptr)
    {
        using namespace PlatformHeapCacheState;
        if (ptr == nullptr || !g_State.blocks->Contains(ptr) || IsCached(ptr))
            return false;
        return DeallocateOwnedToSlot(slot, ptr);
    }

private:
    // `ptr` is a live platform heap block of these allocators.
    static bool DeallocateOwnedToSlot(ThreadBlockCache::Slot* slot, void* ptr)
    {
        using namespace PlatformHeapCacheState;
        const size_t usable = malloc_usable_size(ptr);
        if (usable < kMinBlock || usable > ThreadBlockCache::kMaxCapacity)
            return false;
        if (!ThreadBlockCache::Push(slot, FloorClassOf(usable), ptr))
            return false;
        ((uint64_t*)ptr)[1] = MarkOf(ptr);
        return true;
    }
};
