#pragma once
// Byte helpers of the network code: the compressed frame body, the
// whole-array frame splitter, the game's text encoding as the messages use
// it, integer packing, address conversion and AES encryption.
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Socket/WireFrame.h"

namespace game::net {

class CryptoError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class BytesUtil {
public:
    // The payload's length (i32 little-endian) followed by its zlib data.
    static Bytes CompressWithLength(const Bytes& payload);
    // The payload of a compressed frame whose zlib data is `zlibLength` bytes:
    // exactly raw-length bytes. A negative or oversized raw length, zlib data
    // the frame does not hold, a damaged stream or one that inflates to fewer
    // bytes than announced all yield the two-zero-byte payload (message id 0,
    // a category without handler) instead of bytes passed off as a message.
    static Bytes DecompressFrame(const uint8_t* frame, size_t frameSize, int32_t zlibLength);
    // The payload of one whole frame, inflated when its flags byte is set.
    static Bytes FramePayload(const uint8_t* frame, size_t frameSize);
    // Cuts whole frames off the front of `bytes` into `out` and returns the
    // rest. Fewer than 6 bytes come back unchanged. A header announcing a
    // frame of zero bytes or less stops the cut there (the rest is returned).
    static Bytes SplitFrames(const Bytes& bytes, PayloadQueue& out);

    // The game's text encoding, through which every message text goes;
    // replaceable (by the scripts) for every later encode and decode.
    // (the codec's current encoding, so message decoders see the same one).
    static const GameTextEncoding& get_TextEncoding() { return GameTextEncoding::Current(); }
    static void set_TextEncoding(std::shared_ptr<const GameTextEncoding> encoding)
    {
        GameTextEncoding::SetCurrent(std::move(encoding));
    }
    // All bytes decoded, then cut at the first NUL character.
    static std::u16string GetString(const Bytes& bytes, const GameTextEncoding* encoding = nullptr);
    static std::u16string GetString(const uint8_t* data, size_t size, const GameTextEncoding* encoding = nullptr);
    // The text encoded, with no terminator.
    static Bytes GetBytes(std::u16string_view text, const GameTextEncoding* encoding = nullptr);

    static Bytes Compress(const Bytes& data);
    // Exactly rawLength bytes, zero where the stream produced nothing; a
    // negative raw length is an overflow error.
    static Bytes Uncompress(const Bytes& zlib, int32_t rawLength);

    // The dotted address's first four bytes, the first most significant (LE:
    // least significant). Not an address: std::invalid_argument.
    static uint32_t IpToNumber(const std::string& address);
    static uint32_t IpToNumberLE(const std::string& address);
    // Whole seconds since 1970-01-01 00:00:00 UTC.
    static uint32_t UnixSeconds();

    // AES in CBC mode with PKCS#7 padding; a key of 16, 24 or 32 bytes and a
    // 16-byte IV. Wrong sizes and bad padding raise CryptoError.
    static Bytes Encrypt(const Bytes& key, const Bytes& iv, const Bytes& data);
    static Bytes Decrypt(const Bytes& key, const Bytes& iv, const Bytes& data);

    static constexpr int32_t SizeLimit = 65536;
    static int32_t ConstantOne(const void*) { return 1; }

    static uint32_t LowDWord(uint64_t value) { return uint32_t(value); }
    // A negative value is an overflow error (std::overflow_error).
    static uint32_t HighDWord(int64_t value);
    static uint64_t MakeULong(uint32_t high, uint32_t low) { return (uint64_t(high) << 32) + low; }
    static int64_t MakeLong(int32_t high, int32_t low) { return int64_t(high) * 4294967296LL + int64_t(low); }
    static uint16_t MakeWord(uint8_t high, uint8_t low) { return uint16_t(high * 256 + low); }
    static uint32_t MakeDWord(uint16_t high, uint16_t low) { return uint32_t(high) * 65536u + low; }
};

} // namespace game::net
