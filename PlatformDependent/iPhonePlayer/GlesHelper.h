#pragma once
// OpenGL ES contexts (over EGL on Mesa's surfaceless platform) and the steps
// a display's OpenGL ES surface runs: system, target, multisample and depth
// buffers, the engine render surfaces over them, and the present sequence.
// Every step runs with the surface's context current and restores the
// previous one afterwards.
#include "PlatformDependent/iPhonePlayer/DisplaySurface.h"

#include <memory>
#include <string>

class EAGLContext
{
public:
    // Null when no context of that API (2 or 3) can be made. A context made
    // with `shareWith` shares its objects (the sharegroup).
    static std::shared_ptr<EAGLContext> initWithAPI(int api, const EAGLContext* shareWith = nullptr);
    ~EAGLContext();
    EAGLContext(const EAGLContext&) = delete;
    EAGLContext& operator=(const EAGLContext&) = delete;

    int API() const { return m_API; }
    bool hasExtension(const char* name) const;
    static bool setCurrentContext(EAGLContext* context);
    static EAGLContext* currentContext();

private:
    EAGLContext() = default;
    int m_API = 0;
    void* m_Context = nullptr;
    std::string m_Extensions;
};

// Whether EGL with a surfaceless (or pbuffer) OpenGL ES context works on this machine.
bool HostEGLAvailable();

class ScopedGLESContext
{
public:
    explicit ScopedGLESContext(EAGLContext* context);
    explicit ScopedGLESContext(QueltDisplaySurfaceBase* surface);
    ~ScopedGLESContext();
    ScopedGLESContext(const ScopedGLESContext&) = delete;
    ScopedGLESContext& operator=(const ScopedGLESContext&) = delete;

private:
    EAGLContext* m_Previous;
    bool m_Switched = false;
};

void InitRenderingGLES();
bool GlesCanDiscard();
bool GlesCanMultisample();
bool GlesPackedDepthStencil();
void GlesSetExtensionFlagsForTesting(bool discard, bool multisample, bool packedDepthStencil);

std::shared_ptr<EAGLContext> CreateContextForSurfaceGLES();
void CreateSystemBuffersGLES(QueltDisplaySurfaceGLES* surface);
void DestroySystemBuffersGLES(QueltDisplaySurfaceGLES* surface);
void CreateRenderTargetGLES(QueltDisplaySurfaceGLES* surface);
void DestroyRenderTargetGLES(QueltDisplaySurfaceGLES* surface);
void CreateSharedDepthbufferGLES(QueltDisplaySurfaceGLES* surface);
void DestroySharedDepthbufferGLES(QueltDisplaySurfaceGLES* surface);
void CreateRenderingSurfaceGLES(QueltDisplaySurfaceGLES* surface);
void DestroyRenderingSurfaceGLES(QueltDisplaySurfaceGLES* surface);
void PreparePresentGLES(QueltDisplaySurfaceGLES* surface);
void PresentGLES(QueltDisplaySurfaceGLES* surface);
// Samples of a renderbuffer and its width as the driver reports them (tests).
int GlesRenderbufferWidth(QueltDisplaySurfaceGLES* surface, uint32_t renderbuffer);
