#include "PlatformDependent/iPhonePlayer/MetalHelper.h"

#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"

#include <cassert>

namespace
{
using platform::MTLTextureDescriptor;
using platform::MTLTexturePtr;

bool g_MetalCanMultisample = false;

RenderSurfaceBase* SurfaceOverTexture(RenderSurfaceBase* surface, bool color, const MTLTexturePtr& texture, uint32_t w,
                                      uint32_t h, uint32_t samples)
{
    if (!surface)
        surface = new RenderSurfaceBase();
    surface->colorSurface = color;
    surface->texture = texture;
    surface->width = w;
    surface->height = h;
    surface->samples = samples;
    surface->storageless = false;
    surface->flags &= ~static_cast<uint32_t>(RenderSurfaceBase::kFlagMemoryless);
    if (texture && GetGraphicsCaps().hasMemorylessSupport && texture->storageMode() == platform::MTLStorageModeMemoryless)
        surface->flags |= RenderSurfaceBase::kFlagMemoryless;
    return surface;
}

RenderSurfaceBase* ColorSurface(RenderSurfaceBase* surface, const MTLTexturePtr& texture, const MTLTexturePtr& resolve,
                                uint32_t w, uint32_t h, uint32_t samples, QueltDisplaySurfaceMTL* owner)
{
    surface = SurfaceOverTexture(surface, true, texture, w, h, samples);
    surface->resolveTexture = resolve;
    surface->owner = owner;
    return surface;
}

uint32_t SupportedSamples(const QueltDisplaySurfaceMTL* s)
{
    const uint32_t n = static_cast<uint32_t>(s->msaaSamples);
    return s->device && s->device->supportsTextureSampleCount(n) ? n : 4;
}
} // namespace

platform::MTLCommandBufferPtr& QueltCurrentMTLCommandBuffer()
{
    static platform::MTLCommandBufferPtr buffer;
    return buffer;
}

bool& MetalAcquireDrawableSwitchOff()
{
    static bool off = false;
    return off;
}

void InitRenderingMTL() { g_MetalCanMultisample = true; }

uint32_t MetalColorFormat(bool wideColor, bool srgb)
{
    if (wideColor && GetGraphicsCaps().wideColorSupported)
        return srgb ? platform::MTLPixelFormatBGR10_XR_sRGB : platform::MTLPixelFormatBGR10_XR;
    return srgb ? platform::MTLPixelFormatBGRA8Unorm_sRGB : platform::MTLPixelFormatBGRA8Unorm;
}

void CreateSystemRenderingSurfaceMTL(QueltDisplaySurfaceMTL* s)
{
    const uint32_t format = MetalColorFormat(s->wideColor != 0, s->srgb != 0);
    platform::CAMetalLayer& layer = *s->layer;
    layer.presentsWithTransaction = false;
    layer.drawsAsynchronously = true;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr(); settings && settings->preserveFramebufferAlpha)
        layer.opaque = false;
    layer.device = s->device;
    layer.pixelFormat = format;
    layer.framebufferOnly = s->framebufferOnly != 0;
    s->colorFormat = format;
    MTLTextureDescriptor d;
    d.pixelFormat = format;
    d.width = s->systemWidth;
    d.height = s->systemHeight;
    d.usage = 5;
    std::lock_guard<std::mutex> lock(layer.monitor);
    for (auto& proxy : s->drawableProxyRT)
    {
        proxy = s->device ? s->device->newTextureWithDescriptor(d) : std::make_shared<platform::MTLTexture>(d);
        proxy->label = "DrawableProxy";
        proxy->purgeableState = 1;
    }
}

void CreateRenderTargetMTL(QueltDisplaySurfaceMTL* s)
{
    DestroyRenderTargetMTL(s);
    if (!s->device)
        return;
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useCVTextureCache)
    {
        MTLTextureDescriptor d;
        d.width = s->targetWidth;
        d.height = s->targetHeight;
        d.pixelFormat = s->colorFormat;
        d.usage = 5;
        s->targetColorRT = s->device->newTextureWithDescriptor(d);
        s->targetColorRT->label = "targetColorRT";
    }
    if (s->msaaSamples > 1)
    {
        MTLTextureDescriptor d;
        d.textureType = platform::MTLTextureType2DMultisample;
        d.width = s->targetWidth;
        d.height = s->targetHeight;
        d.pixelFormat = s->colorFormat;
        d.sampleCount = SupportedSamples(s);
        d.usage = 5;
        s->targetAAColorRT = s->device->newTextureWithDescriptor(d);
        s->targetAAColorRT->label = "targetAAColorRT";
        if (!s->targetColorRT)
        {
            MTLTextureDescriptor r = d;
            r.textureType = platform::MTLTextureType2D;
            r.sampleCount = 1;
            s->targetColorRT = s->device->newTextureWithDescriptor(r);
        }
    }
}

void DestroyRenderTargetMTL(QueltDisplaySurfaceMTL* s)
{
    s->targetColorRT.reset();
    s->targetAAColorRT.reset();
    s->cvTextureCacheTexture = s->cvPixelBuffer = s->cvTextureCache = nullptr;
}

void CreateSharedDepthbufferMTL(QueltDisplaySurfaceMTL* s)
{
    DestroySharedDepthbufferMTL(s);
    if (s->disableDepthAndStencil || !s->device)
        return;
    MTLTextureDescriptor d;
    d.pixelFormat = platform::MTLPixelFormatDepth32Float_Stencil8;
    d.width = s->targetWidth;
    d.height = s->targetHeight;
    if (s->memorylessDepth)
        d.storageMode = platform::MTLStorageModeMemoryless;
    d.usage = 5;
    if (s->msaaSamples > 1)
    {
        d.textureType = platform::MTLTextureType2DMultisample;
        d.sampleCount = SupportedSamples(s);
    }
    s->depthTexture = s->device->newTextureWithDescriptor(d);
    s->stencilTexture = s->depthTexture;
}

void DestroySharedDepthbufferMTL(QueltDisplaySurfaceMTL* s)
{
    s->depthTexture.reset();
    s->stencilTexture.reset();
}

void CreateRenderingSurfaceMTL(QueltDisplaySurfaceMTL* s)
{
    DestroyRenderingSurfaceMTL(s);
    s->systemColorTexture = s->drawableProxyRT[0];
    const uint32_t samples = s->msaaSamples > 1 ? static_cast<uint32_t>(s->msaaSamples) : 1;
    if (s->targetAAColorRT)
        s->engineColorBuffer = ColorSurface(nullptr, s->targetAAColorRT, s->targetColorRT, s->targetWidth, s->targetHeight, samples, nullptr);
    else if (s->targetColorRT)
        s->engineColorBuffer = ColorSurface(nullptr, s->targetColorRT, nullptr, s->targetWidth, s->targetHeight, samples, nullptr);
    else
        s->engineColorBuffer = ColorSurface(nullptr, s->systemColorTexture, nullptr, s->targetWidth, s->targetHeight, samples, s);
    if (s->depthTexture)
    {
        s->engineDepthBuffer = SurfaceOverTexture(nullptr, false, s->depthTexture, s->targetWidth, s->targetHeight, samples);
        s->engineDepthBuffer->stencilTexture = s->stencilTexture;
    }
    else
        s->engineDepthBuffer = CreateStoragelessDepthSurface(nullptr, s->targetWidth, s->targetHeight, samples);
    s->systemColorBuffer = ColorSurface(nullptr, s->systemColorTexture, nullptr, s->systemWidth, s->systemHeight, 1, s);
    s->systemDepthBuffer = CreateStoragelessDepthSurface(nullptr, s->systemWidth, s->systemHeight, 1);
}

void DestroyRenderingSurfaceMTL(QueltDisplaySurfaceMTL* s)
{
    DestroyRenderSurface(s->engineColorBuffer);
    DestroyRenderSurface(s->systemColorBuffer);
    DestroyRenderSurface(s->engineDepthBuffer);
    DestroyRenderSurface(s->systemDepthBuffer);
}

void StartFrameRenderingMTL(QueltDisplaySurfaceMTL* s)
{
    s->drawable.reset();
    s->systemColorTexture = s->drawableProxyRT[0];
    s->systemColorBuffer = ColorSurface(s->systemColorBuffer, s->systemColorTexture, nullptr, s->systemWidth, s->systemHeight, 1, s);
    if (!s->targetColorRT)
    {
        const uint32_t samples = s->msaaSamples > 1 ? static_cast<uint32_t>(s->msaaSamples) : 1;
        if (s->targetAAColorRT)
            s->engineColorBuffer = ColorSurface(s->engineColorBuffer, s->targetAAColorRT, s->systemColorTexture,
                                                s->targetWidth, s->targetHeight, samples, s);
        else
            s->engineColorBuffer = ColorSurface(s->engineColorBuffer, s->systemColorTexture, nullptr, s->targetWidth,
                                                s->targetHeight, samples, s);
    }
}

platform::MTLTexturePtr AcquireDrawableMTL(QueltDisplaySurfaceMTL* s)
{
    if (!s->drawable)
    {
        s->drawable = s->layer ? s->layer->nextDrawable() : nullptr;
        if (!s->drawable)
            return nullptr;
        s->systemColorTexture = s->drawable->texture;
    }
    return s->systemColorTexture;
}

void SwapInDrawableMTL(RenderSurfaceBase* surface)
{
    if (!surface || !surface->owner || MetalAcquireDrawableSwitchOff())
        return;
    auto* owner = static_cast<QueltDisplaySurfaceMTL*>(surface->owner);
    MTLTexturePtr texture = AcquireDrawableMTL(owner);
    if (!texture)
        return;
    if (surface->resolveTexture)
        surface->resolveTexture = texture;
    else
        surface->texture = texture;
    surface->owner = nullptr;
}

void PreparePresentMTL(QueltDisplaySurfaceMTL* s)
{
    if (s->targetColorRT)
        CopyToSystemBuffer(s->engineColorBuffer, s->systemColorBuffer, s->systemDepthBuffer);
    HostRenderDelegateFrameResolved();
}

void PresentMTL(QueltDisplaySurfaceMTL* s)
{
    if (!s->drawable)
        return;
    if (!QueltCurrentMTLCommandBuffer())
        QueltCurrentMTLCommandBuffer() = s->commandQueue ? s->commandQueue->commandBuffer() : std::make_shared<platform::MTLCommandBuffer>();
    if (HostOSVersionAtLeast(kHostOS_10_3))
    {
        const int targetFPS = HostTargetFrameRate();
        assert(targetFPS > 0 && "targetFPS > 0");
        QueltCurrentMTLCommandBuffer()->presentDrawable(s->drawable, 1.0 / targetFPS);
    }
    else
        QueltCurrentMTLCommandBuffer()->presentDrawable(s->drawable);
}

void PresentOnSecondQueueMTL(QueltDisplaySurfaceMTL* s)
{
    if (!s->drawable || !s->drawableCommandQueue)
        return;
    s->presentCommandBuffer = s->drawableCommandQueue->commandBuffer();
    s->presentCommandBuffer->presentDrawable(s->drawable);
}

void EndFrameRenderingMTL(QueltDisplaySurfaceMTL* s)
{
    if (s->presentCommandBuffer)
    {
        assert(QueltCurrentMTLCommandBuffer() == nullptr && "QueltCurrentMTLCommandBuffer() == nil");
        s->presentCommandBuffer->enqueue();
        s->presentCommandBuffer->commit();
        s->presentCommandBuffer.reset();
    }
    s->systemColorTexture.reset();
    s->drawable.reset();
}
