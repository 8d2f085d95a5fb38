#pragma once
// Copy of a separate render target into the system (presented) buffer,
// making a display's surfaces the render target, the memoryless check of
// load and store actions, and detaching cameras from a display that goes
// away. Main thread only.
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"

#include <cstdint>

enum { kMaxResourceID = 0xFFFFF };

// Render-target setup as the device's set-render-targets takes it.
struct RenderSurfaceSetup
{
    RenderSurfaceBase* color[8] = {};
    RenderSurfaceBase* depth = nullptr;
    int colorCount = 0;
    int mipLevel = 0;
    int cubemapFace = -1;
    int depthSlice = 0;
    int colorLoadAction[8] = {};
    int colorStoreAction[8] = {};
    int depthLoadAction = 0;
    int depthStoreAction = 0;
};
enum { kLoadActionLoad = 0, kLoadActionClear = 1, kLoadActionDontCare = 2, kStoreActionStore = 0, kStoreActionDontCare = 3 };

// The OpenGL ES device's texture-id map (least form): 48-byte records in
// pages of 1024 entries, ids up to 0xFFFFF.
struct TextureIdRecordGLES
{
    uint32_t glName = 0;
    uint32_t target = 3553;
    uint32_t afterTarget = 8;
    int32_t values[4] = {1, 1, 1, 1};
    uint8_t pad[20] = {};
};
static_assert(sizeof(TextureIdRecordGLES) == 48, "texture records are 48 bytes");
TextureIdRecordGLES* TextureIdMapGLESGet(uint32_t id);
// Finds or creates the record of `id`; null (and an error entry) beyond 0xFFFFF.
TextureIdRecordGLES* TextureIdMapGLESGetOrCreate(uint32_t id);
// Gives a GL texture name a texture id (a new one each call).
uint32_t RegisterGLESTextureName(uint32_t glName);
void ResetTextureIdMapGLESForTesting();

void CopyToSystemBuffer(RenderSurfaceBase* src, RenderSurfaceBase* dstColor, RenderSurfaceBase* dstDepth);
void SetDisplayRenderTarget(RenderSurfaceBase* color, RenderSurfaceBase* depth);
void CheckMemorylessActions(RenderSurfaceSetup& setup);
void DetachCamerasFromDisplaySurfaces(RenderSurfaceBase* color, RenderSurfaceBase* depth);

// The device's active render target (set by SetDisplayRenderTarget and the copy).
const RenderSurfaceSetup& GetActiveRenderTargetSetup();
int GetBackBufferCopyCount();
