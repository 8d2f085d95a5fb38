#pragma once
// Per-thread scratch memory ("TempAlloc"): one buffer handed out front to back.
// A 16-byte header in front of every block links it to the previous top block
// and holds (requested size x 2) plus the freed bit. What does not fit goes to
// the fallback label, so "TempAlloc" never fails while the heap has memory.
// Touched only by its own thread.
#include "Runtime/Allocator/BaseAllocator.h"
#include "Runtime/Allocator/MemoryManager.h"

class StackAllocator : public BaseAllocator
{
public:
    StackAllocator(size_t size, MemLabelIdentifier fallbackLabel, const char* name);
    ~StackAllocator() override;

    void* Allocate(size_t size, int align) override;
    void* Reallocate(void* ptr, size_t size, int align) override;
    void Deallocate(void* ptr) override;
    bool TryDeallocate(void* ptr) override;
    bool Contains(const void* ptr) const override;
    size_t GetPtrSize(const void* ptr) const override;
    void FrameMaintenance(bool cleanup) override;
    // One header per live block (not counted block by block).
    size_t GetBookkeepingMemorySize() const override { return (size_t)GetNumberOfAllocations() * sizeof(Header); }

    // The bump of Allocate, inlined into the memory manager's entry point:
    // null when the block does not fit (Allocate then forwards it to the
    // fallback label). `align` is a power of two of at least 16.
    void* TryAllocateInBuffer(size_t size, size_t align)
    {
        char* start = TopEnd();
        char* aligned = (char*)(((uintptr_t)start + align - 1) & ~(uintptr_t)(align - 1));
        const size_t used = (size_t)(aligned - m_Buffer);
        // The header keeps the size in 31 bits; larger blocks go to the fallback.
        if (used >= m_Capacity || size >= 0x80000000u)
            return nullptr;
        const size_t headerSpace = (align - 1 + sizeof(Header)) & ~(align - 1);
        const size_t need = (size + align - 1 + headerSpace) & ~(align - 1);
        if (m_Capacity - used < need)
            return nullptr;
        char* block = aligned + headerSpace;
        Header* header = GetHeader(block);
        header->previous = m_Top;
        header->sizeAndFreed = (uint32_t)(size << 1);
        m_Top = block;
        RegisterAllocationSingleOwner(size, 0);
        return block;
    }
    // Frees the top block (the common, nested case); false for any other pointer.
    bool TryDeallocateTop(void* ptr)
    {
        if (ptr != m_Top || ptr == nullptr)
            return false;
        Header* header = GetHeader(ptr);
        RegisterDeallocationSingleOwner(header->sizeAndFreed >> 1, 0);
        header->sizeAndFreed |= 1;
        PopFreedBlocks();
        return true;
    }

    // Accounts every live block as freed and empties the stack.
    void ReleaseAll();

    // True when ptr is the top block or lies in the buffer of a non-empty stack.
    bool OwnsBlock(const void* ptr) const;
    bool InBuffer(const void* ptr) const { return (const char*)ptr >= m_Buffer && (const char*)ptr < m_Buffer + m_Capacity; }
    MemLabelIdentifier GetFallbackLabel() const { return m_FallbackLabel; }
    char* GetBuffer() const { return m_Buffer; }
    size_t GetCapacity() const { return m_Capacity; }
    void* GetTop() const { return m_Top; }

    struct Header
    {
        char* previous;
        uint32_t sizeAndFreed;
        uint32_t unused;
    };
    static Header* GetHeader(const void* block) { return (Header*)((char*)block - sizeof(Header)); }
    static size_t BlockSize(const void* block) { return GetHeader(block)->sizeAndFreed >> 1; }

private:
    char* TopEnd() const { return m_Top ? m_Top + BlockSize(m_Top) : m_Buffer; }
    void PopFreedBlocks()
    {
        while (m_Top && (GetHeader(m_Top)->sizeAndFreed & 1))
            m_Top = GetHeader(m_Top)->previous;
    }

    char* m_Buffer;
    size_t m_Capacity;
    size_t m_DesiredSize;
    MemLabelIdentifier m_FallbackLabel;
    char* m_Top = nullptr;
};
