#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"

#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"
#include "PlatformDependent/iPhonePlayer/MetalHelper.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "Runtime/Logging/LogAssert.h"

#include <GLES3/gl3.h>

#include <memory>

namespace
{
std::unique_ptr<TextureIdRecordGLES[]> g_Pages[(kMaxResourceID + 1) / 1024];
uint32_t g_NextTextureID = 0x1000;
RenderSurfaceSetup g_Active;
int g_CopyCount = 0;

bool CheckResourceID(uint32_t id, const char* operation)
{
    if (id > kMaxResourceID)
    {
        DebugStringToFileFormat("./Runtime/GfxDevice/GfxResourceIDMap.h", 109, kError, 0,
                                "Resource ID out of range in %s: %u (max is %u)", operation, id, kMaxResourceID);
        return false;
    }
    return true;
}

void SetRenderTargets(const RenderSurfaceSetup& setup) { g_Active = setup; }
} // namespace

TextureIdRecordGLES* TextureIdMapGLESGet(uint32_t id)
{
    if (!CheckResourceID(id, "GetResource"))
        return nullptr;
    auto& page = g_Pages[id / 1024];
    return page ? &page[id % 1024] : nullptr;
}

TextureIdRecordGLES* TextureIdMapGLESGetOrCreate(uint32_t id)
{
    if (!CheckResourceID(id, "SetResource"))
        return nullptr;
    auto& page = g_Pages[id / 1024];
    if (!page)
        page.reset(new TextureIdRecordGLES[1024]());
    return &page[id % 1024];
}

uint32_t RegisterGLESTextureName(uint32_t glName)
{
    const uint32_t id = g_NextTextureID++;
    if (TextureIdRecordGLES* record = TextureIdMapGLESGetOrCreate(id))
        record->glName = glName;
    return id;
}

void ResetTextureIdMapGLESForTesting()
{
    for (auto& page : g_Pages)
        page.reset();
    g_CopyCount = 0;
}

void CopyToSystemBuffer(RenderSurfaceBase* src, RenderSurfaceBase* dstColor, RenderSurfaceBase* dstDepth)
{
    if (!src || !dstColor)
        return;
    src = src->GetBackingSurface();
    dstColor = dstColor->GetBackingSurface();
    if (dstDepth)
        dstDepth = dstDepth->GetBackingSurface();
    LowerResBlitTexture& blit = GetScreenManager().GetLowerResBlitTexture();
    const bool metal = HostRenderingAPI() == apiMetal;
    if (metal)
        blit.metalTexture = src->resolveTexture ? src->resolveTexture.get() : src->texture.get();
    else
    {
        TextureIdRecordGLES* record = TextureIdMapGLESGetOrCreate(blit.textureID);
        TextureIdRecordGLES* source = TextureIdMapGLESGet(src->textureID);
        if (record)
            record->glName = source ? source->glName : (src->glTexture ? src->glTexture : 0);
        blit.glName = record ? record->glName : 0;
    }
    blit.width = static_cast<int>(src->width);
    blit.height = static_cast<int>(src->height);
    blit.texelSizeX = src->width ? 1.0f / static_cast<float>(src->width) : 0.0f;
    blit.texelSizeY = src->height ? 1.0f / static_cast<float>(src->height) : 0.0f;
    if (metal)
        blit.texelSizeY = -blit.texelSizeY;

    RenderSurfaceSetup setup;
    setup.color[0] = dstColor;
    setup.colorCount = 1;
    setup.depth = dstDepth;
    setup.colorLoadAction[0] = kLoadActionDontCare;
    setup.depthLoadAction = kLoadActionDontCare;
    SetRenderTargets(setup);
    if (metal)
    {
        if (dstColor->owner && !MetalAcquireDrawableSwitchOff())
        {
            auto* owner = static_cast<QueltDisplaySurfaceMTL*>(dstColor->owner);
            if (AcquireDrawableMTL(owner))
                dstColor->texture = owner->systemColorTexture;
        }
        dstColor->owner = nullptr;
        platform::MetalCallLogAppend("backBufferCopy");
    }
    else if (blit.glName && dstColor->glFramebuffer)
    {
        // Draws the blit texture into the system framebuffer: a framebuffer
        // blit from the source framebuffer stands for the copy shader.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, src->glFramebuffer);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, dstColor->glFramebuffer);
        glClear(GL_COLOR_BUFFER_BIT);
        glBlitFramebuffer(0, 0, static_cast<GLint>(src->width), static_cast<GLint>(src->height), 0, 0,
                          static_cast<GLint>(dstColor->width), static_cast<GLint>(dstColor->height), GL_COLOR_BUFFER_BIT,
                          GL_LINEAR);
    }
    ++g_CopyCount;
}

void CheckMemorylessActions(RenderSurfaceSetup& setup)
{
    for (int i = 0; i < setup.colorCount && i < 8; ++i)
    {
        RenderSurfaceBase* c = setup.color[i];
        if (!c || !(c->flags & RenderSurfaceBase::kFlagMemoryless))
            continue;
        if (setup.colorLoadAction[i] == kLoadActionLoad)
        {
            LogOnce("Ignoring color surface load action as it is memoryless", kScriptingWarning, 0);
            setup.colorLoadAction[i] = kLoadActionDontCare;
        }
        if (setup.colorStoreAction[i] == kStoreActionStore)
        {
            LogOnce("Ignoring color surface store action as it is memoryless", kScriptingWarning, 0);
            setup.colorStoreAction[i] = kStoreActionDontCare;
        }
    }
    if (setup.depth && (setup.depth->flags & RenderSurfaceBase::kFlagMemoryless))
    {
        if (setup.depthLoadAction == kLoadActionLoad)
        {
            LogOnce("Ignoring depth surface load action as it is memoryless", kScriptingWarning, 0);
            setup.depthLoadAction = kLoadActionDontCare;
        }
        if (setup.depthStoreAction == kStoreActionStore)
        {
            LogOnce("Ignoring depth surface store action as it is memoryless", kScriptingWarning, 0);
            setup.depthStoreAction = kStoreActionDontCare;
        }
    }
}

void SetDisplayRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    RenderSurfaceSetup setup;
    setup.color[0] = color;
    setup.colorCount = color ? 1 : 0;
    setup.depth = depth;
    CheckMemorylessActions(setup);
    SetRenderTargets(setup);
}

void DetachCamerasFromDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (HostRenderingAPI() == apiOpenGLES2 || HostRenderingAPI() == apiOpenGLES3)
        if (EAGLContextIsCurrent())
            glFinish();
    for (HostCamera* camera : HostCamera::FindAll())
        if ((color && camera->targetColor == color) || (depth && camera->targetDepth == depth))
            camera->SetTargetTexture(nullptr);
}

const RenderSurfaceSetup& GetActiveRenderTargetSetup() { return g_Active; }
int GetBackBufferCopyCount() { return g_CopyCount; }
