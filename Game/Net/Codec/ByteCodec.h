#pragma once
// Readers of the game's little-endian message fields at a caller-owned
// position, array readers, byte-list appends and configuration-text number
// parsing with a default. A reader moves the position only when it succeeds,
// so after a failure it still points just after the last complete field.
// Errors: std::out_of_range (index or argument out of range),
// std::invalid_argument (too few bytes left), std::overflow_error (negative
// count).
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Net/Socket/BytesUtil.h"

namespace scriptruntime {
struct Object;
}

namespace game::net {

class ByteCodec {
public:
    static uint8_t ReadByte(const Bytes& b, int32_t& pos);
    static bool ReadBool(const Bytes& b, int32_t& pos);
    static int16_t ReadInt16(const Bytes& b, int32_t& pos) { return Read<int16_t>(b, pos); }
    static uint16_t ReadUInt16(const Bytes& b, int32_t& pos) { return Read<uint16_t>(b, pos); }
    static int32_t ReadInt32(const Bytes& b, int32_t& pos) { return Read<int32_t>(b, pos); }
    static uint32_t ReadUInt32(const Bytes& b, int32_t& pos) { return Read<uint32_t>(b, pos); }
    static int64_t ReadInt64(const Bytes& b, int32_t& pos) { return Read<int64_t>(b, pos); }
    static uint64_t ReadUInt64(const Bytes& b, int32_t& pos) { return Read<uint64_t>(b, pos); }
    static float ReadFloat(const Bytes& b, int32_t& pos) { return Read<float>(b, pos); }
    static char16_t ReadChar(const Bytes& b, int32_t& pos) { return Read<char16_t>(b, pos); }
    // `length` bytes decoded as they are (no trimming).
    static std::u16string ReadString(const Bytes& b, int32_t& pos, int32_t length, const GameTextEncoding& encoding);

    static Bytes ReadBytes(const Bytes& b, int32_t& pos, int32_t count) { return ReadArray<uint8_t>(b, pos, count); }
    static std::vector<int16_t> ReadInt16Array(const Bytes& b, int32_t& pos, int32_t n) { return ReadArray<int16_t>(b, pos, n); }
    static std::vector<uint16_t> ReadUInt16Array(const Bytes& b, int32_t& pos, int32_t n) { return ReadArray<uint16_t>(b, pos, n); }
    static std::vector<int32_t> ReadInt32Array(const Bytes& b, int32_t& pos, int32_t n) { return ReadArray<int32_t>(b, pos, n); }
    static std::vector<uint32_t> ReadUInt32Array(const Bytes& b, int32_t& pos, int32_t n) { return ReadArray<uint32_t>(b, pos, n); }
    static std::vector<int64_t> ReadInt64Array(const Bytes& b, int32_t& pos, int32_t n) { return ReadArray<int64_t>(b, pos, n); }
    static std::vector<uint64_t> ReadUInt64Array(const Bytes& b, int32_t& pos, int32_t n) { return ReadArray<uint64_t>(b, pos, n); }
    static std::u16string ReadChars(const Bytes& b, int32_t& pos, int32_t n);
    static std::u16string ReadCharsByOne(const Bytes& b, int32_t& pos, int32_t n) { return ReadChars(b, pos, n); }

    // The members of any script object, in member order: with `markedOnly` a
    // message or record object writes only its marked members (lengths,
    // fixed-width texts and array counts from their markers); every other
    // object writes all of them.
    static Bytes SerializeObject(scriptruntime::Object* obj, bool markedOnly);

    static Bytes& AppendBytes(Bytes& list, const Bytes& bytes);
    static Bytes& AppendByteRange(Bytes& list, const Bytes& bytes) { return AppendBytes(list, bytes); }
    static Bytes& AppendByte(Bytes& list, uint8_t value);

    // Decimal text (blanks around it and a sign allowed) or the default; a
    // text that does not convert is logged as an error.
    static uint8_t ParseByte(std::string_view text, uint8_t fallback);
    static int16_t ParseShort(std::string_view text, int16_t fallback);
    static uint16_t ParseUShort(std::string_view text, uint16_t fallback);
    static uint32_t ParseUInt(std::string_view text, uint32_t fallback);
    static int64_t ParseLong(std::string_view text, int64_t fallback);
    static uint64_t ParseULong(std::string_view text, uint64_t fallback);
    // Decimal float text: blanks around it, a sign, digits with "," group
    // separators before the point, a fraction and an exponent are allowed. An
    // empty text gives the default; a text that does not convert is logged as
    // an error and gives the default. Out of range gives an infinity.
    static float ParseFloat(std::string_view text, float fallback);
    static std::string ParseText(std::string_view text, std::string_view fallback);
    // Empty, "False" or any text lower-casing to "false" is false.
    static bool ParseBool(std::string_view text);

private:
    static void Check(const Bytes& b, int32_t pos, size_t width);
    template <class T>
    static T Read(const Bytes& b, int32_t& pos)
    {
        Check(b, pos, sizeof(T));
        T v;
        std::memcpy(&v, b.data() + pos, sizeof(T)); // little-endian host
        pos += int32_t(sizeof(T));
        return v;
    }
    template <class T>
    static std::vector<T> ReadArray(const Bytes& b, int32_t& pos, int32_t count)
    {
        if (count < 0)
            throw std::overflow_error("negative array count");
        if (count == 0)
            return {};
        // The whole range is checked before the array is allocated.
        Check(b, pos, size_t(count) * sizeof(T));
        std::vector<T> out(static_cast<size_t>(count));
        std::memcpy(out.data(), b.data() + pos, size_t(count) * sizeof(T));
        pos += int32_t(size_t(count) * sizeof(T));
        return out;
    }
};

class MessageDecoder {
public:
    // A text[width] field: decoded with the current text encoding and cut at
    // the first NUL; the position moves by width.
    static std::u16string ReadFixedText(const Bytes& b, int32_t width, int32_t& pos);
};

} // namespace game::net
