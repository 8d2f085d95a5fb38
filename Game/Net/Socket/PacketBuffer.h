#pragma once
// A byte buffer for one direction of the stream: received bytes waiting to be
// cut into frames, or framed bytes waiting to be sent. Not locked; the owner
// serialises access.
#include <cstdint>
#include <string>

#include "Game/Net/Socket/BytesUtil.h"

namespace game::net {

class PacketBuffer {
public:
    explicit PacketBuffer(int32_t capacity);

    void Write(const uint8_t* bytes, size_t offset, size_t count);
    // Cuts every whole frame among the unread bytes into `out` (payloads, in
    // order). False, with nothing consumed or delivered, when a header fails
    // the length test: the stream cannot be resynchronised after that.
    bool TryCut(PayloadQueue& out);
    // Cuts whole frames from bytes[offset, offset+count): the bytes consumed,
    // 0 when fewer than 6 are offered, -1 on a header failing the length test.
    int64_t CutFrames(const uint8_t* bytes, size_t offset, size_t count, PayloadQueue& out) const;
    // Up to `capacity` unread bytes, taken.
    Bytes Read();
    void Compact();
    void Clear();
    void Dispose();
    // The unread bytes as text, cut at the first NUL, without taking them.
    std::u16string ToText() const;

    size_t Length() const { return m_Length; }
    size_t Unread() const { return m_Length - m_ReadPosition; }
    int32_t Capacity() const { return m_Capacity; }
    bool Disposed() const { return m_Disposed; }

private:
    Bytes m_Data;
    size_t m_Length = 0;
    size_t m_ReadPosition = 0;
    int32_t m_Capacity;
    bool m_Disposed = false;
};

} // namespace game::net
