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
    void PopFreedBlocks();

    char* m_Buffer;
    size_t m_Capacity;
    size_t m_DesiredSize;
    MemLabelIdentifier m_FallbackLabel;
    char* m_Top = nullptr;
};
