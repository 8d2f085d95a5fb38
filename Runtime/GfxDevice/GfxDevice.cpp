#include "Runtime/GfxDevice/GfxDevice.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <semaphore>
#include <unordered_map>

#include "Runtime/GfxDevice/DynamicResolution.h"
#include "Runtime/GfxDevice/GfxResourceIDMap.h"
#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/AsyncReadback.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/Shaders/FastPropertyName.h"
#include "Runtime/Utilities/HandleManager.h"

namespace
{
// Texture ids: one handle manager behind a light lock (an atomic counter;
// later entrants wait on the semaphore).
const uint32_t kTextureIDOffset = 11;

struct TextureIDAllocator
{
    HandleManager handles;
    std::vector<uint8_t> live; // per handle: handed out and not yet freed
    std::atomic<int32_t> lockCount{0};
    std::counting_semaphore<> semaphore{0};

    TextureIDAllocator() { handles.SetReuseDelay(1024); }
    void Lock()
    {
        if (lockCount.fetch_add(1, std::memory_order_acquire) > 0)
            semaphore.acquire();
    }
    void Unlock()
    {
        if (lockCount.fetch_sub(1, std::memory_order_release) > 1)
            semaphore.release();
    }
};

TextureIDAllocator& TextureIDs()
{
    static TextureIDAllocator allocator;
    return allocator;
}

std::atomic<uint32_t> s_ComputeBufferIDs{0};

// Global textures the framebuffer-fetch emulation sets for input attachments.
std::mutex s_GlobalTextureMutex;
std::unordered_map<int, TextureID> s_GlobalTextures;

void NegateRow(Matrix4x4f& m, int row, int firstColumn)
{
    for (int c = firstColumn; c < 4; ++c)
        m.Get(row, c) = -m.Get(row, c);
}
} // namespace

TextureID AllocateTextureID()
{
    TextureIDAllocator& a = TextureIDs();
    a.Lock();
    const uint32_t handle = a.handles.Allocate();
    if (handle >= a.live.size())
        a.live.resize(std::max<size_t>(handle + 1, a.live.size() * 2), 0);
    a.live[handle] = 1;
    a.Unlock();
    return handle + kTextureIDOffset;
}

bool ReleaseTextureID(TextureID id)
{
    if (id == 0)
        return true;
    TextureIDAllocator& a = TextureIDs();
    bool ok = false;
    a.Lock();
    if (id >= kTextureIDOffset)
    {
        const uint32_t handle = id - kTextureIDOffset;
        if (handle < a.live.size() && a.live[handle])
        {
            a.live[handle] = 0;
            a.handles.Free(handle);
            ok = true;
        }
    }
    a.Unlock();
    // Freeing an id twice, or one never handed out, would put it in the reuse
    // queue twice and give two textures the same id later.
    if (!ok)
        ErrorStringMsg("FreeTextureID: texture id %u was not handed out or is already free", id);
    return ok;
}

void SetGlobalShaderTexture(int nameID, TextureID texture)
{
    std::lock_guard<std::mutex> lock(s_GlobalTextureMutex);
    s_GlobalTextures[nameID] = texture;
}

TextureID GetGlobalShaderTexture(int nameID)
{
    std::lock_guard<std::mutex> lock(s_GlobalTextureMutex);
    auto it = s_GlobalTextures.find(nameID);
    return it == s_GlobalTextures.end() ? 0 : it->second;
}

// ---------------------------------------------------------------- construction

GfxDevice::GfxDevice()
{
    m_Stereo.Init(&m_DefaultStereoImpl, &m_StereoHooks);
    m_State.builtins.Init();
    m_Stats = GfxFrameStats();
    m_SavedStats = GfxFrameStats();
    m_ActiveCubemapFace = -1;
    m_GraphicsJobsSyncPoint = kGraphicsJobsSyncPointAfterScriptUpdate;
    char name[32];
    for (int i = 0; i < 8; ++i)
    {
        std::snprintf(name, sizeof(name), "_QueltFBInput%d", i);
        m_FBInputPropertyIDs[i] = FastPropertyName(name).index;
    }
    m_State.forceCullMode = -1;
    m_State.stateChanged = true;
    m_CurrentSubPass = -1;
}

GfxDevice::~GfxDevice()
{
    for (TextureID id : m_OwnedTextureIDs)
        ReleaseTextureID(id);
    m_OwnedTextureIDs.clear();
}

// ---------------------------------------------------------------- state cache

void GfxDevice::InvalidateState()
{
    m_State.invertCulling = false;
    m_State.forceCullMode = -1;
    m_State.stateChanged = true;
    m_Immediate = ImmediateState();
}

void GfxDevice::SetActiveTier(int32_t tier)
{
    GetGraphicsCaps().activeTier = tier;
}

void GfxDevice::SetInvertProjectionMatrix(bool invert)
{
    if (invert == m_State.invertProjection)
        return;
    m_State.invertProjection = invert;
    m_State.stateChanged = true;
    m_State.builtins.projectionParam = invert ? -1.0f : 1.0f;
    NegateRow(m_State.deviceProjection, 1, 1);
    m_State.builtins.changed = true;
    MultiplyMatrices4x4(m_State.deviceProjection, m_State.view, m_State.viewProjection);
}

void GfxDevice::SetWorldMatrixAndType(const Matrix4x4f& matrix, uint32_t transformType)
{
    SetWorldMatrix(matrix);
    SetBackfaceInvertFromTransform(((transformType >> 2) & 1) != 0);
}

// ---------------------------------------------------------------- matrices

void GfxDevice::SetWorldMatrix(const Matrix4x4f& matrix)
{
    m_State.world = matrix;
    m_State.worldViewStale = true;
}

void GfxDevice::SetViewMatrix(const Matrix4x4f& matrix)
{
    m_State.worldViewStale = true;
    m_State.builtins.changed = true;
    m_State.view = matrix;
    Matrix4x4f::Invert3DAffine(matrix, m_State.inverseView); // all zero when singular
    m_State.world.SetIdentity();
    MultiplyMatrices4x4(m_State.deviceProjection, m_State.view, m_State.viewProjection);
}

void GfxDevice::SetProjectionMatrix(const Matrix4x4f& matrix)
{
    m_State.builtins.changed = true;
    Matrix4x4f device = matrix;
    GfxDevice* executing = GetRealGfxDevice();
    (executing ? executing : this)->CalculateDeviceProjectionMatrix(device, GetGraphicsCaps().usesOpenGLDepthRange, m_State.invertProjection);
    m_State.deviceProjection = device;
    m_State.projection = matrix;
    m_PendingBuiltinMatrixUploads = ~0u;
    if (m_State.singlePassStereo != 0)
    {
        SetStereoMatrix(0, 0, matrix);
        SetStereoMatrix(1, 0, matrix);
    }
}

void GfxDevice::UpdateViewProjectionMatrix()
{
    m_State.builtins.changed = true;
    MultiplyMatrices4x4(m_State.deviceProjection, m_State.view, m_State.viewProjection);
}

const Matrix4x4f& GfxDevice::GetWorldViewMatrix()
{
    if (m_State.worldViewStale)
    {
        MultiplyMatrices4x4(m_State.view, m_State.world, m_State.worldView);
        m_State.worldViewStale = false;
    }
    return m_State.worldView;
}

void GfxDevice::CalculateDeviceProjectionMatrix(Matrix4x4f& m, bool usesOpenGLDepthRange, bool invertY)
{
    const bool reversedZ = GetGraphicsCaps().usesReverseZ;
    if (usesOpenGLDepthRange)
    {
        if (reversedZ)
            NegateRow(m, 2, 0);
        return;
    }
    if (invertY)
        NegateRow(m, 1, 0);
    const float k = reversedZ ? -0.5f : 0.5f;
    for (int c = 0; c < 4; ++c)
        m.Get(2, c) = k * m.Get(2, c) + 0.5f * m.Get(3, c);
}

// ---------------------------------------------------------------- stereo

const Matrix4x4f* GfxDevice::UpdateStereoViewProjectionMatrix(int32_t eye)
{
    m_Stereo.UpdateStereoViewProjection(eye, false);
    m_Stereo.GetStereoMatrix(eye, kStereoMatrixViewProjection, m_StereoViewProjectionOut);
    return &m_StereoViewProjectionOut;
}

void GfxDevice::SetStereoMatrix(int32_t eye, int32_t kind, const Matrix4x4f& matrix)
{
    if (eye < 0 || eye > 2)
    {
        ErrorString("Invalid param to SetStereoMatrix()");
        return;
    }
    m_Stereo.SetStereoMatrix(eye, kind, matrix);
}

void GfxDevice::GetStereoMatrix(int32_t eye, int32_t kind, Matrix4x4f* out)
{
    if (out != nullptr && eye >= 0 && eye <= 2)
        m_Stereo.GetStereoMatrix(eye, kind, *out);
}

void GfxDevice::SetStereoViewport(int32_t eye, const RectInt& rect) { m_Stereo.SetStereoViewport(eye, rect); }

void GfxDevice::SetStereoScissorRects(const RectInt rects[2]) { m_Stereo.SetStereoScissor(rects); }

void GfxDevice::SetStereoActiveEye(int32_t eye)
{
    m_State.stereoActiveEye = eye;
    m_State.stateChanged = true;
}

void GfxDevice::PushStereoState() { m_Stereo.PushStereoMatrices(); }

void GfxDevice::PopStereoState() { m_Stereo.PopStereoMatrices(); }

void GfxDevice::SetSinglePassStereo(int32_t mode)
{
    if (mode == m_State.singlePassStereo)
        return;
    m_Stereo.SetSinglePassStereo(mode);
}

int32_t GfxDevice::StereoDeviceHooks::GetSinglePassStereo() const { return m_Device.m_State.singlePassStereo; }
void GfxDevice::StereoDeviceHooks::SetSinglePassStereo(int32_t mode)
{
    m_Device.m_State.singlePassStereo = mode;
    m_Device.m_State.stateChanged = true;
}
int32_t GfxDevice::StereoDeviceHooks::GetStereoActiveEye() const { return m_Device.m_State.stereoActiveEye; }
void GfxDevice::StereoDeviceHooks::SetStereoActiveEye(int32_t eye)
{
    m_Device.m_State.stereoActiveEye = eye;
    m_Device.m_State.stateChanged = true;
}
int32_t GfxDevice::StereoDeviceHooks::GetRenderer() const { return m_Device.m_Renderer; }
RectInt GfxDevice::StereoDeviceHooks::GetViewport() const { return m_Device.GetViewport(); }
void GfxDevice::StereoDeviceHooks::SetViewport(const RectInt& rect) { m_Device.SetViewport(rect); }
bool GfxDevice::StereoDeviceHooks::IsScissorEnabled() const { return m_Device.IsScissorEnabled(); }
void GfxDevice::StereoDeviceHooks::AdjustProjectionMatrix(Matrix4x4f& m) const
{
    m_Device.CalculateDeviceProjectionMatrix(m, GetGraphicsCaps().usesOpenGLDepthRange, m_Device.m_State.invertProjection);
}
const Matrix4x4f& GfxDevice::StereoDeviceHooks::GetProjectionMatrix() const { return m_Device.m_State.projection; }
const Matrix4x4f& GfxDevice::StereoDeviceHooks::GetViewMatrix() const { return m_Device.m_State.view; }
const Matrix4x4f& GfxDevice::StereoDeviceHooks::GetInverseViewMatrix() const { return m_Device.m_State.inverseView; }
const Matrix4x4f& GfxDevice::StereoDeviceHooks::GetViewProjectionMatrix() const { return m_Device.m_State.viewProjection; }
int32_t GfxDevice::StereoDeviceHooks::GetPropertyNameId(const char* name) { return FastPropertyName(name).index; }
// No global shader buffers or native stereo plug-ins on this platform.
void GfxDevice::StereoDeviceHooks::SetGlobalBuffer(int32_t, const void*, size_t) {}
void GfxDevice::StereoDeviceHooks::SetStereoConstantBuffers(int32_t, int32_t, int32_t, size_t) {}
bool GfxDevice::StereoDeviceHooks::PluginHandlesStereoMode(int32_t) { return false; }

// ---------------------------------------------------------------- programs and constant buffers

void GfxDevice::DeleteGpuProgramObject(GpuProgram* program)
{
    delete program;
}

void GfxDevice::AllocateConstantBufferData(void** out, void*, const size_t* sizes, int32_t count)
{
    for (int32_t i = 0; i < count; ++i)
        out[i] = std::aligned_alloc(16, std::max<size_t>(16, (sizes[i] + 15) & ~size_t(15)));
}

void GfxDevice::UpdateConstantBuffersAfterJob(JobFence& fence, void** data, void** buffers, const size_t* sizes, int32_t count)
{
    if (!fence.IsEmpty())
        fence.Complete();
    for (int32_t i = 0; i < count; ++i)
    {
        UpdateConstantBuffer(buffers[i], data[i], sizes[i]);
        std::free(data[i]);
        data[i] = nullptr;
    }
}

// ---------------------------------------------------------------- buffers

void GfxDevice::CreateBufferWithData(GfxBuffer** out, size_t size, uint32_t target, const void* data)
{
    GfxBufferDesc desc;
    desc.size = size;
    desc.target = target;
    *out = CreateBuffer(desc);
    if (*out != nullptr && data != nullptr)
        UpdateBuffer(*out, data, 0);
}

void GfxDevice::BufferSelfOperation(int32_t op, GfxBuffer* buffer, int32_t value)
{
    if (buffer != nullptr)
        buffer->SelfOperation(op, value);
}

bool GfxDevice::UpdateBufferRanges(GfxBuffer* buffer, const GfxBufferRange* ranges, int32_t count, size_t begin, size_t end)
{
    if (buffer == nullptr || end < begin || end > buffer->GetBufferSize())
    {
        ErrorString("UpdateBufferRanges: the range lies outside the buffer");
        return false;
    }
    // Every range must lie inside [begin, end): one outside would be copied
    // before the mapped block or past its end.
    for (int32_t i = 0; i < count; ++i)
    {
        const GfxBufferRange& r = ranges[i];
        if (r.offset < begin || r.offset > end || r.size > end - r.offset)
        {
            ErrorString("UpdateBufferRanges: a range lies outside [begin, end)");
            return false;
        }
    }
    uint8_t* mapped = static_cast<uint8_t*>(BeginBufferWrite(buffer, begin, end - begin));
    if (mapped == nullptr)
        return false;
    for (int32_t i = 0; i < count; ++i)
        if (ranges[i].size != 0)
            std::memcpy(mapped + (ranges[i].offset - begin), ranges[i].data, ranges[i].size);
    EndBufferWrite(buffer, end - begin);
    return true;
}

GfxBuffer* GfxDevice::GetChannelScratchBuffer(int32_t kind, int32_t count)
{
    if (kind < 0 || kind > 1)
        return nullptr;
    static const uint8_t kKind0[20] = {0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0xFF, 0, 0xFF, 0, 0, 0xFF, 0xFF, 0, 0, 0};
    static const float kKind1[7] = {0, 0, -1, 1, 0, 0, -1};
    const size_t elementSize = kind == 0 ? 20 : 28;
    if (m_ChannelScratch[kind] != nullptr && m_ChannelScratchCapacity[kind] >= count)
        return m_ChannelScratch[kind];
    if (m_ChannelScratch[kind] != nullptr)
        DeleteBuffer(m_ChannelScratch[kind]);
    uint32_t n = count <= 1 ? 1 : uint32_t(count) - 1;
    n |= n >> 1; n |= n >> 2; n |= n >> 4; n |= n >> 8; n |= n >> 16;
    n = count <= 1 ? 1 : n + 1;
    std::vector<uint8_t> block(n * elementSize);
    for (uint32_t i = 0; i < n; ++i)
        std::memcpy(&block[i * elementSize], kind == 0 ? static_cast<const void*>(kKind0) : static_cast<const void*>(kKind1), elementSize);
    GfxBufferDesc desc;
    desc.size = block.size();
    desc.stride = uint32_t(elementSize);
    desc.target = kGfxBufferTargetVertex;
    m_ChannelScratch[kind] = CreateBuffer(desc);
    if (m_ChannelScratch[kind] != nullptr)
        UpdateBuffer(m_ChannelScratch[kind], block.data(), 0);
    m_ChannelScratchCapacity[kind] = int32_t(n);
    return m_ChannelScratch[kind];
}

void GfxDevice::DrawBuffers(GfxBuffer*, int32_t, GfxBuffer* const*, const uint32_t*, int32_t, const DrawBuffersRange* ranges, int32_t rangeCount, void*)
{
    (void)ranges;
    m_Stats.drawCalls += uint32_t(std::max(rangeCount, 0));
}

void GfxDevice::DrawBuffersIndirect(GfxBuffer*, int32_t, GfxBuffer* const*, const uint32_t*, int32_t, ComputeBufferID, uint32_t, void*) {}

void GfxDevice::ReserveDynamicBufferSpace(int32_t, uint64_t, uint32_t) {}

void GfxDevice::DrawDynamicRanges(void*, int32_t topology, const DrawBuffersRange* ranges, int32_t count)
{
    DrawBuffers(nullptr, topology, nullptr, nullptr, 0, ranges, count, nullptr);
}

void GfxDevice::WaitForRenderJobs() {}

namespace
{
template<class T>
void ReleaseShared(T* object)
{
    if (object == nullptr)
        return;
    if (object->refCount.fetch_sub(1, std::memory_order_acq_rel) == 1)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        delete object;
    }
}
} // namespace

void GfxDevice::ReleaseSharedMeshData(SharedMeshData* data) { ReleaseShared(data); }
void GfxDevice::ReleaseSharedTextureData(SharedTextureData* data) { ReleaseShared(data); }
void GfxDevice::ReleaseThreadSharedObject(ThreadSharedObject* object) { ReleaseShared(object); }

void* GfxDevice::CreateGPUSkinPoseBuffer()
{
    void* buffer = CreateGPUSkinPoseBufferObject();
    InitializeGPUSkinPoseBuffer(buffer);
    return buffer;
}

// ---------------------------------------------------------------- render surfaces

RenderSurfaceBase* GfxDevice::CreateRenderColorSurfaceDefault(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, int32_t format, uint32_t createFlags)
{
    return CreateRenderColorSurface(texture, width, height, samples, depth, -1, dimension, format, createFlags);
}

namespace
{
uint32_t FullMipChain(uint32_t width, uint32_t height, uint32_t depth)
{
    uint32_t size = std::max(std::max(width, height), depth);
    uint32_t count = 1;
    while (size > 1)
    {
        size >>= 1;
        ++count;
    }
    return count;
}

void FillSurface(RenderSurfaceBase* s, TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, uint32_t flags)
{
    s->textureID = texture;
    s->width = s->backingWidth = uint32_t(std::max(width, 0));
    s->height = s->backingHeight = uint32_t(std::max(height, 0));
    s->depth = uint32_t(std::max(depth, 1));
    s->samples = uint32_t(std::max(samples, 1));
    s->flags = flags;
    s->dim = dimension;
    s->backBuffer = false;
    if (flags & kSurfaceCreateMemoryless)
    {
        s->loadAction = kGfxLoadActionDontCare;
        s->storeAction = kGfxStoreActionDontCare;
    }
}

bool IsRegisteredScalable(const RenderSurfaceBase* s)
{
    return (s->flags & kSurfaceCreateDynamicScale) && !(s->flags & kSurfaceCreateFailed) &&
           (s->colorSurface || !(s->flags & kSurfaceCreateNoScaleRegistry));
}
} // namespace

RenderSurfaceBase* GfxDevice::CreateRenderColorSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t maxMipCount, int32_t dimension, int32_t format, uint32_t createFlags)
{
    RenderSurfaceBase* s = AllocRenderSurface(true);
    FillSurface(s, texture, width, height, samples, depth, dimension, createFlags);
    if (createFlags & kSurfaceCreateMipmap)
    {
        s->mipCount = FullMipChain(s->width, s->height, dimension == 3 ? s->depth : 1);
        if (maxMipCount >= 0 && GetGraphicsCaps().hasMipLevelLimit)
            s->mipCount = std::min<uint32_t>(s->mipCount, uint32_t(maxMipCount));
    }
    if (!CreateColorRenderSurfacePlatform(s, format))
        s->flags |= kSurfaceCreateFailed;
    if (IsRegisteredScalable(s))
        RegisterScalableSurface(GetDynamicResolutionRegistry(), s);
    s->loadAction = kGfxLoadActionDontCare;
    return s;
}

RenderSurfaceBase* GfxDevice::CreateRenderDepthSurface(TextureID texture, int32_t width, int32_t height, int32_t samples, int32_t depth, int32_t dimension, int32_t depthFormat, uint32_t createFlags)
{
    RenderSurfaceBase* s = AllocRenderSurface(false);
    FillSurface(s, texture, width, height, samples, depth, dimension, createFlags);
    if (!CreateDepthRenderSurfacePlatform(s, depthFormat))
        s->flags |= kSurfaceCreateFailed;
    if (IsRegisteredScalable(s))
        RegisterScalableSurface(GetDynamicResolutionRegistry(), s);
    s->loadAction = kGfxLoadActionDontCare;
    return s;
}

void GfxDevice::DestroyRenderSurface(RenderSurfaceBase*& surface)
{
    if (surface == nullptr || surface->backBuffer)
        return;
    if (IsGfxDevice())
        GetGfxDevice().WaitForRenderJobs();
    if (IsRegisteredScalable(surface))
        UnregisterScalableSurface(GetDynamicResolutionRegistry(), surface, false);
    DestroyRenderSurfacePlatform(surface);
    DeallocRenderSurface(surface);
    surface = nullptr;
}

int32_t GfxDevice::GetActiveRenderTargets(RenderSurfaceBase** colors, RenderSurfaceBase** depth)
{
    const int32_t n = GetActiveRenderTargetCount();
    for (int32_t i = 0; i < n; ++i)
        colors[i] = GetActiveRenderColorSurface(i);
    *depth = GetActiveRenderDepthSurface();
    return n;
}

int32_t GfxDevice::GetActiveRenderTargetWidth()
{
    RenderSurfaceBase* s = GetActiveRenderColorSurface(0);
    return s ? int32_t(s->width) : 0;
}

int32_t GfxDevice::GetActiveRenderTargetHeight()
{
    RenderSurfaceBase* s = GetActiveRenderColorSurface(0);
    return s ? int32_t(s->height) : 0;
}

bool GfxDevice::IsRenderingToBackBuffer()
{
    RenderSurfaceBase* s = GetActiveRenderColorSurface(0);
    return s != nullptr && s->backBuffer;
}

void GfxDevice::SetBackBufferColorDepthSurface(RenderSurfaceBase* color, RenderSurfaceBase* depth)
{
    if (m_BackBufferColor == nullptr)
        m_BackBufferColor = AllocRenderSurface(true);
    if (m_BackBufferDepth == nullptr)
        m_BackBufferDepth = AllocRenderSurface(false);
    if (color != nullptr)
        CopyRenderSurfaceDesc(m_BackBufferColor, color);
    if (depth != nullptr)
        CopyRenderSurfaceDesc(m_BackBufferDepth, depth);
    m_BackBufferColor->backBuffer = true;
    m_BackBufferDepth->backBuffer = true;
}

RenderSurfaceBase* GfxDevice::AllocRenderSurface(bool color)
{
    // The record carries the backend block; GetRenderSurfaceSize tells
    // callers what a copy spans.
    RenderSurfaceBase* s = new RenderSurfaceBase();
    s->samples = 1;
    s->colorSurface = color;
    return s;
}

void GfxDevice::DeallocRenderSurface(RenderSurfaceBase* surface)
{
    delete surface;
}

void GfxDevice::CopyRenderSurfaceDesc(RenderSurfaceBase* dst, const RenderSurfaceBase* src)
{
    if (dst != nullptr && src != nullptr && dst != src)
        *dst = *src;
}

// ---------------------------------------------------------------- texture ids

TextureID GfxDevice::CreateTextureID() { return AllocateTextureID(); }

void GfxDevice::FreeTextureID(TextureID texture) { ReleaseTextureID(texture); }

void GfxDevice::RegisterNativeTexture(TextureID texture, intptr_t nativeTexture)
{
    GetTextureIDMap().SetResource(texture, reinterpret_cast<void*>(nativeTexture));
}

void GfxDevice::UnregisterNativeTexture(TextureID texture)
{
    GetTextureIDMap().SetResource(texture, nullptr);
}

void GfxDevice::ReplaceNativeTexture(intptr_t, TextureID oldTexture, TextureID newTexture)
{
    SwapResourceIDs(oldTexture, newTexture);
    DeleteTexture(newTexture);
    FreeTextureID(newTexture);
}

TextureID GfxDevice::CreateOwnedTextureID()
{
    const TextureID id = CreateTextureID();
    m_OwnedTextureIDs.push_back(id);
    return id;
}

namespace
{
GfxResourceReloadHooks s_ReloadHooks;
}

GfxResourceReloadHooks& GetGfxResourceReloadHooks() { return s_ReloadHooks; }

void GfxDevice::ReloadGraphicsResources(uint32_t flags)
{
    if ((flags & 4) && s_ReloadHooks.reloadTextures)
        s_ReloadHooks.reloadTextures();
    if (flags & 2)
        ErrorString("Cannot reload shaders on this platform");
    if (flags & 1)
    {
        SetBackBufferActive();
        if (s_ReloadHooks.recreateRenderTextures)
            s_ReloadHooks.recreateRenderTextures();
    }
}

// ---------------------------------------------------------------- immediate mode

void GfxDevice::ImmediateVertex(float, float, float)
{
    if (m_Immediate.begun)
        ++m_Immediate.vertices;
}
void GfxDevice::ImmediateNormal(float, float, float) {}
void GfxDevice::ImmediateColor(float, float, float, float) {}
void GfxDevice::ImmediateTexCoordAll(float, float, float) {}
void GfxDevice::ImmediateTexCoord(int32_t, float, float, float) {}
void GfxDevice::ImmediateBegin(int32_t primitive, int32_t)
{
    m_Immediate.begun = true;
    m_Immediate.primitive = primitive;
    m_Immediate.vertices = 0;
}
void GfxDevice::ImmediateEnd()
{
    if (m_Immediate.begun && m_Immediate.vertices > 0)
        ++m_Stats.drawCalls;
    m_Immediate = ImmediateState();
}

// ---------------------------------------------------------------- statistics

void GfxDevice::ResetFrameStats() { m_Stats = GfxFrameStats(); }

void GfxDevice::BeginFrameStats()
{
    m_Stats.timing = true;
    m_Stats.timingStart = GetTimeSinceStartup();
}

void GfxDevice::EndFrameStats()
{
    if (m_Stats.timing)
        m_Stats.renderTime += float(GetTimeSinceStartup() - m_Stats.timingStart);
    m_Stats.timing = false;
}

void GfxDevice::SetGlobalDepthBias(float bias, float slopeBias)
{
    m_State.globalDepthBias = bias;
    m_State.globalSlopeDepthBias = slopeBias;
    m_State.stateChanged = true;
}

void GfxDevice::GetGlobalDepthBias(float* bias, float* slopeBias)
{
    if (bias)
        *bias = m_State.globalDepthBias;
    if (slopeBias)
        *slopeBias = m_State.globalSlopeDepthBias;
}

void GfxDevice::RestartFrameStats()
{
    m_FrameStatsValid = true;
    m_FrameStatsStartTime = GetTimeSinceStartup();
}

void GfxDevice::EndGpuSample()
{
    if (m_OpenGpuSamples > 0)
    {
        --m_OpenGpuSamples;
        ++m_Stats.gpuSamples;
    }
}

const GfxViewMatrices& GfxDevice::GetViewMatrices()
{
    std::memcpy(m_ViewMatricesCache.world, m_State.world.m_Data, sizeof(float) * 16);
    std::memcpy(m_ViewMatricesCache.view, m_State.view.m_Data, sizeof(float) * 16);
    std::memcpy(m_ViewMatricesCache.projection, m_State.projection.m_Data, sizeof(float) * 16);
    return m_ViewMatricesCache;
}

void GfxDevice::SetViewMatrices(const GfxViewMatrices& matrices)
{
    SetViewMatrix(Matrix4x4f(matrices.view)); // resets world
    SetWorldMatrix(Matrix4x4f(matrices.world));
    SetProjectionMatrix(Matrix4x4f(matrices.projection));
}

// ---------------------------------------------------------------- plug-ins

void GfxDevice::IssuePluginEventAndData(GfxPluginRenderingEventAndData callback, int32_t eventId, void* data)
{
    if (callback)
        callback(eventId, data);
}

void GfxDevice::IssuePluginCustomBlit(GfxPluginRenderingEventAndData callback, const void* parameters)
{
    IssuePluginEventAndData(callback, 6, const_cast<void*>(parameters));
}

void GfxDevice::IssuePluginCustomTextureUpdate(GfxPluginRenderingEventAndData, TextureID, void*)
{
    ErrorString("IssuePluginCustomTextureUpdate is not supported by this GfxDevice");
}

namespace
{
std::vector<GfxPluginRenderingEvent>& PluginRenderEvents()
{
    static std::vector<GfxPluginRenderingEvent> events;
    return events;
}
} // namespace

void RegisterPluginRenderEvent(GfxPluginRenderingEvent callback)
{
    PluginRenderEvents().push_back(callback);
}

void ClearPluginRenderEvents()
{
    PluginRenderEvents().clear();
}

void GfxDevice::RunPluginEventsOnRenderThread(int32_t renderEvent)
{
    for (GfxPluginRenderingEvent callback : PluginRenderEvents())
    {
        BeginPluginEvent();
        callback(renderEvent);
        EndPluginEvent();
    }
}

void GfxDevice::IssuePluginEvent(GfxPluginRenderingEvent callback, int32_t eventId)
{
    BeginPluginEvent();
    if (callback)
        callback(eventId);
    EndPluginEvent();
}

// ---------------------------------------------------------------- compute

ComputeBufferID GfxDevice::CreateComputeBufferID()
{
    return s_ComputeBufferIDs.fetch_add(1, std::memory_order_relaxed) + 1;
}

void GfxDevice::CopyBuffer(GfxBuffer*, GfxBuffer*)
{
    ErrorString("CopyBuffer is not supported by this GfxDevice");
}

GfxAsyncReadbackData* GfxDevice::CreateAsyncReadbackData() { return new GfxAsyncReadbackData(); }
void GfxDevice::DeleteAsyncReadbackData(GfxAsyncReadbackData* data) { delete data; } // null: nothing
void GfxDevice::RequestAsyncReadback(GfxAsyncReadbackData* data, const void*)
{
    if (data == nullptr)
        return;
    ErrorString("This GfxDevice does not support asynchronous readback");
    data->status = kAsyncReadbackNoData;
}
void GfxDevice::UpdateAsyncReadbackData(GfxAsyncReadbackData*, bool) {}

// ---------------------------------------------------------------- snapshots, async work, end of frame

void GfxDevice::SaveState(GfxDeviceState* out)
{
    if (out)
        *out = m_State;
}

void GfxDevice::RestoreState(const GfxDeviceState* in)
{
    if (in)
        m_State = *in;
}

void GfxDevice::CopyStateFrom(const GfxDevice& other)
{
    GfxDeviceState snapshot;
    const_cast<GfxDevice&>(other).SaveState(&snapshot);
    RestoreState(&snapshot);
}

void GfxDevice::ExecuteAsync(int32_t count, GfxAsyncFunction function, GfxDeviceAsyncCommand::ArgScratch** arguments, void* userData, JobFence& fence)
{
    if (!fence.IsEmpty())
        fence.Complete();
    for (int32_t i = 0; i < count; ++i)
    {
        arguments[i]->device = this;
        function(arguments[i], userData);
        arguments[i]->ThreadedCleanup();
    }
}

GfxDeviceClient* GfxDevice::GetPreparedThreadedDeviceClient()
{
    ErrorString("GetPreparedThreadedDeviceClient is not supported by this GfxDevice");
    return nullptr;
}

void GfxDevice::RunEndOfFrameCallbacks()
{
    // A callback may register another; iterate by index over what is there now.
    const size_t count = m_EndOfFrameCallbacks.size();
    for (size_t i = 0; i < count; ++i)
    {
        GfxEndOfFrameCallback callback = m_EndOfFrameCallbacks[i];
        callback(this, 0);
        callback(this, 1);
    }
}

// ---------------------------------------------------------------- threadable device

void GfxThreadableDevice::SetShadersMainThread(GpuProgram* const programs[6], const ShaderPropertySheet* first, const ShaderPropertySheet* second)
{
    if (m_ThreadableShaderPath)
    {
        ErrorString("Don't call SetShadersMainThread on threadable device! Use GraphicsHelper instead");
        return;
    }
    SetShadersMainThreadImpl(programs, first, second);
}
