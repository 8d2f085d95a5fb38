#pragma once
// The graphics-format table and its helpers. Every texture, render texture,
// readback and backend describes pixel data by a GraphicsFormat value (0-150);
// this table is the one place that knows what each value means. The table is
// constant and filled before main, so any thread may read it without a lock.
// Values of 151 or more read row 0 ("None"), which makes every size 0.

#include <cstdint>

namespace core { class string; }

typedef uint32_t GraphicsFormat;

inline constexpr uint32_t kGraphicsFormatTableSize = 151;

enum FormatSwizzle : uint32_t
{
    kFormatSwizzleR = 0,
    kFormatSwizzleG = 1,
    kFormatSwizzleB = 2,
    kFormatSwizzleA = 3,
    kFormatSwizzle0 = 4,
    kFormatSwizzle1 = 5,
};

enum GraphicsFormatFlags : uint32_t
{
    kGraphicsFormatFlagCompressed = 1u << 0,
    kGraphicsFormatFlagPackedName = 1u << 1,
    kGraphicsFormatFlagSRGB = 1u << 2,
    kGraphicsFormatFlagNormalized = 1u << 3,
    kGraphicsFormatFlagUnsigned = 1u << 4,
    kGraphicsFormatFlagSigned = 1u << 5,
    kGraphicsFormatFlagInteger = 1u << 6,
    kGraphicsFormatFlagFloat = 1u << 7,
    kGraphicsFormatFlagDepth = 1u << 8,
    kGraphicsFormatFlagStencil = 1u << 9,
    kGraphicsFormatFlagBlockMinimumMip = 1u << 10,
    kGraphicsFormatFlagAlphaTest = 1u << 12,
    kGraphicsFormatFlagExtendedRange = 1u << 13,
};

struct GraphicsFormatDesc
{
    uint8_t blockSize;   // bytes per block; bytes per texel when uncompressed
    uint8_t blockWidth;
    uint8_t blockHeight;
    uint8_t blockDepth;
    FormatSwizzle swizzle[4];
    GraphicsFormat fallbackFormat; // next to try when unsupported; 0 ends the chain
    GraphicsFormat alphaFormat;
    GraphicsFormat linearFormat;
    GraphicsFormat srgbFormat;
    int32_t textureFormat;       // 0 when there is none
    int32_t renderTextureFormat; // 29 when there is none
    uint8_t colorComponents;
    uint8_t alphaComponents;
    const char* name;            // empty for formats whose name is composed
    uint32_t flags;
};

struct GraphicsFormatMSAAUsage
{
    int32_t formatUsage; // capability usage code a format must support
    int32_t samples;
};

const GraphicsFormatDesc& GetGraphicsFormatDesc(GraphicsFormat format);
bool IsValidGraphicsFormat(GraphicsFormat format);
uint32_t GetBlockSize(GraphicsFormat format);
uint32_t GetColorComponentCount(GraphicsFormat format);
uint32_t GetAlphaComponentCount(GraphicsFormat format);
GraphicsFormat GetLinearFormat(GraphicsFormat format);
GraphicsFormat GetSRGBFormat(GraphicsFormat format);
int32_t GetTextureFormatForGraphicsFormat(GraphicsFormat format);
int32_t GetRenderTextureFormat(GraphicsFormat format);

bool GraphicsFormatHasFlag0(GraphicsFormat format); // block-compressed
bool IsSRGBFormat(GraphicsFormat format);
bool GraphicsFormatHasFlag7(GraphicsFormat format); // floating point
bool GraphicsFormatHasFlag8(GraphicsFormat format); // depth
bool IsStencilFormat(GraphicsFormat format);
bool IsAlphaTestFormat(GraphicsFormat format);
bool IsIntegerFormat(GraphicsFormat format);
bool IsUNormFormat(GraphicsFormat format);
bool IsSNormFormat(GraphicsFormat format);
bool IsUIntFormat(GraphicsFormat format);
bool IsSIntFormat(GraphicsFormat format);
bool IsFloat32Format(GraphicsFormat format);
bool IsHalfFormat(GraphicsFormat format);
bool Is16BitPackedFormat(GraphicsFormat format);
bool IsPVRTCFormat(GraphicsFormat format);
bool IsASTCFormat(GraphicsFormat format);

// Bytes of one row of `width` texels; a partial block counts its fraction.
// Formats without a block (row 0) give 0 rather than dividing by zero.
int64_t GetGraphicsFormatRowBytes(int32_t width, GraphicsFormat format);
int32_t GetMinimumMipDimension(GraphicsFormat format);
int64_t ComputeImageSize(int32_t width, int32_t height, GraphicsFormat format);
int64_t ComputeImageSize3D(int32_t width, int32_t height, int32_t depth, GraphicsFormat format);
int64_t ComputeMipLevelSize(int32_t width, int32_t height, GraphicsFormat format, int32_t mip);
int32_t ComputeMipCount(int32_t width, int32_t height, int32_t depth, GraphicsFormat format);
int64_t ComputeMipChainSize(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, int32_t mipCount);
int64_t ComputeMipChainSize2D(int32_t width, int32_t height, GraphicsFormat format, int32_t mipCount);
int64_t ComputeBlockMipChainSize(int32_t width, int32_t height, int32_t depth, GraphicsFormat format, int32_t mipCount);
int64_t ComputeBlockMipChainSize2D(int32_t width, int32_t height, GraphicsFormat format, int32_t mipCount);

core::string GetGraphicsFormatString(GraphicsFormat format);
void WarnDecompressingFormat(GraphicsFormat format);

int32_t GetMSAASampleIndex(int32_t samples);
const GraphicsFormatMSAAUsage& GetMSAAUsageEntry(int32_t index);
