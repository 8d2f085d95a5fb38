#pragma once
// Dropping a texture's largest mip levels before upload (quality reduction
// and the device's maximum texture size), and the format a texture falls
// back to when the device cannot sample its own.

#include <cstdint>

int32_t ComputeMipSkipCount(int32_t requestedSkip, int32_t mipCount, int32_t width, int32_t height, bool reduceByOne);
// Advances dataOffset past the skipped levels and halves width and height
// per level; false when even the first kept level exceeds the maximum size.
bool SkipLeadingMips(int32_t requestedSkip, int32_t textureFormat, int32_t mipCount, uint64_t& dataOffset, int32_t& width, int32_t& height, int32_t& skipped, bool reduceByOne);
int32_t GetFallbackTextureFormat(int32_t textureFormat);
// Bytes of one level of the format at that size (block formats round up to
// whole blocks).
uint64_t ComputeTextureLevelSize(int32_t textureFormat, int32_t width, int32_t height);
