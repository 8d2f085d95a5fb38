#include "Runtime/Allocator/QueueAllocator.h"

#include <new>

QueueAllocator::QueueAllocator(size_t size, MemLabelIdentifier label)
    : m_Capacity((uint32_t)((size + 3) & ~(size_t)3))
    , m_Label(label)
{
    m_Buffer = (char*)MallocWithLabel(m_Capacity, 16, label, kAllocateOptionNone,
                                      "./Runtime/Allocator/QueueAllocator.cpp", __LINE__);
}

QueueAllocator::~QueueAllocator()
{
    Reclaim(false);
    FreeWithLabel(m_Buffer, m_Label);
}

void QueueAllocator::Reclaim(bool force)
{
    while (m_Oldest && (force || m_Oldest->released.load(std::memory_order_acquire)))
    {
        if (m_Oldest == m_Newest)
        {
            m_Oldest = nullptr;
            m_Newest = nullptr;
            return;
        }
        if (m_Oldest->wrap)
            m_Oldest = (Header*)m_Buffer;
        else
            m_Oldest = (Header*)((char*)m_Oldest + m_Oldest->size);
    }
}

void* QueueAllocator::Allocate(size_t size)
{
    Reclaim(false);
    size_t need = (size + sizeof(Header) + 3) & ~(size_t)3;
    size_t offset;
    if (m_Oldest == nullptr)
    {
        if (need > m_Capacity)
            return nullptr;
        offset = 0;
    }
    else
    {
        size_t newestEnd = (size_t)((char*)m_Newest - m_Buffer) + m_Newest->size;
        size_t oldestOffset = (size_t)((char*)m_Oldest - m_Buffer);
        if ((char*)m_Newest < (char*)m_Oldest)
        {
            if (oldestOffset - newestEnd < need)
                return nullptr;
            offset = newestEnd;
        }
        else if (m_Capacity - newestEnd >= need)
        {
            offset = newestEnd;
        }
        else if (need <= oldestOffset)
        {
            offset = 0;
        }
        else
        {
            return nullptr;
        }
    }
    Header* header = new (m_Buffer + offset) Header;
    header->magic = kMagic;
    header->released.store(0, std::memory_order_relaxed);
    header->wrap = 0;
    header->size = (uint32_t)need;
    if (m_Oldest == nullptr)
        m_Oldest = header;
    else if (offset == 0)
        m_Newest->wrap = 1;
    m_Newest = header;
    return header + 1;
}

void QueueAllocator::Release(void* message)
{
    if (message)
        ((Header*)message - 1)->released.store(1, std::memory_order_release);
}

bool QueueAllocator::IsEmpty()
{
    Reclaim(false);
    return m_Oldest == nullptr;
}
