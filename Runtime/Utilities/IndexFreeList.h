#pragma once
// Versioned index free list: hands out indices (low 24 bits) with an 8-bit
// version (high bits) that changes every time an index is reused. Index 0 is
// never handed out.

#include <cstdint>

#include "Runtime/Utilities/dynamic_array.h"

class IndexFreeList
{
public:
    explicit IndexFreeList(MemLabelIdentifier label = kMemUtility) : m_Entries(label), m_FreeHead(1)
    {
        m_Entries.push_back(0xFFFFFFu);
    }

    // index | (version << 24)
    uint32_t Allocate()
    {
        if (m_FreeHead == m_Entries.size())
            m_Entries.push_back(uint32_t(m_Entries.size() + 1));
        uint32_t index = m_FreeHead;
        uint32_t entry = m_Entries[index];
        m_FreeHead = entry & 0xFFFFFFu;
        uint32_t version = ((entry >> 24) + 1) & 0xFFu;
        m_Entries[index] = index | (version << 24);
        return index | (version << 24);
    }
    uint32_t AllocateIndex() { return Allocate() & 0xFFFFFFu; }

    void Free(uint32_t handle)
    {
        uint32_t index = handle & 0xFFFFFFu;
        m_Entries[index] = (m_Entries[index] & 0xFF000000u) | m_FreeHead;
        m_FreeHead = index;
    }

    size_t GetEntryCount() const { return m_Entries.size(); }

private:
    dynamic_array<uint32_t> m_Entries;
    uint32_t m_FreeHead;
};
