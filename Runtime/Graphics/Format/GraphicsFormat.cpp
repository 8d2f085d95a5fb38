#include "Runtime/Graphics/Format/GraphicsFormat.h"

#include "Runtime/Core/Containers/String.h"
#include "Runtime/Logging/LogAssert.h"

#include <array>
#include <cmath>
#include <cstdio>

namespace
{
constexpr FormatSwizzle R = kFormatSwizzleR, G = kFormatSwizzleG, B = kFormatSwizzleB, A = kFormatSwizzleA,
                        Z = kFormatSwizzle0, O = kFormatSwizzle1;

using Table = std::array<GraphicsFormatDesc, kGraphicsFormatTableSize>;

constexpr GraphicsFormatDesc Row(uint8_t size, uint8_t bw, uint8_t bh, uint8_t bd, FormatSwizzle s0, FormatSwizzle s1,
                                 FormatSwizzle s2, FormatSwizzle s3, uint8_t colour, uint8_t alpha, uint32_t flags,
                                 GraphicsFormat fallback, GraphicsFormat alphaFormat, GraphicsFormat linear,
                                 GraphicsFormat srgb, int32_t textureFormat, int32_t renderTextureFormat,
                                 const char* name)
{
    return GraphicsFormatDesc{size, bw, bh, bd, {s0, s1, s2, s3}, fallback, alphaFormat, linear, srgb,
                              textureFormat, renderTextureFormat, colour, alpha, name, flags};
}

// Thirteen families of plain formats with 1-4 components (rows 1-52).
struct Family { uint8_t bytes; uint32_t flags; };
constexpr Family kFamilies[13] = {{1, 0x1c}, {1, 0x18}, {1, 0x28}, {1, 0x50}, {1, 0x60}, {2, 0x18}, {2, 0x28},
                                  {2, 0x50}, {2, 0x60}, {4, 0x50}, {4, 0x60}, {2, 0xa0}, {4, 0xa0}};

struct FormatNumbers { GraphicsFormat row; int32_t textureFormat; int32_t renderTextureFormat; };
constexpr FormatNumbers kPlainNumbers[] = {
    {1, 63, 16}, {5, 63, 16}, {2, 62, 25}, {6, 62, 25}, {3, 3, 29}, {7, 3, 29}, {4, 4, 0}, {8, 4, 0},
    {21, 9, 28}, {22, 0, 23}, {24, 0, 10}, {32, 0, 24}, {41, 0, 19}, {42, 0, 18}, {44, 0, 17},
    {45, 15, 15}, {46, 16, 13}, {48, 17, 2}, {49, 18, 14}, {50, 19, 12}, {51, 23, 29}, {52, 20, 11}};

// Compressed pairs (rows 96-140): first row sRGB or unsigned, second UNorm or signed.
struct CompressedPair
{
    GraphicsFormat first;
    const char* name;
    uint8_t size, bw, bh;
    FormatSwizzle s[4];
    uint8_t colour, alpha;
    uint32_t flags[2];
    GraphicsFormat fallback[2];
    GraphicsFormat alphaFormat[2]; // 0xffffffff: the row itself
    int32_t textureFormat[2];
    bool single;
};
constexpr GraphicsFormat kSelf = 0xffffffffu;
constexpr CompressedPair kCompressed[] = {
    {96, "DXT1", 8, 4, 4, {R, G, B, O}, 3, 0, {0x101d, 0x1019}, {4, 8}, {100, 101}, {10, 10}, false},
    {98, "DXT3", 16, 4, 4, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {11, 11}, false},
    {100, "DXT5", 16, 4, 4, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {12, 12}, false},
    {102, "BC4", 8, 4, 4, {R, Z, Z, O}, 1, 0, {0x19, 0x29}, {8, 12}, {0, 0}, {26, 0}, false},
    {104, "BC5", 16, 4, 4, {R, G, Z, O}, 2, 0, {0x19, 0x29}, {8, 12}, {0, 0}, {27, 0}, false},
    {106, "BC6H", 16, 4, 4, {R, G, B, O}, 3, 0, {0x91, 0xa1}, {48, 48}, {0, 0}, {24, 0}, false},
    {108, "BC7", 16, 4, 4, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {25, 25}, false},
    {110, "PVRTC 2BPP", 32, 16, 8, {R, G, B, O}, 3, 0, {0x41d, 0x419}, {4, 8}, {114, 115}, {30, 30}, false},
    {112, "PVRTC 4BPP", 32, 8, 8, {R, G, B, O}, 3, 0, {0x41d, 0x419}, {4, 8}, {116, 117}, {32, 32}, false},
    {114, "PVRTC 2BPP", 32, 16, 8, {R, G, B, A}, 3, 1, {0x41d, 0x419}, {4, 8}, {kSelf, kSelf}, {31, 31}, false},
    {116, "PVRTC 4BPP", 32, 8, 8, {R, G, B, A}, 3, 1, {0x41d, 0x419}, {4, 8}, {kSelf, kSelf}, {33, 33}, false},
    {118, "ETC", 8, 4, 4, {R, G, B, O}, 3, 0, {0x419, 0}, {8, 0}, {124, 0}, {34, 0}, true},
    {119, "ETC2", 8, 4, 4, {R, G, B, O}, 3, 0, {0x41d, 0x419}, {4, 8}, {123, 124}, {45, 45}, false},
    {121, "ETC2 punchthrough", 8, 4, 4, {R, G, B, A}, 3, 1, {0x141d, 0x1419}, {4, 8}, {123, 124}, {46, 46}, false},
    {123, "ETC2", 16, 4, 4, {R, G, B, A}, 3, 1, {0x41d, 0x419}, {4, 8}, {kSelf, kSelf}, {47, 47}, false},
    {125, "EAC", 8, 4, 4, {R, Z, Z, O}, 1, 0, {0x419, 0x429}, {5, 10}, {0, 0}, {41, 42}, false},
    {127, "EAC", 16, 4, 4, {R, G, Z, O}, 2, 0, {0x419, 0x429}, {6, 10}, {0, 0}, {43, 44}, false},
    {129, "ASTC4X4", 16, 4, 4, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {48, 48}, false},
    {131, "ASTC5X5", 16, 5, 5, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {49, 49}, false},
    {133, "ASTC6X6", 16, 6, 6, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {50, 50}, false},
    {135, "ASTC8X8", 16, 8, 8, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {51, 51}, false},
    {137, "ASTC10X10", 16, 10, 10, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {52, 52}, false},
    {139, "ASTC12X12", 16, 12, 12, {R, G, B, A}, 3, 1, {0x1d, 0x19}, {4, 8}, {kSelf, kSelf}, {53, 53}, false},
};

constexpr Table BuildTable()
{
    Table t{};
    t[0] = Row(0, 0, 0, 0, Z, Z, Z, O, 0, 0, 0, 0, 0, 0, 0, 0, 29, "None");

    for (uint32_t f = 0; f < 13; ++f)
    {
        const GraphicsFormat first = 1 + 4 * f, four = first + 3;
        for (uint32_t k = 1; k <= 4; ++k)
        {
            const GraphicsFormat row = first + k - 1;
            GraphicsFormat fallback = k < 4 ? four : 0;
            if (row == 4) fallback = 8;
            if (row == 48) fallback = 52;
            const GraphicsFormat linear = row <= 4 ? row + 4 : row;
            const GraphicsFormat srgb = (row >= 5 && row <= 8) ? row - 4 : row;
            t[row] = Row(uint8_t(k * kFamilies[f].bytes), 1, 1, 1, R, k >= 2 ? G : Z, k >= 3 ? B : Z, k == 4 ? A : O,
                         uint8_t(k < 3 ? k : 3), uint8_t(k == 4 ? 1 : 0), kFamilies[f].flags, fallback, four, linear,
                         srgb, 0, 29, "");
        }
    }
    for (const FormatNumbers& n : kPlainNumbers)
    {
        t[n.row].textureFormat = n.textureFormat;
        t[n.row].renderTextureFormat = n.renderTextureFormat;
    }

    t[53] = Row(1, 1, 1, 1, Z, Z, Z, R, 1, 0, 0x18, 8, 8, 53, 53, 0, 29, "");
    t[54] = Row(1, 1, 1, 1, Z, Z, Z, R, 0, 1, 0x18, 8, 54, 54, 54, 1, 29, "");
    t[55] = Row(2, 1, 1, 1, Z, Z, Z, R, 0, 1, 0x18, 54, 55, 55, 55, 0, 29, "");

    // Blue-green-red 8-bit pairs: a three-component row, then a four-component row.
    constexpr uint32_t kBgrFlags[5] = {0x1c, 0x18, 0x28, 0x50, 0x60};
    for (uint32_t p = 0; p < 5; ++p)
    {
        const GraphicsFormat three = 56 + 2 * p, four = three + 1;
        const GraphicsFormat plainThree = 3 + 4 * p, plainFour = 4 + 4 * p;
        t[three] = Row(3, 1, 1, 1, B, G, R, O, 3, 0, kBgrFlags[p], plainThree, four, three, three,
                       p <= 1 ? 8 : 0, 29, "");
        t[four] = Row(4, 1, 1, 1, B, G, R, A, 3, 1, kBgrFlags[p], plainFour, four, four, four,
                      p <= 1 ? 14 : 0, p <= 1 ? 20 : 29, "");
    }
    t[56].linearFormat = 58;
    t[57].linearFormat = 59;
    t[58].srgbFormat = 56;
    t[59].srgbFormat = 57;

    t[66] = Row(2, 1, 1, 1, R, G, B, A, 3, 1, 0x1a, 8, 66, 66, 66, 13, 29, "RGBA4");
    t[67] = Row(2, 1, 1, 1, B, G, R, A, 3, 1, 0x1a, 66, 67, 67, 67, 2, 5, "BGRA4");
    t[68] = Row(2, 1, 1, 1, R, G, B, O, 3, 0, 0x1a, 7, 66, 68, 68, 0, 29, "R5G6B5");
    t[69] = Row(2, 1, 1, 1, R, G, B, O, 3, 0, 0x1a, 68, 67, 69, 69, 7, 4, "B5G6B5");
    t[70] = Row(2, 1, 1, 1, R, G, B, A, 3, 1, 0x101a, 8, 66, 70, 70, 0, 29, "RGB5A1");
    t[71] = Row(2, 1, 1, 1, B, G, R, A, 3, 1, 0x101a, 70, 67, 71, 71, 0, 6, "BGR5A1");
    t[72] = Row(2, 1, 1, 1, R, G, B, A, 3, 1, 0x101a, 71, 66, 72, 72, 0, 29, "A1RGB5");
    t[73] = Row(4, 1, 1, 1, R, G, B, O, 3, 0, 0x92, 47, 48, 73, 73, 22, 29, "RGB9E5");
    t[74] = Row(4, 1, 1, 1, R, G, B, O, 3, 0, 0x92, 47, 48, 74, 74, 0, 22, "RG11B10");
    t[75] = Row(4, 1, 1, 1, R, G, B, A, 3, 1, 0x101a, 24, 75, 75, 75, 0, 8, "RGB10A2");
    t[76] = Row(4, 1, 1, 1, R, G, B, A, 3, 1, 0x1052, 32, 76, 76, 76, 0, 29, "RGB10A2");
    t[77] = Row(4, 1, 1, 1, R, G, B, A, 3, 1, 0x1062, 36, 77, 77, 77, 0, 29, "RGB10A2");
    t[78] = Row(4, 1, 1, 1, B, G, R, A, 3, 1, 0x101a, 75, 78, 78, 78, 0, 8, "BGR10A2");
    t[79] = Row(4, 1, 1, 1, B, G, R, A, 3, 1, 0x1052, 76, 79, 79, 79, 0, 29, "BGR10A2");
    t[80] = Row(4, 1, 1, 1, B, G, R, A, 3, 1, 0x1062, 77, 80, 80, 80, 0, 29, "BGR10A2");
    t[81] = Row(4, 1, 1, 1, B, G, R, A, 3, 1, 0x301e, 24, 81, 81, 81, 0, 29, "BGR10A2XR");
    t[82] = Row(4, 1, 1, 1, B, G, R, A, 3, 1, 0x301a, 24, 82, 82, 82, 0, 29, "BGR10A2XR");
    t[83] = Row(4, 1, 1, 1, B, G, R, O, 3, 0, 0x201e, 24, 85, 83, 83, 0, 29, "BGR10XR");
    t[84] = Row(4, 1, 1, 1, B, G, R, O, 3, 0, 0x201a, 24, 86, 84, 84, 0, 27, "BGR10XR");
    t[85] = Row(8, 1, 1, 1, B, G, R, A, 3, 1, 0x201e, 24, 85, 85, 85, 0, 29, "BGRA10XR");
    t[86] = Row(8, 1, 1, 1, B, G, R, A, 3, 1, 0x201a, 24, 86, 86, 86, 0, 26, "BGRA10XR");
    t[87] = Row(4, 1, 1, 1, A, R, G, B, 3, 1, 0x1c, 4, 87, 88, 87, 5, 20, "");
    t[88] = Row(4, 1, 1, 1, A, R, G, B, 3, 1, 0x18, 8, 88, 88, 87, 5, 20, "");
    t[89] = Row(16, 1, 1, 1, A, R, G, B, 3, 1, 0xa0, 52, 89, 89, 89, 6, 29, "");
    t[90] = Row(2, 1, 1, 1, R, G, B, A, 1, 0, 0x10a, 0, 0, 90, 90, 0, 29, "D16 UNorm");
    t[91] = Row(3, 1, 1, 1, R, G, B, A, 1, 0, 0x10a, 0, 0, 91, 91, 0, 29, "D24 UNorm");
    t[92] = Row(4, 1, 1, 1, R, G, B, A, 2, 0, 0x30a, 0, 0, 92, 92, 0, 29, "D24 UNorm S8 UInt");
    t[93] = Row(4, 1, 1, 1, R, G, B, A, 1, 0, 0x182, 0, 0, 93, 93, 0, 29, "D32 SFloat");
    t[94] = Row(8, 1, 1, 1, R, G, B, A, 2, 0, 0x382, 0, 0, 94, 94, 0, 29, "D32 SFloat S8 UInt");
    t[95] = Row(1, 1, 1, 1, R, G, B, A, 1, 0, 0x242, 0, 0, 95, 95, 0, 29, "S8 UInt");

    for (const CompressedPair& c : kCompressed)
    {
        const uint32_t rows = c.single ? 1 : 2;
        for (uint32_t i = 0; i < rows; ++i)
        {
            const GraphicsFormat row = c.first + i;
            const GraphicsFormat alphaFormat = c.alphaFormat[i] == kSelf ? row : c.alphaFormat[i];
            t[row] = Row(c.size, c.bw, c.bh, 1, c.s[0], c.s[1], c.s[2], c.s[3], c.colour, c.alpha, c.flags[i],
                         c.fallback[i], alphaFormat, row, row, c.textureFormat[i], 29, c.name);
        }
        if (!c.single && (c.flags[0] & kGraphicsFormatFlagSRGB))
        {
            t[c.first].linearFormat = c.first + 1;
            t[c.first + 1].srgbFormat = c.first;
        }
    }

    t[141] = Row(2, 2, 2, 2, Z, Z, Z, O, 3, 0, 0, 0, 0, 141, 141, 21, 29, "YUV");
    t[142] = Row(2, 1, 1, 1, R, G, B, A, 3, 1, 0x11a, 66, 0, 142, 142, 13, 1, "RGBA4");
    t[143] = Row(2, 1, 1, 1, R, G, B, A, 3, 1, 0x11a, 66, 0, 143, 143, 13, 3, "RGBA4");
    t[144] = Row(2, 2, 2, 2, Z, Z, Z, O, 3, 0, 0, 0, 0, 144, 144, 0, 21, "Video");
    constexpr uint8_t kAstcHdrBlocks[6] = {4, 5, 6, 8, 10, 12};
    constexpr const char* kAstcHdrNames[6] = {"ASTC4X4", "ASTC5X5", "ASTC6X6", "ASTC8X8", "ASTC10X10", "ASTC12X12"};
    for (uint32_t i = 0; i < 6; ++i)
    {
        const GraphicsFormat row = 145 + i;
        t[row] = Row(16, kAstcHdrBlocks[i], kAstcHdrBlocks[i], 1, R, G, B, A, 3, 1, 0x91, 73, row, row, row,
                     int32_t(66 + i), 29, kAstcHdrNames[i]);
    }
    return t;
}

// constexpr: the table sits in read-only data, complete before any code runs.
constexpr Table kGraphicsFormatTable = BuildTable();

constexpr GraphicsFormatMSAAUsage kMSAAUsage[4] = {{4, 1}, {11, 2}, {12, 4}, {13, 8}};

inline const GraphicsFormatDesc& Desc(GraphicsFormat format)
{
    return kGraphicsFormatTable[format < kGraphicsFormatTableSize ? format : 0];
}

inline bool HasAll(GraphicsFormat format, uint32_t bits) { return (Desc(format).flags & bits) == bits; }

int64_t CeilDiv(int64_t value, int64_t divisor) { return (value + divisor - 1) / divisor; }

int32_t MipDimension(int32_t size, int32_t mip)
{
    if (mip < 0)
        mip = 0;
    const int32_t shifted = mip >= 31 ? 0 : (size >> mip);
    return shifted > 1 ? shifted : 1;
}

bool IsComponentSized(GraphicsFormat format, uint32_t bytesPerComponent)
{
    const GraphicsFormatDesc& d = Desc(format);
    if ((d.flags & kGraphicsFormatFlagFloat) == 0 || (d.flags & kGraphicsFormatFlagCompressed) != 0)
        return false;
    return uint32_t(d.blockSize) == bytesPerComponent * d.blockWidth * d.blockHeight * d.blockDepth *
                                        uint32_t(d.colorComponents + d.alphaComponents);
}
} // namespace

const GraphicsFormatDesc& GetGraphicsFormatDesc(GraphicsFormat format) { return Desc(format); }
bool IsValidGraphicsFormat(GraphicsFormat format) { return format < kGraphicsFormatTableSize; }
uint32_t GetBlockSize(GraphicsFormat format) { return Desc(format).blockSize; }
uint32_t GetColorComponentCount(GraphicsFormat format) { return Desc(format).colorComponents; }
uint32_t GetAlphaComponentCount(GraphicsFormat format) { return Desc(format).alphaComponents; }
GraphicsFormat GetLinearFormat(GraphicsFormat format) { return Desc(format).linearFormat; }
GraphicsFormat GetSRGBFormat(GraphicsFormat format) { return Desc(format).srgbFormat; }
int32_t GetTextureFormatForGraphicsFormat(GraphicsFormat format) { return Desc(format).textureFormat; }
int32_t GetRenderTextureFormat(GraphicsFormat format) { return Desc(format).renderTextureFormat; }

bool GraphicsFormatHasFlag0(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagCompressed); }
bool IsSRGBFormat(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagSRGB); }
bool GraphicsFormatHasFlag7(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagFloat); }
bool GraphicsFormatHasFlag8(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagDepth); }
bool IsStencilFormat(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagStencil); }
bool IsAlphaTestFormat(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagAlphaTest); }
bool IsIntegerFormat(GraphicsFormat format) { return HasAll(format, kGraphicsFormatFlagInteger); }
bool IsUNormFormat(GraphicsFormat format)
{
    return HasAll(format, kGraphicsFormatFlagNormalized | kGraphicsFormatFlagUnsigned);
}
bool IsSNormFormat(GraphicsFormat format)
{
    return HasAll(format, kGraphicsFormatFlagNormalized | kGraphicsFormatFlagSigned);
}
bool IsUIntFormat(GraphicsFormat format)
{
    return HasAll(format, kGraphicsFormatFlagUnsigned | kGraphicsFormatFlagInteger);
}
bool IsSIntFormat(GraphicsFormat format)
{
    return HasAll(format, kGraphicsFormatFlagSigned | kGraphicsFormatFlagInteger);
}
bool IsFloat32Format(GraphicsFormat format) { return IsComponentSized(format, 4); }
bool IsHalfFormat(GraphicsFormat format) { return IsComponentSized(format, 2); }
bool Is16BitPackedFormat(GraphicsFormat format)
{
    const GraphicsFormatDesc& d = Desc(format);
    return format < 141 && d.blockSize == 2 && d.colorComponents >= 3;
}
bool IsPVRTCFormat(GraphicsFormat format) { return format >= 110 && format <= 117; }
bool IsASTCFormat(GraphicsFormat format)
{
    return (format >= 129 && format <= 140) || (format >= 145 && format <= 150);
}

int64_t GetGraphicsFormatRowBytes(int32_t width, GraphicsFormat format)
{
    const GraphicsFormatDesc& d = Desc(format);
    if (d.blockWidth == 0)
        return 0;
    return int64_t(int32_t(width * int32_t(d.blockSize)) / int32_t(d.blockWidth));
}

int32_t GetMinimumMipDimension(GraphicsFormat format)
{
    const GraphicsFormatDesc& d = Desc(format);
    if ((d.flags & kGraphicsFormatFlagBlockMinimumMip) == 0)
        return 1;
    int32_t m = d.blockWidth;
    if (d.blockHeight > m) m = d.blockHeight;
    if (d.blockDepth > m) m = d.blockDepth;
    return m;
}

int64_t ComputeImageSize(int32_t width, int32_t height, GraphicsFormat format)
{
    if (width < 1 || height < 1)
        return 0;
    const GraphicsFormatDesc& d = Desc(format);
    const int32_t minimum = GetMinimumMipDimension(format);
    int64_t w = width < minimum ? minimum : width;
    int64_t h = height < minimum ? minimum : height;
    if (format >= 110 && format <= 128)
    {
        const int64_t bitsPerTexel = int64_t(d.blockSize) * 8 / d.blockWidth / d.blockHeight;
        if (w < d.blockWidth) w = d.blockWidth;
        if (h < d.blockHeight) h = d.blockHeight;
        return (w * bitsPerTexel * h + 7) / 8;
    }
    if (d.flags & kGraphicsFormatFlagCompressed)
        return CeilDiv(w, d.blockWidth) * CeilDiv(h, d.blockHeight) * d.blockSize;
    return w * h * d.blockSize;
}

int64_t ComputeImageSize3D(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
{
    return ComputeImageSize(width, height, format) * depth;
}

int64_t ComputeMipLevelSize(int32_t width, int32_t height, GraphicsFormat format, int32_t mip)
{
    return ComputeImageSize(MipDimension(width, mip), MipDimension(height, mip), format);
}

int32_t ComputeMipCount(int32_t width, int32_t height, int32_t depth, GraphicsFormat format)
{
    if (width == 0 || height == 0 || depth == 0)
        return 0;
    int32_t m = width;
    if (height > m) m = height;
    if (depth > m) m = depth;
    if (m < 1)
        return 0;
    const int32_t n = GetMinimumMipDimension(format);
    return int32_t(std::log2(float(m)) + 1.0f) + 1 - int32_t(std::log2(float(n)) + 1.0f);
}

int64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, int32_t mipCount)
{
    int64_t total = 0;
    for (int32_t mip = 0; mip < mipCount; ++mip)
        total += ComputeImageSize(MipDimension(width, mip), MipDimension(height, mip), format) *
                 int64_t(MipDimension(depth, mip));
    return total;
}

int64_t ComputeMipChainSize2D(int32_t width, int32_t height, GraphicsFormat format, int32_t mipCount)
{
    return ComputeMipChainSize(width, height, 1, format, mipCount);
}

int64_t ComputeBlockMipChainSize(int32_t width, int32_t height, int32_t depth, GraphicsFormat format,
                                 int32_t mipCount)
{
    const GraphicsFormatDesc& d = Desc(format);
    if (d.blockWidth == 0 || d.blockHeight == 0)
        return 0;
    int64_t total = 0;
    for (int32_t mip = 0; mip < mipCount; ++mip)
        total += int64_t(MipDimension(depth, mip)) * d.blockSize * CeilDiv(MipDimension(width, mip), d.blockWidth) *
                 CeilDiv(MipDimension(height, mip), d.blockHeight);
    return total;
}

int64_t ComputeBlockMipChainSize2D(int32_t width, int32_t height, GraphicsFormat format, int32_t mipCount)
{
    return ComputeBlockMipChainSize(width, height, 1, format, mipCount);
}

core::string GetGraphicsFormatString(GraphicsFormat format)
{
    if (format == 0)
        return core::string("None");
    if (format == 53)
        return core::string("Luminance8 UNorm");
    if (format == 141 || format == 144)
        return core::string("YUV");

    const GraphicsFormatDesc& d = Desc(format);
    const uint32_t f = d.flags;
    core::string text("");
    if (f & kGraphicsFormatFlagPackedName)
        text.append(d.name);
    else if (d.alphaComponents == 1 && d.colorComponents == 0)
        text.append("Alpha");
    else
    {
        static const char* const kChannel[4] = {"R", "G", "B", "A"};
        for (FormatSwizzle s : d.swizzle)
            if (s <= kFormatSwizzleA)
                text.append(kChannel[s]);
    }

    if (f & kGraphicsFormatFlagCompressed)
    {
        text.append(" Compressed ");
        text.append(d.name);
    }
    else if ((f & kGraphicsFormatFlagPackedName) == 0)
    {
        const uint32_t components = uint32_t(d.colorComponents + d.alphaComponents);
        char bits[16];
        std::snprintf(bits, sizeof bits, "%u", components ? uint32_t(d.blockSize) * 8 / components : 0u);
        text.append(bits);
    }

    if ((f & (kGraphicsFormatFlagDepth | kGraphicsFormatFlagStencil)) == 0)
    {
        const auto has = [f](uint32_t bits) { return (f & bits) == bits; };
        if (has(kGraphicsFormatFlagSRGB))
            text.append(" sRGB");
        else if (has(kGraphicsFormatFlagFloat | kGraphicsFormatFlagUnsigned))
            text.append(" UFloat");
        else if (has(kGraphicsFormatFlagFloat | kGraphicsFormatFlagSigned))
            text.append(" SFloat");
        else if (has(kGraphicsFormatFlagNormalized | kGraphicsFormatFlagUnsigned))
            text.append(" UNorm");
        else if (has(kGraphicsFormatFlagNormalized | kGraphicsFormatFlagSigned))
            text.append(" SNorm");
        else if (has(kGraphicsFormatFlagInteger | kGraphicsFormatFlagUnsigned))
            text.append(" UInt");
        else if (has(kGraphicsFormatFlagInteger | kGraphicsFormatFlagSigned))
            text.append(" SInt");
    }
    return text;
}

void WarnDecompressingFormat(GraphicsFormat format)
{
    const core::string name = GetGraphicsFormatString(format);
    ConsolePrintf("WARNING: %s format is not supported, decompressing texture\n", name.c_str());
}

int32_t GetMSAASampleIndex(int32_t samples)
{
    for (int32_t i = 0; i < 4; ++i)
        if (kMSAAUsage[i].samples == samples)
            return i;
    return 0;
}

const GraphicsFormatMSAAUsage& GetMSAAUsageEntry(int32_t index) { return kMSAAUsage[index]; }
