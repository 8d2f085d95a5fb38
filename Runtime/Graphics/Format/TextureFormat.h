#pragma once
// Facts about texture-asset format numbers (TextureFormat), as opposed to the
// graphics formats of GraphicsFormat.h: bytes per texel, block edges and the
// format families the texture classes and image layer ask about.

#include <cstdint>

typedef int32_t TextureFormat;

// Bytes per texel; 0 for block-compressed, crunched and unknown formats.
uint32_t TexelBlockBytes(TextureFormat format);
// width x bytes per texel (64-bit); 0 for compressed formats.
int64_t RowBytesForWidth(int32_t width, TextureFormat format);

bool IsKnownTextureFormat(TextureFormat format);
bool IsHalfFloatFormat(TextureFormat format);
bool IsSingleFloatFormat(TextureFormat format);
bool IsAnyFloatFormat(TextureFormat format);
bool FormatCarriesAlpha(TextureFormat format);

int32_t GetFormatBlockEdge(TextureFormat format);
int32_t GetFormatMinimumEdge(TextureFormat format);

// The format a crunched format unpacks to; others unchanged.
TextureFormat GetDecrunchedFormat(TextureFormat format);
// Older HDR ASTC numbers (54-59) read as 48-53.
TextureFormat FoldAstcFormat(TextureFormat format);

// 0 for block-compressed formats, else the bytes per texel.
uint32_t GetUncompressedBytesPerPixel(TextureFormat format);
// Top mip levels to drop so that width x height fits the maximum size.
int32_t MipLevelsToSkip(int32_t width, int32_t height, int32_t maxWidth, int32_t maxHeight);
