#include "Runtime/GfxDevice/GfxResourceIDMap.h"

#include <cstdlib>
#include <new>

#include "Runtime/Logging/LogAssert.h"

GfxResourceIDMap::GfxResourceIDMap(bool externallyReleased) : m_ExternallyReleased(externallyReleased)
{
    for (auto& page : m_Pages)
        page.store(nullptr, std::memory_order_relaxed);
}

GfxResourceIDMap::~GfxResourceIDMap()
{
    if (!m_ExternallyReleased)
        ReleasePages();
}

void* GfxResourceIDMap::OutOfRange(const char* operation, uint32_t id)
{
    ErrorStringMsg("Resource ID out of range in %s: %u (max is %u)", operation, id, kMaxID);
    return nullptr;
}

std::atomic<void*>* GfxResourceIDMap::GetOrCreatePage(uint32_t pageIndex)
{
    if (m_LockCount.fetch_add(1, std::memory_order_acquire) > 0)
        m_LockSemaphore.acquire();
    std::atomic<void*>* page = m_Pages[pageIndex].load(std::memory_order_acquire);
    if (page == nullptr)
    {
        void* block = std::aligned_alloc(64, sizeof(std::atomic<void*>) * kPageSize);
        if (block == nullptr)
            std::abort();
        page = static_cast<std::atomic<void*>*>(block);
        for (uint32_t i = 0; i < kPageSize; ++i)
            new (&page[i]) std::atomic<void*>(nullptr);
        m_Pages[pageIndex].store(page, std::memory_order_release);
    }
    if (m_LockCount.fetch_sub(1, std::memory_order_release) > 1)
        m_LockSemaphore.release();
    return page;
}

void GfxResourceIDMap::SetResource(uint32_t id, void* resource)
{
    if (id > kMaxID)
    {
        OutOfRange("SetResource", id);
        return;
    }
    std::atomic<void*>* page = m_Pages[id >> 10].load(std::memory_order_acquire);
    if (page == nullptr)
        page = GetOrCreatePage(id >> 10);
    page[id & (kPageSize - 1)].store(resource, std::memory_order_relaxed);
}

void GfxResourceIDMap::ReleasePages()
{
    for (auto& slot : m_Pages)
    {
        std::atomic<void*>* page = slot.exchange(nullptr, std::memory_order_acq_rel);
        std::free(page);
    }
}

uint32_t GfxResourceIDMap::GetPageCount() const
{
    uint32_t count = 0;
    for (const auto& page : m_Pages)
        count += page.load(std::memory_order_acquire) != nullptr;
    return count;
}

namespace
{
// Both instances live for the process; the second has no users yet but is
// created and cleared with the first.
struct ResourceIDMaps
{
    GfxResourceIDMap textures{true};
    GfxResourceIDMap spare{true};
    ~ResourceIDMaps()
    {
        textures.ReleasePages();
        spare.ReleasePages();
    }
};
ResourceIDMaps& Maps()
{
    static ResourceIDMaps maps;
    return maps;
}
} // namespace

GfxResourceIDMap& GetTextureIDMap()
{
    return Maps().textures;
}

void SwapResourceIDs(uint32_t a, uint32_t b)
{
    GfxResourceIDMap& map = GetTextureIDMap();
    void* resourceA = map.GetResource(a);
    void* resourceB = map.GetResource(b);
    map.SetResource(a, resourceB);
    map.SetResource(b, resourceA);
}

void ReleaseResourceIDMapPages()
{
    Maps().textures.ReleasePages();
    Maps().spare.ReleasePages();
}
