#pragma once
// The byte-level writer and reader every message and record encoder and
// decoder uses: little-endian numbers, fixed-width texts in the game's text
// encoding, fixed arrays and counted lists. Errors are raised as script
// exceptions (argument error for an over-long text, index error for data that
// ends too soon, argument error for a list count the data cannot hold).
#include <cstdint>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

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

class WireReader {
public:
    WireReader(const uint8_t* data, size_t size, int32_t position) : m_Data(data), m_Size(size), m_Pos(position) {}
    int32_t Position() const { return m_Pos; }
    size_t Remaining() const { return m_Pos < 0 || size_t(m_Pos) > m_Size ? 0 : m_Size - size_t(m_Pos); }
    void Skip(int32_t n) { Need(size_t(n)); m_Pos += n; }

    template <class T>
    T Get()
    {
        Need(sizeof(T));
        T v;
        if constexpr (std::is_same_v<T, bool>) {
            v = m_Data[m_Pos] != 0;
        } else {
            std::memcpy(&v, m_Data + m_Pos, sizeof(T));
        }
        m_Pos += int32_t(sizeof(T));
        return v;
    }
    // `width` bytes decoded with the game's text encoding, cut at the first NUL.
    sr::String* GetText(int32_t width);
    template <class T>
    sr::Array* GetArray(int32_t count)
    {
        Need(size_t(count) * sizeof(T));
        sr::Array* a = sr::NewArray(PrimitiveClassOf<T>(), uintptr_t(count));
        if (count > 0)
            std::memcpy(sr::ArrayElements(a), m_Data + m_Pos, size_t(count) * sizeof(T));
        m_Pos += int32_t(size_t(count) * sizeof(T));
        return a;
    }
    // A list count, checked against the bytes left (each element at least
    // `minElementSize` bytes) before anything is allocated for it.
    int32_t GetCount(size_t minElementSize);

private:
    void Need(size_t n) const
    {
        if (m_Pos < 0 || size_t(m_Pos) > m_Size || m_Size - size_t(m_Pos) < n)
            RaiseCodecError("IndexOutOfRangeException", "message data ends before the field it should hold");
    }

    const uint8_t* m_Data;
    size_t m_Size;
    int32_t m_Pos;
};

// Cuts a decoded text at its first NUL character.
std::u16string_view CutAtNul(std::u16string_view text);

} // namespace game::net
