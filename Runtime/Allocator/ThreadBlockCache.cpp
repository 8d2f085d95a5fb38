#include "Runtime/Allocator/ThreadBlockCache.h"

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>

namespace ThreadBlockCache
{
thread_local constinit ThreadCaches* t_Caches __attribute__((tls_model("initial-exec"))) = nullptr;

namespace
{
// 0: no caches yet, 1: caches made and registered, 2: thread ending (no caching).
thread_local constinit uint8_t t_State __attribute__((tls_model("initial-exec"))) = 0;
}

namespace
{
struct ClientEntry
{
    ThreadBlockCacheClient* client;
    uint64_t ownerId;
    uint32_t rawOffset;
    const std::atomic<uint32_t>* epoch;
};

// Guards the client table, the list of threads and every slot's owner change.
constinit std::mutex s_Mutex;
ClientEntry s_Clients[kMaxClients] = {};
ThreadCaches* s_Threads = nullptr;

void ThreadEnding();

// Gives the thread's caches back when the thread ends. Constructed on the
// thread's first use of a cache; frees made after it ran are not cached.
struct ThreadEndHook
{
    volatile int touched = 0;
    ~ThreadEndHook() { ThreadEnding(); }
};
thread_local ThreadEndHook t_EndHook;

// Empties a slot: blocks of a live client go back through it, blocks of a
// client that no longer exists straight to the platform heap.
void EmptySlot(Slot& slot, ThreadBlockCacheClient* liveClient)
{
    for (uint32_t cls = 0; cls < kClassCount; ++cls)
    {
        void* block = slot.heads[cls];
        while (block)
        {
            void* next = *static_cast<void**>(block);
            if (liveClient)
                liveClient->ReleaseCachedBlock(block);
            else
                free(static_cast<char*>(block) - slot.rawOffset);
            block = next;
        }
        slot.heads[cls] = nullptr;
        slot.counts[cls] = 0;
    }
    slot.ownerId = 0;
    slot.used.store(0, std::memory_order_relaxed);
    slot.count.store(0, std::memory_order_relaxed);
    slot.highest.store(0, std::memory_order_relaxed);
}

ThreadBlockCacheClient* LiveClientOf(int index, const Slot& slot)
{
    return s_Clients[index].ownerId == slot.ownerId ? s_Clients[index].client : nullptr;
}

Totals SumLocked(int index, uint64_t ownerId, uint32_t epoch)
{
    Totals totals;
    for (ThreadCaches* caches = s_Threads; caches; caches = caches->next)
    {
        const Slot& slot = caches->slots[index];
        if (slot.ownerId != ownerId)
            continue;
        const int64_t used = slot.used.load(std::memory_order_relaxed);
        totals.used += used;
        totals.count += slot.count.load(std::memory_order_relaxed);
        if (slot.epoch.load(std::memory_order_relaxed) == epoch)
        {
            const int64_t rise = slot.highest.load(std::memory_order_relaxed) - used;
            if (rise > totals.largestRise)
                totals.largestRise = rise;
        }
    }
    return totals;
}

void ThreadEnding()
{
    ThreadCaches* caches = t_Caches;
    t_State = 2;
    if (caches == nullptr)
        return;
    {
        std::lock_guard<std::mutex> lock(s_Mutex);
        for (int i = 0; i < kMaxClients; ++i)
        {
            Slot& slot = caches->slots[i];
            if (slot.ownerId == 0)
                continue;
            ThreadBlockCacheClient* client = LiveClientOf(i, slot);
            if (client)
            {
                const std::atomic<uint32_t>* epoch = s_Clients[i].epoch;
                const Totals totals =
                    SumLocked(i, slot.ownerId, epoch ? epoch->load(std::memory_order_relaxed) : 0);
                client->RetireThreadStatistics(slot.used.load(std::memory_order_relaxed),
                                               slot.count.load(std::memory_order_relaxed), totals);
            }
            EmptySlot(slot, client);
        }
        if (caches->previous)
            caches->previous->next = caches->next;
        else
            s_Threads = caches->next;
        if (caches->next)
            caches->next->previous = caches->previous;
        t_Caches = nullptr;
    }
    caches->~ThreadCaches();
    free(caches);
}
}

int Attach(ThreadBlockCacheClient* client, uint64_t ownerId, uint32_t rawOffset)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    for (int i = 0; i < kMaxClients; ++i)
    {
        if (s_Clients[i].client == nullptr)
        {
            s_Clients[i] = ClientEntry{client, ownerId, rawOffset, nullptr};
            return i;
        }
    }
    return -1;
}

void Detach(int index, uint64_t ownerId)
{
    if (index < 0)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    if (s_Clients[index].ownerId != ownerId)
        return;
    if (ThreadCaches* caches = t_Caches)
    {
        Slot& own = caches->slots[index];
        if (own.ownerId == ownerId)
            EmptySlot(own, s_Clients[index].client);
    }
    s_Clients[index] = ClientEntry{};
}

void SetClientEpoch(int index, const std::atomic<uint32_t>* epoch)
{
    if (index < 0)
        return;
    std::lock_guard<std::mutex> lock(s_Mutex);
    s_Clients[index].epoch = epoch;
}

Slot* AdoptSlot(int index, uint64_t ownerId)
{
    if (t_State == 2)
        return nullptr;
    ThreadCaches* caches = t_Caches;
    if (caches == nullptr)
    {
        // The platform heap directly: the caches serve the allocators.
        void* memory = calloc(1, sizeof(ThreadCaches));
        if (memory == nullptr)
            return nullptr;
        caches = new (memory) ThreadCaches();
        t_EndHook.touched = 1;
        std::lock_guard<std::mutex> lock(s_Mutex);
        caches->previous = nullptr;
        caches->next = s_Threads;
        if (s_Threads)
            s_Threads->previous = caches;
        s_Threads = caches;
        t_Caches = caches;
        t_State = 1;
    }
    std::lock_guard<std::mutex> lock(s_Mutex);
    Slot& slot = caches->slots[index];
    // A slot left by an allocator that no longer exists.
    if (slot.ownerId != 0)
        EmptySlot(slot, LiveClientOf(index, slot));
    if (s_Clients[index].ownerId != ownerId)
        return nullptr;
    slot.rawOffset = s_Clients[index].rawOffset;
    slot.epoch.store(~0u, std::memory_order_relaxed);
    slot.ownerId = ownerId;
    return &slot;
}

void CollectStatistics(int index, uint64_t ownerId, const std::atomic<uint32_t>& currentEpoch,
                       void (*fold)(void*, const Totals&), void* context)
{
    std::lock_guard<std::mutex> lock(s_Mutex);
    Totals totals;
    if (index >= 0)
        totals = SumLocked(index, ownerId, currentEpoch.load(std::memory_order_relaxed));
    fold(context, totals);
}
}
