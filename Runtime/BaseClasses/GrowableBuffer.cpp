#include "Runtime/BaseClasses/GrowableBuffer.h"

#include <cstring>

GrowableBuffer::GrowableBuffer(MemLabelIdentifier label, size_t initialCapacity, size_t growthStep, uint32_t flag)
    : m_Label(label), m_Data(nullptr), m_Capacity(initialCapacity), m_Size(0), m_GrowthStep(growthStep ? growthStep : 1),
      m_Flag(flag)
{
    if (m_Capacity)
        m_Data = static_cast<uint8_t*>(MallocWithLabel(m_Capacity, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
}

GrowableBuffer::GrowableBuffer(const GrowableBuffer& other)
    : m_Label(other.m_Label), m_Data(nullptr), m_Capacity(other.m_Capacity), m_Size(other.m_Size),
      m_GrowthStep(other.m_GrowthStep), m_Flag(other.m_Flag)
{
    if (m_Capacity)
    {
        m_Data = static_cast<uint8_t*>(MallocWithLabel(m_Capacity, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
        if (m_Size)
            std::memcpy(m_Data, other.m_Data, m_Size);
    }
}

GrowableBuffer::~GrowableBuffer()
{
    if (m_Data)
        FreeWithLabel(m_Data, m_Label);
}

void GrowableBuffer::Grow(size_t needed)
{
    size_t capacity = m_Capacity;
    while (capacity < needed)
        capacity += m_GrowthStep;
    m_Data = static_cast<uint8_t*>(ReallocWithLabel(m_Data, capacity, 64, m_Label, kAllocateOptionNone, __FILE__, __LINE__));
    m_Capacity = capacity;
}

uint8_t* GrowableBuffer::Reserve(size_t size)
{
    if (m_Size + size > m_Capacity)
        Grow(m_Size + size);
    uint8_t* p = m_Data + m_Size;
    m_Size += size;
    return p;
}

void GrowableBuffer::Append(const void* data, size_t size)
{
    if (size == 0)
        return;
    std::memcpy(Reserve(size), data, size);
}
