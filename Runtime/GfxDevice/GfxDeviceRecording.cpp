#include "Runtime/GfxDevice/GfxDeviceRecording.h"

#include <cstdarg>
#include <cstdio>

void GfxDeviceRecording::Add(const char* format, ...)
{
    char line[512];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof(line), format, args);
    va_end(args);
    log.emplace_back(line);
}

namespace
{
// Surfaces are logged by size and kind: stable across runs, unlike addresses.
std::string Surface(const RenderSurfaceBase* s)
{
    if (s == nullptr)
        return "null";
    char text[64];
    std::snprintf(text, sizeof(text), "%s%ux%u%s", s->colorSurface ? "color" : "depth", s->width, s->height, s->backBuffer ? "(backbuffer)" : "");
    return text;
}
} // namespace

void GfxDeviceRecording::InvalidateState() { Add("InvalidateState()"); GfxDeviceNull::InvalidateState(); }
void GfxDeviceRecording::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    Add("Clear(flags=%u color=(%g,%g,%g,%g) depth=%g stencil=%d)", clearFlags, color[0], color[1], color[2], color[3], depth, stencil);
}
void GfxDeviceRecording::SetBlendState(const DeviceBlendState* state) { Add("SetBlendState()"); GfxDeviceNull::SetBlendState(state); }
void GfxDeviceRecording::SetRasterState(const DeviceRasterState* state)
{
    Add("SetRasterState(cull=%d)", state ? state->sourceState.cullMode : -1);
    GfxDeviceNull::SetRasterState(state);
}
void GfxDeviceRecording::SetDepthState(const DeviceDepthState* state) { Add("SetDepthState()"); GfxDeviceNull::SetDepthState(state); }
void GfxDeviceRecording::SetStencilState(const DeviceStencilState* state, int32_t stencilRef) { Add("SetStencilState(ref=%d)", stencilRef); GfxDeviceNull::SetStencilState(state, stencilRef); }
void GfxDeviceRecording::SetInvertCulling(bool invert) { Add("SetInvertCulling(%d)", int(invert)); GfxDeviceNull::SetInvertCulling(invert); }
void GfxDeviceRecording::SetBackfaceInvertFromTransform(bool odd) { Add("SetBackfaceInvertFromTransform(%d)", int(odd)); GfxDeviceNull::SetBackfaceInvertFromTransform(odd); }
void GfxDeviceRecording::SetForceCullMode(int32_t mode) { Add("SetForceCullMode(%d)", mode); GfxDeviceNull::SetForceCullMode(mode); }
void GfxDeviceRecording::SetViewport(const RectInt& r) { Add("SetViewport(%d,%d,%d,%d)", r.x, r.y, r.width, r.height); GfxDeviceNull::SetViewport(r); }
void GfxDeviceRecording::SetScissorRect(const RectInt& r) { Add("SetScissorRect(%d,%d,%d,%d)", r.x, r.y, r.width, r.height); GfxDeviceNull::SetScissorRect(r); }
void GfxDeviceRecording::DisableScissor() { Add("DisableScissor()"); GfxDeviceNull::DisableScissor(); }
GfxBuffer* GfxDeviceRecording::CreateBuffer(const GfxBufferDesc& desc)
{
    Add("CreateBuffer(size=%zu target=%u stride=%u)", desc.size, desc.target, desc.stride);
    return GfxDeviceNull::CreateBuffer(desc);
}
void GfxDeviceRecording::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Add("UpdateBuffer(size=%zu)", buffer ? buffer->GetBufferSize() : 0);
    GfxDeviceNull::UpdateBuffer(buffer, data, flags);
}
void* GfxDeviceRecording::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    Add("BeginBufferWrite(offset=%zu size=%zu)", offset, size);
    return GfxDeviceNull::BeginBufferWrite(buffer, offset, size);
}
void GfxDeviceRecording::EndBufferWrite(GfxBuffer* buffer, size_t bytes) { Add("EndBufferWrite(%zu)", bytes); GfxDeviceNull::EndBufferWrite(buffer, bytes); }
void GfxDeviceRecording::DeleteBuffer(GfxBuffer* buffer) { Add("DeleteBuffer(size=%zu)", buffer ? buffer->GetBufferSize() : 0); GfxDeviceNull::DeleteBuffer(buffer); }
void GfxDeviceRecording::ResolveColorSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) { Add("ResolveColorSurface(%s -> %s)", Surface(src).c_str(), Surface(dst).c_str()); }
void GfxDeviceRecording::ResolveDepthSurface(RenderSurfaceBase* src, RenderSurfaceBase* dst) { Add("ResolveDepthSurface(%s -> %s)", Surface(src).c_str(), Surface(dst).c_str()); }
bool GfxDeviceRecording::CreateColorRenderSurfacePlatform(RenderSurfaceBase* s, int32_t format)
{
    Add("CreateColorRenderSurfacePlatform(%s format=%d)", Surface(s).c_str(), format);
    return !failSurfaceCreation;
}
bool GfxDeviceRecording::CreateDepthRenderSurfacePlatform(RenderSurfaceBase* s, int32_t format)
{
    Add("CreateDepthRenderSurfacePlatform(%s format=%d)", Surface(s).c_str(), format);
    return !failSurfaceCreation;
}
void GfxDeviceRecording::DestroyRenderSurfacePlatform(RenderSurfaceBase* s) { Add("DestroyRenderSurfacePlatform(%s)", Surface(s).c_str()); GfxDeviceNull::DestroyRenderSurfacePlatform(s); }
void GfxDeviceRecording::SetRenderSurfaceDynamicScale(RenderSurfaceBase* s, float x, float y) { Add("SetRenderSurfaceDynamicScale(%s %g %g)", Surface(s).c_str(), x, y); }
void GfxDeviceRecording::AttachTextureToRenderSurface(RenderSurfaceBase* s, TextureID t) { Add("AttachTextureToRenderSurface(%s %u)", Surface(s).c_str(), t); }
void GfxDeviceRecording::DeleteTexture(TextureID t) { Add("DeleteTexture(%u)", t); GfxDeviceNull::DeleteTexture(t); }
void GfxDeviceRecording::BeginFrame() { Add("BeginFrame()"); GfxDeviceNull::BeginFrame(); }
void GfxDeviceRecording::EndFrame() { Add("EndFrame()"); GfxDeviceNull::EndFrame(); }
void GfxDeviceRecording::PresentFrame(int display) { Add("PresentFrame(%d)", display); GfxDeviceNull::PresentFrame(display); }
void GfxDeviceRecording::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    std::string colors;
    for (int i = 0; i < setup.colorCount && i < 8; ++i)
    {
        char actions[32];
        std::snprintf(actions, sizeof(actions), "[load=%d store=%d]", setup.colorLoadAction[i], setup.colorStoreAction[i]);
        colors += (i ? " " : "") + Surface(setup.color[i]) + actions;
    }
    char depthActions[32] = "";
    if (setup.depth)
        std::snprintf(depthActions, sizeof(depthActions), "[load=%d store=%d]", setup.depthLoadAction, setup.depthStoreAction);
    Add("SetRenderTargets(colors={%s} depth=%s%s mip=%d face=%d slice=%d flags=%u)", colors.c_str(), Surface(setup.depth).c_str(), depthActions,
        setup.mipLevel, setup.cubemapFace, setup.depthSlice, setup.flags);
    GfxDeviceNull::SetRenderTargets(setup);
}
void GfxDeviceRecording::BeginRenderPass(const RenderPassSetup& setup)
{
    Add("BeginRenderPass(attachments=%d subpasses=%d depth=%d)", setup.attachmentCount, setup.subPassCount, setup.depthAttachmentIndex);
    GfxDeviceNull::BeginRenderPass(setup);
}
void GfxDeviceRecording::NextSubPass() { Add("NextSubPass(%d)", GetCurrentSubPass()); GfxDeviceNull::NextSubPass(); }
void GfxDeviceRecording::EndRenderPass() { Add("EndRenderPass()"); GfxDeviceNull::EndRenderPass(); }
void GfxDeviceRecording::WaitForRenderJobs() { Add("WaitForRenderJobs()"); }
void GfxDeviceRecording::EndGeometryJobs(int32_t count) { Add("EndGeometryJobs(%d)", count); }
void GfxDeviceRecording::RunEndOfFrameCallbacks() { Add("RunEndOfFrameCallbacks()"); GfxDeviceNull::RunEndOfFrameCallbacks(); }
uint32_t GfxDeviceRecording::InsertCPUFence()
{
    const uint32_t fence = GfxDeviceNull::InsertCPUFence();
    Add("InsertCPUFence() -> %u", fence);
    return fence;
}
void GfxDeviceRecording::BeginPluginEvent() { Add("BeginPluginEvent()"); GfxDeviceNull::BeginPluginEvent(); }
void GfxDeviceRecording::EndPluginEvent() { Add("EndPluginEvent()"); GfxDeviceNull::EndPluginEvent(); }
void GfxDeviceRecording::AcquireThreadOwnership() { Add("AcquireThreadOwnership()"); }
void GfxDeviceRecording::ReleaseThreadOwnership() { Add("ReleaseThreadOwnership()"); }
void GfxDeviceRecording::SetIsThreaded(bool threaded) { Add("SetIsThreaded(%d)", int(threaded)); GfxDeviceNull::SetIsThreaded(threaded); }
void GfxDeviceRecording::SetRenderThreadID(std::thread::id) { Add("SetRenderThreadID()"); }
void GfxDeviceRecording::BeginProfileEvent(void* marker) { Add("BeginProfileEvent(%s)", marker ? static_cast<const char*>(marker) : ""); }
void GfxDeviceRecording::EndProfileEvent(void* marker) { Add("EndProfileEvent(%s)", marker ? static_cast<const char*>(marker) : ""); }
void GfxDeviceRecording::SetComputeBufferData(ComputeBufferID buffer, const void*, size_t size, size_t offset) { Add("SetComputeBufferData(%u size=%zu offset=%zu)", buffer, size, offset); }
void GfxDeviceRecording::SetActiveTier(int32_t tier) { Add("SetActiveTier(%d)", tier); GfxDeviceNull::SetActiveTier(tier); }
void GfxDeviceRecording::SetMaxQueuedFrames(int32_t frames) { Add("SetMaxQueuedFrames(%d)", frames); GfxDeviceNull::SetMaxQueuedFrames(frames); }
void GfxDeviceRecording::SetInvertProjectionMatrix(bool invert) { Add("SetInvertProjectionMatrix(%d)", int(invert)); GfxDeviceNull::SetInvertProjectionMatrix(invert); }
void GfxDeviceRecording::SetStencilRefOnly(int32_t ref) { Add("SetStencilRefOnly(%d)", ref); GfxDeviceNull::SetStencilRefOnly(ref); }
void GfxDeviceRecording::SetSRGBWrite(bool enable) { Add("SetSRGBWrite(%d)", int(enable)); GfxDeviceNull::SetSRGBWrite(enable); }
void GfxDeviceRecording::SetWireframe(bool wire) { Add("SetWireframe(%d)", int(wire)); GfxDeviceNull::SetWireframe(wire); }
void GfxDeviceRecording::SetWorldMatrix(const Matrix4x4f& m) { Add("SetWorldMatrix(t=%g,%g,%g)", m[12], m[13], m[14]); GfxDeviceNull::SetWorldMatrix(m); }
void GfxDeviceRecording::SetViewMatrix(const Matrix4x4f& m) { Add("SetViewMatrix(t=%g,%g,%g)", m[12], m[13], m[14]); GfxDeviceNull::SetViewMatrix(m); }
void GfxDeviceRecording::SetProjectionMatrix(const Matrix4x4f& m) { Add("SetProjectionMatrix(m00=%g m11=%g)", m[0], m[5]); GfxDeviceNull::SetProjectionMatrix(m); }
void GfxDeviceRecording::SetStereoActiveEye(int32_t eye) { Add("SetStereoActiveEye(%d)", eye); GfxDeviceNull::SetStereoActiveEye(eye); }
void GfxDeviceRecording::SetTextures(int32_t stage, int32_t count, const GfxTextureParam* textures)
{
    std::string list;
    for (int32_t i = 0; i < count && textures; ++i)
        list += (i ? " " : "") + std::to_string(textures[i].texture) + "@" + std::to_string(textures[i].unit);
    Add("SetTextures(stage=%d {%s})", stage, list.c_str());
    GfxDeviceNull::SetTextures(stage, count, textures);
}
void GfxDeviceRecording::SetTextureParams(TextureID t, const GfxTextureSettings& s) { Add("SetTextureParams(%u filter=%d aniso=%d)", t, s.filterMode, s.anisoLevel); }
void GfxDeviceRecording::SetShaderPropertiesCopied(const ShaderPropertySheet&) { Add("SetShaderPropertiesCopied()"); }
void GfxDeviceRecording::SetShadersMainThreadImpl(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    int bound = 0;
    for (int i = 0; i < 6 && programs; ++i)
        bound += programs[i] != nullptr;
    Add("SetShadersMainThread(programs=%d)", bound);
    GfxDeviceNull::SetShadersMainThreadImpl(programs, first, second);
}
void GfxDeviceRecording::DestroyGpuProgram(GpuProgram* program) { Add("DestroyGpuProgram()"); GfxDeviceNull::DestroyGpuProgram(program); }
void GfxDeviceRecording::UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    Add("UpdateBufferDirect(size=%zu)", buffer ? buffer->GetBufferSize() : 0);
    GfxDeviceNull::UpdateBufferDirect(buffer, data, flags);
}
void GfxDeviceRecording::DrawBuffers(GfxBuffer* indexBuffer, int32_t topology, GfxBuffer* const* streams, const uint32_t* strides, int32_t streamCount, const DrawBuffersRange* ranges, int32_t rangeCount, void* declaration)
{
    Add("DrawBuffers(indexed=%d topology=%d streams=%d ranges=%d)", int(indexBuffer != nullptr), topology, streamCount, rangeCount);
    GfxDeviceNull::DrawBuffers(indexBuffer, topology, streams, strides, streamCount, ranges, rangeCount, declaration);
}
void GfxDeviceRecording::DiscardContents(RenderSurfaceBase*& s) { Add("DiscardContents(%s)", Surface(s).c_str()); }
void GfxDeviceRecording::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    Add("SetBackBufferColorDepthSurface(%s %s)", Surface(color).c_str(), Surface(depth).c_str());
    GfxDeviceNull::SetBackBufferColorDepthSurface(color, depth);
}
TextureID GfxDeviceRecording::CreateTextureID()
{
    const TextureID id = GfxDeviceNull::CreateTextureID();
    Add("CreateTextureID() -> %u", id);
    return id;
}
void GfxDeviceRecording::FreeTextureID(TextureID t) { Add("FreeTextureID(%u)", t); GfxDeviceNull::FreeTextureID(t); }
void GfxDeviceRecording::UploadTexture2D(TextureID t, int32_t dimension, const uint8_t* data, int32_t size, int32_t w, int32_t h, int32_t format, int32_t mips, uint32_t flags)
{
    Add("UploadTexture2D(%u dim=%d size=%d %dx%d format=%d mips=%d flags=%u)", t, dimension, size, w, h, format, mips, flags);
    GfxDeviceNull::UploadTexture2D(t, dimension, data, size, w, h, format, mips, flags);
}
void GfxDeviceRecording::UploadTextureSubData2D(TextureID t, const uint8_t*, int32_t size, int32_t mip, int32_t x, int32_t y, int32_t w, int32_t h, int32_t format)
{
    Add("UploadTextureSubData2D(%u size=%d mip=%d rect=%d,%d,%d,%d format=%d)", t, size, mip, x, y, w, h, format);
}
void GfxDeviceRecording::UploadTextureCube(TextureID t, const uint8_t* data, int32_t faceSize, int32_t size, int32_t format, int32_t mips)
{
    Add("UploadTextureCube(%u face=%d size=%d format=%d mips=%d)", t, faceSize, size, format, mips);
    GfxDeviceNull::UploadTextureCube(t, data, faceSize, size, format, mips);
}
void GfxDeviceRecording::UploadTexture3D(TextureID t, const uint8_t* data, int32_t size, int32_t w, int32_t h, int32_t d, int32_t format, int32_t mips)
{
    Add("UploadTexture3D(%u size=%d %dx%dx%d format=%d mips=%d)", t, size, w, h, d, format, mips);
    GfxDeviceNull::UploadTexture3D(t, data, size, w, h, d, format, mips);
}
void GfxDeviceRecording::FlushAndWait() { Add("FlushAndWait()"); }
bool GfxDeviceRecording::ReadbackImage(int32_t x, int32_t y, int32_t w, int32_t h, void*) { Add("ReadbackImage(%d,%d,%d,%d) -> 0", x, y, w, h); return false; }
bool GfxDeviceRecording::ReadbackTexture(TextureID t, int32_t x, int32_t y, int32_t w, int32_t h, int32_t dx, int32_t dy)
{
    Add("ReadbackTexture(%u %d,%d,%d,%d -> %d,%d) -> 0", t, x, y, w, h, dx, dy);
    return false;
}
void GfxDeviceRecording::GrabIntoRenderTexture(RenderSurfaceBase* color, RenderSurfaceBase* depth, int32_t x, int32_t y, int32_t w, int32_t h)
{
    Add("GrabIntoRenderTexture(%s %s %d,%d,%d,%d)", Surface(color).c_str(), Surface(depth).c_str(), x, y, w, h);
}
void GfxDeviceRecording::BeforeDrawCall() { Add("BeforeDrawCall()"); GfxDeviceNull::BeforeDrawCall(); }
void GfxDeviceRecording::SetGlobalDepthBias(float bias, float slope) { Add("SetGlobalDepthBias(%g %g)", bias, slope); GfxDeviceNull::SetGlobalDepthBias(bias, slope); }
void GfxDeviceRecording::ImmediateBegin(int32_t primitive, int32_t value) { Add("ImmediateBegin(%d)", primitive); GfxDeviceNull::ImmediateBegin(primitive, value); }
void GfxDeviceRecording::ImmediateEnd() { Add("ImmediateEnd()"); GfxDeviceNull::ImmediateEnd(); }
void GfxDeviceRecording::DispatchComputeProgram(void*, int32_t x, int32_t y, int32_t z) { Add("DispatchComputeProgram(%d,%d,%d)", x, y, z); }
void GfxDeviceRecording::SetBackBufferActive() { Add("SetBackBufferActive()"); GfxDeviceNull::SetBackBufferActive(); }
