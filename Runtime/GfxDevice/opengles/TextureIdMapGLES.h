#pragma once
// What the device knows of each engine texture id: the GL texture name and
// its shape, kept in the process-wide paged texture id map that the host
// layer also reads. Ids above 0xFFFFF are never stored.
#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class ApiGLES;

struct TextureGLES
{
    uint32_t texture = 0;          // GL name, 0 until created
    uint64_t lastComputeWrite = 0; // barrier sequence of the last compute write
    uint32_t target = 0x0DE1;      // GL_TEXTURE_2D
    int32_t format = 8;
    int32_t width = 1, height = 1, depth = 1, mipCount = 1;
    uint32_t internalFormat = 0;
    uint32_t viewTexture = 0;      // linear view for random-write binding of sRGB textures
};

namespace TextureIdMapGLES
{
// The record of an id, or null (an id beyond the map is logged).
TextureGLES* Query(TextureID id);
// The record, created with its GL name when missing. An id beyond the map is
// logged and gives null: a record there could never be found or freed.
TextureGLES* QueryOrCreate(ApiGLES& api, uint32_t target, TextureID id);
// Forgets the id's record (the caller frees it).
void Remove(TextureID id);
} // namespace TextureIdMapGLES
