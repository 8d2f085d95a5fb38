#pragma once
// The Crunch decoder's unpacking interface, served over the project's own
// container: "QCRN", then little-endian 32-bit words user data 0, Crunch
// format, width, height, face count and level count, then for every level
// (largest first) and every face the level's 4x4 blocks row by row. Real
// Crunch files are not understood: their info cannot be read.

#include <cstdint>

namespace crunch
{
struct TextureInfo
{
    uint32_t structSize = sizeof(TextureInfo); // callers set 40
    uint32_t width = 0, height = 0, levels = 0, faces = 0;
    uint32_t bytesPerBlock = 0;
    uint32_t userData0 = 0, userData1 = 0;
    uint32_t format = 0;
    uint32_t reserved = 0;
};
static_assert(sizeof(TextureInfo) == 40, "the info record is 40 bytes");

typedef void* UnpackContext;

// Bytes per 4x4 block of a Crunch format: 8 for 0, 9, 10, 11; 16 for 1-8, 12; 0 otherwise.
uint32_t BytesPerBlock(uint32_t format);

UnpackContext UnpackBegin(const void* data, uint32_t size);
bool GetTextureInfo(const void* data, uint32_t size, TextureInfo* info);
// Writes level `level` of every face into destinations[face], rows of blocks
// `rowPitch` bytes apart; false when the level does not exist, a destination
// holds fewer than `destinationSize` needs, or the file is cut short.
bool UnpackLevel(UnpackContext context, void** destinations, uint32_t destinationSize, uint32_t rowPitch,
                 uint32_t level);
bool UnpackEnd(UnpackContext context);
} // namespace crunch
