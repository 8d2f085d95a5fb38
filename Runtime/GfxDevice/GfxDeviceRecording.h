#pragma once
// A null device that logs each operation it receives, with its arguments, as
// one text line ("SetRenderTargets(colors=1 ...)"). Its renderer is chosen
// at construction; capabilities are the process-wide record's. Tests read the
// log as the oracle of what the engine asked of the device.

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"

class GfxDeviceRecording : public GfxDeviceNull
{
public:
    explicit GfxDeviceRecording(GfxDeviceRenderer renderer = kGfxRendererNull) : GfxDeviceNull(renderer) {}

    std::vector<std::string> log;
    void ClearLog() { log.clear(); }
    // Makes the next platform creations of surfaces fail.
    bool failSurfaceCreation = false;

    void InvalidateState() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetBlendState(const DeviceBlendState* state) override;
    void SetRasterState(const DeviceRasterState* state) override;
    void SetDepthState(const DeviceDepthState* state) override;
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetInvertCulling(bool invert) override;
    void SetBackfaceInvertFromTransform(bool oddNegativeScale) override;
    void SetForceCullMode(int32_t mode) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void SetRenderSurfaceDynamicScale(RenderSurfaceBase* surface, float scaleX, float scaleY) override;
    void AttachTextureToRenderSurface(RenderSurfaceBase* surface, TextureID texture) override;
    void DeleteTexture(TextureID texture) override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int displayIndex = -1) override;
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void BeginRenderPass(const RenderPassSetup& setup) override;
    void NextSubPass() override;
    void EndRenderPass() override;
    void WaitForRenderJobs() override;
    void EndGeometryJobs(int32_t count) override;
    void RunEndOfFrameCallbacks() override;
    uint32_t InsertCPUFence() override;
    void BeginPluginEvent() override;
    void EndPluginEvent() override;
    void AcquireThreadOwnership() override;
    void ReleaseThreadOwnership() override;
    void SetIsThreaded(bool threaded) override;
    void SetRenderThreadID(std::thread::id id) override;
    void BeginProfileEvent(void* marker) override;
    void EndProfileEvent(void* marker) override;
    void SetComputeBufferData(ComputeBufferID buffer, const void* data, size_t size, size_t offset) override;

    void SetActiveTier(int32_t tier) override;
    void SetMaxQueuedFrames(int32_t frames) override;
    void SetInvertProjectionMatrix(bool invert) override;
    void SetStencilRefOnly(int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override;
    void SetWireframe(bool wire) override;
    void SetWorldMatrix(const Matrix4x4f& matrix) override;
    void SetViewMatrix(const Matrix4x4f& matrix) override;
    void SetProjectionMatrix(const Matrix4x4f& matrix) override;
    void SetStereoActiveEye(int32_t eye) override;
    void SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    void UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams, const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount, void* vertexDeclaration) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    void SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth) override;
    TextureID CreateTextureID() override;
    void FreeTextureID(TextureID texture) override;
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, int32_t size, int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t faceSize, int32_t size, int32_t format, int32_t mipCount) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount) override;
    void FlushAndWait() override;
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, void* image) override;
    bool ReadbackTexture(TextureID texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BeforeDrawCall() override;
    void SetGlobalDepthBias(float bias, float slopeBias) override;
    void ImmediateBegin(int32_t primitive, int32_t value) override;
    void ImmediateEnd() override;
    void DispatchComputeProgram(void* program, int32_t x, int32_t y, int32_t z) override;
    void SetBackBufferActive() override;

protected:
    void SetShadersMainThreadImpl(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second) override;

private:
    void Add(const char* format, ...) __attribute__((format(printf, 2, 3)));
};
