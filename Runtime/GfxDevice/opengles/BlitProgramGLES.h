#pragma once
// A small built-in GL program that copies a texture into the bound
// framebuffer by drawing one triangle covering the viewport, optionally
// converting linear colour to sRGB. Each user owns one record, built lazily
// on first use with the current context and released explicitly.
#include <cstdint>
#include <string>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

class GfxDeviceGLES;

struct BlitProgramGLES
{
    uint32_t program = 0;
    uint32_t vertexBuffer = 0;
    uint32_t indexBuffer = 0;
    uint32_t sampler = 0;
    int32_t texLocation = -1;
    int32_t uvOffsetAndScaleLocation = -1;
    const DeviceDepthState* depthState = nullptr;
    const DeviceStencilState* stencilState = nullptr;
    const DeviceBlendState* blendState = nullptr;
    const DeviceRasterState* rasterState = nullptr;

    // Builds the record when it has no program yet (alpha mode 0 opaque, 1
    // keep alpha). False when the shaders do not compile or the program does
    // not link: the reason is in the log and nothing is kept.
    bool Create(GfxDeviceGLES& device, int alphaMode, bool linearToSRGB);
    void Release(GfxDeviceGLES& device);
    // Draws the texture of an engine id into the current framebuffer and
    // viewport; an id without a record (or beyond the id map) draws nothing.
    void Draw(GfxDeviceGLES& device, TextureID texture, const float uvOffsetAndScale[4]);
    void DrawFull(GfxDeviceGLES& device, TextureID texture);
    // The source rectangle (texels) into the destination rectangle (pixels);
    // the device's viewport and scissor are left as they were.
    void DrawRect(GfxDeviceGLES& device, int textureWidth, int textureHeight, TextureID texture, int x, int y,
                  int width, int height, const RectInt& destination);
};

// The two shader texts of a variant at a context level (tests read them).
void GetBlitProgramSources(int level, int alphaMode, bool convertInShader, std::string& vertex, std::string& fragment);
