#pragma once
// A plain byte buffer with a growth step, 64-byte aligned, for recording
// structures such as command buffers (256 initial bytes, step 8,192).
#include <cstddef>
#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"

class GrowableBuffer
{
public:
    GrowableBuffer(MemLabelIdentifier label, size_t initialCapacity, size_t growthStep, uint32_t flag = 0);
    GrowableBuffer(const GrowableBuffer& other);
    GrowableBuffer& operator=(const GrowableBuffer&) = delete;
    ~GrowableBuffer();

    // Appends bytes, growing by whole growth steps as needed.
    void Append(const void* data, size_t size);
    // Makes room for `size` more bytes and returns where they go.
    uint8_t* Reserve(size_t size);
    void Clear() { m_Size = 0; }

    uint8_t* GetData() { return m_Data; }
    const uint8_t* GetData() const { return m_Data; }
    size_t GetSize() const { return m_Size; }
    size_t GetCapacity() const { return m_Capacity; }
    size_t GetGrowthStep() const { return m_GrowthStep; }
    MemLabelIdentifier GetLabel() const { return m_Label; }
    uint32_t GetFlag() const { return m_Flag; }

private:
    void Grow(size_t needed);

    MemLabelIdentifier m_Label;
    uint8_t* m_Data;
    size_t m_Capacity;
    size_t m_Size;
    size_t m_GrowthStep;
    uint32_t m_Flag;
};
