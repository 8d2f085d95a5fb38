#pragma once
// Handle, descriptor and enumeration types of the graphics device interface.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "Runtime/Math/Color.h"

typedef uint32_t TextureID;       // 0: none
typedef uint32_t ComputeBufferID; // 0: none

struct RectInt
{
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool operator==(const RectInt& o) const { return x == o.x && y == o.y && width == o.width && height == o.height; }
};


// Renderer types; GetGfxDeviceTypeName gives their names.
enum GfxDeviceRenderer : int32_t
{
    kGfxRendererD3D11 = 2,
    kGfxRendererNull = 4,
    kGfxRendererOpenGLES20 = 8,
    kGfxRendererOpenGLES3x = 11,
    kGfxRendererPSVita = 12,
    kGfxRendererPS4 = 13,
    kGfxRendererXboxOne = 14,
    kGfxRendererMetal = 16,
    kGfxRendererOpenGLCore = 17,
    kGfxRendererD3D12 = 18,
    kGfxRendererVulkan = 21,
    kGfxRendererSwitch = 22,
    kGfxRendererXboxOneD3D12 = 23,
    kGfxRendererCount = 24
};

enum GfxThreadingMode : int32_t
{
    kGfxThreadingModeDirect = 0,
    kGfxThreadingModeNonThreaded = 1,
    kGfxThreadingModeThreaded = 2,
    kGfxThreadingModeLegacyJobs = 3,
    kGfxThreadingModeNativeJobs = 4,
    kGfxThreadingModeDirectAlt = 5
};

enum GraphicsJobsSyncPoint : int32_t
{
    kGraphicsJobsSyncPointEndOfFrame = 0,
    kGraphicsJobsSyncPointAfterScriptUpdate = 1,
    kGraphicsJobsSyncPointAfterScriptLateUpdate = 2,
    kGraphicsJobsSyncPointWaitForPresent = 3,
    kGraphicsJobsSyncPointForce = 4
};

// Clear flags.
enum { kGfxClearColor = 1, kGfxClearDepth = 2, kGfxClearStencil = 4, kGfxClearAll = 7 };

// Descriptors compare byte-wise: they are plain bytes without padding holes
// that could differ (every constructor zero-fills).
template<class T>
inline bool GfxDescriptorEqual(const T& a, const T& b) { return std::memcmp(&a, &b, sizeof(T)) == 0; }

struct GfxBlendState
{
    struct Target
    {
        uint8_t writeMask, srcBlend, dstBlend, srcBlendAlpha, dstBlendAlpha, blendOp, blendOpAlpha;
    };
    Target renderTarget[8];
    uint8_t alphaToMask;
    uint8_t separateMRTBlend;
    GfxBlendState()
    {
        std::memset(this, 0, sizeof(*this));
        for (Target& t : renderTarget)
        {
            t.writeMask = 15;
            t.srcBlend = t.srcBlendAlpha = 1; // one
        }
    }
};

struct GfxDepthState
{
    uint8_t depthWrite = 1;
    uint8_t depthFunc = 4; // less or equal
};

struct GfxStencilState
{
    uint8_t stencilEnable = 0, readMask = 0xFF, writeMask = 0xFF;
    uint8_t stencilFuncFront = 8, stencilPassOpFront = 0, stencilFailOpFront = 0, stencilZFailOpFront = 0;
    uint8_t stencilFuncBack = 8, stencilPassOpBack = 0, stencilFailOpBack = 0, stencilZFailOpBack = 0;
};

struct GfxRasterState
{
    int32_t cullMode = 2; // back
    int32_t depthBias = 0;
    float slopeScaledDepthBias = 0.0f;
    uint8_t depthClip = 1;
    uint8_t padding[3] = {0, 0, 0};
};

// Immutable state objects: equal descriptors give the same object.
struct DeviceBlendState { GfxBlendState sourceState; };
struct DeviceDepthState { GfxDepthState sourceState; };
struct DeviceStencilState { GfxStencilState sourceState; };
struct DeviceRasterState { GfxRasterState sourceState; };

enum GfxBufferUsage : uint32_t
{
    kGfxBufferTargetVertex = 1,
    kGfxBufferTargetIndex = 2
};

struct GfxBufferDesc
{
    size_t size = 0;
    uint32_t target = kGfxBufferTargetVertex; // bit 0 vertex, bit 1 index
    uint32_t stride = 0;
    uint32_t flags = 0;
    uint32_t usageMode = 0; // 0 static, 1 dynamic, 2 stream, 3 and 4 backend-specific
    uint32_t bufferId = 0;
};

class GfxDevice;

// A GPU buffer. Backends derive to append their objects; every buffer a
// backend creates is linked into its device's live-buffer list.
class GfxBuffer
{
public:
    explicit GfxBuffer(const GfxBufferDesc& desc) : m_Desc(desc) {}
    virtual ~GfxBuffer() = default;
    size_t GetBufferSize() const { return m_Desc.size; }
    uint32_t GetTarget() const { return m_Desc.target; }
    uint32_t GetStride() const { return m_Desc.stride; }
    const GfxBufferDesc& GetDesc() const { return m_Desc; }
    // The buffer's own operation for BufferSelfOperation; base: nothing.
    virtual void SelfOperation(int32_t, int32_t) {}

    GfxBuffer* m_PrevLive = nullptr;
    GfxBuffer* m_NextLive = nullptr;

protected:
    GfxBufferDesc m_Desc;
};

// One (offset, size, pointer) range of UpdateBufferRanges; offsets are
// relative to the whole buffer.
struct GfxBufferRange
{
    size_t offset = 0;
    size_t size = 0;
    const void* data = nullptr;
};

struct RenderSurfaceBase;

struct GfxRenderTargetSetup
{
    RenderSurfaceBase* color[8] = {};
    RenderSurfaceBase* depth = nullptr;
    int32_t colorCount = 0;
    int32_t mipLevel = 0;
    int32_t cubemapFace = -1;
    int32_t depthSlice = 0;
    uint32_t flags = 0;
    // Per colour target (and the depth target last): the load and store
    // actions the current subpass asks for.
    uint8_t colorLoadAction[8] = {};
    uint8_t colorStoreAction[8] = {};
    uint8_t depthLoadAction = 0;
    uint8_t depthStoreAction = 0;
};

// Surface load and store actions.
enum { kGfxLoadActionLoad = 0, kGfxLoadActionClear = 1, kGfxLoadActionDontCare = 2 };
enum { kGfxStoreActionStore = 0, kGfxStoreActionResolve = 1, kGfxStoreActionStoreAndResolve = 2, kGfxStoreActionDontCare = 3 };

struct RenderPassAttachment
{
    RenderSurfaceBase* surface = nullptr;
    int32_t loadAction = kGfxLoadActionLoad;
    int32_t storeAction = kGfxStoreActionStore;
    float clearColor[4] = {0, 0, 0, 0};
    float clearDepth = 1.0f;
    int32_t clearStencil = 0;
    // cube face in bits 28-31, mip level in bits 20-27, depth slice in bits 0-19
    uint32_t mipFaceSlice = 0;
};

struct RenderPassSubPass
{
    static const int kMaxAttachments = 8;
    int32_t inputCount = 0;
    int32_t inputs[kMaxAttachments] = {};
    int32_t colorCount = 0;
    int32_t colors[kMaxAttachments] = {};
    uint8_t flags = 0;
};

struct RenderPassSetup
{
    static const int kMaxAttachments = 9;
    static const int kMaxSubPasses = 8;
    int32_t attachmentCount = 0;
    RenderPassAttachment attachments[kMaxAttachments];
    int32_t subPassCount = 0;
    RenderPassSubPass subPasses[kMaxSubPasses];
    int32_t depthAttachmentIndex = -1;
};

class GpuProgram;
class ShaderPropertySheet;
struct GfxAsyncReadbackData;

// Texture binding of SetTextures.
struct GfxTextureParam
{
    TextureID texture = 0;
    int32_t unit = 0;
    int32_t sampler = 0;
};

// Filtering, wrap and anisotropy of a texture.
struct GfxTextureSettings
{
    int32_t dimension = 2;
    int32_t filterMode = 1;
    int32_t wrapU = 0, wrapV = 0, wrapW = 0;
    int32_t anisoLevel = 1;
};

// Per-instance constant data draw (DrawInstancedConstantData).
struct GfxInstancedDrawRecord
{
    int32_t instanceCount = 0;
    size_t instanceDataSize = 0; // rounded up to 64 bytes per instance
};

// One draw range of DrawBuffers: eight 32-bit fields.
struct DrawBuffersRange
{
    uint32_t topology = 0;
    uint32_t firstIndexByte = 0;
    uint32_t indexCount = 0;
    uint32_t baseVertex = 0;
    uint32_t firstVertex = 0;
    uint32_t vertexCount = 0;
    uint32_t instanceCount = 0;
    uint32_t reserved = 0;
};

// Frame statistics of the device.
struct GfxFrameStats
{
    // Frame life of the player's loop.
    uint32_t framesBegun = 0;
    uint32_t framesEnded = 0;
    uint32_t presents = 0;
    uint32_t gpuSamples = 0;
    uint32_t displaysRendered = 0;
    // Draw statistics.
    uint32_t drawCalls = 0;
    uint32_t setPassCalls = 0;
    uint32_t dynamicBatches = 0;
    uint32_t batchedDrawCalls = 0;
    uint32_t batchedPrimitives = 0;
    uint32_t batchedVertices = 0;
    double dynamicBatchingTime = 0.0;
    bool timing = false;
    double timingStart = 0.0;
    float renderTime = 0.0f; // seconds
};
