#include "Runtime/GfxDevice/opengles/GfxDeviceGLES.h"

#include <GLES2/gl2.h>

GfxDeviceGLES::GfxDeviceGLES(const GlesContextHooks& context) : m_Context(context) {}

GfxDeviceGLES::~GfxDeviceGLES()
{
    if (m_Initialized && m_Context.destroy)
        m_Context.destroy();
}

bool GfxDeviceGLES::Initialize()
{
    if (!m_Initialized)
        m_Initialized = m_Context.create && m_Context.create();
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
    GfxDevice::BeginFrame();
}

void GfxDeviceGLES::EndFrame()
{
    if (GetInsideFrame())
        glFlush();
    GfxDevice::EndFrame();
}

void GfxDeviceGLES::PresentFrame(int displayIndex)
{
    GfxDevice::PresentFrame(displayIndex);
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
    GfxDevice::SetBackBufferActive();
    uint32_t framebuffer = 0;
    if (m_Context.getDefaultFramebuffer && m_Context.getDefaultFramebuffer(&framebuffer))
        glBindFramebuffer(GL_FRAMEBUFFER, framebuffer);
}
