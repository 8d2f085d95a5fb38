#include "Runtime/GfxDevice/GfxDeviceNull.h"

#include <algorithm>
#include <cstring>

#include "Runtime/GfxDevice/GpuProgram.h"
#include "Runtime/Logging/LogAssert.h"

class GfxDeviceNull::NullBuffer : public GfxBuffer
{
public:
    explicit NullBuffer(const GfxBufferDesc& desc) : GfxBuffer(desc), data(desc.size, 0) {}
    std::vector<uint8_t> data;
    size_t writeOffset = 0;
};

GfxDeviceNull::GfxDeviceNull(GfxDeviceRenderer renderer)
{
    m_Renderer = renderer;
    m_LiveHead.m_NextLive = m_LiveHead.m_PrevLive = &m_LiveHead;
    RenderSurfaceBase color, depth;
    depth.colorSurface = false;
    SetBackBufferColorDepthSurface(&color, &depth);
    m_ActiveColor[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
}

GfxDeviceNull::~GfxDeviceNull()
{
    while (m_LiveHead.m_NextLive != &m_LiveHead)
        DeleteBuffer(m_LiveHead.m_NextLive);
    for (GfxBuffer*& scratch : m_ChannelScratch)
        scratch = nullptr;
    delete m_BackBufferColor;
    delete m_BackBufferDepth;
    m_BackBufferColor = m_BackBufferDepth = nullptr;
}

void GfxDeviceNull::Clear(uint32_t, const float*, float, int32_t) {}

namespace
{
template<class Device, class Desc>
const Device* Intern(std::vector<std::unique_ptr<Device>>& states, const Desc& desc)
{
    for (const auto& s : states)
        if (GfxDescriptorEqual(s->sourceState, desc))
            return s.get();
    states.push_back(std::make_unique<Device>());
    states.back()->sourceState = desc;
    return states.back().get();
}
} // namespace

const DeviceBlendState* GfxDeviceNull::CreateBlendState(const GfxBlendState& state) { return Intern(m_BlendStates, state); }
const DeviceDepthState* GfxDeviceNull::CreateDepthState(const GfxDepthState& state) { return Intern(m_DepthStates, state); }
const DeviceStencilState* GfxDeviceNull::CreateStencilState(const GfxStencilState& state) { return Intern(m_StencilStates, state); }
const DeviceRasterState* GfxDeviceNull::CreateRasterState(const GfxRasterState& state) { return Intern(m_RasterStates, state); }

void GfxDeviceNull::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    m_Stencil = state;
    SetStencilRefOnly(stencilRef);
    MarkStateChanged();
}

void GfxDeviceNull::SetInvertCulling(bool invert)
{
    if (invert == GetInvertCulling())
        return;
    SetInvertCullingFlag(invert);
    m_FrontFaceClockwise = GetInvertCulling() == m_BackfaceInvert;
}

void GfxDeviceNull::SetBackfaceInvertFromTransform(bool oddNegativeScale)
{
    if (oddNegativeScale == m_BackfaceInvert)
        return;
    m_BackfaceInvert = oddNegativeScale;
    m_FrontFaceClockwise = GetInvertCulling() == m_BackfaceInvert;
    MarkStateChanged();
}

void GfxDeviceNull::SetForceCullMode(int32_t mode)
{
    SetForceCullModeFlag(mode);
    SetRasterState(m_Raster);
}

void GfxDeviceNull::SetTextures(int32_t, int32_t, const GfxTextureParam*) {}
void GfxDeviceNull::SetTextureParams(TextureID, const GfxTextureSettings&) {}
void GfxDeviceNull::SetShaderPropertiesCopied(const ShaderPropertySheet&) {}

void GfxDeviceNull::SetShadersMainThreadImpl(GpuProgram* const programs[6], const ShaderPropertySheet*, const ShaderPropertySheet*)
{
    for (int i = 0; i < 6; ++i)
        m_ActivePrograms[i] = programs ? programs[i] : nullptr;
    m_PendingBuiltinMatrixUploads = 0;
}

bool GfxDeviceNull::IsShaderActive(int32_t stage)
{
    return stage >= 0 && stage < 6 && m_ActivePrograms[stage] != nullptr;
}

void GfxDeviceNull::DestroyGpuProgram(GpuProgram* program)
{
    for (GpuProgram*& active : m_ActivePrograms)
        if (active == program)
            active = nullptr;
    DeleteGpuProgramObject(program);
}

GfxBuffer* GfxDeviceNull::CreateBuffer(const GfxBufferDesc& desc)
{
    NullBuffer* buffer = new NullBuffer(desc);
    LinkLiveBuffer(buffer);
    return buffer;
}

void GfxDeviceNull::LinkLiveBuffer(GfxBuffer* buffer)
{
    buffer->m_PrevLive = m_LiveHead.m_PrevLive;
    buffer->m_NextLive = &m_LiveHead;
    m_LiveHead.m_PrevLive->m_NextLive = buffer;
    m_LiveHead.m_PrevLive = buffer;
}

void GfxDeviceNull::DeleteLiveBuffers()
{
    while (m_LiveHead.m_NextLive != &m_LiveHead)
        DeleteBuffer(m_LiveHead.m_NextLive);
}

void GfxDeviceNull::UpdateBuffer(GfxBuffer* buffer, const void* data, uint32_t)
{
    NullBuffer* b = static_cast<NullBuffer*>(buffer);
    if (b != nullptr && data != nullptr && !b->data.empty())
        std::memcpy(b->data.data(), data, b->data.size());
}

void GfxDeviceNull::UpdateBufferDirect(GfxBuffer* buffer, const void* data, uint32_t flags)
{
    UpdateBuffer(buffer, data, flags);
}

void* GfxDeviceNull::BeginBufferWrite(GfxBuffer* buffer, size_t offset, size_t size)
{
    NullBuffer* b = static_cast<NullBuffer*>(buffer);
    if (b == nullptr || offset > b->data.size() || size > b->data.size() - offset)
        return nullptr;
    b->writeOffset = offset;
    return b->data.data() + offset;
}

void GfxDeviceNull::EndBufferWrite(GfxBuffer*, size_t) {}

void GfxDeviceNull::DeleteBuffer(GfxBuffer* buffer)
{
    if (buffer == nullptr)
        return;
    for (int k = 0; k < 2; ++k)
        if (m_ChannelScratch[k] == buffer)
        {
            m_ChannelScratch[k] = nullptr;
            m_ChannelScratchCapacity[k] = 0;
        }
    if (buffer->m_PrevLive && buffer->m_NextLive)
    {
        buffer->m_PrevLive->m_NextLive = buffer->m_NextLive;
        buffer->m_NextLive->m_PrevLive = buffer->m_PrevLive;
    }
    delete buffer;
}

size_t GfxDeviceNull::GetLiveBufferCount() const
{
    size_t n = 0;
    for (const GfxBuffer* b = m_LiveHead.m_NextLive; b != &m_LiveHead; b = b->m_NextLive)
        ++n;
    return n;
}

const std::vector<uint8_t>& GfxDeviceNull::GetBufferData(GfxBuffer* buffer) const
{
    return static_cast<NullBuffer*>(buffer)->data;
}

void GfxDeviceNull::ResolveColorSurface(RenderSurfaceBase*, RenderSurfaceBase*) {}
void GfxDeviceNull::DiscardContents(RenderSurfaceBase*&) {}

RenderSurfaceBase* GfxDeviceNull::GetActiveRenderColorSurface(int32_t index)
{
    return index >= 0 && index < m_ActiveColorCount ? m_ActiveColor[index] : nullptr;
}

int32_t GfxDeviceNull::GetRenderSurfaceSize(bool) { return int32_t(sizeof(RenderSurfaceBase)); }
bool GfxDeviceNull::CreateColorRenderSurfacePlatform(RenderSurfaceBase*, int32_t) { return true; }
bool GfxDeviceNull::CreateDepthRenderSurfacePlatform(RenderSurfaceBase*, int32_t) { return true; }

void GfxDeviceNull::DestroyRenderSurfacePlatform(RenderSurfaceBase* surface)
{
    // A destroyed surface is no longer a target.
    for (int i = 0; i < m_ActiveColorCount; ++i)
        if (m_ActiveColor[i] == surface)
            m_ActiveColor[i] = m_BackBufferColor;
    if (m_ActiveDepth == surface)
        m_ActiveDepth = m_BackBufferDepth;
}

void GfxDeviceNull::UploadTexture2D(TextureID texture, int32_t, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, uint32_t) { m_Textures.insert(texture); }
void GfxDeviceNull::UploadTextureSubData2D(TextureID, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {}
void GfxDeviceNull::UploadTextureCube(TextureID texture, const uint8_t*, int32_t, int32_t, int32_t, int32_t) { m_Textures.insert(texture); }
void GfxDeviceNull::UploadTexture3D(TextureID texture, const uint8_t*, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { m_Textures.insert(texture); }
void GfxDeviceNull::DeleteTexture(TextureID texture) { m_Textures.erase(texture); }

void GfxDeviceNull::BeginFrame()
{
    SetInsideFrame(true);
    ++m_Stats.framesBegun;
}

void GfxDeviceNull::EndFrame()
{
    if (!GetInsideFrame())
        return;
    SetInsideFrame(false);
    ++m_Stats.framesEnded;
}

void GfxDeviceNull::PresentFrame(int)
{
    ++m_Stats.presents;
}

bool GfxDeviceNull::ReadbackImage(int32_t, int32_t, int32_t, int32_t, void*) { return false; }
bool GfxDeviceNull::ReadbackTexture(TextureID, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) { return false; }
void GfxDeviceNull::GrabIntoRenderTexture(RenderSurfaceBase*, RenderSurfaceBase*, int32_t, int32_t, int32_t, int32_t) {}

void GfxDeviceNull::SetRenderTargets(const GfxRenderTargetSetup& setup)
{
    m_ActiveColorCount = std::clamp(setup.colorCount, 0, 8);
    for (int i = 0; i < 8; ++i)
        m_ActiveColor[i] = i < m_ActiveColorCount ? setup.color[i] : nullptr;
    m_ActiveDepth = setup.depth;
}

void GfxDeviceNull::SetBackBufferActive()
{
    GfxDevice::SetBackBufferActive();
    m_ActiveColor[0] = m_BackBufferColor;
    m_ActiveDepth = m_BackBufferDepth;
    m_ActiveColorCount = 1;
}
