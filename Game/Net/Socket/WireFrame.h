#pragma once
// The game wire frame. Every frame carries one message:
//   offset 0  i32 L (little-endian)
//   offset 4  reserved (0)
//   offset 5  flags: 0 plain, anything else compressed (the sender writes 0x80)
//   offset 6  body: the payload (plain) or a raw length followed by zlib data
// and the whole frame is zero-padded to a multiple of 8. For a plain frame L
// is the frame size minus 6; for a compressed one L is the zlib data length.
#include <cstddef>
#include <cstdint>
#include <deque>
#include <vector>

namespace game::net {

using Bytes = std::vector<uint8_t>;
using PayloadQueue = std::deque<Bytes>;

constexpr size_t kFrameHeaderSize = 6;
// Largest frame (length field plus header) a receiver accepts: 20 MiB.
constexpr int64_t kMaxFrameSize = 20 * 1024 * 1024;
// Payloads this long or shorter always go out plain.
constexpr size_t kCompressThreshold = 64;
constexpr uint8_t kCompressedFlag = 0x80;

int32_t ReadInt32LE(const uint8_t* p);
void WriteInt32LE(uint8_t* p, int32_t v);

// The receiver's test of a header's length field: L + 6 must not exceed
// 20 MiB and L must not be below -5.
bool PassesLengthTest(int32_t length);
// Size of the frame a header announces (only meaningful after the length test).
int64_t ReceivedFrameSize(int32_t length, uint8_t flags);

// Frames built for sending.
Bytes BuildPlainFrame(const uint8_t* payload, size_t size);
Bytes BuildCompressedFrame(const uint8_t* payload, size_t size);
// The frame a payload goes out as: compressed only when asked and the payload
// is longer than 64 bytes.
Bytes BuildFrame(const Bytes& payload, bool compress);


} // namespace game::net
