#include "Runtime/Allocator/BatchAllocator.h"

#include <cstring>

BatchAllocator::BatchAllocator() = default;

BatchAllocator::~BatchAllocator()
{
    if (m_Records != m_InlineRecords)
        FreeWithLabel(m_Records, kMemTempAlloc);
}

int BatchAllocator::Allocate(uintptr_t target, int parent, size_t count, size_t elementSize, size_t alignment,
                             size_t copyLength)
{
    if (alignment == 0)
        alignment = 1;
    if (m_RecordCount == m_Capacity)
    {
        int capacity = m_Capacity * 2;
        Record* records = (Record*)MallocWithLabel(sizeof(Record) * capacity, alignof(Record), kMemTempAlloc,
                                                   kAllocateOptionNone, "./Runtime/Allocator/BatchAllocator.cpp",
                                                   __LINE__);
        memcpy(records, m_Records, sizeof(Record) * m_RecordCount);
        if (m_Records != m_InlineRecords)
            FreeWithLabel(m_Records, kMemTempAlloc);
        m_Records = records;
        m_Capacity = capacity;
    }
    size_t position = (m_TotalSize + alignment - 1) & ~(alignment - 1);
    m_TotalSize = position + count * elementSize;
    m_Records[m_RecordCount] = Record{target, parent, position, copyLength};
    if (alignment > m_LargestAlignment)
        m_LargestAlignment = alignment;
    return m_RecordCount++;
}

void BatchAllocator::AlignToCacheLine()
{
    m_TotalSize = (m_TotalSize + 63) & ~(size_t)63;
    if (m_LargestAlignment < 64)
        m_LargestAlignment = 64;
}

void* BatchAllocator::Commit(MemLabelIdentifier label)
{
    if (m_RecordCount == 0)
        return nullptr;
    char* block = (char*)MallocWithLabel(m_TotalSize, m_LargestAlignment, label, kAllocateOptionNone,
                                         "./Runtime/Allocator/BatchAllocator.cpp", __LINE__);
    for (int i = 0; i < m_RecordCount; ++i)
    {
        const Record& record = m_Records[i];
        uintptr_t slot = record.target;
        if (record.parent >= 0)
            slot += (uintptr_t)(block + m_Records[record.parent].position);
        void** pointer = (void**)slot;
        if (record.copyLength != 0 && *pointer != nullptr)
            memcpy(block + record.position, *pointer, record.copyLength);
        *pointer = block + record.position;
    }
    return block;
}
