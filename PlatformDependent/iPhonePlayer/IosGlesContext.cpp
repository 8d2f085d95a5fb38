#include "PlatformDependent/iPhonePlayer/IosGlesContext.h"

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/GlesHelper.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/opengles/BlitCopyProgramGLES.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"

namespace
{
EAGLContext* g_MainContext = nullptr;
EAGLContext* g_SurfaceContext = nullptr;
bool g_DevicePresented = false;

EAGLContext* LookUpSurfaceContext()
{
    g_SurfaceContext = GetMainDisplayContextGLES();
    return g_SurfaceContext;
}
} // namespace

bool HostTakeDevicePresented()
{
    const bool presented = g_DevicePresented;
    g_DevicePresented = false;
    return presented;
}

namespace IosGlesContext
{
bool Create()
{
    g_MainContext = HostGLESContext();
    if (DisplayManager::Exists())
        if (DisplayConnection* main = DisplayManager::Instance().mainDisplay())
            main->initRendering();
    if (EAGLContext* surface = LookUpSurfaceContext())
        EAGLContext::setCurrentContext(surface);
    // The programs of an earlier device belonged to its context.
    ForgetBlitCopyProgram();
    return g_MainContext != nullptr;
}

bool IsValid()
{
    return true;
}

void Destroy()
{
    // At shutdown the display surfaces (and their contexts) may be gone
    // already; their programs went with them.
    if (EAGLContext::currentContext() != nullptr)
        DestroyBlitCopyProgram();
    else
        ForgetBlitCopyProgram();
}

bool GetDefaultFramebuffer(uint32_t* framebuffer)
{
    *framebuffer = 0;
    return true;
}

bool Acquire()
{
    // Looked up every time: the main display recreates its surface (and the
    // surface's context) on resolution and API changes, and a remembered one
    // would then be a freed context.
    EAGLContext::setCurrentContext(LookUpSurfaceContext());
    return true;
}

void Release()
{
    EAGLContext::setCurrentContext(nullptr);
}

void Present()
{
    IosPresentParams params;
    if (IsGfxDevice())
        params.frameStats = GetGfxDevice().GetFrameStats();
    params.frameRendered = GetFramePendingPresent();
    params.presentRequested = GetPresentRequested();
    HostPresent(&params);
    g_DevicePresented = true;
}

EAGLContext* GetCurrentContext()
{
    return EAGLContext::currentContext();
}

EAGLContext* GetMainContext()
{
    return g_MainContext;
}

GlesContextHooks GetHooks()
{
    GlesContextHooks hooks;
    hooks.create = &Create;
    hooks.isValid = &IsValid;
    hooks.destroy = &Destroy;
    hooks.getDefaultFramebuffer = &GetDefaultFramebuffer;
    hooks.acquire = &Acquire;
    hooks.release = &Release;
    hooks.present = &Present;
    hooks.renderingAPI = [] { return HostRenderingAPI(); };
    return hooks;
}

void ResetForTests()
{
    g_MainContext = nullptr;
    g_SurfaceContext = nullptr;
    g_DevicePresented = false;
}
} // namespace IosGlesContext
