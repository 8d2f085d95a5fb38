#include "Runtime/Allocator/PageAllocator.h"

#include <cstdio>

#include "Runtime/Allocator/CoreRuntimeLog.h"

PageAllocator::PageAllocator(const char* name, MemLabelIdentifier label)
    : m_Label(label)
    , m_Name(name)
{
}

PageAllocator::~PageAllocator()
{
    FreeAll();
}

uint32_t PageAllocator::GetPageCount() const
{
    uint32_t count = m_PageCount.load(std::memory_order_acquire);
    return count < kMaxPages ? count : kMaxPages;
}

void* PageAllocator::AllocatePage(size_t size)
{
    uint32_t index = m_PageCount.fetch_add(1, std::memory_order_acq_rel);
    if (index < kMaxPages)
    {
        void* page = MallocWithLabel(size, 64, m_Label, kAllocateOptionNone, "./Runtime/Allocator/PageAllocator.cpp",
                                     __LINE__);
        m_Pages[index] = page;
        return page;
    }
    // 268,435,456 bytes in the size formatter's form.
    CoreRuntimeLog(kCoreLogError | kCoreLogFatal, "./Runtime/Allocator/PageAllocator.cpp", __LINE__,
                   "%s Page Allocator out of memory. Maximum allowed memory: %s", m_Name, "256.0 MB");
    return nullptr;
}

void PageAllocator::FreeAll()
{
    uint32_t count = GetPageCount();
    for (uint32_t i = 0; i < count; ++i)
    {
        FreeWithLabel(m_Pages[i], m_Label);
        m_Pages[i] = nullptr;
    }
    m_PageCount.store(0, std::memory_order_release);
}

void PageAllocator::Array::Init(PageAllocator& pageAllocator)
{
    allocator = &pageAllocator;
    count = 0;
    capacity = 32768;
    data = pageAllocator.AllocatePage(32768);
}

void PageAllocator::AllocateBlock(Array& array, size_t size)
{
    array.allocator = this;
    array.count = 0;
    array.data = AllocatePage(size);
    array.capacity = (uint32_t)size;
}
