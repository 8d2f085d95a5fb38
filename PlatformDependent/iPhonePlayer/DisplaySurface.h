#pragma once
// One display's rendering surface: the record common to both rendering APIs
// and its OpenGL ES and Metal extensions.
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"

#include "Platform/Metal/Metal.h"

#include <cstdint>
#include <memory>

enum HostRenderingAPI
{
    apiNone = 0,
    apiOpenGLES2 = 2,
    apiOpenGLES3 = 3,
    apiMetal = 4
};

struct RenderingSurfaceParams
{
    int32_t msaaSamples = 1;
    int32_t renderWidth = -1;
    int32_t renderHeight = -1;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t metalFramebufferOnly = 0;
    int32_t memorylessDepth = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t useCVTextureCache = 0;
};

struct QueltDisplaySurfaceBase
{
    RenderSurfaceBase* engineColorBuffer = nullptr;
    RenderSurfaceBase* engineDepthBuffer = nullptr;
    RenderSurfaceBase* systemColorBuffer = nullptr;
    RenderSurfaceBase* systemDepthBuffer = nullptr;
    void* cvTextureCache = nullptr;
    void* cvTextureCacheTexture = nullptr;
    void* cvPixelBuffer = nullptr;
    uint32_t targetWidth = 0, targetHeight = 0;
    uint32_t systemWidth = 0, systemHeight = 0;
    int32_t msaaSamples = 0;
    int32_t useCVTextureCache = 0;
    int32_t srgb = 0;
    int32_t wideColor = 0;
    int32_t disableDepthAndStencil = 0;
    int32_t allowFrameReadback = 0;
    int32_t memorylessDepth = 0;
    int32_t api = 0;
    virtual ~QueltDisplaySurfaceBase() = default;
};

class EAGLContext;

// The layer of an OpenGL ES view: what the surface sets on it and the size of
// its drawable (the view's bounds times its scale).
struct CAEAGLLayer
{
    bool opaque = true;
    float backgroundColor[4] = {0, 0, 0, 1};
    bool retainedBacking = false;
    uint32_t colorFormat = 0x8058;
    uint32_t drawableWidth = 0, drawableHeight = 0;
    int presentCount = 0;
};

struct QueltDisplaySurfaceGLES : QueltDisplaySurfaceBase
{
    std::shared_ptr<CAEAGLLayer> layer;
    std::shared_ptr<EAGLContext> context;
    uint32_t systemFramebuffer = 0;
    uint32_t systemColorRenderbuffer = 0;
    uint32_t targetFramebuffer = 0;
    uint32_t targetColorTexture = 0;
    uint32_t msaaFramebuffer = 0;
    uint32_t msaaColorRenderbuffer = 0;
    RenderSurfaceBase* resolvedColorBuffer = nullptr;
    uint32_t depthRenderbuffer = 0;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
};

struct QueltDisplaySurfaceMTL : QueltDisplaySurfaceBase
{
    platform::CAMetalLayerPtr layer;
    platform::MTLDevicePtr device;
    platform::MTLCommandQueuePtr commandQueue;
    platform::MTLCommandQueuePtr drawableCommandQueue;
    platform::MTLCommandBufferPtr presentCommandBuffer;
    platform::CAMetalDrawablePtr drawable;
    platform::MTLTexturePtr drawableProxyRT[2];
    int32_t drawableProxyNeedsClear[2] = {0, 0};
    platform::MTLTexturePtr systemColorTexture;
    platform::MTLTexturePtr targetColorRT;
    platform::MTLTexturePtr targetAAColorRT;
    platform::MTLTexturePtr depthTexture;
    platform::MTLTexturePtr stencilTexture;
    uint32_t colorFormat = 0;
    uint32_t depthFormat = 0;
    int32_t framebufferOnly = 0;
};

// Engine render surfaces (shared by both APIs).
RenderSurfaceBase* CreateStoragelessDepthSurface(RenderSurfaceBase* surface, uint32_t width, uint32_t height, uint32_t samples);
void DestroyRenderSurface(RenderSurfaceBase*& surface);
