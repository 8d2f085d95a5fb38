#pragma once
// Names the bytes of a streamed resource (audio clip data, texture mips):
// a file path with an offset and a size.

#include <cstdint>

#include "Runtime/Core/Containers/String.h"

struct StreamedResource
{
    core::string m_Source{ kMemFile };
    uint64_t m_Offset = 0;
    uint64_t m_Size = 0;

    // Serialized in this order: "m_Source", "m_Offset", "m_Size".
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(m_Source, "m_Source");
        transfer.Transfer(m_Offset, "m_Offset");
        transfer.Transfer(m_Size, "m_Size");
    }

    bool operator==(const StreamedResource& o) const
    {
        return m_Source == o.m_Source && m_Offset == o.m_Offset && m_Size == o.m_Size;
    }
    bool operator!=(const StreamedResource& o) const { return !(*this == o); }
};
