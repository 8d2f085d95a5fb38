#include "Game/Net/Socket/PacketBuffer.h"

#include <algorithm>
#include <cstring>

namespace game::net {

PacketBuffer::PacketBuffer(int32_t capacity) : m_Data(size_t(std::max(capacity, 1))), m_Capacity(std::max(capacity, 1)) {}

void PacketBuffer::Write(const uint8_t* bytes, size_t offset, size_t count)
{
    if (m_Disposed || count == 0)
        return;
    Compact();
    if (m_Data.size() - m_Length < count) {
        // Grow geometrically so a large frame arriving in small reads is
        // copied an amortised constant number of times.
        size_t want = std::max(m_Length + count, m_Data.size() * 2);
        m_Data.resize(want);
    }
    std::memcpy(m_Data.data() + m_Length, bytes + offset, count);
    m_Length += count;
}

bool PacketBuffer::TryCut(PayloadQueue& out)
{
    if (m_Disposed)
        return false;
    int64_t used = CutFrames(m_Data.data(), m_ReadPosition, m_Length - m_ReadPosition, out);
    if (used < 0)
        return false;
    m_ReadPosition += size_t(used);
    Compact();
    return true;
}

int64_t PacketBuffer::CutFrames(const uint8_t* bytes, size_t offset, size_t count, PayloadQueue& out) const
{
    if (bytes == nullptr || count < kFrameHeaderSize)
        return 0;
    const uint8_t* p = bytes + offset;
    std::vector<std::pair<size_t, size_t>> cuts;
    size_t at = 0;
    while (count - at >= kFrameHeaderSize) {
        int32_t length = ReadInt32LE(p + at);
        if (!PassesLengthTest(length))
            return -1;
        size_t size = size_t(ReceivedFrameSize(length, p[at + 5]));
        if (count - at < size)
            break;
        cuts.emplace_back(at, size);
        at += size;
    }
    for (auto [start, size] : cuts)
        out.push_back(BytesUtil::FramePayload(p + start, size));
    return int64_t(at);
}

Bytes PacketBuffer::Read()
{
    if (m_Disposed)
        return {};
    size_t n = std::min(m_Length - m_ReadPosition, size_t(m_Capacity));
    Bytes chunk(m_Data.begin() + ptrdiff_t(m_ReadPosition), m_Data.begin() + ptrdiff_t(m_ReadPosition + n));
    m_ReadPosition += n;
    Compact();
    return chunk;
}

void PacketBuffer::Compact()
{
    if (m_Disposed || m_ReadPosition == 0 || m_ReadPosition > m_Length)
        return;
    std::memmove(m_Data.data(), m_Data.data() + m_ReadPosition, m_Length - m_ReadPosition);
    m_Length -= m_ReadPosition;
    m_ReadPosition = 0;
}

void PacketBuffer::Clear()
{
    m_Length = 0;
    m_ReadPosition = 0;
}

void PacketBuffer::Dispose()
{
    Bytes().swap(m_Data);
    m_Length = m_ReadPosition = 0;
    m_Disposed = true;
}

std::u16string PacketBuffer::ToText() const
{
    if (m_Disposed)
        return {};
    return BytesUtil::GetString(m_Data.data() + m_ReadPosition, m_Length - m_ReadPosition);
}

} // namespace game::net
