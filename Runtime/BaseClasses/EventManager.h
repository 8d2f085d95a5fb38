#pragma once
// Object event lists: (callback, user data) listeners that an object notifies
// with a small event code. Entries come from one process-wide pool and are
// reference counted, so a listener may remove itself or others while the list
// is being notified.
#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Utilities/MemoryPool.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> refCount;
};

static_assert(sizeof(EventEntry) == 32, "event entries are 32-byte pool elements");

// The process-wide pool of event entries ("EventManager": 32-byte elements in
// 4096-byte blocks).
class EventManager
{
public:
    EventManager();
    static EventManager& Get();

    EventEntry* AllocateEntry(ObjectEventCallback callback, void* userData);
    // Drops one reference; the entry goes back to the pool at zero.
    void Release(EventEntry* entry);
    // Releases every entry of a list.
    static void FreeList(EventEntry* first);

    size_t GetLiveEntryCount() const { return m_Live.load(); }

private:
    MemoryPool m_Pool;
    Mutex m_PoolMutex; // deletion may run on loading threads
    std::atomic<size_t> m_Live{0};
};
