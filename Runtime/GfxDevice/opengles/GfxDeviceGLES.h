#pragma once
// The OpenGL ES device. It reaches GL only through its call layer (ApiGLES),
// which caches GL state; the platform owns the GL contexts and hands the
// device hooks to set its context up, make it current, give it up and
// present. Operations the backend does not issue yet keep the null device's
// records.
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/opengles/ApiGLES.h"
#include "Runtime/GfxDevice/opengles/ContextRegistryGLES.h"
#include "Runtime/GfxDevice/opengles/VertexDeclarationGLES.h"

#include <map>
#include <memory>
#include <utility>
#include <vector>

struct GlesContextHooks
{
    // Platform context set-up: records the master context, prepares the main
    // display and makes its surface's context current.
    bool (*create)() = nullptr;
    bool (*isValid)() = nullptr;
    void (*destroy)() = nullptr;
    bool (*getDefaultFramebuffer)(uint32_t* framebuffer) = nullptr;
    // Makes the main surface's context current on the calling thread.
    bool (*acquire)() = nullptr;
    // Leaves no context current on the calling thread.
    void (*release)() = nullptr;
    // Hands the frame to the platform, which presents the display surface.
    void (*present)() = nullptr;
    // The host's rendering-API number (2 OpenGL ES 2, 3 OpenGL ES 3, 4 Metal).
    int (*renderingAPI)() = nullptr;
};

// Plug-ins learn of device start (event 0) and shutdown (event 1) with the
// renderer type; the player installs the plug-in notifier here.
typedef void (*GfxDeviceEventCallback)(int32_t renderer, int32_t eventType);
void SetGLESDeviceEventCallback(GfxDeviceEventCallback callback);

// The device state the call layer cannot keep: the applied state objects,
// sRGB write and the front-face inputs.
struct DeviceStateGLES
{
    ApiGLES* api = nullptr;
    const DeviceBlendState* blend = nullptr;
    const DeviceDepthState* depth = nullptr;
    const DeviceRasterState* raster = nullptr;
    const DeviceStencilState* stencil = nullptr;
    int32_t stencilRef = -1;
    StencilStateGLES stencilGL;
    bool depthWrite = false;
    int depthFunc = -1;
    uint8_t writeMask = 0xFF;
    bool worldMirrored = false;
    int frontFace = -1; // GL_CW / GL_CCW last sent
    bool programConstantsDirty = true;
    uint32_t textureUnitCached = 0; // bit per unit (first 32 of 64)
    std::map<const DeviceStencilState*, StencilStateGLES> stencilRecords;
    // Memory barriers: per kind the sequence number of the last barrier, the
    // running counter, and the kinds a later draw must wait for.
    uint64_t lastBarrier[13] = {};
    uint64_t barrierSequence = 1;
    uint32_t pendingBarriers = 0;
};

class BufferGLES;
class DataBufferGLES;

class GfxDeviceGLES : public GfxDeviceNull
{
public:
    explicit GfxDeviceGLES(const GlesContextHooks& context, GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x);
    ~GfxDeviceGLES() override;

    // Platform context, call layer, capabilities and default state. False
    // when no GL context can be made current: there is nothing to render with.
    bool Init(int level);
    // Init at the level the renderer type asks for.
    bool Initialize();

    int GetContextLevel() const { return GetGraphicsCapsGLES().glLevel; }
    ApiGLES& GetApi() { return m_Api; }
    DeviceStateGLES& GetState() { return m_State; }
    ContextRegistryGLES* GetContextRegistry() { return m_Contexts.get(); }
    // Switches the device to a native context (1: the one current on this thread).
    void SetActiveContext(void* context);

    void BeforePluginEvent();
    void AfterPluginEvent();
    void BeginPluginEvent() override { BeforePluginEvent(); }
    void EndPluginEvent() override { AfterPluginEvent(); }
    void InvalidateState() override;

    bool IsValidState() override;
    bool HandleInvalidState() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int displayIndex = -1) override;
    void FinishRendering(int blocking) override;
    void SetBackBufferActive() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;

    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetInvertCulling(bool invert) override;
    void SetWorldMirrored(bool mirrored);
    void SetWireframe(bool wire) override;
    void SetForceCullMode(int32_t mode) override;
    void SetForcedCullMode(int32_t mode) { SetForceCullMode(mode); }

    // A GPU write of `kind` happened at `sequence`: issues glMemoryBarrier for
    // the kind unless one was issued after that write.
    void IssueBarrierIfNeeded(int kind, uint64_t sequence);
    // The sequence number a GPU write made now carries.
    uint64_t NextWriteSequence() { return m_State.barrierSequence; }
    void BlendBarrier();
    // Forgets a dying texture in every unit.
    void UnbindTextureEverywhere(uint32_t name);

    // The state cache's defaults at start-up, and after anything outside the
    // engine may have changed GL state.
    void InitDeviceState();
    void InvalidateDeviceState();

    // Buffers: pooled GL buffers behind the engine's buffer operations.
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    std::map<uint32_t, BufferGLES*>& GetComputeBuffers() { return m_ComputeBuffers; }
    BufferGLES** GetStorageBindings() { return m_StorageBindings; }

    // Vertex declarations: one passive object per layout.
    VertexDeclaration* FindOrCreateVertexDeclaration(const VertexChannelsInfo& layout);
    void* GetVertexDeclaration(const void* channels) override;
    VertexDeclarationCacheGLES& GetVertexDeclarationCache() { return m_VertexDeclarations; }

    // The GL program draws use and the channels it reads (bit per channel).
    // Stands for the program set until GLSL programs are bound through the
    // device's program operations.
    void SetCurrentProgramGLES(uint32_t program, uint32_t vertexInputMask);
    // Points the attributes the program reads at the streams; the others
    // (but attribute 0) are disabled.
    void SetupVertexAttributes(uint32_t programMask, const ChannelInfo* channels, GfxBuffer* const* streams,
                               const uint32_t* strides, int streamCount, int baseVertex);
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams, const uint32_t* strides,
                     int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount,
                     void* vertexDeclaration) override;
    // Draw arguments come from the compute buffer `args` (five or four 32-bit
    // words at `argsOffset`); an id the device does not know draws nothing.
    void DrawBuffersIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams,
                             const uint32_t* strides, int32_t streamCount, ComputeBufferID args, uint32_t argsOffset,
                             void* vertexDeclaration) override;

    // Textures by engine id: deletion frees the record, its GL texture and
    // any view; mips are regenerated on the texture's own target.
    void DeleteTexture(TextureID texture);
    void GenerateMips(TextureID texture);

    // The device's constant buffers: a shadow copy per (size, name) key,
    // uploaded to a pooled GL buffer only when its bytes changed.
    struct ConstantBufferGLES
    {
        ConstantBufferGLES* eyes[2] = {nullptr, nullptr};
        std::vector<uint8_t> shadow;
        DataBufferGLES* buffer = nullptr;
        int16_t binding = -1;
        bool dirty = true;
    };
    static uint64_t ConstantBufferKey(uint32_t nameId, uint32_t size) { return (uint64_t(size) << 32) | nameId; }
    int CreateConstantBuffer(uint64_t key, const void* data);
    using GfxDeviceNull::UpdateConstantBuffer;
    // False (nothing written) for a bad handle or a range beyond the buffer.
    bool UpdateConstantBuffer(int handle, size_t offset, const void* data, size_t size);
    // eye 0 or 1 uses the eye's variant where there is one; 2 none.
    void BindConstantBuffers(int eye, bool skipIdentical);
    void RecordConstantBufferUse();
    void DestroyConstantBuffers();
    // The uniform-block binding a program gave the buffer (-1 unbound).
    void SetConstantBufferBinding(int handle, int binding);
    const ConstantBufferGLES* GetConstantBuffer(int handle) const;

private:
    void ApplyDefaultStates();
    void ApplyFrontFace();

    GlesContextHooks m_Context;
    bool m_PlatformReady = false;
    bool m_Initialized = false;
    ApiGLES m_Api;
    DeviceStateGLES m_State;
    std::unique_ptr<ContextRegistryGLES> m_Contexts;
    std::map<uint32_t, BufferGLES*> m_ComputeBuffers;
    BufferGLES* m_StorageBindings[256] = {};
    VertexDeclarationCacheGLES m_VertexDeclarations;
    uint32_t m_Program = 0;
    uint32_t m_ProgramInputs = 0;
    std::vector<std::pair<uint64_t, ConstantBufferGLES*>> m_ConstantBuffers;
};

// The context level for a renderer type: 17 gives 13; 11 gives the host's
// rendering-API number minus 1 when it is 2 to 5, else 5; 8 gives 1; others 0.
int ContextLevelForRenderer(int renderer, int hostRenderingAPI);
// Creates and initialises the device; null when Init fails or the renderer
// type has no OpenGL device.
GfxDeviceGLES* GfxDeviceCreateGLES(int renderer, const GlesContextHooks& hooks);
// The device's current frame-buffer object (the host reaches the back buffer through it).
FrameBufferGLES* GetCurrentFrameBuffer(GfxDeviceGLES& device);
// The process-wide device state of the current device.
DeviceStateGLES* GetCurrentDeviceStateGLES();
