#pragma once
// Fixed-size elements carved from large blocks, with a free list threaded
// through the free elements. Elements are never returned to the system one by
// one; the blocks go when the pool does. Not locked.
#include <cstddef>
#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class MemoryPool
{
public:
    MemoryPool(MemLabelIdentifier label, const char* name, int elementSize, int blockSize, int alignment = 16);
    ~MemoryPool();
    MemoryPool(const MemoryPool&) = delete;
    MemoryPool& operator=(const MemoryPool&) = delete;

    void* Allocate();
    // Null (with an error) when size is above the element size.
    void* Allocate(size_t size);
    void Deallocate(void* element);

    void SetAllowGrowth(bool allow) { m_AllowGrowth = allow; }
    uint32_t GetElementSize() const { return m_ElementSize; }
    uint32_t GetBlockSize() const { return m_BlockSize; }
    uint32_t GetElementsPerBlock() const { return m_ElementsPerBlock; }
    size_t GetBlockCount() const { return m_Blocks.size(); }
    const char* GetName() const { return m_Name; }

private:
    void AllocateBlock();

    const char* m_Name;
    uint32_t m_ElementSize;
    uint32_t m_BlockSize;
    uint32_t m_ElementsPerBlock;
    bool m_AllowGrowth = true;
    dynamic_array<void*> m_Blocks;
    void* m_FreeHead = nullptr;
    uint32_t m_Alignment;
    MemLabelIdentifier m_Label;
};

// Records a pool in the global list of pools (reports).
void RegisterMemoryPool(MemoryPool* pool);
size_t GetRegisteredMemoryPoolCount();
