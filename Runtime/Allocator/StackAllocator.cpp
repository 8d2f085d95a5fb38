#include "Runtime/Allocator/StackAllocator.h"

#include <cstdlib>
#include <cstring>

static inline int FallbackAlign(int align)
{
    return ((align - 1) | 15) + 1;
}

StackAllocator::StackAllocator(size_t size, MemLabelIdentifier fallbackLabel, const char* name)
    : BaseAllocator(name, true)
    , m_Buffer((char*)malloc(size))
    , m_Capacity(m_Buffer ? size : 0)
    , m_DesiredSize(size)
    , m_FallbackLabel(fallbackLabel)
{
    AddReservedBytes((int64_t)m_Capacity);
}

StackAllocator::~StackAllocator()
{
    free(m_Buffer);
}

void* StackAllocator::Allocate(size_t size, int align)
{
    if (void* block = TryAllocateInBuffer(size, (size_t)align))
        return block;
    BaseAllocator* fallback = GetMemoryManager().GetAllocator(m_FallbackLabel);
    return fallback ? fallback->Allocate(size, FallbackAlign(align)) : nullptr;
}

bool StackAllocator::TryDeallocate(void* ptr)
{
    if (ptr == nullptr)
        return true;
    if (!InBuffer(ptr))
    {
        if (BaseAllocator* fallback = GetMemoryManager().GetAllocator(m_FallbackLabel))
            fallback->Deallocate(ptr);
        return true;
    }
    Header* header = GetHeader(ptr);
    if (header->sizeAndFreed & 1)
        return true; // already freed: nothing to account twice
    RegisterDeallocation(header->sizeAndFreed >> 1, 0);
    header->sizeAndFreed |= 1;
    if (ptr == m_Top)
        PopFreedBlocks();
    return true;
}

void StackAllocator::Deallocate(void* ptr)
{
    TryDeallocate(ptr);
}

void* StackAllocator::Reallocate(void* ptr, size_t size, int align)
{
    if (ptr == nullptr)
        return Allocate(size, align);
    if (!InBuffer(ptr))
    {
        BaseAllocator* fallback = GetMemoryManager().GetAllocator(m_FallbackLabel);
        return fallback ? fallback->Reallocate(ptr, size, FallbackAlign(align)) : nullptr;
    }
    size_t old = BlockSize(ptr);
    uintptr_t a = (uintptr_t)align;
    uintptr_t topEndAligned = ((uintptr_t)TopEnd() + a - 1) & ~(a - 1);
    size_t room = 0;
    if (topEndAligned - (uintptr_t)m_Buffer < m_Capacity)
        room = m_Capacity - (topEndAligned - (uintptr_t)m_Buffer);
    bool aligned = ((uintptr_t)ptr & (a - 1)) == 0;
    // A lower block may only shrink in place; the top block may also grow
    // into the room after it.
    bool fits = (ptr == m_Top) ? (old + room > size) : (old >= size);
    if (aligned && fits && size < 0x80000000u)
    {
        Header* header = GetHeader(ptr);
        header->sizeAndFreed = (uint32_t)(size << 1) | (header->sizeAndFreed & 1);
        RegisterDeallocation(old, 0);
        RegisterAllocation(size, 0);
        return ptr;
    }
    void* block = Allocate(size, align);
    if (block)
    {
        memcpy(block, ptr, old < size ? old : size);
        Deallocate(ptr);
    }
    return block;
}

bool StackAllocator::OwnsBlock(const void* ptr) const
{
    return ptr != nullptr && (ptr == m_Top || (m_Top != nullptr && InBuffer(ptr)));
}

bool StackAllocator::Contains(const void* ptr) const
{
    if (OwnsBlock(ptr))
        return true;
    BaseAllocator* fallback = GetMemoryManager().GetAllocator(m_FallbackLabel);
    return fallback && fallback->Contains(ptr);
}

size_t StackAllocator::GetPtrSize(const void* ptr) const
{
    return BlockSize(ptr);
}

void StackAllocator::FrameMaintenance(bool)
{
    if (m_Top == nullptr && m_Capacity != m_DesiredSize)
    {
        char* buffer = (char*)realloc(m_Buffer, m_DesiredSize);
        if (buffer)
        {
            AddReservedBytes((int64_t)m_DesiredSize - (int64_t)m_Capacity);
            m_Buffer = buffer;
            m_Capacity = m_DesiredSize;
        }
    }
}

void StackAllocator::ReleaseAll()
{
    for (char* block = m_Top; block; block = GetHeader(block)->previous)
    {
        Header* header = GetHeader(block);
        if (!(header->sizeAndFreed & 1))
        {
            RegisterDeallocation(header->sizeAndFreed >> 1, 0);
            header->sizeAndFreed |= 1;
        }
    }
    m_Top = nullptr;
}
