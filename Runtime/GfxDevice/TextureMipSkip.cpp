#include "Runtime/GfxDevice/TextureMipSkip.h"

#include <algorithm>

#include "Runtime/GfxDevice/GraphicsCaps.h"

int32_t ComputeMipSkipCount(int32_t requestedSkip, int32_t mipCount, int32_t width, int32_t height, bool reduceByOne)
{
    int32_t s = std::max(requestedSkip, 0);
    // Shifts of 31 or more leave nothing of a 32-bit size.
    auto shifted = [](int32_t v, int32_t by) { return by >= 31 ? 0 : (v >> by); };
    while (s > 0 && (shifted(width, s) <= 7 || shifted(height, s) <= 7))
        --s;
    if (reduceByOne && s > 0 && shifted(width, s) > 7 && shifted(height, s) > 7)
        --s;
    const int32_t last = std::max(mipCount - 1, 0);
    int32_t result = std::min(last, s);
    if (s < last)
    {
        const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
        int32_t w = std::max(shifted(width, s), 1);
        int32_t h = std::max(shifted(height, s), 1);
        while ((w > maxSize || h > maxSize) && result < last)
        {
            ++result;
            w = std::max(w / 2, 1);
            h = std::max(h / 2, 1);
        }
    }
    return result;
}

uint64_t ComputeTextureLevelSize(int32_t format, int32_t width, int32_t height)
{
    const uint64_t w = uint64_t(std::max(width, 1)), h = uint64_t(std::max(height, 1));
    auto blocks = [&](uint64_t bw, uint64_t bh, uint64_t bytes) { return ((w + bw - 1) / bw) * ((h + bh - 1) / bh) * bytes; };
    switch (format)
    {
    case 1: case 63: return w * h;                               // Alpha8, R8
    case 2: case 7: case 9: case 13: case 15: case 62: return w * h * 2; // 16-bit texels
    case 3: return w * h * 3;                                     // RGB24
    case 4: case 5: case 14: case 16: case 18: case 22: return w * h * 4;
    case 17: case 19: return w * h * 8;                           // RGBAHalf, RGFloat
    case 20: return w * h * 16;                                   // RGBAFloat
    case 10: case 26: case 34: case 41: case 42: case 45: case 46: return blocks(4, 4, 8);
    case 12: case 24: case 25: case 27: case 43: case 44: case 47: return blocks(4, 4, 16);
    case 30: case 31: return std::max<uint64_t>(blocks(8, 4, 8), 32);   // PVRTC 2 bpp
    case 32: case 33: return std::max<uint64_t>(blocks(4, 4, 8), 32);   // PVRTC 4 bpp
    case 48: case 54: case 66: return blocks(4, 4, 16);          // ASTC 4x4
    case 49: case 55: case 67: return blocks(5, 5, 16);
    case 50: case 56: case 68: return blocks(6, 6, 16);
    case 51: case 57: case 69: return blocks(8, 8, 16);
    case 52: case 58: case 70: return blocks(10, 10, 16);
    case 53: case 59: case 71: return blocks(12, 12, 16);
    default: return w * h * 4;
    }
}

bool SkipLeadingMips(int32_t requestedSkip, int32_t textureFormat, int32_t mipCount, uint64_t& dataOffset, int32_t& width, int32_t& height, int32_t& skipped, bool reduceByOne)
{
    skipped = ComputeMipSkipCount(requestedSkip, mipCount, width, height, reduceByOne);
    for (int32_t i = 0; i < skipped; ++i)
    {
        dataOffset += ComputeTextureLevelSize(textureFormat, width, height);
        width = std::max(width / 2, 1);
        height = std::max(height / 2, 1);
    }
    const int32_t maxSize = GetGraphicsCaps().maxTextureSize;
    return width <= maxSize && height <= maxSize;
}

int32_t GetFallbackTextureFormat(int32_t textureFormat)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (textureFormat == 24)
        return caps.IsFormatSupported(48) ? 17 : 4;
    if (textureFormat >= 66 && textureFormat <= 71)
        return caps.IsFormatSupported(73) ? 22 : 4;
    return 4;
}
