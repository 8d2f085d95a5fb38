#pragma once
// One colour or depth surface of a render target: a render texture's surface
// or one of the device's back-buffer records. The fields before the backend
// block are the device's; backends and the host's display surfaces keep their
// API objects in the block after them.

#include <cstdint>
#include <memory>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Creation flags of a surface.
enum RenderSurfaceFlags : uint32_t
{
    kSurfaceCreateMipmap = 1u << 1,
    kSurfaceCreateFailed = 1u << 6,
    kSurfaceCreateDynamicScale = 1u << 8,
    kSurfaceCreateNoScaleRegistry = 1u << 12, // depth surfaces only
    kSurfaceCreateMemoryless = 1u << 13,
    kSurfaceCreateFlipped = 1u << 15          // rendered upside down
};

struct RenderSurfaceBase
{
    enum { kFlagMemoryless = kSurfaceCreateMemoryless };

    TextureID textureID = 0;
    uint32_t width = 0, height = 0;
    uint32_t backingWidth = 0, backingHeight = 0;
    uint32_t depth = 1;
    uint32_t samples = 1;
    uint32_t mipCount = 0;
    uint32_t flags = 0;      // RenderSurfaceFlags
    int32_t dim = 2;         // texture dimension; 3 means 3D
    uint8_t loadAction = kGfxLoadActionDontCare;
    uint8_t storeAction = kGfxStoreActionStore;
    bool colorSurface = true;
    bool backBuffer = false;
    bool proxy = false;
    RenderSurfaceBase* resolveSurface = nullptr;
    RenderSurfaceBase* backing = nullptr; // the real surface of a proxy
    RenderSurfaceBase* GetBackingSurface() { return backing ? backing : this; }

    // Backend block: OpenGL ES objects, Metal textures, and the display
    // surface a host record stands for.
    uint32_t glTexture = 0, glRenderbuffer = 0, glFramebuffer = 0;
    uint32_t glFormat = 0;
    bool storageless = false;
    std::shared_ptr<void> texture;        // Metal texture
    std::shared_ptr<void> resolveTexture; // Metal resolve texture
    std::shared_ptr<void> stencilTexture; // Metal stencil texture
    void* owner = nullptr;                // display surface whose drawable it stands for
};
