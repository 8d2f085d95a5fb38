#include "Game/Net/Socket/WireFrame.h"

#include "Game/Net/Socket/BytesUtil.h"

#include <cstring>
#include <new>
#include <stdexcept>

#include "Game/Core/DataUtil.h"

namespace game::net {

int32_t ReadInt32LE(const uint8_t* p)
{
    uint32_t v = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return int32_t(v);
}

void WriteInt32LE(uint8_t* p, int32_t v)
{
    uint32_t u = uint32_t(v);
    p[0] = uint8_t(u);
    p[1] = uint8_t(u >> 8);
    p[2] = uint8_t(u >> 16);
    p[3] = uint8_t(u >> 24);
}

bool PassesLengthTest(int32_t length)
{
    return ((uint32_t(length) + 5u) >> 22) <= 4u;
}

int64_t ReceivedFrameSize(int32_t length, uint8_t flags)
{
    int64_t extra = flags == 0 ? 6 : 10;
    return (int64_t(length) + extra + 7) & ~int64_t(7);
}

Bytes BuildPlainFrame(const uint8_t* payload, size_t size)
{
    size_t total = ((size + 13) / 8) * 8;
    Bytes frame(total, 0);
    WriteInt32LE(frame.data(), int32_t(total - kFrameHeaderSize));
    if (size > 0)
        std::memcpy(frame.data() + kFrameHeaderSize, payload, size);
    return frame;
}

Bytes BuildCompressedFrame(const uint8_t* payload, size_t size)
{
    Bytes body = BytesUtil::CompressWithLength(Bytes(payload, payload + size));
    size_t total = ((body.size() + 13) / 8) * 8;
    Bytes frame(total, 0);
    WriteInt32LE(frame.data(), int32_t(body.size() - 4));
    frame[5] = kCompressedFlag;
    std::memcpy(frame.data() + kFrameHeaderSize, body.data(), body.size());
    return frame;
}

Bytes BuildFrame(const Bytes& payload, bool compress)
{
    if (compress && payload.size() > kCompressThreshold)
        return BuildCompressedFrame(payload.data(), payload.size());
    return BuildPlainFrame(payload.data(), payload.size());
}

Bytes BytesUtil::CompressWithLength(const Bytes& payload)
{
    Bytes z = ZlibUtil::Compress(payload);
    Bytes body(4 + z.size());
    WriteInt32LE(body.data(), int32_t(payload.size()));
    std::memcpy(body.data() + 4, z.data(), z.size());
    return body;
}

Bytes BytesUtil::DecompressFrame(const uint8_t* frame, size_t frameSize, int32_t zlibLength)
{
    static const Bytes kFailed{0, 0};
    if (frameSize < 10 || zlibLength < 0 || size_t(zlibLength) > frameSize - 10)
        return kFailed;
    int32_t raw = ReadInt32LE(frame + 6);
    // The raw length comes from the wire: refuse anything beyond the frame
    // limit before allocating for it.
    if (raw < 0 || raw > kMaxFrameSize)
        return kFailed;
    try {
        Bytes z(frame + 10, frame + 10 + zlibLength);
        int64_t produced = raw;
        Bytes out = ZlibUtil::Uncompress(z, produced);
        if (produced != raw || out.size() != size_t(raw))
            return kFailed;
        return out;
    } catch (const ZlibError&) {
        return kFailed;
    } catch (const std::bad_alloc&) {
        return kFailed;
    }
}

Bytes BytesUtil::FramePayload(const uint8_t* frame, size_t frameSize)
{
    if (frame[5] != 0)
        return DecompressFrame(frame, frameSize, ReadInt32LE(frame));
    return Bytes(frame + kFrameHeaderSize, frame + frameSize);
}

Bytes BytesUtil::SplitFrames(const Bytes& bytes, PayloadQueue& out)
{
    if (bytes.size() < kFrameHeaderSize)
        return bytes;
    std::vector<std::pair<size_t, size_t>> cuts;
    size_t at = 0;
    while (bytes.size() - at > 5) {
        int32_t length = ReadInt32LE(bytes.data() + at);
        int64_t extra = bytes[at + 5] == 0 ? 13 : 17;
        int64_t size = ((int64_t(length) + extra) / 8) * 8;
        if (size <= 0 || int64_t(bytes.size() - at) < size)
            break;
        cuts.emplace_back(at, size_t(size));
        at += size_t(size);
    }
    for (auto [start, size] : cuts)
        out.push_back(FramePayload(bytes.data() + start, size));
    return Bytes(bytes.begin() + ptrdiff_t(at), bytes.end());
}

uint32_t BytesUtil::HighDWord(int64_t value)
{
    if (value < 0)
        throw std::overflow_error("HighDWord of a negative value");
    return uint32_t(value >> 32);
}

} // namespace game::net
