#pragma once
// Per-thread caches in front of the platform heap, for the general allocators.
//
// A block freed on a thread is kept in that thread's cache of its allocator
// (one list per size class) and handed out again by the next request of its
// class on the same thread, with no lock, no atomic read-modify-write and no
// call into the platform heap. A cached block stays the allocator's own memory
// (its bit in the allocator's block map stays set), so ownership is still
// answered from the map alone; the allocator marks a cached block so that it
// does not count as live. Caches are bounded per class; a full class releases
// the block to the platform heap at once. A thread's caches are given back
// when the thread ends.
//
// The same per-thread slot carries the allocator's statistics for the thread
// (used bytes, allocation count, highest usage since the last read), written
// only by the owning thread and summed by readers under the registry lock.
#include <atomic>
#include <cstddef>
#include <cstdint>

struct ThreadBlockCacheTotals
{
    int64_t used = 0;
    int64_t count = 0;
    // Largest (highest - used) over the slots that allocated since the epoch.
    int64_t largestRise = 0;
};

// What an allocator with per-thread caches provides to the cache.
class ThreadBlockCacheClient
{
public:
    // Gives a cached block back to the platform heap (clears its map entry).
    virtual void ReleaseCachedBlock(void* block) = 0;
    // Folds the statistics of an ending thread into the allocator's totals;
    // `totals` are all threads' sums just before, the ending one included.
    virtual void RetireThreadStatistics(int64_t used, int64_t count, const struct ThreadBlockCacheTotals& totals) = 0;

protected:
    ~ThreadBlockCacheClient() = default;
};

namespace ThreadBlockCache
{
// Size classes by block capacity (the bytes asked of the platform heap):
// 16-byte steps up to 1 KiB, then eight classes per doubling up to 32 KiB.
constexpr size_t kSmallStep = 16;
constexpr size_t kSmallLimit = 1024;
constexpr uint32_t kSmallClasses = kSmallLimit / kSmallStep; // classes 1..64
constexpr size_t kMaxCapacity = 32768;
constexpr uint32_t kClassCount = kSmallClasses + 1 + 5 * 8;
constexpr int kMaxClients = 4;
// A class keeps at most this many bytes (and at most kMaxBlocksPerClass blocks).
constexpr size_t kBytesPerClass = 64 * 1024;
constexpr uint32_t kMaxBlocksPerClass = 64;

// The smallest class whose capacity is at least `capacity` (at most kMaxCapacity).
constexpr uint32_t ClassOf(size_t capacity)
{
    if (capacity <= kSmallLimit)
        return uint32_t((capacity + kSmallStep - 1) / kSmallStep);
    // 63 - clz(capacity - 1): the doubling the capacity falls in above 1 KiB.
    const size_t c = capacity - 1;
    const int top = 63 - __builtin_clzll(c); // 10 .. 14
    return kSmallClasses + uint32_t(top - 10) * 8 + uint32_t((c >> (top - 3)) & 7) + 1;
}

constexpr size_t ClassCapacity(uint32_t cls)
{
    if (cls <= kSmallClasses)
        return size_t(cls) * kSmallStep;
    const uint32_t i = cls - kSmallClasses - 1; // 0 .. 39
    const uint32_t doubling = i / 8;
    const size_t base = kSmallLimit << doubling;
    return base + (base / 8) * ((i % 8) + 1);
}

// Capacity to ask of the platform heap for a block that needs `need` bytes:
// rounded up to its class, so that a freed block serves any request of its class.
constexpr size_t RoundedCapacity(size_t need)
{
    return need <= kMaxCapacity ? ClassCapacity(ClassOf(need)) : need;
}

// Blocks a class keeps at most: kBytesPerClass worth, between 1 and
// kMaxBlocksPerClass. A table, so that a free does not divide.
struct ClassLimitTable
{
    uint16_t limits[kClassCount];
    constexpr ClassLimitTable()
        : limits{}
    {
        for (uint32_t cls = 1; cls < kClassCount; ++cls)
        {
            const size_t byBytes = kBytesPerClass / ClassCapacity(cls);
            limits[cls] = uint16_t(byBytes < kMaxBlocksPerClass ? (byBytes ? byBytes : 1) : kMaxBlocksPerClass);
        }
    }
};
inline constexpr ClassLimitTable kClassLimits{};

inline uint32_t ClassLimit(uint32_t cls)
{
    return kClassLimits.limits[cls];
}

struct Slot
{
    uint64_t ownerId; // identifier of the allocator the slot belongs to; 0 = none
    // Distance from the platform heap block to a cached block: blocks of an
    // allocator that no longer exists (its map is gone) are just freed.
    uint32_t rawOffset;
    // Statistics of this thread for the owner: written only by this thread.
    std::atomic<int64_t> used;
    std::atomic<int64_t> count;
    std::atomic<int64_t> highest; // highest `used` since the epoch below
    std::atomic<uint32_t> epoch;
    void* heads[kClassCount];
    uint16_t counts[kClassCount];
};

// The largest label number the memory manager's per-thread label view holds.
constexpr uint32_t kMaxLabels = 160;

// A thread's caches, on the heap (the thread-local holds only a pointer: the
// static thread-local area is carved from every thread's stack).
struct ThreadCaches
{
    Slot slots[kMaxClients];
    ThreadCaches* previous;
    ThreadCaches* next;
    // The memory manager's view of its label table for this thread: for each
    // built-in label, the heap allocator and this thread's slot of it.
    struct Label
    {
        Slot* slot;
        void* allocator;
    };
    uint32_t labelGeneration;
    Label labels[kMaxLabels];
};

// The calling thread's caches; null until its first use of a cache and again
// once the thread is ending.
extern thread_local constinit ThreadCaches* t_Caches __attribute__((tls_model("initial-exec")));

// Takes a client index for an allocator (-1 when all are taken: the allocator
// then works without per-thread caches).
// `rawOffset`: the distance from the platform heap block to every block the
// client puts into its caches.
int Attach(ThreadBlockCacheClient* client, uint64_t ownerId, uint32_t rawOffset);
// Forgets the client: the calling thread's cached blocks go back to the heap
// at once; other threads free theirs when they next touch the slot or end.
void Detach(int index, uint64_t ownerId);

// Prepares the calling thread's slot for the owner (slow path of SlotFor).
Slot* AdoptSlot(int index, uint64_t ownerId);

// The calling thread's slot of the client, or null when caching is off for it
// (no client index, or the thread is ending).
inline Slot* SlotFor(int index, uint64_t ownerId)
{
    if (index < 0)
        return nullptr;
    ThreadCaches* caches = t_Caches;
    if (__builtin_expect(caches != nullptr, 1))
    {
        Slot* slot = &caches->slots[index];
        if (__builtin_expect(slot->ownerId == ownerId, 1))
            return slot;
    }
    return AdoptSlot(index, ownerId);
}

// Statistics of all live threads for the owner, summed under the registry
// lock. `epoch` is the owner's current read epoch: a slot that allocated since
// the last read reports its highest usage since then.
using Totals = ThreadBlockCacheTotals;
// Sums under the registry lock and runs `fold` (still under the lock) with the
// totals, so that statistics reads are serialised with each other and with
// threads ending.
void CollectStatistics(int index, uint64_t ownerId, const std::atomic<uint32_t>& epoch,
                       void (*fold)(void*, const Totals&), void* context);
// The epoch a client reads with; set by Attach.
void SetClientEpoch(int index, const std::atomic<uint32_t>* epoch);

inline void CountAllocation(Slot* slot, size_t size, uint32_t epoch)
{
    const int64_t used = slot->used.load(std::memory_order_relaxed) + int64_t(size);
    slot->used.store(used, std::memory_order_relaxed);
    slot->count.store(slot->count.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    if (slot->epoch.load(std::memory_order_relaxed) != epoch)
    {
        slot->highest.store(used, std::memory_order_relaxed);
        slot->epoch.store(epoch, std::memory_order_relaxed);
    }
    else if (used > slot->highest.load(std::memory_order_relaxed))
        slot->highest.store(used, std::memory_order_relaxed);
}

inline void CountDeallocation(Slot* slot, size_t size)
{
    slot->used.store(slot->used.load(std::memory_order_relaxed) - int64_t(size), std::memory_order_relaxed);
    slot->count.store(slot->count.load(std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

// Pops a cached block of the class, or null.
inline void* Pop(Slot* slot, uint32_t cls)
{
    void* block = slot->heads[cls];
    if (block)
    {
        slot->heads[cls] = *static_cast<void**>(block);
        --slot->counts[cls];
    }
    return block;
}

// Pushes a freed block; false when the class is full (the caller releases it).
inline bool Push(Slot* slot, uint32_t cls, void* block)
{
    if (slot->counts[cls] >= ClassLimit(cls))
        return false;
    *static_cast<void**>(block) = slot->heads[cls];
    slot->heads[cls] = block;
    ++slot->counts[cls];
    return true;
}
}
