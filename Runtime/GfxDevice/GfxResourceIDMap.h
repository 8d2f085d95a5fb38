#pragma once
// Paged map from 32-bit resource ids to backend objects. Readers on any
// thread take no lock and never see the table move; pages are created under
// a light lock on the first write into their range. Capacity: ids 0..1048575.

#include <atomic>
#include <cstdint>
#include <semaphore>

class GfxResourceIDMap
{
public:
    static const uint32_t kPageCount = 1024;
    static const uint32_t kPageSize = 1024;
    static const uint32_t kMaxID = kPageCount * kPageSize - 1;

    // externallyReleased: the pages are freed by ReleasePages, not the destructor.
    explicit GfxResourceIDMap(bool externallyReleased = false);
    ~GfxResourceIDMap();
    GfxResourceIDMap(const GfxResourceIDMap&) = delete;
    GfxResourceIDMap& operator=(const GfxResourceIDMap&) = delete;

    // Null for an id never set or out of range (logged).
    void* GetResource(uint32_t id) const
    {
        if (id > kMaxID)
            return OutOfRange("GetResource", id);
        std::atomic<void*>* page = m_Pages[id >> 10].load(std::memory_order_acquire);
        return page ? page[id & (kPageSize - 1)].load(std::memory_order_relaxed) : nullptr;
    }
    // Null clears the entry. Out-of-range ids are logged and change nothing.
    void SetResource(uint32_t id, void* resource);
    std::atomic<void*>* GetOrCreatePage(uint32_t pageIndex);
    void ReleasePages();
    uint32_t GetPageCount() const;

private:
    static void* OutOfRange(const char* operation, uint32_t id);

    std::atomic<std::atomic<void*>*> m_Pages[kPageCount];
    bool m_ExternallyReleased;
    std::atomic<int32_t> m_LockCount{0};
    std::counting_semaphore<> m_LockSemaphore{0};
};

// The process-wide texture id map.
GfxResourceIDMap& GetTextureIDMap();
void SwapResourceIDs(uint32_t a, uint32_t b);
void ReleaseResourceIDMapPages();
