#pragma once
// The byte-level writer every message and record encoder uses (little-endian
// numbers, fixed-width texts in the game's text encoding, fixed arrays and
// counted lists) and the script-side forms of the byte codec's reads, which
// the decoders use. Errors are raised as script exceptions: an argument error
// for an over-long text; the byte codec's read errors keep their kinds
// (index, argument-out-of-range, argument and overflow errors).
#include <cstdint>
#include <cstring>
#include <exception>
#include <string>
#include <type_traits>
#include <vector>

#include "Game/Net/Codec/ByteCodec.h"
#include "Platform/ScriptRuntime/ScriptRuntime.h"

namespace game::net {

namespace sr = scriptruntime;

[[noreturn]] void RaiseCodecError(const char* exceptionName, const std::string& message);

// The script class of a primitive element type.
template <class T>
sr::Class* PrimitiveClassOf()
{
    if constexpr (std::is_same_v<T, bool>) return sr::PrimitiveClass(sr::ElementType::Boolean);
    else if constexpr (std::is_same_v<T, uint8_t>) return sr::PrimitiveClass(sr::ElementType::U1);
    else if constexpr (std::is_same_v<T, int8_t>) return sr::PrimitiveClass(sr::ElementType::I1);
    else if constexpr (std::is_same_v<T, int16_t>) return sr::PrimitiveClass(sr::ElementType::I2);
    else if constexpr (std::is_same_v<T, uint16_t>) return sr::PrimitiveClass(sr::ElementType::U2);
    else if constexpr (std::is_same_v<T, int32_t>) return sr::PrimitiveClass(sr::ElementType::I4);
    else if constexpr (std::is_same_v<T, uint32_t>) return sr::PrimitiveClass(sr::ElementType::U4);
    else if constexpr (std::is_same_v<T, int64_t>) return sr::PrimitiveClass(sr::ElementType::I8);
    else if constexpr (std::is_same_v<T, uint64_t>) return sr::PrimitiveClass(sr::ElementType::U8);
    else if constexpr (std::is_same_v<T, float>) return sr::PrimitiveClass(sr::ElementType::R4);
    else static_assert(sizeof(T) == 0, "not a wire number");
}

inline int32_t ArrayLength(const sr::Array* a) { return a ? int32_t(a->maxLength) : 0; }
template <class T>
T* ArrayData(sr::Array* a) { return static_cast<T*>(sr::ArrayElements(a)); }

// Texts: the empty text that encoders store into a missing text field.
sr::String* EmptyText();

class WireWriter {
public:
    explicit WireWriter(std::vector<uint8_t>& out) : m_Out(out) {}
    void Reserve(size_t n) { m_Out.reserve(m_Out.size() + n); }

    template <class T>
    void Put(T value)
    {
        if constexpr (std::is_same_v<T, bool>) {
            m_Out.push_back(value ? 1 : 0);
        } else {
            size_t at = m_Out.size();
            m_Out.resize(at + sizeof(T));
            std::memcpy(m_Out.data() + at, &value, sizeof(T)); // little-endian host
        }
    }
    // The text encoded, copied to the start of an N-byte zero-filled field;
    // an encoding longer than N raises an argument error.
    void PutText(const sr::String* text, int32_t width);
    // Every element the array holds (a present array is written whole).
    template <class T>
    void PutArray(sr::Array* a)
    {
        int32_t n = ArrayLength(a);
        if (n == 0)
            return;
        const T* p = ArrayData<T>(a);
        if constexpr (sizeof(T) == 1) {
            const auto* b = reinterpret_cast<const uint8_t*>(p);
            m_Out.insert(m_Out.end(), b, b + n);
        } else {
            for (int32_t i = 0; i < n; ++i)
                Put<T>(p[i]);
        }
    }
    std::vector<uint8_t>& Bytes() { return m_Out; }

private:
    std::vector<uint8_t>& m_Out;
};

// Raises the script exception of the same kind as a byte codec read error
// (anything else passes on unchanged). Called inside a catch block.
[[noreturn]] void RaiseReadError();

// Runs a read through the byte codec, its errors becoming script exceptions.
template <class F>
decltype(auto) ScriptRead(F&& read)
{
    try {
        return read();
    } catch (const sr::ManagedException&) {
        throw;
    } catch (const std::exception&) {
        RaiseReadError();
    }
}

// One number through the byte codec reader of its type.
template <class T>
T ReadNumber(ByteSpan b, int32_t& pos)
{
    if constexpr (std::is_same_v<T, bool>) return ByteCodec::ReadBool(b, pos);
    else if constexpr (std::is_same_v<T, uint8_t>) return ByteCodec::ReadByte(b, pos);
    else if constexpr (std::is_same_v<T, int8_t>) return int8_t(ByteCodec::ReadByte(b, pos));
    else if constexpr (std::is_same_v<T, int16_t>) return ByteCodec::ReadInt16(b, pos);
    else if constexpr (std::is_same_v<T, uint16_t>) return ByteCodec::ReadUInt16(b, pos);
    else if constexpr (std::is_same_v<T, int32_t>) return ByteCodec::ReadInt32(b, pos);
    else if constexpr (std::is_same_v<T, uint32_t>) return ByteCodec::ReadUInt32(b, pos);
    else if constexpr (std::is_same_v<T, int64_t>) return ByteCodec::ReadInt64(b, pos);
    else if constexpr (std::is_same_v<T, uint64_t>) return ByteCodec::ReadUInt64(b, pos);
    else if constexpr (std::is_same_v<T, float>) return ByteCodec::ReadFloat(b, pos);
    else static_assert(sizeof(T) == 0, "not a wire number");
}

// A text[width] field as a script text (MessageDecoder::ReadFixedText).
sr::String* ReadTextField(ByteSpan b, int32_t& pos, int32_t width);

// A fixed or counted number array read into a new script array; the count is
// checked against the bytes left before the array is made.
template <class T>
sr::Array* ReadNumberArray(ByteSpan b, int32_t& pos, int32_t count)
{
    const uint8_t* at = ByteCodec::ArrayAt(b, pos, count, sizeof(T));
    sr::Array* a = sr::NewArray(PrimitiveClassOf<T>(), uintptr_t(count));
    if (count > 0) {
        std::memcpy(sr::ArrayElements(a), at, size_t(count) * sizeof(T));
        pos += int32_t(size_t(count) * sizeof(T));
    }
    return a;
}

// Cuts a decoded text at its first NUL character.
std::u16string_view CutAtNul(std::u16string_view text);

} // namespace game::net
