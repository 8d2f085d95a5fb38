#pragma once
// GfxDevice: the interface through which every part of the engine draws.
// Callers obtain the device from GetGfxDevice and call its virtual
// operations; the operations keep one fixed order that the threaded client,
// its worker, the backends and every caller agree on. The base class carries
// the behaviour the devices share: the state cache, matrices and the Y flip,
// statistics, state snapshots, texture and compute-buffer ids, render-target
// bookkeeping and render-pass checks, GPU program creation.
//
// Devices: GfxDeviceNull (no rendering API; batch mode and no-graphics runs),
// GfxDeviceRecording (logs every operation; tests), GfxDeviceGLES.
// Stereo eyes: 0 left, 1 right, 2 both (per-eye state treats 2 as 0).

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/GfxDeviceStereo/StereoSupportExt.h"
#include "Runtime/Jobs/JobQueue.h"
#include "Runtime/Math/Matrix4x4.h"

// When the device presents the frame relative to the player loop.
enum GfxPresentTiming
{
    kGfxPresentBeforeUpdate = 0, // the next frame's EarlyUpdate presents what was rendered
    kGfxPresentAfterDraw = 1     // PostLateUpdate presents right after drawing
};

// The part of the screen a display renders into, in pixels.
struct GfxDisplayRect
{
    int32_t displayIndex = 0;
    int32_t x = 0, y = 0, width = 0, height = 0;
};

struct GfxViewMatrices
{
    float world[16];
    float view[16];
    float projection[16];
};

// Built-in matrices that shaders read and their derived companions.
enum { kBuiltinShaderMatrixCount = 26, kBuiltinShaderVectorCount = 8, kFurtherBuiltinMatrixCount = 17 };

struct BuiltinShaderParamsBlock
{
    bool changed = false;
    struct MatrixEntry
    {
        int32_t a;
        int32_t b;
        int64_t c;
    } matrices[kBuiltinShaderMatrixCount];
    float vectors[kBuiltinShaderVectorCount][4];
    float projectionParam = 1.0f; // -1 while the projection is inverted
    void Init()
    {
        changed = false;
        for (MatrixEntry& m : matrices)
            m = {0, 1, int64_t(-1) * (int64_t(1) << 32)};
        for (auto& v : vectors)
            v[0] = 1.0f, v[1] = v[2] = v[3] = 0.0f;
        projectionParam = 1.0f;
    }
};

// Snapshot of the device's state (SaveState / RestoreState).
struct GfxDeviceState
{
    BuiltinShaderParamsBlock builtins;
    Matrix4x4f deviceProjection, view, inverseView, viewProjection;
    Matrix4x4f further[kFurtherBuiltinMatrixCount];
    Matrix4x4f world, projection, worldView;
    bool worldViewStale = true;
    bool insideFrame = false;
    int32_t singlePassStereo = 0;
    int32_t stereoActiveEye = 0;
    bool invertProjection = false;
    bool invertCulling = false;
    int32_t forceCullMode = -1;
    float globalDepthBias = 0.0f, globalSlopeDepthBias = 0.0f;
    bool stateChanged = true;
    GfxDeviceState() { builtins.Init(); }
};

// Arguments of ExecuteAsync.
struct GfxDeviceAsyncCommand
{
    struct ArgScratch
    {
        virtual ~ArgScratch() = default;
        GfxDevice* device = nullptr;
        virtual void ThreadedCleanup() {}
    };
};


struct SharedObjectRefCount
{
    std::atomic<int32_t> refCount{1};
};
// Shared data that the device releases so that, threaded, the last
// reference drops after the worker ran every command that used it.
struct SharedMeshData : SharedObjectRefCount
{
    std::vector<uint8_t> vertexData, indexData, blendShapes, bones, subMeshes;
};
struct SharedTextureData : SharedObjectRefCount
{
    std::vector<uint8_t> imageData;
};
struct ThreadSharedObject : SharedObjectRefCount
{
    virtual ~ThreadSharedObject() = default;
};

struct GpuProgramParameters;
struct GpuProgramCreationOutput;

// What compute skinning reads: the source vertices and the bone weights and
// indices (vertex channel flags: bit 0 position, bit 1 normal, bit 2 tangent).
struct GfxSkinSource
{
    GfxBuffer* vertices = nullptr;
    GfxBuffer* skin = nullptr;
};

// A frame's bone matrices, filled by a job; shared between the renderer and
// the device, freed with the last reference.
struct GfxSkinPoseData : SharedObjectRefCount
{
    JobFence fence;
    std::vector<Matrix4x4f> matrices;
};

// The built-in compute shaders and their dispatch, served by the layer that
// owns the built-in resources; without it compute skinning does nothing.
struct GfxComputeShaderAccess
{
    void* (*find)(const char* name) = nullptr; // "Internal-Skinning.compute", "Internal-BlendShape.compute"
    void (*setValue)(void* shader, int32_t kernel, int32_t nameID, const void* value, size_t size) = nullptr;
    void (*setBuffer)(void* shader, int32_t kernel, int32_t nameID, GfxBuffer* buffer) = nullptr;
    void (*dispatch)(void* shader, int32_t kernel, int32_t x, int32_t y, int32_t z) = nullptr;
};
GfxComputeShaderAccess& GetGfxComputeShaderAccess();
// Kernel of the skinning shader; -1 when the channels cannot be skinned.
int32_t SelectSkinningKernel(int32_t bonesPerVertex, uint32_t channels);
// Kernel of the blend-shape shader; -1 when the channels are refused.
int32_t SelectBlendShapeKernel(uint32_t channels);
// Thread groups of 64 vertices.
int32_t ComputeSkinningThreadGroups(int32_t vertexCount);
class FrameTimingManager;
class GfxDeviceClient;
struct DynamicResolutionScale
{
    float widthScale = 1.0f, heightScale = 1.0f;
    uint32_t frame = 0;
};

// The texture and render-texture systems' reload after a context loss.
struct GfxResourceReloadHooks
{
    void (*reloadTextures)() = nullptr;
    void (*recreateRenderTextures)() = nullptr;
};
GfxResourceReloadHooks& GetGfxResourceReloadHooks();

typedef void (*GfxEndOfFrameCallback)(GfxDevice* device, int32_t phase);
typedef void (*GfxPluginRenderingEvent)(int32_t eventId);
typedef void (*GfxPluginRenderingEventAndData)(int32_t eventId, void* data);
typedef void (*GfxRenderThreadCallback)(GfxDevice* device, bool onRenderThread);
typedef void (*GfxAsyncFunction)(GfxDeviceAsyncCommand::ArgScratch* argument, void* userData);

class GfxDevice
{
public:
    GfxDevice();
    virtual ~GfxDevice();
    GfxDevice(const GfxDevice&) = delete;
    GfxDevice& operator=(const GfxDevice&) = delete;

    // --- Lifetime, state cache and capabilities
    virtual void InvalidateState();
    virtual void BeginPluginEvent() { InvalidateState(); }
    virtual void EndPluginEvent() { InvalidateState(); }
    virtual int32_t QueryBackendFlag() { return 0; }
    virtual void SetActiveTier(int32_t tier);
    virtual void SetMaxQueuedFrames(int32_t frames) { m_MaxQueuedFrames = frames; }
    virtual void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) = 0;
    virtual void SetInvertProjectionMatrix(bool invert);
    virtual void ApplyBackendHook() {}
    virtual int32_t GetRenderJobCount(int32_t itemCount) { (void)itemCount; return 1; }
    virtual int32_t GetMinItemsPerRenderJob() { return 128; }

    // --- State objects and fixed-function state
    virtual const DeviceBlendState* CreateBlendState(const GfxBlendState& state) = 0;
    virtual const DeviceDepthState* CreateDepthState(const GfxDepthState& state) = 0;
    virtual const DeviceStencilState* CreateStencilState(const GfxStencilState& state) = 0;
    virtual const DeviceRasterState* CreateRasterState(const GfxRasterState& state) = 0;
    virtual void SetBlendState(const DeviceBlendState* state) = 0;
    virtual void SetRasterState(const DeviceRasterState* state) = 0;
    virtual void SetDepthState(const DeviceDepthState* state) = 0;
    virtual void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) = 0;
    virtual void SetStencilRefOnly(int32_t stencilRef) { m_StencilRef = stencilRef; }
    virtual void SetSRGBWrite(bool enable) = 0;
    virtual bool GetSRGBWrite() = 0;
    virtual void SetInvertCulling(bool invert) = 0;
    virtual void SetForceCullMode(int32_t mode) = 0;
    virtual void SetWireframe(bool wire) = 0;
    virtual bool GetWireframe() = 0;
    virtual void SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType);

    // --- Matrices and stereo
    virtual void SetWorldMatrix(const Matrix4x4f& matrix);
    virtual void SetViewMatrix(const Matrix4x4f& matrix);
    virtual void SetProjectionMatrix(const Matrix4x4f& matrix);
    virtual void UpdateViewProjectionMatrix();
    virtual const Matrix4x4f* UpdateStereoViewProjectionMatrix(int32_t eye);
    virtual void SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix);
    virtual void GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f* out);
    virtual void SetStereoViewport(int32_t eye, const RectInt& rect);
    virtual void SetStereoScissorRects(const RectInt rects[2]);
    virtual void SetStereoConstantBufferHook(int32_t, int32_t, int32_t, void*) {}
    virtual void SetStereoActiveEye(int32_t eye);
    virtual void PushStereoState();
    virtual void PopStereoState();
    virtual const Matrix4x4f& GetWorldViewMatrix();
    virtual const Matrix4x4f& GetWorldMatrix() { return m_State.world; }
    virtual const Matrix4x4f& GetViewMatrix() { return m_State.view; }
    virtual const Matrix4x4f& GetProjectionMatrix() { return m_State.projection; }
    virtual const Matrix4x4f& GetDeviceProjectionMatrix() { return m_State.deviceProjection; }
    virtual void CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLDepthRange, bool invertY);
    virtual void SetBackfaceInvertFromTransform(bool oddNegativeScale) = 0;

    // --- Viewport, scissor, textures and shader parameters
    virtual void SetViewport(const RectInt& rect) = 0;
    virtual RectInt GetViewport() = 0;
    virtual RectInt GetViewportAlias() { return GetViewport(); }
    virtual void SetScissorRect(const RectInt& rect) = 0;
    virtual void DisableScissor() = 0;
    virtual bool IsScissorEnabled() = 0;
    virtual RectInt GetScissorRect() = 0;
    virtual void SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures) = 0;
    virtual void SetSamplers(int32_t stage, int32_t count, void** samplers) { (void)stage; (void)count; (void)samplers; }
    virtual void SetTextureParams(TextureID texture, const GfxTextureSettings& settings) = 0;
    virtual void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) = 0;
    virtual void SetShaderPropertiesShared(const ShaderPropertySheet& properties) { SetShaderPropertiesCopied(properties); }
    virtual GpuProgram* CreateGpuProgram(int32_t programType, const std::string& source, GpuProgramCreationOutput& output);
    virtual void SetShadersMainThread(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second) = 0;
    virtual bool IsShaderActive(int32_t stage) = 0;
    virtual void DestroyGpuProgram(GpuProgram* program) = 0;
    virtual void DeleteGpuProgramObject(GpuProgram* program);
    virtual void UpdateConstantBuffer(void* buffer, const void* data, size_t size) { (void)buffer; (void)data; (void)size; }
    virtual void SetInstancingConstantBuffers(void** buffers, void** bindings, int32_t count, int32_t instanceCount) { (void)buffers; (void)bindings; (void)count; (void)instanceCount; }
    virtual void AllocateConstantBufferData(void** out, void* ignored, const size_t* sizes, int32_t count);
    virtual void UpdateConstantBuffersAfterJob(JobFence& fence, void** data, void** buffers, const size_t* sizes, int32_t count);

    // --- Buffers and drawing
    virtual GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) = 0;
    virtual void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual void CreateBufferWithData(GfxBuffer** out, size_t size, uint32_t target, const void* data);
    virtual void BufferSelfOperation(int32_t op, GfxBuffer* buffer, int32_t value);
    virtual void* BeginBufferWriteWhole(GfxBuffer* buffer) { return BeginBufferWrite(buffer, 0, 0); }
    virtual void UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags) = 0;
    virtual bool UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t count, size_t begin, size_t end);
    virtual void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) = 0;
    virtual void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) = 0;
    virtual void DeleteBuffer(GfxBuffer* buffer) = 0;
    virtual void DrawInstancedConstantData(const GfxInstancedDrawRecord& record) { (void)record; }
    virtual void* GetVertexDeclaration(const void* channels) { (void)channels; return nullptr; }
    virtual GfxBuffer* GetChannelScratchBuffer(int32_t kind, int32_t count);
    virtual void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams, const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount, void* vertexDeclaration);
    virtual void DrawBuffersIndirect(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams, const uint32_t* strides, int32_t streamCount, ComputeBufferID args, uint32_t argsOffset, void* vertexDeclaration);
    virtual void ReserveDynamicBufferSpace(int32_t kind, uint64_t count, uint32_t stride);
    virtual void DrawDynamicRanges(void* descriptor, int32_t topology, const DrawBuffersRange* ranges, int32_t count);
    virtual void ScheduleGeometryJobs(void* jobFunction, void* instructions, int32_t count) { (void)jobFunction; (void)instructions; (void)count; }
    virtual void ScheduleDynamicGeometryJobs(void* prepare, void* job, void* release, void* instructions, int32_t count) { (void)prepare; (void)job; (void)release; (void)instructions; (void)count; }
    virtual void ReleaseGeometryJobFence(int32_t& fence) { fence = -1; }
    virtual void WaitForRenderJobs();
    virtual void EndGeometryJobs(int32_t count) { (void)count; }
    virtual void BeginDynamicBatching(uint32_t channelMask, uint32_t stride, uint32_t vertexCount, uint32_t indexCount, int32_t topology) { (void)channelMask; (void)stride; (void)vertexCount; (void)indexCount; (void)topology; }
    virtual void DynamicBatchMesh(const Matrix4x4f& transform, const void* vertices, uint32_t vertexCount, const void* indices, uint32_t indexCount) { (void)transform; (void)vertices; (void)vertexCount; (void)indices; (void)indexCount; }
    virtual void EndDynamicBatching(uint32_t transformType) { (void)transformType; }
    virtual void AddSetPassCall() { ++m_Stats.setPassCalls; }
    virtual void ReleaseSharedMeshData(SharedMeshData* data);
    virtual void ReleaseSharedTextureData(SharedTextureData* data);
    virtual void ReleaseThreadSharedObject(ThreadSharedObject* object);

    // --- GPU skinning
    virtual void* CreateGPUSkinPoseBufferObject() { return nullptr; }
    virtual void InitializeGPUSkinPoseBuffer(void* poseBuffer) { (void)poseBuffer; }
    virtual void* CreateGPUSkinPoseBuffer();
    virtual void DeleteGPUSkinPoseBuffer(void* poseBuffer) { (void)poseBuffer; }
    virtual void UpdateGPUSkinPoseBuffer(void* poseBuffer, const void* pose) { (void)poseBuffer; (void)pose; }
    virtual void SkinOnGPUWithPoseBuffers(void* jobs, int32_t count) { (void)jobs; (void)count; }
    virtual void SkinOnGpu(const GfxSkinSource& source, void* ignored, GfxBuffer* matrices, GfxBuffer* output, int32_t vertexCount, int32_t bonesPerVertex, uint32_t channels);
    virtual void ApplyBlendShapes(GfxBuffer* vertexBuffer, GfxBuffer* blendShapes, int32_t firstVertex, int32_t vertexCount, uint32_t channels, float weight);
    virtual void UpdateComputeSkinPoseBuffer(ComputeBufferID matrices, GfxSkinPoseData* pose);

    // --- Render surfaces and render targets
    virtual RenderSurfaceBase* CreateRenderColorSurfaceDefault(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, int32_t format, uint32_t createFlags);
    virtual RenderSurfaceBase* CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t maxMipCount, int32_t dimension, int32_t format, uint32_t createFlags);
    virtual RenderSurfaceBase* CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, int32_t depthFormat, uint32_t createFlags);
    virtual void DestroyRenderSurface(RenderSurfaceBase*& surface);
    virtual void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) = 0;
    virtual void ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) { (void)src; (void)dst; }
    virtual void DiscardContents(RenderSurfaceBase*& surface) = 0;
    virtual void MarkRestoreExpectedOnActiveTargets() {}
    virtual void MarkRestoreExpected(RenderSurfaceBase* surface) { (void)surface; }
    virtual RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) = 0;
    virtual RenderSurfaceBase* GetActiveRenderDepthSurface() = 0;
    virtual int32_t GetActiveRenderTargetCount() = 0;
    virtual int32_t GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth);
    virtual int32_t GetActiveRenderTargetWidth();
    virtual int32_t GetActiveRenderTargetHeight();
    virtual bool IsRenderingToBackBuffer();
    virtual RenderSurfaceBase* GetBackBufferColorSurface() { return m_BackBufferColor; }
    virtual RenderSurfaceBase* GetBackBufferDepthSurface() { return m_BackBufferDepth; }
    virtual void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth);
    virtual void UpdateDynamicResolutionScale(const DynamicResolutionScale* scale) { (void)scale; }
    virtual int32_t GetRenderSurfaceSize(bool color) = 0;
    virtual RenderSurfaceBase* AllocRenderSurface(bool color);
    virtual void DeallocRenderSurface(RenderSurfaceBase* surface);
    virtual bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) = 0;
    virtual bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) = 0;
    virtual void SetColorSurfacePoolState(RenderSurfaceBase* surface, int32_t state) { (void)surface; (void)state; }
    virtual void SetDepthSurfacePoolState(RenderSurfaceBase* surface, int32_t state) { (void)surface; (void)state; }
    virtual void SetColorSurfaceClearHint(RenderSurfaceBase* surface, int32_t a, int32_t b, int32_t c, ColorRGBAf color) { (void)surface; (void)a; (void)b; (void)c; (void)color; }
    virtual void SetDepthSurfaceClearHint(RenderSurfaceBase* surface, bool stencil, int32_t a, int32_t b, int32_t c, float depth) { (void)surface; (void)stencil; (void)a; (void)b; (void)c; (void)depth; }
    virtual void SetRenderSurfaceDynamicScale(RenderSurfaceBase* surface, float scaleX, float scaleY) { (void)surface; (void)scaleX; (void)scaleY; }
    virtual void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) = 0;
    virtual void CopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src);
    virtual void AttachTextureToRenderSurface(RenderSurfaceBase* surface, TextureID texture) { (void)surface; (void)texture; }
    virtual void SetRenderSurfaceStoreFlags(RenderSurfaceBase* surface, uint32_t flags) { (void)surface; (void)flags; }

    // --- Texture identifiers and texture data
    virtual TextureID CreateTextureID();
    virtual void RegisterRenderSurfaceTexture(RenderSurfaceBase* surface, int32_t value) { (void)surface; (void)value; }
    virtual void FreeTextureID(TextureID texture);
    virtual void RegisterNativeTexture(TextureID texture, intptr_t nativeTexture);
    virtual void UnregisterNativeTexture(TextureID texture);
    virtual void ReplaceNativeTexture(intptr_t nativeTexture, TextureID oldTexture, TextureID newTexture);
    virtual bool GetTextureUploadState(TextureID texture, int32_t dimension, char* out) { (void)texture; (void)dimension; (void)out; return false; }
    virtual void* CreateAsyncUploadTexture() { return nullptr; }
    virtual bool BeginAsyncTextureUpload(const void* descriptor, void** staging) { (void)descriptor; *staging = nullptr; return false; }
    virtual void WriteAsyncTextureUpload(const void* descriptor) { (void)descriptor; }
    virtual void FreeAsyncUploadStaging(void** staging) { (void)staging; }
    virtual void ReleaseAsyncUploadTexture(void* upload) { (void)upload; }
    virtual void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, int32_t size, int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags) = 0;
    virtual void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) = 0;
    virtual void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t faceSize, int32_t size, int32_t format, int32_t mipCount) = 0;
    virtual void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount) = 0;
    virtual void DeleteTexture(TextureID texture) = 0;
    virtual void UploadTexture2DArray(TextureID texture) { (void)texture; }
    virtual void UploadTextureCubeArray(TextureID texture) { (void)texture; }
    virtual void ResolveRenderSurfaceIfNeeded(RenderSurfaceBase* surface) { (void)surface; }
    virtual void CopyTexture(TextureID src, TextureID dst) { (void)src; (void)dst; }
    virtual void CopyTextureElement(TextureID src, int32_t srcElement, int32_t srcMip, TextureID dst, int32_t dstElement, int32_t dstMip) { (void)src; (void)srcElement; (void)srcMip; (void)dst; (void)dstElement; (void)dstMip; }
    virtual void CopyTextureRegion(TextureID src, int32_t srcElement, int32_t srcMip, int32_t x, int32_t y, int32_t width, int32_t height, TextureID dst, int32_t dstElement, int32_t dstMip, int32_t dstX, int32_t dstY) { (void)src; (void)srcElement; (void)srcMip; (void)x; (void)y; (void)width; (void)height; (void)dst; (void)dstElement; (void)dstMip; (void)dstX; (void)dstY; }
    virtual void GetSparseTextureTileSize(TextureID texture, int32_t* width, int32_t* height) { (void)texture; *width = 1; *height = 1; }
    virtual void UploadSparseTextureTile(TextureID texture, int32_t tileX, int32_t tileY, int32_t mip, const uint8_t* data, int32_t size, int32_t rowPitch) { (void)texture; (void)tileX; (void)tileY; (void)mip; (void)data; (void)size; (void)rowPitch; }

    // --- Frames, present, fences and thread ownership
    virtual bool IsPresentAfterDraw() = 0;
    virtual void EndRenderPassesAndCommit() {}
    virtual void BeginFrame() = 0;
    virtual void EndFrame() = 0;
    virtual void IssueCallbackOnRenderThread(GfxRenderThreadCallback callback) { callback(this, true); }
    // Presents the frame on every display (-1) or one display.
    virtual void PresentFrame(int displayIndex = -1) = 0;
    virtual void PresentFrameEx(int32_t value) { PresentFrame(value); }
    virtual bool IsValidState() { return true; }
    virtual bool HandleInvalidState() { return true; }
    virtual void SubmitCommands() {}
    virtual void FlushAndWait() = 0;
    virtual uint32_t InsertCPUFence() { return 0; }
    virtual bool IsCPUFencePassed(uint32_t fence) { (void)fence; return true; }
    virtual void WaitOnCPUFence(uint32_t fence) { (void)fence; }
    virtual void AcquireThreadOwnership() {}
    virtual void ReleaseThreadOwnership() {}

    // --- Immediate-mode geometry
    virtual void ImmediateVertex(float x, float y, float z);
    virtual void ImmediateNormal(float x, float y, float z);
    virtual void ImmediateColor(float r, float g, float b, float a);
    virtual void ImmediateTexCoordAll(float x, float y, float z);
    virtual void ImmediateTexCoord(int32_t unit, float x, float y, float z);
    virtual void ImmediateBegin(int32_t primitive, int32_t value);
    virtual void ImmediateEnd();

    // --- Readback, back buffer and statistics
    virtual bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, void* image) = 0;
    virtual bool ReadbackTexture(TextureID texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX, int32_t destY) = 0;
    virtual void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    virtual void BeforeDrawCall() = 0;
    virtual void AfterDrawCall() {}
    virtual void RecreateBackBuffer(void* value) { (void)value; }
    virtual void ResetFrameStats();
    virtual void BeginFrameStats();
    virtual void EndFrameStats();
    virtual void SaveDrawStats() { m_SavedStats = m_Stats; }
    virtual void RestoreDrawStats() { m_Stats = m_SavedStats; }
    virtual void SynchronizeStats() {}
    virtual void SetGlobalDepthBias(float bias, float slopeBias);
    virtual void GetGlobalDepthBias(float* bias, float* slopeBias);

    // --- Profiling, debug names, native access and plug-ins
    virtual void BeginProfileEvent(void* marker) { (void)marker; }
    virtual void EndProfileEvent(void* marker) { (void)marker; }
    virtual void ReservedOperationA() {}
    virtual void ReservedOperationB() {}
    virtual int32_t ReservedOperationC() { return 0; }
    virtual void ReservedOperationD() {}
    virtual void ReservedOperationE() {}
    virtual void ReservedOperationF() {}
    virtual int32_t ReservedOperationG() { return 0; }
    virtual void SetTextureName(TextureID texture, const char* name) { (void)texture; (void)name; }
    virtual void SetRenderSurfaceName(RenderSurfaceBase* surface, const char* name) { (void)surface; (void)name; }
    virtual void SetBufferName(GfxBuffer* buffer, const char* name) { (void)buffer; (void)name; }
    virtual void SetGpuProgramName(GpuProgram* program, const char* name) { (void)program; (void)name; }
    virtual void* GetNativeGfxDevice() { return nullptr; }
    virtual intptr_t GetNativeTexturePointer(TextureID texture) { (void)texture; return 0; }
    virtual intptr_t GetNativeRenderSurfacePointer(RenderSurfaceBase* surface) { (void)surface; return 0; }
    virtual void IssuePluginEventAndData(GfxPluginRenderingEventAndData callback, int32_t eventId, void* data);
    virtual void IssuePluginCustomBlit(GfxPluginRenderingEventAndData callback, const void* parameters);
    virtual void IssuePluginCustomTextureUpdate(GfxPluginRenderingEventAndData callback, TextureID texture, void* userData);
    virtual void RunPluginEventsOnRenderThread(int32_t renderEvent);
    virtual void IssuePluginEvent(GfxPluginRenderingEvent callback, int32_t eventId);

    // --- Compute
    virtual ComputeBufferID CreateComputeBufferID();
    virtual void FreeComputeBufferID(ComputeBufferID id) { (void)id; }
    virtual void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) { (void)buffer; (void)data; (void)size; (void)offset; }
    virtual void GetComputeBufferData(ComputeBufferID buffer, void* dest, size_t size, uint32_t offset) { (void)buffer; (void)dest; (void)size; (void)offset; }
    virtual void SetComputeBufferCounterValue(ComputeBufferID buffer, uint32_t value) { (void)buffer; (void)value; }
    virtual void CopyComputeBufferCount(ComputeBufferID src, ComputeBufferID dst, uint32_t dstOffset) { (void)src; (void)dst; (void)dstOffset; }
    virtual void CopyBuffer(GfxBuffer* src, GfxBuffer* dst);
    virtual GfxAsyncReadbackData* CreateAsyncReadbackData();
    virtual void DeleteAsyncReadbackData(GfxAsyncReadbackData* data);
    virtual void RequestAsyncReadback(GfxAsyncReadbackData* data, const void* source);
    virtual void UpdateAsyncReadbackData(GfxAsyncReadbackData* data, bool wait);
    virtual void SetRandomWriteTargetTexture(int32_t index, TextureID texture) { (void)index; (void)texture; }
    virtual void SetRandomWriteTargetBuffer(int32_t index, ComputeBufferID buffer) { (void)index; (void)buffer; }
    virtual void ClearRandomWriteTargets() {}
    virtual int32_t GetRandomWriteTargetCount() { return 0; }
    virtual void* CreateComputeProgram(const uint8_t* code, size_t size, const char* name) { (void)code; (void)size; (void)name; return nullptr; }
    virtual void DestroyComputeProgram(void*& program) { (void)program; }
    virtual void ResolveComputeProgramResources(void* program) { (void)program; }
    virtual void CreateComputeConstantBuffers(int32_t count, const int32_t* sizes, void** handles) { (void)count; (void)sizes; (void)handles; }
    virtual void DestroyComputeConstantBuffers(int32_t count, void** handles) { (void)count; (void)handles; }
    virtual void SetComputeUniform(void* program, const void* data) { (void)program; (void)data; }
    virtual void SetComputeResources(void* program, const void* data) { (void)program; (void)data; }
    virtual void SetComputeTextures(void* program, const void* data) { (void)program; (void)data; }
    virtual void SetComputeSamplers(void* program, const void* data) { (void)program; (void)data; }
    virtual void DispatchComputeProgram(void* program, int32_t x, int32_t y, int32_t z) { (void)program; (void)x; (void)y; (void)z; }
    virtual void DispatchComputeProgramIndirect(void* program, ComputeBufferID args, uint32_t offset) { (void)program; (void)args; (void)offset; }
    virtual void SetCommandBufferExecutionMode(int32_t mode) { (void)mode; }
    virtual void DrawNullGeometry(int32_t topology, int32_t vertexCount, int32_t instanceCount) { (void)topology; (void)vertexCount; (void)instanceCount; }
    virtual void DrawNullGeometryIndirect(int32_t topology, ComputeBufferID args, uint32_t offset) { (void)topology; (void)args; (void)offset; }
    virtual void DrawIndexedNullGeometry(int32_t topology, GfxBuffer* indexBuffer, int32_t indexCount, int32_t instanceCount) { (void)topology; (void)indexBuffer; (void)indexCount; (void)instanceCount; }
    virtual void DrawIndexedNullGeometryIndirect(int32_t topology, GfxBuffer* indexBuffer, ComputeBufferID args, uint32_t offset) { (void)topology; (void)indexBuffer; (void)args; (void)offset; }

    // --- Stereo, displays, asynchronous work and the threaded client's hooks
    virtual void SetStereoTargetEye(int32_t eye) { (void)eye; }
    virtual void SetStereoEyeHook(int32_t value) { (void)value; }
    virtual void SetSinglePassStereo(int32_t mode);
    virtual void SetStereoFeature(int32_t a, int32_t b) { (void)a; (void)b; }
    virtual bool SupportsStereoHook() { return true; }
    virtual int32_t GetBackendFrameValue() { return 0; }
    virtual int32_t ReservedOperationH() { return 0; }
    virtual int32_t SetActiveDisplay(int32_t displayIndex) { (void)displayIndex; return 0; }
    virtual void QueueAsyncTextureUpload(int32_t value, uint64_t* out) { (void)value; (void)out; }
    virtual void ExecuteAsyncTextureUpload(void* upload, void* data, uint64_t* out) { (void)upload; (void)data; (void)out; }
    virtual void SaveState(GfxDeviceState* out);
    virtual void RestoreState(const GfxDeviceState* in);
    virtual void CopyStateFrom(const GfxDevice& other);
    virtual void SetRenderThreadID(std::thread::id id) { (void)id; }
    virtual void ExecuteAsync(int32_t count, GfxAsyncFunction function, GfxDeviceAsyncCommand::ArgScratch** arguments, void* userData, JobFence& fence);
    virtual bool HasPreparedThreadedDeviceClient() { return false; }
    virtual GfxDeviceClient* GetPreparedThreadedDeviceClient();
    virtual int32_t GetDefaultGraphicsJobsSyncPoint() { return kGraphicsJobsSyncPointAfterScriptUpdate; }
    virtual void SetFrameTimingManager(FrameTimingManager* manager) { m_FrameTimingManager = manager; }
    virtual RenderSurfaceBase* CreateProxyRenderSurface() { return nullptr; }
    virtual void SetProxyRenderSurfaceTarget(RenderSurfaceBase** proxy, RenderSurfaceBase* target, int32_t value) { (void)value; *proxy = target; }
    virtual void DestroyProxyRenderSurface(RenderSurfaceBase** proxy) { *proxy = nullptr; }
    virtual void CreateGPUFence(void* fence) { (void)fence; }
    virtual void WaitOnGPUFence(void* fence) { (void)fence; }
    virtual void RunEndOfFrameCallbacks();
    virtual void SetRenderTargets(const GfxRenderTargetSetup& setup) = 0;
    virtual bool HasFrameCompleted(uint32_t frame) { (void)frame; return true; }
    virtual void RenderPassHook() {}
    virtual void BeginRenderPass(const RenderPassSetup& setup);
    virtual void NextSubPass();
    virtual void EndRenderPass();

    // ===== Non-virtual operations of the base class
    void RegisterEndOfFrameCallback(GfxEndOfFrameCallback callback) { m_EndOfFrameCallbacks.push_back(callback); }
    TextureID CreateOwnedTextureID();
    int32_t GetStereoActiveEye() const { return m_State.stereoActiveEye; }
    // After a lost context came back: flag 4 reloads every texture, 2 asks
    // for shaders (not possible here: an error), 1 makes no render target
    // active and re-creates the render textures.
    void ReloadGraphicsResources(uint32_t flags);
    GfxDeviceRenderer GetRenderer() const { return m_Renderer; }
    bool IsThreadableShaderPath() const { return m_ThreadableShaderPath; }
    bool IsThreadedClient() const { return m_IsThreadedClient; }
    int32_t GetMaxQueuedFrames() const { return m_MaxQueuedFrames; }
    int32_t GetStencilRef() const { return m_StencilRef; }
    bool GetInvertProjectionMatrix() const { return m_State.invertProjection; }
    bool GetInvertCulling() const { return m_State.invertCulling; }
    int32_t GetForceCullMode() const { return m_State.forceCullMode; }
    bool IsStateChanged() const { return m_State.stateChanged; }
    void ClearStateChanged() { m_State.stateChanged = false; }
    const Matrix4x4f& GetInverseViewMatrix() const { return m_State.inverseView; }
    const Matrix4x4f& GetViewProjectionMatrix() const { return m_State.viewProjection; }
    const BuiltinShaderParamsBlock& GetBuiltinParams() const { return m_State.builtins; }
    int32_t GetSinglePassStereo() const { return m_State.singlePassStereo; }
    StereoSupportExt& GetStereoSupport() { return m_Stereo; }
    int32_t GetGraphicsJobsSyncPoint() const { return m_GraphicsJobsSyncPoint; }
    void SetGraphicsJobsSyncPoint(int32_t point) { m_GraphicsJobsSyncPoint = point; }
    FrameTimingManager* GetFrameTimingManager() const { return m_FrameTimingManager; }
    const GfxFrameStats& GetSavedStats() const { return m_SavedStats; }
    int32_t GetActiveCubemapFace() const { return m_ActiveCubemapFace; }
    int32_t GetActiveMipLevel() const { return m_ActiveMipLevel; }
    int32_t GetActiveDepthSlice() const { return m_ActiveDepthSlice; }
    // Render-pass state of the emulation (current subpass -1 outside a pass).
    int32_t GetCurrentSubPass() const { return m_CurrentSubPass; }
    const RenderPassSetup& GetRenderPass() const { return m_RenderPass; }
    uint8_t GetSubPassLoadAction(int32_t subPass, int32_t attachment) const { return m_SubPassLoad[subPass][attachment]; }
    uint8_t GetSubPassStoreAction(int32_t subPass, int32_t attachment) const { return m_SubPassStore[subPass][attachment]; }
    size_t GetOwnedTextureIDCount() const { return m_OwnedTextureIDs.size(); }

    // ===== The player's frame steps (present timing, GPU samples, displays)
    virtual GfxPresentTiming GetPresentTiming() const { return kGfxPresentAfterDraw; }
    // Waits for the frame's work to be submitted (0: without blocking on the GPU).
    virtual void FinishRendering(int blocking) { (void)blocking; }
    virtual void FinishFrameTiming() { ++m_FrameTimingsFinished; }
    uint32_t GetFrameTimingsFinished() const { return m_FrameTimingsFinished; }
    virtual void BeginGpuSample() { ++m_OpenGpuSamples; }
    virtual void EndGpuSample();
    int GetOpenGpuSamples() const { return m_OpenGpuSamples; }
    virtual void SetDisplaySurface(const GfxDisplayRect& rect) { m_DisplaySurface = rect; }
    const GfxDisplayRect& GetDisplaySurface() const { return m_DisplaySurface; }
    // Makes the back buffer of the current display the render target.
    virtual void SetBackBufferActive() { ++m_BackBufferActivations; }
    uint32_t GetBackBufferActivations() const { return m_BackBufferActivations; }
    bool GetInsideFrame() const { return m_State.insideFrame; }
    // World, view and projection as one record (the player's per-display adjustment).
    const GfxViewMatrices& GetViewMatrices();
    void SetViewMatrices(const GfxViewMatrices& matrices);
    // Why the GPU falls below what the build needs; empty when it does not.
    virtual std::string GetUnsupportedGpuReason() const { return std::string(); }
    GfxFrameStats& GetFrameStats() { return m_Stats; }
    // Marks the frame statistics valid and restarts their clock at the
    // current time since start-up (seconds).
    void RestartFrameStats();
    bool AreFrameStatsValid() const { return m_FrameStatsValid; }
    double GetFrameStatsStartTime() const { return m_FrameStatsStartTime; }

protected:
    // Shared behaviour for subclasses.
    void SetInsideFrame(bool inside) { m_State.insideFrame = inside; }
    void MarkStateChanged() { m_State.stateChanged = true; }
    void SetInvertCullingFlag(bool invert) { m_State.invertCulling = invert; m_State.stateChanged = true; }
    void SetForceCullModeFlag(int32_t mode) { m_State.forceCullMode = mode; m_State.stateChanged = true; }

    GfxDeviceState m_State;
    // The stereo block; a backend with its own single-pass implementation
    // hands it over with m_Stereo.Init.
    class StereoDeviceHooks : public stereo::IStereoDevice
    {
    public:
        explicit StereoDeviceHooks(GfxDevice& device) : m_Device(device) {}
        int32_t GetSinglePassStereo() const override;
        void SetSinglePassStereo(int32_t mode) override;
        int32_t GetStereoActiveEye() const override;
        void SetStereoActiveEye(int32_t eye) override;
        int32_t GetRenderer() const override;
        RectInt GetViewport() const override;
        void SetViewport(const RectInt& rect) override;
        bool IsScissorEnabled() const override;
        void AdjustProjectionMatrix(Matrix4x4f& m) const override;
        const Matrix4x4f& GetProjectionMatrix() const override;
        const Matrix4x4f& GetViewMatrix() const override;
        const Matrix4x4f& GetInverseViewMatrix() const override;
        const Matrix4x4f& GetViewProjectionMatrix() const override;
        int32_t GetPropertyNameId(const char* name) override;
        void SetGlobalBuffer(int32_t nameId, const void* data, size_t size) override;
        void SetStereoConstantBuffers(int32_t leftNameId, int32_t rightNameId, int32_t monoNameId, size_t size) override;
        bool PluginHandlesStereoMode(int32_t mode) override;

    private:
        GfxDevice& m_Device;
    };
    stereo::DefaultGfxDeviceImpl m_DefaultStereoImpl;
    StereoDeviceHooks m_StereoHooks{*this};
    StereoSupportExt m_Stereo;
    Matrix4x4f m_StereoViewProjectionOut;
    GfxFrameStats m_Stats;
    GfxFrameStats m_SavedStats;
    int32_t m_StencilRef = 0;
    bool m_ThreadableShaderPath = false;
    uint32_t m_PendingBuiltinMatrixUploads = 0;
    GfxDeviceRenderer m_Renderer = kGfxRendererNull;
    bool m_IsThreadedClient = false;
    int32_t m_MaxQueuedFrames = 2;
    int32_t m_BackBufferSampleCount = 0;
    RenderSurfaceBase* m_BackBufferColor = nullptr;
    RenderSurfaceBase* m_BackBufferDepth = nullptr;
    int32_t m_ActiveCubemapFace = -1;
    int32_t m_ActiveMipLevel = 0;
    int32_t m_ActiveDepthSlice = 0;
    RenderPassSetup m_RenderPass;
    int32_t m_CurrentSubPass = -1;
    uint8_t m_SubPassLoad[RenderPassSetup::kMaxSubPasses][RenderPassSetup::kMaxAttachments] = {};
    uint8_t m_SubPassStore[RenderPassSetup::kMaxSubPasses][RenderPassSetup::kMaxAttachments] = {};
    std::vector<GfxEndOfFrameCallback> m_EndOfFrameCallbacks;
    std::vector<TextureID> m_OwnedTextureIDs;
    int32_t m_FBInputPropertyIDs[8] = {};
    int32_t m_GraphicsJobsSyncPoint = kGraphicsJobsSyncPointAfterScriptUpdate;
    FrameTimingManager* m_FrameTimingManager = nullptr;
    GfxBuffer* m_ChannelScratch[2] = {};
    int32_t m_ChannelScratchCapacity[2] = {};
    // Immediate-mode accumulator: counts what was fed since ImmediateBegin.
    struct ImmediateState
    {
        bool begun = false;
        int32_t primitive = 0;
        uint32_t vertices = 0;
    } m_Immediate;

    friend class GfxDeviceClient;
    friend void ValidateAndSetRenderTargets(GfxDevice& device, const GfxRenderTargetSetup& setup);
    friend void ValidateAndBeginRenderPass(GfxDevice& device, const RenderPassSetup& setup);
    friend void ValidateAndNextSubPass(GfxDevice& device);
    friend void ValidateAndEndRenderPass(GfxDevice& device);

private:
    int m_OpenGpuSamples = 0;
    uint32_t m_FrameTimingsFinished = 0;
    uint32_t m_BackBufferActivations = 0;
    GfxDisplayRect m_DisplaySurface;
    GfxViewMatrices m_ViewMatricesCache;
    bool m_FrameStatsValid = false;
    double m_FrameStatsStartTime = 0.0;
};

// The device the threaded client and the backends share: the additions of a
// device that can run on a worker thread.
class GfxThreadableDevice : public GfxDevice
{
public:
    // Refuses when the device drives its programs through SetShadersThreadable.
    void SetShadersMainThread(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second) override;
    virtual void SetIsThreaded(bool threaded) { m_IsThreaded = threaded; }
    virtual void SetShadersThreadable(GpuProgram* const programs[6], const void* const parameters[6], const uint8_t* const buffers[6]) { (void)programs; (void)parameters; (void)buffers; }
    virtual void* BeginBufferWriteThreaded(GfxBuffer* buffer, size_t offset, size_t size) { (void)buffer; (void)offset; (void)size; return nullptr; }
    virtual void EndBufferWriteThreaded(GfxBuffer* buffer, size_t bytesWritten) { (void)buffer; (void)bytesWritten; }
    bool IsThreaded() const { return m_IsThreaded; }

protected:
    // Binding on the main thread for devices without the threadable path.
    virtual void SetShadersMainThreadImpl(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second) { (void)programs; (void)first; (void)second; }

private:
    bool m_IsThreaded = false;
};

// ===== Checked entry points of render targets and passes
void ValidateAndSetRenderTargets(GfxDevice& device, const GfxRenderTargetSetup& setup);
bool ValidateRenderPassSetup(const RenderPassSetup& setup);
void ValidateAndBeginRenderPass(GfxDevice& device, const RenderPassSetup& setup);
void ValidateAndNextSubPass(GfxDevice& device);
void ValidateAndEndRenderPass(GfxDevice& device);
RenderSurfaceBase* CloneRenderSurface(GfxDevice& device, TextureID texture, const RenderSurfaceBase& source);
void FlipRectForSurface(const RenderSurfaceBase* surface, RectInt& rect);

// ===== Process-wide device access
// The recording device; IsGfxDevice is false before one was set and after it
// was destroyed.
GfxDevice& GetGfxDevice();
bool IsGfxDevice();
// Takes ownership; a device set before is destroyed first.
void SetGfxDevice(GfxDevice* device);
// Shutdown: destroys the recording device (and the executing one with it),
// clears the shared description texts and frees the texture id map's pages.
void DestroyGfxDevice();
// The executing device (null before start-up).
GfxDevice* GetRealGfxDevice();
void SetRealGfxDevice(GfxDevice* device);
void DestroyRealGfxDevice();
bool IsRealGfxDeviceThread();
void SetRealGfxDeviceThreadId(std::thread::id id);

// Texture ids: handed out from any thread; a freed id is handed out again
// only while more than 1024 freed ids wait. False (with an error) for an id
// never handed out or already free.
TextureID AllocateTextureID();
bool ReleaseTextureID(TextureID id);
