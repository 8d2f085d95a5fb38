#pragma once
// The OpenGL ES device. The GL context belongs to the platform: the device
// reaches it only through the context hooks the platform hands over (create,
// acquire, release, present, default framebuffer, validity, destroy). Clears,
// viewport and scissor go to GL; the other operations keep the null device's
// records until the backend issues them.

#include "Runtime/GfxDevice/GfxDeviceNull.h"

struct GlesContextHooks
{
    bool (*create)() = nullptr;
    bool (*isValid)() = nullptr;
    void (*destroy)() = nullptr;
    bool (*getDefaultFramebuffer)(uint32_t* framebuffer) = nullptr;
    bool (*acquire)() = nullptr;
    void (*release)() = nullptr;
    void (*present)() = nullptr;
};

class GfxDeviceGLES : public GfxDeviceNull
{
public:
    explicit GfxDeviceGLES(const GlesContextHooks& context, GfxDeviceRenderer renderer = kGfxRendererOpenGLES3x);
    ~GfxDeviceGLES() override;

    // Creates the platform context; false when there is none to render with.
    bool Initialize();

    bool IsValidState() override;
    bool HandleInvalidState() override;
    void BeginFrame() override;
    void EndFrame() override;
    void PresentFrame(int displayIndex = -1) override;
    void FinishRendering(int blocking) override;
    void SetBackBufferActive() override;
    void Clear(uint32_t clearFlags, const float color[4], float depth, int32_t stencil) override;
    void SetViewport(const RectInt& rect) override;
    void SetScissorRect(const RectInt& rect) override;
    void DisableScissor() override;

private:
    GlesContextHooks m_Context;
    bool m_Initialized = false;
};
