#include "Runtime/Serialize/TransferFunctions/StreamedBinaryRead.h"

#include <vector>

#include "Runtime/Logging/LogAssert.h"

bool BinaryReadTransfer::CheckCount(uint32_t count, size_t minElementSize)
{
    if (m_Cache.IsOutOfBounds())
        return false;
    const size_t left = m_Cache.GetBytesLeft();
    if (uint64_t(count) * minElementSize <= left)
        return true;
    ErrorStringMsg("Serialized count %u does not fit in the %zu bytes left of '%s'", count, left,
                   m_Cache.GetSource() ? m_Cache.GetSource()->GetDisplayPath().c_str() : "");
    // Treat the rest of the stream as corrupt: later reads deliver zeros.
    uint8_t sink[8];
    m_Cache.Skip(left);
    m_Cache.Read(sink, 1);
    return false;
}

void BinaryReadTransfer::TransferStringData(core::string& data)
{
    uint32_t size = 0;
    m_Cache.Read(size);
    if (!CheckCount(size, 1))
    {
        data.clear();
        return;
    }
    data.resize(size);
    if (size)
        m_Cache.ReadLarge(data.data(), size);
    m_Cache.Align();
}

void BinaryReadTransfer::ReadTypelessBytes(uint32_t count, void* destination)
{
    if (count == 0)
        return;
    if (!CheckCount(count, 1))
        return;
    if (destination != nullptr)
        m_Cache.ReadLarge(destination, count);
    else
        m_Cache.Skip(count);
    m_Cache.Align();
}
