#pragma once
// Turns a texture's Crunch file into block-compressed data: every face, the
// levels from firstMip down, faces one after another. Returns a buffer
// allocated under `label` (alignment 16; the caller frees it with the same
// label) and updates size and textureFormat; null on failure, with the
// reason in the engine log.

#include <cstdint>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Graphics/Format/TextureFormat.h"

uint8_t* DecompressCrunchTexture(const uint8_t* data, uint64_t& size, TextureFormat& textureFormat, int32_t mipCount,
                                 int32_t width, int32_t height, int32_t faceCount, MemLabelIdentifier label,
                                 int32_t firstMip);

// Bytes of one width x height image of a texture format (block formats in
// whole 4x4 blocks; crunched formats as the format they unpack to).
uint64_t CrunchImageSize(int32_t width, int32_t height, TextureFormat format);
