#pragma once
// Reads typed values one after another from a byte array (the bytes of a
// table asset): little-endian integers, a float, one UTF-8 character and
// fixed-width texts in the game's text encoding. The array is not copied; the
// caller keeps it alive while the reader is open.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace game {

class EndOfDataError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ByteReader {
public:
    ByteReader() = default;                 // no array: every read fails
    ByteReader(const uint8_t* data, size_t size) : m_Data(data), m_Size(data ? size : 0), m_Open(true) {}

    uint8_t ReadByte() { return Take<uint8_t>(); }
    int8_t ReadSByte() { return Take<int8_t>(); }
    int16_t ReadInt16() { return Take<int16_t>(); }
    uint16_t ReadUInt16() { return Take<uint16_t>(); }
    int32_t ReadInt32() { return Take<int32_t>(); }
    uint32_t ReadUInt32() { return Take<uint32_t>(); }
    int64_t ReadInt64() { return Take<int64_t>(); }
    float ReadSingle() { return Take<float>(); }
    // One UTF-8 encoded character (1 to 3 bytes); invalid bytes give U+FFFD.
    char16_t ReadChar();
    // `width` bytes decoded with the game's text encoding, cut at the first NUL.
    std::u16string ReadText(int32_t width);
    void Close() { m_Open = false; m_Data = nullptr; m_Size = 0; m_Pos = 0; }

    size_t Position() const { return m_Pos; }

private:
    // Checks that n bytes remain; a short read consumes what was left.
    const uint8_t* Need(size_t n);
    template <class T>
    T Take()
    {
        const uint8_t* p = Need(sizeof(T));
        T v;
        __builtin_memcpy(&v, p, sizeof(T));
        return v;
    }

    const uint8_t* m_Data = nullptr;
    size_t m_Size = 0;
    size_t m_Pos = 0;
    bool m_Open = false;
};

} // namespace game
