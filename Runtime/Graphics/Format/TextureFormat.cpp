#include "Runtime/Graphics/Format/TextureFormat.h"

#include <initializer_list>

namespace
{
bool In(TextureFormat f, std::initializer_list<int32_t> singles) // NOLINT
{
    for (int32_t v : singles)
        if (v == f)
            return true;
    return false;
}
bool Between(TextureFormat f, int32_t lo, int32_t hi) { return f >= lo && f <= hi; }

// Log2 of the size rounded up to a power of two; -1 for 0.
int32_t CeilLog2(int32_t size)
{
    if (size <= 0)
        return -1;
    int32_t n = 0;
    while ((int64_t(1) << n) < size)
        ++n;
    return n;
}
} // namespace

uint32_t TexelBlockBytes(TextureFormat f)
{
    if (f >= 0 && f <= 72)
    {
        static const uint8_t kBytes[73] = {
            0, 1, 2, 3, 4, 4, 16, 2, 3, 2,          // 0-9
            0, 0, 0, 2, 4, 2, 4, 8, 4, 8,           // 10-19
            16, 2, 4, 12, 0, 0, 0, 0, 0, 0,         // 20-29
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // 30-39
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // 40-49
            0, 0, 0, 0, 0, 0, 0, 0, 0, 0,           // 50-59
            0, 0, 2, 1, 0, 0, 0, 0, 0, 0,           // 60-69
            0, 0, 0};                               // 70-72
        return kBytes[f];
    }
    if (f == 1000) return 4;
    if (f == 1001) return 1;
    if (f == 1002) return 2;
    return 0;
}

int64_t RowBytesForWidth(int32_t width, TextureFormat format) { return int64_t(width) * TexelBlockBytes(format); }

bool IsKnownTextureFormat(TextureFormat f)
{
    return Between(f, 1, 34) || Between(f, 41, 53) || Between(f, 62, 71) || f == 1000 || f == 1002;
}
bool IsHalfFloatFormat(TextureFormat f) { return Between(f, 15, 17); }
bool IsSingleFloatFormat(TextureFormat f) { return In(f, {6, 18, 19, 20, 23}); }
bool IsAnyFloatFormat(TextureFormat f)
{
    return f == 6 || Between(f, 15, 20) || Between(f, 22, 24) || Between(f, 66, 71);
}
bool FormatCarriesAlpha(TextureFormat f)
{
    return In(f, {1, 2, 4, 5, 6, 11, 12, 13, 14, 17, 20, 25, 29, 31, 33, 46, 47, 65}) || Between(f, 48, 53) ||
           Between(f, 66, 71);
}

int32_t GetFormatBlockEdge(TextureFormat f)
{
    return (In(f, {10, 11, 12, 34, 64, 65}) || Between(f, 24, 29) || Between(f, 41, 47)) ? 4 : 1;
}

int32_t GetFormatMinimumEdge(TextureFormat f)
{
    if (f == 30 || f == 31)
        return 16;
    if (f == 32 || f == 33)
        return 8;
    return GetFormatBlockEdge(f);
}

TextureFormat GetDecrunchedFormat(TextureFormat f)
{
    switch (f)
    {
        case 28: return 10;
        case 29: return 12;
        case 64: return 34;
        case 65: return 47;
        default: return f;
    }
}

TextureFormat FoldAstcFormat(TextureFormat f) { return Between(f, 54, 59) ? f - 6 : f; }

uint32_t GetUncompressedBytesPerPixel(TextureFormat f)
{
    if (In(f, {10, 11, 12, 64}) || Between(f, 24, 34) || Between(f, 41, 53) || Between(f, 65, 71))
        return 0;
    return TexelBlockBytes(f);
}

int32_t MipLevelsToSkip(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight)
{
    const int32_t w = CeilLog2(width) - CeilLog2(maxWidth);
    const int32_t h = CeilLog2(height) - CeilLog2(maxHeight);
    const int32_t m = w > h ? w : h;
    return m > 0 ? m : 0;
}
