#include "Runtime/Utilities/TextUtil.h"

#include <cstring>

namespace
{
const char* const kTextUtilFile = "./Runtime/Utilities/TextUtil.cpp";
}

void ConvertUTF8toUTF16(const char* bytes, size_t length, uint16_t* output, size_t& outCount)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(bytes);
    const unsigned char* end = p + length;
    size_t n = 0;
    while (p < end)
    {
        uint32_t c = *p++;
        int extra = 0;
        uint32_t minimum = 0;
        if (c < 0x80)
            extra = 0;
        else if ((c & 0xE0) == 0xC0)
        {
            extra = 1;
            c &= 0x1F;
            minimum = 0x80;
        }
        else if ((c & 0xF0) == 0xE0)
        {
            extra = 2;
            c &= 0x0F;
            minimum = 0x800;
        }
        else if ((c & 0xF8) == 0xF0)
        {
            extra = 3;
            c &= 0x07;
            minimum = 0x10000;
        }
        else
        {
            output[n++] = 0xFFFD;
            continue;
        }
        bool valid = true;
        for (int i = 0; i < extra; ++i)
        {
            if (p >= end || (*p & 0xC0) != 0x80)
            {
                valid = false;
                break;
            }
            c = (c << 6) | (*p++ & 0x3F);
        }
        if (!valid || c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        {
            output[n++] = 0xFFFD;
            continue;
        }
        if (c >= 0x10000)
        {
            c -= 0x10000;
            output[n++] = uint16_t(0xD800 + (c >> 10));
            output[n++] = uint16_t(0xDC00 + (c & 0x3FF));
        }
        else
            output[n++] = uint16_t(c);
    }
    outCount = n;
}

UTF16String::UTF16String(MemLabelIdentifier label) : m_Text(nullptr), m_Length(0), m_Owns(0), m_Label(label) {}

UTF16String::UTF16String(const char* utf8, MemLabelIdentifier label) : UTF16String(label)
{
    Assign(utf8, utf8 ? std::strlen(utf8) : 0);
}

UTF16String::UTF16String(const UTF16String& other, MemLabelIdentifier label) : UTF16String(label)
{
    CopyFrom(other.m_Text, other.m_Length);
}

UTF16String::UTF16String(const UTF16String& other) : UTF16String(other, other.m_Label) {}

UTF16String::~UTF16String()
{
    Release();
}

UTF16String& UTF16String::operator=(const UTF16String& other)
{
    if (this != &other)
    {
        Release();
        CopyFrom(other.m_Text, other.m_Length);
    }
    return *this;
}

void UTF16String::Release()
{
    if (m_Owns && m_Text)
        FreeWithLabel(m_Text, m_Label);
    m_Text = nullptr;
    m_Length = 0;
    m_Owns = 0;
}

void UTF16String::CopyFrom(const uint16_t* characters, int length)
{
    if (!characters || length <= 0)
        return;
    m_Text = static_cast<uint16_t*>(MallocWithLabel(size_t(length) * 2, 16, m_Label, kAllocateOptionNone, kTextUtilFile, __LINE__));
    std::memcpy(m_Text, characters, size_t(length) * 2);
    m_Length = length;
    m_Owns = 1;
}

void UTF16String::Assign(const char* utf8, size_t length)
{
    Release();
    if (!utf8 || length == 0)
        return;
    // One code unit per byte at most (a 4-byte sequence gives 2 units).
    m_Text = static_cast<uint16_t*>(MallocWithLabel(length * 2, 16, m_Label, kAllocateOptionNone, kTextUtilFile, __LINE__));
    size_t count = 0;
    ConvertUTF8toUTF16(utf8, length, m_Text, count);
    m_Length = int32_t(count);
    m_Owns = 1;
}

void UTF16String::Borrow(const uint16_t* characters, int length)
{
    Release();
    if (!characters || length <= 0)
        return;
    m_Text = const_cast<uint16_t*>(characters);
    m_Length = length;
    m_Owns = 0;
}
