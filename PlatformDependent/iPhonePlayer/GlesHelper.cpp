#include "PlatformDependent/iPhonePlayer/GlesHelper.h"

#include "PlatformDependent/iPhonePlayer/BackBufferCopy.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GLES2/gl2.h>
#include <GLES2/gl2ext.h>
#include <GLES3/gl3.h>

#include <cassert>
#include <cstring>
#include <mutex>

namespace
{
EGLDisplay g_Display = EGL_NO_DISPLAY;
bool g_DisplayTried = false;
bool g_NeedsPbuffer = false;
EGLSurface g_Pbuffer = EGL_NO_SURFACE;
EGLConfig g_Config = nullptr;
bool g_HaveConfig = false;
EAGLContext* g_Current = nullptr;
std::mutex g_DisplayMutex;

bool g_CanDiscard = false;
bool g_CanMultisample = false;
bool g_PackedDepthStencil = false;

EGLDisplay Display()
{
    std::lock_guard<std::mutex> lock(g_DisplayMutex);
    if (g_DisplayTried)
        return g_Display;
    g_DisplayTried = true;
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return g_Display;
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    EGLint major = 0, minor = 0;
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, &major, &minor))
        return g_Display;
    if (!eglBindAPI(EGL_OPENGL_ES_API))
        return g_Display;
    const char* extensions = eglQueryString(display, EGL_EXTENSIONS);
    // Surfaceless displays list their configs as pbuffer configs; without one
    // a context without a config does.
    const EGLint attributes[] = {EGL_SURFACE_TYPE, EGL_PBUFFER_BIT, EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_NONE};
    EGLint count = 0;
    if (!eglChooseConfig(display, attributes, &g_Config, 1, &count) || count < 1)
    {
        g_Config = nullptr;
        if (!(extensions && std::strstr(extensions, "EGL_KHR_no_config_context")))
            return g_Display;
        g_HaveConfig = true;
    }
    else
        g_HaveConfig = true;
    g_NeedsPbuffer = !(extensions && std::strstr(extensions, "EGL_KHR_surfaceless_context"));
    if (g_NeedsPbuffer)
    {
        const EGLint pbufferAttributes[] = {EGL_WIDTH, 1, EGL_HEIGHT, 1, EGL_NONE};
        g_Pbuffer = g_Config ? eglCreatePbufferSurface(display, g_Config, pbufferAttributes) : EGL_NO_SURFACE;
        if (g_Pbuffer == EGL_NO_SURFACE)
            return g_Display;
    }
    g_Display = display;
    return g_Display;
}

bool MakeCurrent(EAGLContext* context, void* eglContext)
{
    EGLDisplay d = Display();
    if (d == EGL_NO_DISPLAY)
        return context == nullptr;
    EGLSurface s = g_NeedsPbuffer && eglContext ? g_Pbuffer : EGL_NO_SURFACE;
    return eglMakeCurrent(d, s, s, eglContext ? static_cast<EGLContext>(eglContext) : EGL_NO_CONTEXT) == EGL_TRUE;
}

using StorageMultisampleFn = void (*)(GLenum, GLsizei, GLenum, GLsizei, GLsizei);

void StorageMultisample(int api, GLsizei samples, GLenum format, GLsizei w, GLsizei h)
{
    if (api == apiOpenGLES3)
    {
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
        return;
    }
    // OpenGL ES 2: the multisample extension's entry, whatever the discard
    // extension says (without it the buffers would have no storage at all).
    // Entry points are looked up by what the current context offers: EGL
    // hands out stubs for names the driver does not implement.
    EAGLContext* current = EAGLContext::currentContext();
    StorageMultisampleFn fn = nullptr;
    if (current && current->hasExtension("GL_APPLE_framebuffer_multisample"))
        fn = reinterpret_cast<StorageMultisampleFn>(eglGetProcAddress("glRenderbufferStorageMultisampleAPPLE"));
    else if (current && current->hasExtension("GL_EXT_multisampled_render_to_texture"))
        fn = reinterpret_cast<StorageMultisampleFn>(eglGetProcAddress("glRenderbufferStorageMultisampleEXT"));
    if (fn)
        fn(GL_RENDERBUFFER, samples, format, w, h);
    else
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, format, w, h);
}

void Discard(int api, GLenum target, int count, const GLenum* attachments)
{
    if (api == apiOpenGLES3)
        glInvalidateFramebuffer(target, count, attachments);
    else if (g_CanDiscard)
    {
        static auto fn = reinterpret_cast<PFNGLDISCARDFRAMEBUFFEREXTPROC>(eglGetProcAddress("glDiscardFramebufferEXT"));
        if (fn)
            fn(target, count, attachments);
    }
}

RenderSurfaceBase* CreateSurfaceGLES(RenderSurfaceBase* surface, bool color, GLuint texture, GLuint renderbuffer,
                                     GLuint framebuffer, GLenum format, uint32_t w, uint32_t h, uint32_t samples)
{
    if (!surface)
        surface = new RenderSurfaceBase();
    surface->colorSurface = color;
    surface->glTexture = texture;
    surface->glRenderbuffer = renderbuffer;
    surface->glFramebuffer = framebuffer;
    surface->glFormat = format;
    surface->width = w;
    surface->height = h;
    surface->samples = samples;
    surface->storageless = false;
    if (texture && !surface->textureID)
        surface->textureID = RegisterGLESTextureName(texture);
    return surface;
}
} // namespace

bool HostEGLAvailable() { return Display() != EGL_NO_DISPLAY && g_HaveConfig; }

std::shared_ptr<EAGLContext> EAGLContext::initWithAPI(int api, const EAGLContext* shareWith)
{
    if (api != apiOpenGLES2 && api != apiOpenGLES3)
        return nullptr;
    EGLDisplay d = Display();
    if (d == EGL_NO_DISPLAY || !g_HaveConfig)
        return nullptr;
    const EGLint attributes[] = {EGL_CONTEXT_MAJOR_VERSION, api == apiOpenGLES3 ? 3 : 2, EGL_NONE};
    EGLContext ctx = eglCreateContext(d, g_Config, shareWith ? static_cast<EGLContext>(shareWith->m_Context) : EGL_NO_CONTEXT,
                                      attributes);
    if (ctx == EGL_NO_CONTEXT)
        return nullptr;
    std::shared_ptr<EAGLContext> context(new EAGLContext());
    context->m_API = api;
    context->m_Context = ctx;
    EAGLContext* previous = g_Current;
    if (MakeCurrent(context.get(), ctx))
    {
        const char* ext = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
        context->m_Extensions = ext ? ext : "";
        MakeCurrent(previous, previous ? previous->m_Context : nullptr);
    }
    return context;
}

EAGLContext::~EAGLContext()
{
    if (g_Current == this)
    {
        MakeCurrent(nullptr, nullptr);
        g_Current = nullptr;
    }
    if (m_Context)
        eglDestroyContext(Display(), static_cast<EGLContext>(m_Context));
}

bool EAGLContext::hasExtension(const char* name) const
{
    if (!name || !*name)
        return false;
    const std::size_t n = std::strlen(name);
    for (std::size_t pos = m_Extensions.find(name); pos != std::string::npos; pos = m_Extensions.find(name, pos + 1))
        if ((pos == 0 || m_Extensions[pos - 1] == ' ') && (pos + n == m_Extensions.size() || m_Extensions[pos + n] == ' '))
            return true;
    return false;
}

bool EAGLContext::setCurrentContext(EAGLContext* context)
{
    if (!MakeCurrent(context, context ? context->m_Context : nullptr))
        return false;
    g_Current = context;
    return true;
}

EAGLContext* EAGLContext::currentContext() { return g_Current; }

ScopedGLESContext::ScopedGLESContext(EAGLContext* context) : m_Previous(EAGLContext::currentContext())
{
    if (context != m_Previous)
    {
        EAGLContext::setCurrentContext(context);
        OnCurrentContextChanged(context);
        m_Switched = true;
    }
}

namespace
{
EAGLContext* ContextOf(QueltDisplaySurfaceBase* surface)
{
    if (!surface || surface->api == apiMetal)
        return nullptr;
    return static_cast<QueltDisplaySurfaceGLES*>(surface)->context.get();
}
} // namespace

ScopedGLESContext::ScopedGLESContext(QueltDisplaySurfaceBase* surface) : ScopedGLESContext(ContextOf(surface)) {}

ScopedGLESContext::~ScopedGLESContext()
{
    if (m_Switched)
    {
        EAGLContext::setCurrentContext(m_Previous);
        OnCurrentContextChanged(m_Previous);
    }
}

void InitRenderingGLES()
{
    const int api = HostRenderingAPI();
    assert((api == apiOpenGLES2 || api == apiOpenGLES3) && "api == apiOpenGLES2 || api == apiOpenGLES3");
    if (api == apiOpenGLES3)
    {
        g_CanDiscard = g_CanMultisample = g_PackedDepthStencil = true;
        return;
    }
    EAGLContext* context = GetMainDisplayContextGLES();
    if (!context)
        context = HostGLESContext();
    ScopedGLESContext scope(context);
    g_CanDiscard = context && context->hasExtension("GL_EXT_discard_framebuffer");
    g_CanMultisample = context && context->hasExtension("GL_APPLE_framebuffer_multisample");
    g_PackedDepthStencil = context && context->hasExtension("GL_OES_packed_depth_stencil");
}

bool GlesCanDiscard() { return g_CanDiscard; }
bool GlesCanMultisample() { return g_CanMultisample; }
bool GlesPackedDepthStencil() { return g_PackedDepthStencil; }

void GlesSetExtensionFlagsForTesting(bool discard, bool multisample, bool packedDepthStencil)
{
    g_CanDiscard = discard;
    g_CanMultisample = multisample;
    g_PackedDepthStencil = packedDepthStencil;
}

std::shared_ptr<EAGLContext> CreateContextForSurfaceGLES()
{
    EAGLContext* main = HostGLESContext();
    return EAGLContext::initWithAPI(main ? main->API() : HostRenderingAPI(), main);
}

void CreateSystemBuffersGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    DestroySystemBuffersGLES(s);
    CAEAGLLayer& layer = *s->layer;
    if (const PlayerSettings* settings = GetPlayerSettingsPtr(); settings && settings->preserveFramebufferAlpha)
    {
        layer.opaque = false;
        const float clear[4] = {1, 1, 1, 0};
        std::memcpy(layer.backgroundColor, clear, sizeof(clear));
    }
    else
        layer.opaque = true;
    layer.retainedBacking = false;
    layer.colorFormat = 0x8058;
    s->colorFormat = 0x8058;
    // The layer's drawable is a renderbuffer of the view's pixel size.
    layer.drawableWidth = s->systemWidth;
    layer.drawableHeight = s->systemHeight;
    glGenRenderbuffers(1, &s->systemColorRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
    if (s->systemWidth && s->systemHeight)
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, static_cast<GLsizei>(s->systemWidth), static_cast<GLsizei>(s->systemHeight));
    glGenFramebuffers(1, &s->systemFramebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, s->systemFramebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->systemColorRenderbuffer);
}

void DestroySystemBuffersGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    glBindRenderbuffer(GL_RENDERBUFFER, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    if (s->systemColorRenderbuffer)
    {
        glDeleteRenderbuffers(1, &s->systemColorRenderbuffer);
        s->systemColorRenderbuffer = 0;
    }
    if (!s->targetFramebuffer && !s->msaaFramebuffer && s->depthRenderbuffer)
    {
        glDeleteRenderbuffers(1, &s->depthRenderbuffer);
        s->depthRenderbuffer = 0;
    }
    if (s->systemFramebuffer)
    {
        glDeleteFramebuffers(1, &s->systemFramebuffer);
        s->systemFramebuffer = 0;
    }
}

void CreateRenderTargetGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    DestroyRenderTargetGLES(s);
    const GLsizei tw = static_cast<GLsizei>(s->targetWidth), th = static_cast<GLsizei>(s->targetHeight);
    if (s->targetWidth != s->systemWidth || s->targetHeight != s->systemHeight || s->useCVTextureCache)
    {
        // No CoreVideo texture cache on this machine: a plain texture.
        GLint previous = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &previous);
        glGenTextures(1, &s->targetColorTexture);
        glBindTexture(GL_TEXTURE_2D, s->targetColorTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, tw, th, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        glGenFramebuffers(1, &s->targetFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s->targetFramebuffer);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, s->targetColorTexture, 0);
        glBindTexture(GL_TEXTURE_2D, static_cast<GLuint>(previous));
    }
    if (g_CanMultisample && s->msaaSamples > 1)
    {
        glGenRenderbuffers(1, &s->msaaColorRenderbuffer);
        glBindRenderbuffer(GL_RENDERBUFFER, s->msaaColorRenderbuffer);
        glGenFramebuffers(1, &s->msaaFramebuffer);
        glBindFramebuffer(GL_FRAMEBUFFER, s->msaaFramebuffer);
        StorageMultisample(s->api, s->msaaSamples, s->colorFormat ? s->colorFormat : GL_RGBA8, tw, th);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s->msaaColorRenderbuffer);
    }
}

void DestroyRenderTargetGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    if (s->targetColorTexture)
    {
        glDeleteTextures(1, &s->targetColorTexture);
        HostTextureDeleted(s->targetColorTexture);
        s->targetColorTexture = 0;
    }
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    s->cvTextureCacheTexture = s->cvPixelBuffer = s->cvTextureCache = nullptr;
    if (s->targetFramebuffer)
        glDeleteFramebuffers(1, &s->targetFramebuffer);
    if (s->msaaColorRenderbuffer)
        glDeleteRenderbuffers(1, &s->msaaColorRenderbuffer);
    if (s->msaaFramebuffer)
        glDeleteFramebuffers(1, &s->msaaFramebuffer);
    s->targetFramebuffer = s->msaaColorRenderbuffer = s->msaaFramebuffer = 0;
}

void CreateSharedDepthbufferGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    DestroySharedDepthbufferGLES(s);
    if (s->disableDepthAndStencil)
        return;
    s->depthFormat = g_PackedDepthStencil ? GL_DEPTH24_STENCIL8 : GL_DEPTH_COMPONENT24;
    glGenRenderbuffers(1, &s->depthRenderbuffer);
    glBindRenderbuffer(GL_RENDERBUFFER, s->depthRenderbuffer);
    const GLsizei tw = static_cast<GLsizei>(s->targetWidth), th = static_cast<GLsizei>(s->targetHeight);
    if (g_CanMultisample && s->msaaSamples >= 2)
        StorageMultisample(s->api, s->msaaSamples, s->depthFormat, tw, th);
    else
        glRenderbufferStorage(GL_RENDERBUFFER, s->depthFormat, tw, th);
    const GLuint fb = s->msaaFramebuffer ? s->msaaFramebuffer : s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer;
    glBindFramebuffer(GL_FRAMEBUFFER, fb);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s->depthRenderbuffer);
    if (g_PackedDepthStencil)
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_STENCIL_ATTACHMENT, GL_RENDERBUFFER, s->depthRenderbuffer);
}

void DestroySharedDepthbufferGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    if (s->depthRenderbuffer)
    {
        glDeleteRenderbuffers(1, &s->depthRenderbuffer);
        s->depthRenderbuffer = 0;
    }
}

void CreateRenderingSurfaceGLES(QueltDisplaySurfaceGLES* s)
{
    ScopedGLESContext scope(s);
    DestroyRenderingSurfaceGLES(s);
    const uint32_t samples = s->msaaSamples > 0 ? static_cast<uint32_t>(s->msaaSamples) : 1;
    if (s->msaaFramebuffer)
        s->engineColorBuffer = CreateSurfaceGLES(nullptr, true, 0, s->msaaColorRenderbuffer, s->msaaFramebuffer, s->colorFormat,
                                                 s->targetWidth, s->targetHeight, samples);
    else if (s->targetColorTexture)
        s->engineColorBuffer = CreateSurfaceGLES(nullptr, true, s->targetColorTexture, 0, s->targetFramebuffer, s->colorFormat,
                                                 s->targetWidth, s->targetHeight, samples);
    else
        s->engineColorBuffer = CreateSurfaceGLES(nullptr, true, 0, s->systemColorRenderbuffer, s->systemFramebuffer,
                                                 s->colorFormat, s->targetWidth, s->targetHeight, samples);
    const GLuint fb = s->engineColorBuffer->glFramebuffer;
    if (s->depthRenderbuffer)
        s->engineDepthBuffer = CreateSurfaceGLES(nullptr, false, 0, s->depthRenderbuffer, fb, s->depthFormat,
                                                 s->targetWidth, s->targetHeight, samples);
    else
    {
        s->engineDepthBuffer = CreateStoragelessDepthSurface(nullptr, s->targetWidth, s->targetHeight, samples);
        s->engineDepthBuffer->glFramebuffer = fb;
    }
    if (s->msaaFramebuffer || s->targetFramebuffer)
    {
        s->systemColorBuffer = CreateSurfaceGLES(nullptr, true, 0, s->systemColorRenderbuffer, s->systemFramebuffer,
                                                 s->colorFormat, s->systemWidth, s->systemHeight, 1);
        s->systemDepthBuffer = CreateStoragelessDepthSurface(nullptr, s->systemWidth, s->systemHeight, 1);
        s->systemDepthBuffer->glFramebuffer = s->systemFramebuffer;
        if (s->msaaFramebuffer && s->targetColorTexture)
            s->resolvedColorBuffer = CreateSurfaceGLES(nullptr, true, s->targetColorTexture, 0, s->targetFramebuffer,
                                                       s->colorFormat, s->targetWidth, s->targetHeight, 1);
    }
}

void DestroyRenderingSurfaceGLES(QueltDisplaySurfaceGLES* s)
{
    DestroyRenderSurface(s->engineColorBuffer);
    DestroyRenderSurface(s->systemColorBuffer);
    DestroyRenderSurface(s->engineDepthBuffer);
    DestroyRenderSurface(s->systemDepthBuffer);
    DestroyRenderSurface(s->resolvedColorBuffer);
}

void PreparePresentGLES(QueltDisplaySurfaceGLES* s)
{
    {
        ScopedGLESContext scope(s);
        if (g_CanMultisample && s->msaaSamples >= 2 && s->msaaFramebuffer)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s->msaaFramebuffer);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer);
            const GLenum depthStencil[] = {GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
            Discard(s->api, GL_READ_FRAMEBUFFER, 2, depthStencil);
            const GLint w = static_cast<GLint>(s->targetWidth), h = static_cast<GLint>(s->targetHeight);
            glBlitFramebuffer(0, 0, w, h, 0, 0, w, h, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        if (s->allowFrameReadback && HostFrameReadbackHook() && HostFrameReadbackHook()->wantsFrame())
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s->targetFramebuffer ? s->targetFramebuffer : s->systemFramebuffer);
            HostFrameReadbackHook()->readFrame(s->systemWidth, s->systemHeight);
        }
    }
    HostRenderDelegateFrameResolved();
    if (s->targetColorTexture)
    {
        assert(s->systemColorBuffer != 0 && s->systemDepthBuffer != 0 &&
               "surface->systemColorBuffer != 0 && surface->systemDepthBuffer != 0");
        ScopedGLESContext scope(GetMainDisplayContextGLES());
        CopyToSystemBuffer(s->resolvedColorBuffer ? s->resolvedColorBuffer : s->engineColorBuffer, s->systemColorBuffer,
                           s->systemDepthBuffer);
    }
    if (g_CanDiscard)
    {
        ScopedGLESContext scope(s);
        const GLenum all[] = {GL_COLOR_ATTACHMENT0, GL_DEPTH_ATTACHMENT, GL_STENCIL_ATTACHMENT};
        if (s->msaaFramebuffer)
        {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, s->msaaFramebuffer);
            Discard(s->api, GL_READ_FRAMEBUFFER, 3, all);
        }
        if (s->targetFramebuffer)
        {
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, s->targetFramebuffer);
            Discard(s->api, GL_DRAW_FRAMEBUFFER, 3, all);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, s->systemFramebuffer);
        Discard(s->api, GL_FRAMEBUFFER, 2, all + 1);
    }
}

void PresentGLES(QueltDisplaySurfaceGLES* s)
{
    if (!s->context || !s->systemColorRenderbuffer)
        return;
    ScopedGLESContext scope(s);
    glBindRenderbuffer(GL_RENDERBUFFER, s->systemColorRenderbuffer);
    glFlush();
    ++s->layer->presentCount;
}

int GlesRenderbufferWidth(QueltDisplaySurfaceGLES* s, uint32_t renderbuffer)
{
    if (!renderbuffer)
        return 0;
    ScopedGLESContext scope(s);
    GLint width = 0;
    glBindRenderbuffer(GL_RENDERBUFFER, renderbuffer);
    glGetRenderbufferParameteriv(GL_RENDERBUFFER, GL_RENDERBUFFER_WIDTH, &width);
    return width;
}
