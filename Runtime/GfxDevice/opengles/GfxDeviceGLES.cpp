#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES2/gl2.h>

#include "Runtime/GfxDevice/GraphicsCaps.h"

GfxDeviceGLES::GfxDeviceGLES(const GlesContextHooks& context, GfxDeviceRenderer renderer) : GfxDeviceNull(renderer), m_Context(context)
{
    // Programs are bound through the render thread's prepared parameters.
    m_ThreadableShaderPath = true;
}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_Initialized && m_Context.destroy)
        m_Context.destroy();
}

bool GfxDeviceGLES::Initialize()
{
    if (!m_Initialized)
        m_Initialized = m_Context.create && m_Context.create();
    // OpenGL ES clips depth to -1..1: projections convert accordingly.
    if (m_Initialized)
        GetGraphicsCaps().usesOpenGLDepthRange = true;
    return m_Initialized;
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
}

void GfxDeviceGLES::EndFrame()
{
    if (GetInsideFrame())
        glFlush();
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
    if (blocking)
        glFinish();
    else
        glFlush();
}

void GfxDeviceGLES::SetBackBufferActive()
{
    GfxDeviceNull::SetBackBufferActive();
    uint32_t framebuffer = 0;
    if (m_Context.getDefaultFramebuffer && m_Context.getDefaultFramebuffer(&framebuffer))
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}

void GfxDeviceGLES::Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil)
{
    if (!m_Initialized)
        return;
    GLbitfield mask = 0;
    if (clearFlags & kGfxClearColor)
    {
        glClearColor(color[0], color[1], color[2], color[3]);
        mask |= GL_COLOR_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearDepth)
    {
        glClearDepthf(depth);
        mask |= GL_DEPTH_BUFFER_BIT;
    }
    if (clearFlags & kGfxClearStencil)
    {
        glClearStencil(stencil);
        mask |= GL_STENCIL_BUFFER_BIT;
    }
    if (mask != 0)
        glClear(mask);
}

void GfxDeviceGLES::SetViewport(const RectInt& rect)
{
    GfxDeviceNull::SetViewport(rect);
    if (m_Initialized)
        glViewport(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::SetScissorRect(const RectInt& rect)
{
    GfxDeviceNull::SetScissorRect(rect);
    if (!m_Initialized)
        return;
    glEnable(GL_SCISSOR_TEST);
    glScissor(rect.x, rect.y, rect.width, rect.height);
}

void GfxDeviceGLES::DisableScissor()
{
    GfxDeviceNull::DisableScissor();
    if (m_Initialized)
        glDisable(GL_SCISSOR_TEST);
}
