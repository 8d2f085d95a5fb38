#pragma once
// Software decoding of block-compressed texture data, for CPU pixel reads,
// format conversions and devices that lack a format. Pure functions; any
// thread may call them.

#include <cstddef>
#include <cstdint>

#include "Runtime/Graphics/Format/TextureFormat.h"

// One 4x4 block to 16 RGBA32 texels (row-major, 64 bytes).
void DecodeDXT1Block(const uint8_t* block, uint8_t* rgba);
void DecodeDXT3Block(const uint8_t* block, uint8_t* rgba);
void DecodeDXT5Block(const uint8_t* block, uint8_t* rgba);
void DecodeBC4Block(const uint8_t* block, uint8_t* rgba);  // R, 0, 0, 255
void DecodeBC5Block(const uint8_t* block, uint8_t* rgba);  // R, G, 0, 255
// ETC1 and ETC2 RGB (individual, differential, T, H and planar modes).
void DecodeETC2RGBBlock(const uint8_t* block, uint8_t* rgba);
// ETC2 RGB with punch-through alpha.
void DecodeETC2RGBA1Block(const uint8_t* block, uint8_t* rgba);
// An 8-byte EAC block with the 8-bit rule: 16 values, texel (x, y) at 4y + x.
void DecodeEACBlock(const uint8_t* block, uint8_t* values);

// PVRTC 4 bits per pixel (32, 33) decodes into RGBA32 from a grid of at
// least 2 x 2 blocks in Morton order; the image wraps around its edges.
// ASTC (texture formats 48-53, and 66-71 for HDR) decodes through the ASTC
// kit into RGBA32 (4) or, with the HDR profile, RGBA float (20).
// Decodes `width` x `height` texels of `srcFormat` blocks into `dst`, whose
// rows are dstWidth x bytes-per-texel of `dstFormat` apart; only texels inside
// dstWidth x dstHeight are written. Returns false (destination untouched) for
// formats or destination formats it does not handle, or when `srcSize` bytes
// do not hold the blocks of the image.
bool DecodeCompressedBlocks(TextureFormat srcFormat, TextureFormat dstFormat, int32_t width, int32_t height,
                            const uint8_t* src, int32_t dstWidth, int32_t dstHeight, uint8_t* dst,
                            size_t srcSize = SIZE_MAX);

// Morton block index of the PVRTC decoder (exposed for tests).
uint32_t PvrtcIndexForTest(uint32_t blocksX, uint32_t blocksY, uint32_t x, uint32_t y);
