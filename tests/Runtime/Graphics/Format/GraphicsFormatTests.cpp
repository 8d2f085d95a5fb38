#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// The name of every row: composing it reads the swizzle, component counts,
// block size and flag bits of the row, so this one list checks most columns.
const char* const kNames[151] = {"None", "R8 sRGB", "RG8 sRGB", "RGB8 sRGB", "RGBA8 sRGB", "R8 UNorm", "RG8 UNorm",
    "RGB8 UNorm", "RGBA8 UNorm", "R8 SNorm", "RG8 SNorm", "RGB8 SNorm", "RGBA8 SNorm", "R8 UInt", "RG8 UInt",
    "RGB8 UInt", "RGBA8 UInt", "R8 SInt", "RG8 SInt", "RGB8 SInt", "RGBA8 SInt", "R16 UNorm", "RG16 UNorm",
    "RGB16 UNorm", "RGBA16 UNorm", "R16 SNorm", "RG16 SNorm", "RGB16 SNorm", "RGBA16 SNorm", "R16 UInt",
    "RG16 UInt", "RGB16 UInt", "RGBA16 UInt", "R16 SInt", "RG16 SInt", "RGB16 SInt", "RGBA16 SInt", "R32 UInt",
    "RG32 UInt", "RGB32 UInt", "RGBA32 UInt", "R32 SInt", "RG32 SInt", "RGB32 SInt", "RGBA32 SInt", "R16 SFloat",
    "RG16 SFloat", "RGB16 SFloat", "RGBA16 SFloat", "R32 SFloat", "RG32 SFloat", "RGB32 SFloat", "RGBA32 SFloat",
    "Luminance8 UNorm", "Alpha8 UNorm", "Alpha16 UNorm", "BGR8 sRGB", "BGRA8 sRGB", "BGR8 UNorm", "BGRA8 UNorm",
    "BGR8 SNorm", "BGRA8 SNorm", "BGR8 UInt", "BGRA8 UInt", "BGR8 SInt", "BGRA8 SInt", "RGBA4 UNorm",
    "BGRA4 UNorm", "R5G6B5 UNorm", "B5G6B5 UNorm", "RGB5A1 UNorm", "BGR5A1 UNorm", "A1RGB5 UNorm",
    "RGB9E5 UFloat", "RG11B10 UFloat", "RGB10A2 UNorm", "RGB10A2 UInt", "RGB10A2 SInt", "BGR10A2 UNorm",
    "BGR10A2 UInt", "BGR10A2 SInt", "BGR10A2XR sRGB", "BGR10A2XR UNorm", "BGR10XR sRGB", "BGR10XR UNorm",
    "BGRA10XR sRGB", "BGRA10XR UNorm", "ARGB8 sRGB", "ARGB8 UNorm", "ARGB32 SFloat", "D16 UNorm", "D24 UNorm",
    "D24 UNorm S8 UInt", "D32 SFloat", "D32 SFloat S8 UInt", "S8 UInt", "RGB Compressed DXT1 sRGB",
    "RGB Compressed DXT1 UNorm", "RGBA Compressed DXT3 sRGB", "RGBA Compressed DXT3 UNorm",
    "RGBA Compressed DXT5 sRGB", "RGBA Compressed DXT5 UNorm", "R Compressed BC4 UNorm", "R Compressed BC4 SNorm",
    "RG Compressed BC5 UNorm", "RG Compressed BC5 SNorm", "RGB Compressed BC6H UFloat",
    "RGB Compressed BC6H SFloat", "RGBA Compressed BC7 sRGB", "RGBA Compressed BC7 UNorm",
    "RGB Compressed PVRTC 2BPP sRGB", "RGB Compressed PVRTC 2BPP UNorm", "RGB Compressed PVRTC 4BPP sRGB",
    "RGB Compressed PVRTC 4BPP UNorm", "RGBA Compressed PVRTC 2BPP sRGB", "RGBA Compressed PVRTC 2BPP UNorm",
    "RGBA Compressed PVRTC 4BPP sRGB", "RGBA Compressed PVRTC 4BPP UNorm", "RGB Compressed ETC UNorm",
    "RGB Compressed ETC2 sRGB", "RGB Compressed ETC2 UNorm", "RGBA Compressed ETC2 punchthrough sRGB",
    "RGBA Compressed ETC2 punchthrough UNorm", "RGBA Compressed ETC2 sRGB", "RGBA Compressed ETC2 UNorm",
    "R Compressed EAC UNorm", "R Compressed EAC SNorm", "RG Compressed EAC UNorm", "RG Compressed EAC SNorm",
    "RGBA Compressed ASTC4X4 sRGB", "RGBA Compressed ASTC4X4 UNorm", "RGBA Compressed ASTC5X5 sRGB",
    "RGBA Compressed ASTC5X5 UNorm", "RGBA Compressed ASTC6X6 sRGB", "RGBA Compressed ASTC6X6 UNorm",
    "RGBA Compressed ASTC8X8 sRGB", "RGBA Compressed ASTC8X8 UNorm", "RGBA Compressed ASTC10X10 sRGB",
    "RGBA Compressed ASTC10X10 UNorm", "RGBA Compressed ASTC12X12 sRGB", "RGBA Compressed ASTC12X12 UNorm", "YUV",
    "RGBA4", "RGBA4", "YUV", "RGBA Compressed ASTC4X4 UFloat", "RGBA Compressed ASTC5X5 UFloat",
    "RGBA Compressed ASTC6X6 UFloat", "RGBA Compressed ASTC8X8 UFloat", "RGBA Compressed ASTC10X10 UFloat",
    "RGBA Compressed ASTC12X12 UFloat"};

bool InRanges(uint32_t f, std::initializer_list<std::pair<uint32_t, uint32_t>> ranges)
{
    for (auto [lo, hi] : ranges)
        if (f >= lo && f <= hi)
            return true;
    return false;
}

TEST(GraphicsFormat, EveryRowHasItsName)
{
    for (uint32_t f = 0; f < 151; ++f)
        EXPECT_STREQ(GetGraphicsFormatString(f).c_str(), kNames[f]) << "format " << f;
    // Out of range reads row 0 and composes from it: no channels, 0 bits, no suffix.
    EXPECT_STREQ(GetGraphicsFormatString(151).c_str(), "0");
    EXPECT_STREQ(GetGraphicsFormatString(0xffffffffu).c_str(), "0");
    EXPECT_STREQ(GetGraphicsFormatDesc(144).name, "Video");
}

// The flag columns, checked row by row against the row lists they belong to.
TEST(GraphicsFormat, PredicatesFollowTheRowLists)
{
    for (uint32_t f = 0; f < 160; ++f)
    {
        SCOPED_TRACE(f);
        const bool valid = f < 151;
        EXPECT_EQ(IsValidGraphicsFormat(f), valid);
        EXPECT_EQ(GraphicsFormatHasFlag0(f), valid && InRanges(f, {{96, 140}, {145, 150}}));
        EXPECT_EQ(GraphicsFormatHasFlag8(f), valid && InRanges(f, {{90, 94}, {142, 143}}));
        EXPECT_EQ(IsStencilFormat(f), f == 92 || f == 94 || f == 95);
        EXPECT_EQ(IsAlphaTestFormat(f), InRanges(f, {{70, 72}, {75, 82}, {96, 97}, {121, 122}}));
        EXPECT_EQ(GetMinimumMipDimension(f) > 1, InRanges(f, {{110, 128}}));
        EXPECT_EQ(IsFloat32Format(f), InRanges(f, {{49, 52}, {89, 89}, {93, 94}}));
        EXPECT_EQ(IsHalfFormat(f), InRanges(f, {{45, 48}}));
        EXPECT_EQ(Is16BitPackedFormat(f), InRanges(f, {{66, 72}}));
        EXPECT_EQ(IsPVRTCFormat(f), InRanges(f, {{110, 117}}));
        EXPECT_EQ(IsASTCFormat(f), InRanges(f, {{129, 140}, {145, 150}}));
        EXPECT_EQ((GetGraphicsFormatDesc(f).flags & kGraphicsFormatFlagExtendedRange) != 0, InRanges(f, {{81, 86}}));
        EXPECT_EQ((GetGraphicsFormatDesc(f).flags & kGraphicsFormatFlagPackedName) != 0,
                  InRanges(f, {{66, 86}, {90, 95}, {142, 143}}));
        // Every sRGB row names a linear twin that names it back, and vice versa.
        if (IsSRGBFormat(f) && GetLinearFormat(f) != f)
            EXPECT_EQ(GetSRGBFormat(GetLinearFormat(f)), f);
        if (valid && !IsSRGBFormat(f))
            EXPECT_EQ(GetLinearFormat(f), f);
    }
    EXPECT_TRUE(IsUNormFormat(8) && IsSNormFormat(12) && IsUIntFormat(16) && IsSIntFormat(20));
    EXPECT_TRUE(IsIntegerFormat(95) && GraphicsFormatHasFlag7(93) && GraphicsFormatHasFlag7(145));
    EXPECT_FALSE(IsUNormFormat(12) || IsSNormFormat(8) || IsUIntFormat(20) || IsSIntFormat(16));
}

struct RowCase
{
    GraphicsFormat format;
    uint32_t size, bw, bh, bd;
    FormatSwizzle swizzle[4];
    GraphicsFormat fallback, alpha, linear, srgb;
    int32_t texture, renderTexture;
    uint32_t colour, alphaCount, flags;
};

TEST(GraphicsFormat, RowsCarryEveryColumn)
{
    const FormatSwizzle R = kFormatSwizzleR, G = kFormatSwizzleG, B = kFormatSwizzleB, A = kFormatSwizzleA,
                        Z = kFormatSwizzle0, O = kFormatSwizzle1;
    const RowCase cases[] = {
        {0, 0, 0, 0, 0, {Z, Z, Z, O}, 0, 0, 0, 0, 0, 29, 0, 0, 0},
        {1, 1, 1, 1, 1, {R, Z, Z, O}, 4, 4, 5, 1, 63, 16, 1, 0, 0x1c},
        {4, 4, 1, 1, 1, {R, G, B, A}, 8, 4, 8, 4, 4, 0, 3, 1, 0x1c},
        {8, 4, 1, 1, 1, {R, G, B, A}, 0, 8, 8, 4, 4, 0, 3, 1, 0x18},
        {22, 4, 1, 1, 1, {R, G, Z, O}, 24, 24, 22, 22, 0, 23, 2, 0, 0x18},
        {48, 8, 1, 1, 1, {R, G, B, A}, 52, 48, 48, 48, 17, 2, 3, 1, 0xa0},
        {51, 12, 1, 1, 1, {R, G, B, O}, 52, 52, 51, 51, 23, 29, 3, 0, 0xa0},
        {53, 1, 1, 1, 1, {Z, Z, Z, R}, 8, 8, 53, 53, 0, 29, 1, 0, 0x18},
        {54, 1, 1, 1, 1, {Z, Z, Z, R}, 8, 54, 54, 54, 1, 29, 0, 1, 0x18},
        {56, 3, 1, 1, 1, {B, G, R, O}, 3, 57, 58, 56, 8, 29, 3, 0, 0x1c},
        {59, 4, 1, 1, 1, {B, G, R, A}, 8, 59, 59, 57, 14, 20, 3, 1, 0x18},
        {65, 4, 1, 1, 1, {B, G, R, A}, 20, 65, 65, 65, 0, 29, 3, 1, 0x60},
        {69, 2, 1, 1, 1, {R, G, B, O}, 68, 67, 69, 69, 7, 4, 3, 0, 0x1a},
        {87, 4, 1, 1, 1, {A, R, G, B}, 4, 87, 88, 87, 5, 20, 3, 1, 0x1c},
        {92, 4, 1, 1, 1, {R, G, B, A}, 0, 0, 92, 92, 0, 29, 2, 0, 0x30a},
        {96, 8, 4, 4, 1, {R, G, B, O}, 4, 100, 97, 96, 10, 29, 3, 0, 0x101d},
        {97, 8, 4, 4, 1, {R, G, B, O}, 8, 101, 97, 96, 10, 29, 3, 0, 0x1019},
        {103, 8, 4, 4, 1, {R, Z, Z, O}, 12, 0, 103, 103, 0, 29, 1, 0, 0x29},
        {106, 16, 4, 4, 1, {R, G, B, O}, 48, 0, 106, 106, 24, 29, 3, 0, 0x91},
        {110, 32, 16, 8, 1, {R, G, B, O}, 4, 114, 111, 110, 30, 29, 3, 0, 0x41d},
        {117, 32, 8, 8, 1, {R, G, B, A}, 8, 117, 117, 116, 33, 29, 3, 1, 0x419},
        {118, 8, 4, 4, 1, {R, G, B, O}, 8, 124, 118, 118, 34, 29, 3, 0, 0x419},
        {122, 8, 4, 4, 1, {R, G, B, A}, 8, 124, 122, 121, 46, 29, 3, 1, 0x1419},
        {126, 8, 4, 4, 1, {R, Z, Z, O}, 10, 0, 126, 126, 42, 29, 1, 0, 0x429},
        {128, 16, 4, 4, 1, {R, G, Z, O}, 10, 0, 128, 128, 44, 29, 2, 0, 0x429},
        {137, 16, 10, 10, 1, {R, G, B, A}, 4, 137, 138, 137, 52, 29, 3, 1, 0x1d},
        {141, 2, 2, 2, 2, {Z, Z, Z, O}, 0, 0, 141, 141, 21, 29, 3, 0, 0},
        {143, 2, 1, 1, 1, {R, G, B, A}, 66, 0, 143, 143, 13, 3, 3, 1, 0x11a},
        {150, 16, 12, 12, 1, {R, G, B, A}, 73, 150, 150, 150, 71, 29, 3, 1, 0x91},
    };
    for (const RowCase& c : cases)
    {
        SCOPED_TRACE(c.format);
        const GraphicsFormatDesc& d = GetGraphicsFormatDesc(c.format);
        EXPECT_EQ(d.blockSize, c.size);
        EXPECT_EQ(GetBlockSize(c.format), c.size);
        EXPECT_EQ(d.blockWidth, c.bw);
        EXPECT_EQ(d.blockHeight, c.bh);
        EXPECT_EQ(d.blockDepth, c.bd);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(d.swizzle[i], c.swizzle[i]) << "channel " << i;
        EXPECT_EQ(d.fallbackFormat, c.fallback);
        EXPECT_EQ(d.alphaFormat, c.alpha);
        EXPECT_EQ(GetLinearFormat(c.format), c.linear);
        EXPECT_EQ(GetSRGBFormat(c.format), c.srgb);
        EXPECT_EQ(GetTextureFormatForGraphicsFormat(c.format), c.texture);
        EXPECT_EQ(GetRenderTextureFormat(c.format), c.renderTexture);
        EXPECT_EQ(GetColorComponentCount(c.format), c.colour);
        EXPECT_EQ(GetAlphaComponentCount(c.format), c.alphaCount);
        EXPECT_EQ(d.flags, c.flags);
    }
    // Out-of-range values read row 0.
    EXPECT_EQ(&GetGraphicsFormatDesc(151), &GetGraphicsFormatDesc(0));
    EXPECT_EQ(GetRenderTextureFormat(1000), 29);
    EXPECT_EQ(GetLinearFormat(65), 65u);
    EXPECT_EQ(GetSRGBFormat(65), 65u);
    EXPECT_EQ(GetSRGBFormat(12), 12u);
}

std::vector<GraphicsFormat> FallbackChain(GraphicsFormat start)
{
    std::vector<GraphicsFormat> chain{start};
    for (GraphicsFormat f = GetGraphicsFormatDesc(start).fallbackFormat; f != 0 && f != start && chain.size() < 200;
         f = GetGraphicsFormatDesc(f).fallbackFormat)
        chain.push_back(f);
    return chain;
}

TEST(GraphicsFormat, FallbackChainsEndAtZero)
{
    EXPECT_EQ(FallbackChain(3), (std::vector<GraphicsFormat>{3, 4, 8}));
    EXPECT_EQ(FallbackChain(69), (std::vector<GraphicsFormat>{69, 68, 7, 8}));
    EXPECT_EQ(FallbackChain(126), (std::vector<GraphicsFormat>{126, 10, 12}));
    EXPECT_EQ(FallbackChain(145), (std::vector<GraphicsFormat>{145, 73, 47, 48, 52}));
    // No chain loops: each one reaches 0.
    for (GraphicsFormat f = 1; f < 151; ++f)
        EXPECT_LT(FallbackChain(f).size(), 10u) << f;
}

TEST(GraphicsFormat, ImageSizes)
{
    struct { int32_t w, h; GraphicsFormat f; int64_t bytes; } cases[] = {
        {1, 1, 110, 64}, {16, 8, 110, 64}, {1, 1, 112, 32}, {1, 1, 118, 8}, {5, 5, 97, 32}, {3, 3, 8, 36},
        {0, 7, 8, 0}, {7, -1, 8, 0}, {4, 4, 124, 16}, {1, 1, 97, 8}, {13, 13, 131, 144}, {4, 4, 0, 0},
        {4, 4, 500, 0}, {65536, 65536, 52, int64_t(65536) * 65536 * 16},
    };
    for (auto& c : cases)
        EXPECT_EQ(ComputeImageSize(c.w, c.h, c.f), c.bytes) << c.w << "x" << c.h << " format " << c.f;
    EXPECT_EQ(ComputeImageSize3D(3, 3, 4, 8), 144);
    EXPECT_EQ(ComputeMipLevelSize(256, 64, 8, 2), 64 * 16 * 4);
    EXPECT_EQ(ComputeMipLevelSize(256, 64, 8, 40), 4); // past the last level stays 1x1
    EXPECT_EQ(ComputeMipLevelSize(8, 8, 110, 3), 64);

    EXPECT_EQ(GetGraphicsFormatRowBytes(6, 97), 12); // a partial block counts its fraction
    EXPECT_EQ(GetGraphicsFormatRowBytes(10, 8), 40);
    EXPECT_EQ(GetGraphicsFormatRowBytes(10, 0), 0);  // no block width: no division by zero
    EXPECT_EQ(GetGraphicsFormatRowBytes(10, 999), 0);
}

TEST(GraphicsFormat, MipCountsAndChains)
{
    EXPECT_EQ(ComputeMipCount(256, 256, 1, 8), 9);
    EXPECT_EQ(ComputeMipCount(256, 256, 1, 110), 5);
    EXPECT_EQ(ComputeMipCount(256, 256, 1, 118), 7);
    EXPECT_EQ(ComputeMipCount(0, 256, 1, 8), 0);
    EXPECT_EQ(ComputeMipCount(256, 256, 0, 8), 0);
    EXPECT_EQ(ComputeMipCount(1, 1, 1, 8), 1);
    EXPECT_EQ(ComputeMipCount(4, 300, 2, 8), 9);

    EXPECT_EQ(ComputeMipChainSize2D(4, 4, 8, 3), 64 + 16 + 4);
    EXPECT_EQ(ComputeMipChainSize(4, 4, 4, 8, 3), 4 * 64 + 2 * 16 + 1 * 4);
    EXPECT_EQ(ComputeMipChainSize2D(4, 4, 8, 0), 0);
    EXPECT_EQ(ComputeMipChainSize2D(4, 4, 8, -3), 0);
    // Block counting ignores the PVRTC minimum and bits-per-texel rules.
    EXPECT_EQ(ComputeBlockMipChainSize2D(8, 8, 112, 2), 32 + 32);
    EXPECT_EQ(ComputeMipChainSize2D(8, 8, 112, 2), 32 + 32);
    EXPECT_EQ(ComputeBlockMipChainSize2D(8, 8, 97, 4), 4 * 8 + 8 + 8 + 8);
    EXPECT_EQ(ComputeBlockMipChainSize(4, 4, 4, 97, 1), 4 * 8); // depth is not divided by blockDepth
    EXPECT_EQ(ComputeBlockMipChainSize2D(8, 8, 0, 4), 0);
    // A volume of 2 GB or more yields its true size in 64 bits.
    const int64_t level0 = int64_t(2048) * 2048 * 16 * 256;
    EXPECT_EQ(ComputeMipChainSize(2048, 2048, 256, 52, 1), level0);
    EXPECT_EQ(ComputeBlockMipChainSize(2048, 2048, 256, 52, 1), level0);
    EXPECT_GT(ComputeMipChainSize(2048, 2048, 256, 52, 12), level0);
}

TEST(GraphicsFormat, MSAAUsageTable)
{
    const int32_t samples[] = {1, 2, 4, 8};
    const int32_t usages[] = {4, 11, 12, 13};
    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ(GetMSAASampleIndex(samples[i]), i);
        EXPECT_EQ(GetMSAAUsageEntry(i).formatUsage, usages[i]);
        EXPECT_EQ(GetMSAAUsageEntry(i).samples, samples[i]);
    }
    EXPECT_EQ(GetMSAASampleIndex(3), 0);
    EXPECT_EQ(GetMSAASampleIndex(16), 0);
}

std::string g_Console;
bool CaptureConsole(int, const char* format, va_list args)
{
    char line[512];
    std::vsnprintf(line, sizeof line, format, args);
    g_Console += line;
    return false;
}

TEST(GraphicsFormat, WarnDecompressingFormatNamesTheFormat)
{
    g_Console.clear();
    SetConsoleHook(CaptureConsole);
    WarnDecompressingFormat(130);
    SetConsoleHook(nullptr);
    EXPECT_EQ(g_Console, "WARNING: RGBA Compressed ASTC4X4 UNorm format is not supported, decompressing texture\n");
}
} // namespace
