#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/DataBuffersGLES.h"
#include "Runtime/Logging/LogAssert.h"

#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl32.h>

#define GL_CALL(name) reinterpret_cast<decltype(&::name)>(m_Api.gl.fn[kGLEP_##name])

namespace
{
GfxDeviceEventCallback s_DeviceEvents = nullptr;
DeviceStateGLES* s_CurrentState = nullptr;

const GLenum kBlendFactors[] = {GL_ZERO, GL_ONE, GL_DST_COLOR, GL_SRC_COLOR, GL_ONE_MINUS_DST_COLOR, GL_SRC_ALPHA,
    GL_ONE_MINUS_SRC_COLOR, GL_DST_ALPHA, GL_ONE_MINUS_DST_ALPHA, GL_SRC_ALPHA_SATURATE, GL_ONE_MINUS_SRC_ALPHA};
const GLenum kBlendOps[] = {GL_FUNC_ADD, GL_FUNC_SUBTRACT, GL_FUNC_REVERSE_SUBTRACT, GL_MIN, GL_MAX};

GLenum BlendFactor(uint8_t f) { return f < 11 ? kBlendFactors[f] : GL_ONE; }
GLenum BlendOp(uint8_t op) { return op < 5 ? kBlendOps[op] : GL_FUNC_ADD; }
} // namespace

void SetGLESDeviceEventCallback(GfxDeviceEventCallback callback) { s_DeviceEvents = callback; }
DeviceStateGLES* GetCurrentDeviceStateGLES() { return s_CurrentState; }

int ContextLevelForRenderer(int renderer, int api)
{
    switch (renderer)
    {
        case kGfxRendererOpenGLCore: return kGfxLevelCore45;
        case kGfxRendererOpenGLES3x: return api >= 2 && api <= 5 ? api - 1 : kGfxLevelES32;
        case kGfxRendererOpenGLES20: return kGfxLevelES2;
        default: return kGfxLevelUninitialized;
    }
}

GfxDeviceGLES* GfxDeviceCreateGLES(int renderer, const GlesContextHooks& hooks)
{
    if (renderer != kGfxRendererOpenGLES20 && renderer != kGfxRendererOpenGLES3x && renderer != kGfxRendererOpenGLCore)
        return nullptr;
    const int level = ContextLevelForRenderer(renderer, hooks.renderingAPI ? hooks.renderingAPI() : 0);
    GfxDeviceGLES* device = new GfxDeviceGLES(hooks, GfxDeviceRenderer(renderer));
    if (!device->Init(level))
    {
        delete device;
        return nullptr;
    }
    return device;
}

FrameBufferGLES* GetCurrentFrameBuffer(GfxDeviceGLES& device)
{
    return device.GetContextRegistry() ? &device.GetContextRegistry()->GetFrameBuffer() : nullptr;
}

GfxDeviceGLES::GfxDeviceGLES(const GlesContextHooks& context, GfxDeviceRenderer renderer) : GfxDeviceNull(renderer), m_Context(context)
{
    // Programs are bound through the render thread's prepared parameters.
    m_ThreadableShaderPath = true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_Initialized && s_DeviceEvents)
        s_DeviceEvents(int32_t(GetRenderer()), 1);
    // Buffers and the pool go first, while the call layer can still delete
    // their GL names.
    if (m_Initialized)
    {
        DeleteLiveBuffers();
        DestroyConstantBuffers();
        DataBuffersGLES::Destroy();
    }
    if (s_CurrentState == &m_State)
        s_CurrentState = nullptr;
    if (GetCurrentApiGLES() == &m_Api)
        SetCurrentApiGLES(nullptr);
    if (m_PlatformReady && m_Context.destroy)
        m_Context.destroy();
}

bool GfxDeviceGLES::Initialize()
{
    if (m_Initialized)
        return true;
    const int api = m_Context.renderingAPI ? m_Context.renderingAPI() : 0;
    return Init(ContextLevelForRenderer(int(GetRenderer()), api));
}

bool GfxDeviceGLES::Init(int level)
{
    if (m_Initialized)
        return true;
    // 1. The platform's contexts. Without a current context every GL call
    // below would go nowhere: the device cannot render and says so.
    m_PlatformReady = m_Context.create && m_Context.create();
    if (!m_PlatformReady || GetCurrentGraphicsContext() == kNoGLContext)
        return false;
    // 2.-3.
    s_CurrentState = &m_State;
    if (level == kGfxLevelES2)
        m_Renderer = (kGfxRendererOpenGLES20);
    else if (level >= kGfxLevelES3 && level <= kGfxLevelES32)
        m_Renderer = (kGfxRendererOpenGLES3x);
    else if (level >= kGfxLevelCore32 && level <= kGfxLevelCore45)
        m_Renderer = (kGfxRendererOpenGLCore);
    // 4.-5.
    m_Contexts = std::make_unique<ContextRegistryGLES>();
    m_Api.Init(m_Contexts.get(), level);
    m_State.api = &m_Api;
    m_Initialized = true;
    // 6.
    SetActiveContext(ContextRegistryGLES::kCurrentThreadContext);
    // 7.
    const GraphicsCapsGLES& caps = GetGraphicsCapsGLES();
    void* handle = m_Contexts->GetCurrent() ? m_Api.GetCurrentContext() : kNoGLContext;
    ConsolePrintf("OPENGL LOG: Creating OpenGL%s%d.%d graphics device ; Context level %s ; Context handle %d\n",
                  IsGfxLevelES(caps.glLevel) ? " ES " : " ", caps.majorVersion, caps.minorVersion,
                  GetContextLevelName(caps.glLevel, caps.isClamped), int(reinterpret_cast<intptr_t>(handle)));
    // 8.
    InitDeviceState();
    GetGraphicsCaps().usesOpenGLDepthRange = true;
    if (s_DeviceEvents)
        s_DeviceEvents(int32_t(GetRenderer()), 0);
    return true;
}

void GfxDeviceGLES::ApplyDefaultStates()
{
    m_State.blend = nullptr;
    m_State.depth = nullptr;
    m_State.raster = nullptr;
    m_State.stencil = nullptr;
    m_State.stencilRef = -1;
    m_State.depthFunc = -1;
    m_State.frontFace = -1;
    GfxDepthState depth;
    depth.depthWrite = 0;
    depth.depthFunc = 8; // always
    SetDepthState(CreateDepthState(depth));
    SetBlendState(CreateBlendState(GfxBlendState()));
    SetStencilState(CreateStencilState(GfxStencilState()), 0);
    SetRasterState(CreateRasterState(GfxRasterState()));
}

void GfxDeviceGLES::SetActiveContext(void* context)
{
    if (!m_Initialized)
        return;
    ContextGLES* record = m_Contexts->MakeCurrent(&m_Api, context);
    if (record && m_Context.getDefaultFramebuffer)
    {
        uint32_t name = 0;
        if (m_Context.getDefaultFramebuffer(&name))
            record->frameBuffer.SetDefaultFramebufferName(name);
    }
    m_State.textureUnitCached = 0;
    ApplyDefaultStates();
    ApplyFrontFace();
    if (record)
        record->frameBuffer.OnContextActivated();
}

void GfxDeviceGLES::InvalidateState()
{
    GfxDeviceNull::InvalidateState();
    if (!m_Initialized)
        return;
    m_State.programConstantsDirty = true;
    InvalidateDeviceState();
    m_State.frontFace = -1;
    ApplyFrontFace();
    m_Contexts->GetFrameBuffer().InvalidateCachedBinding();
}

void GfxDeviceGLES::InitDeviceState()
{
    for (uint64_t& b : m_State.lastBarrier)
        b = 0;
    m_State.barrierSequence = 1;
    m_State.pendingBarriers = 0;
    ApplyDefaultStates();
}

void GfxDeviceGLES::InvalidateDeviceState()
{
    if (!m_Initialized)
        return;
    m_State.textureUnitCached = 0;
    m_Api.ResetDefaultState(m_Contexts.get());
    ApplyDefaultStates();
}

void GfxDeviceGLES::BeforePluginEvent()
{
    if (!m_Initialized)
        return;
    m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
}

void GfxDeviceGLES::AfterPluginEvent()
{
    if (!m_Initialized)
        return;
    m_Api.CheckError("OPENGL NATIVE PLUG-IN ERROR", __FILE__, __LINE__);
    InvalidateState();
}

bool GfxDeviceGLES::IsValidState()
{
    return m_Initialized && (!m_Context.isValid || m_Context.isValid());
}

bool GfxDeviceGLES::HandleInvalidState()
{
    // A context that reports itself invalid cannot be brought back from here;
    // making it current again is all there is to try.
    if (m_Initialized && m_Context.acquire)
        m_Context.acquire();
    return IsValidState();
}

void GfxDeviceGLES::BeginFrame()
{
    if (m_Context.acquire)
        m_Context.acquire();
    GfxDeviceNull::BeginFrame();
    if (m_Initialized)
        m_Contexts->GetFrameBuffer().ActivateBackBuffer();
}

void GfxDeviceGLES::EndFrame()
{
    if (m_Initialized && GetInsideFrame())
    {
        m_Api.Submit(0);
        DataBuffersGLES::Get().OnEndFrame();
    }
    GfxDeviceNull::EndFrame();
}

void GfxDeviceGLES::PresentFrame(int displayIndex)
{
    GfxDeviceNull::PresentFrame(displayIndex);
    if (m_Context.present)
        m_Context.present();
}

void GfxDeviceGLES::FinishRendering(int blocking)
{
    if (m_Initialized)
        m_Api.Submit(blocking ? 1 : 0);
}

void GfxDeviceGLES::SetBackBufferActive()
{
    GfxDeviceNull::SetBackBufferActive();
    if (!m_Initialized)
        return;
    uint32_t name = 0;
    if (m_Context.getDefaultFramebuffer && m_Context.getDefaultFramebuffer(&name))
        m_Contexts->GetFrameBuffer().SetDefaultFramebufferName(name);
    m_Contexts->GetFrameBuffer().ActivateBackBuffer();
}

void GfxDeviceGLES::AcquireThreadOwnership()
{
    if (m_Context.acquire)
        m_Context.acquire();
}

void GfxDeviceGLES::ReleaseThreadOwnership()
{
    if (m_Initialized)
        m_Api.Submit(0);
    if (m_Context.release)
        m_Context.release();
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (!m_Initialized)
        return;
    uint32_t mask = 0;
    if (clearFlags & kGfxClearColor)
        mask |= GL_COLOR_BUFFER_BIT;
    if (clearFlags & kGfxClearDepth)
        mask |= GL_DEPTH_BUFFER_BIT;
    if (clearFlags & kGfxClearStencil)
        mask |= GL_STENCIL_BUFFER_BIT;
    if (mask == 0)
        return;
    // Clears obey the write masks: open them, clear, then put the current
    // state objects' masks back.
    if (mask & GL_DEPTH_BUFFER_BIT)
        GL_CALL(glDepthMask)(true);
    if (mask & GL_STENCIL_BUFFER_BIT)
        GL_CALL(glStencilMask)(0xFF);
    const bool colorMaskOpen = m_State.writeMask == 15;
    if ((mask & GL_COLOR_BUFFER_BIT) && !colorMaskOpen)
        m_Api.SetColorMask(true, true, true, true);
    m_Api.Clear(mask, color, false, depth, stencil);
    // The cached blend state's colour mask is what GL must hold afterwards.
    if ((mask & GL_COLOR_BUFFER_BIT) && !colorMaskOpen)
    {
        const uint8_t m = m_State.writeMask;
        m_Api.SetColorMask(m & 8, m & 4, m & 2, m & 1);
    }
    if (mask & GL_DEPTH_BUFFER_BIT)
        GL_CALL(glDepthMask)(m_State.depthWrite);
    if ((mask & GL_STENCIL_BUFFER_BIT) && m_State.stencil)
        GL_CALL(glStencilMask)(m_State.stencilGL.writeMask);
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    GfxDeviceNull::SetViewport(rect);
    if (m_Initialized)
        GL_CALL(glViewport)(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    GfxDeviceNull::SetScissorRect(rect);
    if (!m_Initialized)
        return;
    m_Api.Enable(kGLScissorTest);
    GL_CALL(glScissor)(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::DisableScissor()
{
    GfxDeviceNull::DisableScissor();
    if (m_Initialized)
        m_Api.Disable(kGLScissorTest);
}

// State objects: each applied only when it is not the current one, and then
// only the parts GL does not hold already.

void GfxDeviceGLES::SetBlendState(const DeviceBlendState* state)
{
    GfxDeviceNull::SetBlendState(state);
    if (!m_Initialized || !state || state == m_State.blend)
        return;
    const GfxBlendState& s = state->sourceState;
    const GfxBlendState::Target& t = s.renderTarget[0];
    const GfxBlendState::Target* old = m_State.blend ? &m_State.blend->sourceState.renderTarget[0] : nullptr;
    m_State.blend = state;
    if (!old || old->writeMask != t.writeMask)
        m_Api.SetColorMask(t.writeMask & 8, t.writeMask & 4, t.writeMask & 2, t.writeMask & 1);
    m_State.writeMask = t.writeMask;
    const bool blending = !(t.srcBlend == 1 && t.dstBlend == 0 && t.srcBlendAlpha == 1 && t.dstBlendAlpha == 0 &&
                            t.blendOp == 0 && t.blendOpAlpha == 0);
    if (blending)
    {
        m_Api.Enable(kGLBlend);
        if (!old || old->srcBlend != t.srcBlend || old->dstBlend != t.dstBlend || old->srcBlendAlpha != t.srcBlendAlpha ||
            old->dstBlendAlpha != t.dstBlendAlpha)
            GL_CALL(glBlendFuncSeparate)(BlendFactor(t.srcBlend), BlendFactor(t.dstBlend), BlendFactor(t.srcBlendAlpha),
                                         BlendFactor(t.dstBlendAlpha));
        if (!old || old->blendOp != t.blendOp || old->blendOpAlpha != t.blendOpAlpha)
            GL_CALL(glBlendEquationSeparate)(BlendOp(t.blendOp), BlendOp(t.blendOpAlpha));
    }
    else
        m_Api.Disable(kGLBlend);
    if (s.alphaToMask)
        m_Api.Enable(kGLSampleAlphaToCoverage);
    else
        m_Api.Disable(kGLSampleAlphaToCoverage);
}

void GfxDeviceGLES::SetDepthState(const DeviceDepthState* state)
{
    GfxDeviceNull::SetDepthState(state);
    if (!m_Initialized || !state || state == m_State.depth)
        return;
    m_State.depth = state;
    const GfxDepthState& s = state->sourceState;
    if (m_State.depthFunc != s.depthFunc)
    {
        GL_CALL(glDepthFunc)(GetCompareFunctionGLES(s.depthFunc));
        m_State.depthFunc = s.depthFunc;
    }
    if (m_State.depthWrite != bool(s.depthWrite) || m_State.depthFunc < 0)
        GL_CALL(glDepthMask)(s.depthWrite != 0);
    m_State.depthWrite = s.depthWrite != 0;
}

void GfxDeviceGLES::SetStencilState(const DeviceStencilState* state, int32_t stencilRef)
{
    GfxDeviceNull::SetStencilState(state, stencilRef);
    if (!m_Initialized || !state)
        return;
    // One GL record per unique state object, so the call layer can compare
    // records by identity.
    auto it = m_State.stencilRecords.find(state);
    if (it == m_State.stencilRecords.end())
    {
        const GfxStencilState& s = state->sourceState;
        it = m_State.stencilRecords
                 .emplace(state, StencilStateGLES{s.stencilEnable, s.readMask, s.writeMask, 0, s.stencilFuncFront,
                                                  s.stencilPassOpFront, s.stencilFailOpFront, s.stencilZFailOpFront,
                                                  s.stencilFuncBack, s.stencilPassOpBack, s.stencilFailOpBack,
                                                  s.stencilZFailOpBack})
                 .first;
    }
    m_State.stencil = state;
    m_State.stencilGL = it->second;
    m_State.stencilRef = stencilRef;
    m_Api.SetStencilState(&it->second, uint32_t(stencilRef));
}

void GfxDeviceGLES::SetRasterState(const DeviceRasterState* state)
{
    GfxDeviceNull::SetRasterState(state);
    if (!m_Initialized || !state || state == m_State.raster)
        return;
    const GfxRasterState* old = m_State.raster ? &m_State.raster->sourceState : nullptr;
    m_State.raster = state;
    const GfxRasterState& s = state->sourceState;
    const int forced = GetForceCullMode();
    m_Api.SetCullMode(forced >= 0 && forced <= 2 ? forced : s.cullMode);
    if (!old || old->depthBias != s.depthBias || old->slopeScaledDepthBias != s.slopeScaledDepthBias)
    {
        if (s.depthBias != 0 || s.slopeScaledDepthBias != 0.0f)
        {
            m_Api.Enable(kGLPolygonOffsetFill);
            GL_CALL(glPolygonOffset)(s.slopeScaledDepthBias, float(s.depthBias));
        }
        else
            m_Api.Disable(kGLPolygonOffsetFill);
    }
    if (GetGraphicsCapsGLES().hasDepthClamp)
    {
        if (s.depthClip)
            m_Api.Disable(kGLDepthClamp);
        else
            m_Api.Enable(kGLDepthClamp);
    }
}

void GfxDeviceGLES::SetInvertCulling(bool invert)
{
    GfxDeviceNull::SetInvertCulling(invert);
    ApplyFrontFace();
}

void GfxDeviceGLES::SetWorldMirrored(bool mirrored)
{
    m_State.worldMirrored = mirrored;
    ApplyFrontFace();
}

void GfxDeviceGLES::ApplyFrontFace()
{
    if (!m_Initialized)
        return;
    // Clockwise when the mirrored world and the user's inversion cancel out.
    const int face = m_State.worldMirrored == GetInvertCulling() ? GL_CW : GL_CCW;
    if (face == m_State.frontFace)
        return;
    m_State.frontFace = face;
    GL_CALL(glFrontFace)(GLenum(face));
}

void GfxDeviceGLES::SetWireframe(bool wire)
{
    GfxDeviceNull::SetWireframe(wire);
    if (m_Initialized)
        m_Api.SetPolygonMode(wire);
}

void GfxDeviceGLES::SetForceCullMode(int32_t mode)
{
    if (mode == GetForceCullMode())
        return;
    GfxDeviceNull::SetForceCullMode(mode);
    // The current raster state applies again under the new forced mode.
    const DeviceRasterState* raster = m_State.raster;
    m_State.raster = nullptr;
    if (raster)
        SetRasterState(raster);
}

void GfxDeviceGLES::IssueBarrierIfNeeded(int kind, uint64_t sequence)
{
    static const GLbitfield kBits[13] = {GL_VERTEX_ATTRIB_ARRAY_BARRIER_BIT, GL_ELEMENT_ARRAY_BARRIER_BIT,
        GL_UNIFORM_BARRIER_BIT, GL_TEXTURE_FETCH_BARRIER_BIT, GL_SHADER_IMAGE_ACCESS_BARRIER_BIT, GL_COMMAND_BARRIER_BIT,
        GL_PIXEL_BUFFER_BARRIER_BIT, GL_TEXTURE_UPDATE_BARRIER_BIT, GL_BUFFER_UPDATE_BARRIER_BIT, GL_FRAMEBUFFER_BARRIER_BIT,
        GL_TRANSFORM_FEEDBACK_BARRIER_BIT, GL_ATOMIC_COUNTER_BARRIER_BIT, GL_SHADER_STORAGE_BARRIER_BIT};
    if (!m_Initialized || kind < 0 || kind >= 13 || m_State.lastBarrier[kind] >= sequence)
        return;
    GL_CALL(glMemoryBarrier)(kBits[kind]);
    m_State.lastBarrier[kind] = m_State.barrierSequence++;
    m_State.pendingBarriers &= ~(1u << kind);
}

void GfxDeviceGLES::BlendBarrier()
{
    if (m_Initialized && GetGraphicsCaps().hasBlendAdvanced && !GetGraphicsCaps().hasBlendAdvancedCoherent &&
        m_Api.gl.fn[kGLEP_glBlendBarrier])
        GL_CALL(glBlendBarrier)();
}

void GfxDeviceGLES::UnbindTextureEverywhere(uint32_t name)
{
    if (m_Initialized)
        m_Api.UnbindTextureFromAllUnits(name);
}
