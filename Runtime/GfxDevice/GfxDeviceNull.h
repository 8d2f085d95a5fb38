#pragma once
// The device without a rendering API (renderer "Null"): made for batch-mode
// and no-graphics runs. Every operation does the bookkeeping a real device
// would (interned state objects, buffers in CPU memory, surfaces as records,
// viewport, scissor and active targets, counting fences); nothing is drawn
// and readback answers false.

#include <memory>
#include <set>
#include <vector>

#include "Runtime/GfxDevice/GfxDevice.h"

class GfxDeviceNull : public GfxThreadableDevice
{
public:
    explicit GfxDeviceNull(GfxDeviceRenderer renderer = kGfxRendererNull);
    ~GfxDeviceNull() override;

    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    const DeviceBlendState* CreateBlendState(const GfxBlendState& state) override;
    const DeviceDepthState* CreateDepthState(const GfxDepthState& state) override;
    const DeviceStencilState* CreateStencilState(const GfxStencilState& state) override;
    const DeviceRasterState* CreateRasterState(const GfxRasterState& state) override;
    void SetBlendState(const DeviceBlendState* state) override { m_Blend = state; MarkStateChanged(); }
    void SetRasterState(const DeviceRasterState* state) override { m_Raster = state; MarkStateChanged(); }
    void SetDepthState(const DeviceDepthState* state) override { m_Depth = state; MarkStateChanged(); }
    void SetStencilState(const DeviceStencilState* state, int32_t stencilRef) override;
    void SetSRGBWrite(bool enable) override { m_SRGBWrite = enable; }
    bool GetSRGBWrite() override { return m_SRGBWrite; }
    void SetInvertCulling(bool invert) override;
    void SetForceCullMode(int32_t mode) override;
    void SetWireframe(bool wire) override { m_Wireframe = wire; }
    bool GetWireframe() override { return m_Wireframe; }
    void SetBackfaceInvertFromTransform(bool oddNegativeScale) override;
    void SetViewport(const RectInt& rect) override { m_Viewport = rect; }
    RectInt GetViewport() override { return m_Viewport; }
    void SetScissorRect(const RectInt& rect) override { m_Scissor = rect; m_ScissorEnabled = true; }
    void DisableScissor() override { m_ScissorEnabled = false; }
    bool IsScissorEnabled() override { return m_ScissorEnabled; }
    RectInt GetScissorRect() override { return m_Scissor; }
    void SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures) override;
    void SetTextureParams(TextureID texture, const GfxTextureSettings& settings) override;
    void SetShaderPropertiesCopied(const ShaderPropertySheet& properties) override;
    bool IsShaderActive(int32_t stage) override;
    void DestroyGpuProgram(GpuProgram* program) override;
    GfxBuffer* CreateBuffer(const GfxBufferDesc& desc) override;
    void UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags) override;
    void* BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size) override;
    void EndBufferWrite(GfxBuffer* buffer, size_t bytesWritten) override;
    void DeleteBuffer(GfxBuffer* buffer) override;
    void ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) override;
    void DiscardContents(RenderSurfaceBase*& surface) override;
    RenderSurfaceBase* GetActiveRenderColorSurface(int32_t index) override;
    RenderSurfaceBase* GetActiveRenderDepthSurface() override { return m_ActiveDepth; }
    int32_t GetActiveRenderTargetCount() override { return m_ActiveColorCount; }
    int32_t GetRenderSurfaceSize(bool color) override;
    bool CreateColorRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t format) override;
    bool CreateDepthRenderSurfacePlatform(RenderSurfaceBase* surface, int32_t depthFormat) override;
    void DestroyRenderSurfacePlatform(RenderSurfaceBase* surface) override;
    void UploadTexture2D(TextureID texture, int32_t dimension, const uint8_t* data, int32_t size, int32_t width, int32_t height, int32_t format, int32_t mipCount, uint32_t uploadFlags) override;
    void UploadTextureSubData2D(TextureID texture, const uint8_t* data, int32_t size, int32_t mip, int32_t x, int32_t y, int32_t width, int32_t height, int32_t format) override;
    void UploadTextureCube(TextureID texture, const uint8_t* data, int32_t faceSize, int32_t size, int32_t format, int32_t mipCount) override;
    void UploadTexture3D(TextureID texture, const uint8_t* data, int32_t size, int32_t width, int32_t height, int32_t depth, int32_t format, int32_t mipCount) override;
    void DeleteTexture(TextureID texture) override;
    bool IsPresentAfterDraw() override { return true; }
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int displayIndex = -1) override;
    void FlushAndWait() override {}
    uint32_t InsertCPUFence() override { return ++m_FenceCounter; }
    bool IsCPUFencePassed(uint32_t fence) override { return fence <= m_FenceCounter; }
    bool ReadbackImage(int32_t x, int32_t y, int32_t width, int32_t height, void* image) override;
    bool ReadbackTexture(TextureID texture, int32_t x, int32_t y, int32_t width, int32_t height, int32_t destX, int32_t destY) override;
    void GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t width, int32_t height) override;
    void BeforeDrawCall() override { ClearStateChanged(); }
    void SetRenderTargets(const GfxRenderTargetSetup& setup) override;
    void SetBackBufferActive() override;

    // Inspection.
    bool IsFrontFaceClockwise() const { return m_FrontFaceClockwise; }
    bool GetBackfaceInvert() const { return m_BackfaceInvert; }
    const DeviceRasterState* GetCurrentRasterState() const { return m_Raster; }
    bool HasTexture(TextureID texture) const { return m_Textures.count(texture) != 0; }
    size_t GetLiveBufferCount() const;
    const std::vector<uint8_t>& GetBufferData(GfxBuffer* buffer) const;

protected:
    // Backends that make their own buffers link them into the live list, and
    // delete what is left before their own state goes away.
    void LinkLiveBuffer(GfxBuffer* buffer);
    void DeleteLiveBuffers();
    void SetShadersMainThreadImpl(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second) override;

private:
    class NullBuffer;
    std::vector<std::unique_ptr<DeviceBlendState>> m_BlendStates;
    std::vector<std::unique_ptr<DeviceDepthState>> m_DepthStates;
    std::vector<std::unique_ptr<DeviceStencilState>> m_StencilStates;
    std::vector<std::unique_ptr<DeviceRasterState>> m_RasterStates;
    const DeviceBlendState* m_Blend = nullptr;
    const DeviceDepthState* m_Depth = nullptr;
    const DeviceStencilState* m_Stencil = nullptr;
    const DeviceRasterState* m_Raster = nullptr;
    bool m_SRGBWrite = false;
    bool m_Wireframe = false;
    bool m_BackfaceInvert = false;
    bool m_FrontFaceClockwise = true;
    RectInt m_Viewport;
    RectInt m_Scissor;
    bool m_ScissorEnabled = false;
    GpuProgram* m_ActivePrograms[6] = {};
    RenderSurfaceBase* m_ActiveColor[8] = {};
    RenderSurfaceBase* m_ActiveDepth = nullptr;
    int32_t m_ActiveColorCount = 0;
    std::set<TextureID> m_Textures;
    GfxBuffer m_LiveHead{GfxBufferDesc()};
    uint32_t m_FenceCounter = 0;
};
