#include "Runtime/Utilities/Base64.h"

#include <cstdint>

namespace
{
int SymbolValue(unsigned char c)
{
    if (c >= 'A' && c <= 'Z')
        return c - 'A';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 26;
    if (c >= '0' && c <= '9')
        return c - '0' + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}

bool IsSkipped(unsigned char c)
{
    return c == 0 || c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Walks the text group by group; writes when out is set (never more than
// capacity bytes). Returns the decoded size, or -1 on a foreign character.
long Decode(const char* text, size_t length, unsigned char* out, size_t capacity)
{
    size_t written = 0;
    int group[4];
    int n = 0;
    auto flush = [&]() {
        if (n >= 2)
        {
            uint32_t bits = 0;
            for (int i = 0; i < 4; ++i)
                bits = (bits << 6) | uint32_t(i < n ? group[i] : 0);
            unsigned char bytes[3] = { (unsigned char)(bits >> 16), (unsigned char)(bits >> 8), (unsigned char)bits };
            for (int i = 0; i < n - 1; ++i)
            {
                if (out && written < capacity)
                    out[written] = bytes[i];
                ++written;
            }
        }
        n = 0;
    };
    for (size_t i = 0; i < length; ++i)
    {
        unsigned char c = static_cast<unsigned char>(text[i]);
        if (IsSkipped(c))
            continue;
        if (c == '=')
        {
            flush();
            continue;
        }
        int v = SymbolValue(c);
        if (v < 0)
            return -1;
        group[n++] = v;
        if (n == 4)
            flush();
    }
    flush();
    return long(written);
}
} // namespace

size_t Base64DecodedSize(const char* text, size_t length)
{
    if (!text)
        return 0;
    long n = Decode(text, length, nullptr, 0);
    return n < 0 ? 0 : size_t(n);
}

size_t Base64Decode(const char* text, size_t length, void* output, size_t outputSize)
{
    if (!text)
        return length * 3 / 4 + 3;
    size_t exact = Base64DecodedSize(text, length);
    if (!output || outputSize == 0)
        return exact;
    size_t estimate = length * 3 / 4 + 3;
    if (outputSize < estimate && outputSize < exact)
        return 0;
    long n = Decode(text, length, static_cast<unsigned char*>(output), outputSize);
    return n < 0 ? 0 : size_t(n);
}
