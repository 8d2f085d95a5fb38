#pragma once
// Object event lists: (callback, user data) listeners that an object notifies
// with a small event code. Entries come from one process-wide pool and are
// reference counted, so a listener may remove itself or others while the list
// is being notified.
#include <atomic>
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"

struct EventEntry
{
    void* userData;
    EventEntry* next;
    ObjectEventCallback callback;
    std::atomic<int32_t> refCount;
};

class EventManager
{
public:
    static EventManager& Get();

    EventEntry* AllocateEntry(ObjectEventCallback callback, void* userData);
    // Drops one reference; the entry goes back to the pool at zero.
    void Release(EventEntry* entry);
    // Releases every entry of a list.
    static void FreeList(EventEntry* first);

    size_t GetLiveEntryCount() const { return m_Live.load(); }

private:
    std::atomic<size_t> m_Live{0};
};
