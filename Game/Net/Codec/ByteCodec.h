#pragma once
// Readers of the game's little-endian message fields at a caller-owned
// position, array readers, byte-list appends and configuration-text number
// parsing with a default. A reader moves the position only when it succeeds,
// so after a failure it still points just after the last complete field.
// The generated message decoders read every field through these readers.
// Errors: ByteIndexError (a single byte outside the data), std::out_of_range
// (a position outside the data), std::invalid_argument (too few bytes left),
// std::overflow_error (negative count).
#include <cstdint>
#include <cstring>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Net/Codec/GameTextEncoding.h"

namespace scriptruntime {
struct Object;
}

namespace game::net {

using Bytes = std::vector<uint8_t>;
// The bytes a reader reads, in place (a byte list or a script byte array).
using ByteSpan = std::span<const uint8_t>;

// A single byte read at a position outside the data (the index error kind).
class ByteIndexError : public std::out_of_range {
public:
    using std::out_of_range::out_of_range;
};

class ByteCodec {
public:
    static uint8_t ReadByte(ByteSpan b, int32_t& pos);
    static bool ReadBool(ByteSpan b, int32_t& pos);
    static int16_t ReadInt16(ByteSpan b, int32_t& pos) { return Read<int16_t>(b, pos); }
    static uint16_t ReadUInt16(ByteSpan b, int32_t& pos) { return Read<uint16_t>(b, pos); }
    static int32_t ReadInt32(ByteSpan b, int32_t& pos) { return Read<int32_t>(b, pos); }
    static uint32_t ReadUInt32(ByteSpan b, int32_t& pos) { return Read<uint32_t>(b, pos); }
    static int64_t ReadInt64(ByteSpan b, int32_t& pos) { return Read<int64_t>(b, pos); }
    static uint64_t ReadUInt64(ByteSpan b, int32_t& pos) { return Read<uint64_t>(b, pos); }
    static float ReadFloat(ByteSpan b, int32_t& pos) { return Read<float>(b, pos); }
    static char16_t ReadChar(ByteSpan b, int32_t& pos) { return Read<char16_t>(b, pos); }
    // `length` bytes decoded as they are (no trimming).
    static std::u16string ReadString(ByteSpan b, int32_t& pos, int32_t length, const GameTextEncoding& encoding);

    static Bytes ReadBytes(ByteSpan b, int32_t& pos, int32_t count) { return ReadArray<uint8_t>(b, pos, count); }
    static std::vector<int16_t> ReadInt16Array(ByteSpan b, int32_t& pos, int32_t n) { return ReadArray<int16_t>(b, pos, n); }
    static std::vector<uint16_t> ReadUInt16Array(ByteSpan b, int32_t& pos, int32_t n) { return ReadArray<uint16_t>(b, pos, n); }
    static std::vector<int32_t> ReadInt32Array(ByteSpan b, int32_t& pos, int32_t n) { return ReadArray<int32_t>(b, pos, n); }
    static std::vector<uint32_t> ReadUInt32Array(ByteSpan b, int32_t& pos, int32_t n) { return ReadArray<uint32_t>(b, pos, n); }
    static std::vector<int64_t> ReadInt64Array(ByteSpan b, int32_t& pos, int32_t n) { return ReadArray<int64_t>(b, pos, n); }
    static std::vector<uint64_t> ReadUInt64Array(ByteSpan b, int32_t& pos, int32_t n) { return ReadArray<uint64_t>(b, pos, n); }
    static std::u16string ReadChars(ByteSpan b, int32_t& pos, int32_t n);
    static std::u16string ReadCharsByOne(ByteSpan b, int32_t& pos, int32_t n) { return ReadChars(b, pos, n); }
    // Where `count` elements of `width` bytes lie at the position, checked
    // before the caller allocates anything for them (a negative count is an
    // overflow error); moves nothing. Null for a count of 0.
    static const uint8_t* ArrayAt(ByteSpan b, int32_t pos, int32_t count, size_t width);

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
    static int32_t ParseInt(std::string_view text, int32_t fallback);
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
    // True when the text has at least one character.
    static bool IsNotEmpty(std::string_view text) { return !text.empty(); }
    // Empty, "False" or any text lower-casing to "false" is false.
    static bool ParseBool(std::string_view text);

private:
    static void Check(ByteSpan b, int32_t pos, size_t width);
    template <class T>
    static T Read(ByteSpan b, int32_t& pos)
    {
        Check(b, pos, sizeof(T));
        T v;
        std::memcpy(&v, b.data() + pos, sizeof(T)); // little-endian host
        pos += int32_t(sizeof(T));
        return v;
    }
    template <class T>
    static std::vector<T> ReadArray(ByteSpan b, int32_t& pos, int32_t count)
    {
        const uint8_t* at = ArrayAt(b, pos, count, sizeof(T));
        if (count == 0)
            return {};
        std::vector<T> out(static_cast<size_t>(count));
        std::memcpy(out.data(), at, size_t(count) * sizeof(T));
        pos += int32_t(size_t(count) * sizeof(T));
        return out;
    }
};

class MessageDecoder {
public:
    // A text[width] field: decoded with the current text encoding and cut at
    // the first NUL; the position moves by width.
    static std::u16string ReadFixedText(ByteSpan b, int32_t width, int32_t& pos);
    // The count of a counted record list (i32), checked against the bytes
    // left, each element taking at least `minElementSize` bytes, before the
    // list is made: a negative count is an overflow error, one the data cannot
    // hold an argument error. The position moves past the count only when it
    // is accepted.
    static int32_t ReadCount(ByteSpan b, int32_t& pos, size_t minElementSize);
};

} // namespace game::net
