#pragma once
// Per native GL context: its frame-buffer object and its default vertex
// array. The registry knows which context is current and which is the master
// (the first one seen), and switches between them; every switch resets the
// call layer's caches, since they describe one context at a time.
#include "Runtime/GfxDevice/opengles/ApiGLES.h"

#include <map>
#include <memory>

// The frame buffers of one context, in the least form the device needs until
// render targets come: the context's default framebuffer and the cached
// binding that a foreign change invalidates.
class FrameBufferGLES
{
public:
    FrameBufferGLES(ApiGLES* api, void* context) : m_Api(api), m_Context(context) {}

    // The framebuffer the platform renders to by default in this context.
    void SetDefaultFramebufferName(uint32_t name) { m_DefaultFramebuffer = {name, name ? m_Context : kNoGLContext}; }
    GLHandleGLES GetDefaultFramebuffer() const { return m_DefaultFramebuffer; }
    // The context became current again: its default framebuffer is bound.
    void OnContextActivated();
    // Binds the default framebuffer for drawing.
    void ActivateBackBuffer();
    void InvalidateCachedBinding() { m_BindingKnown = false; }

private:
    ApiGLES* m_Api;
    void* m_Context;
    GLHandleGLES m_DefaultFramebuffer{0, kNoGLContext};
    bool m_BindingKnown = false;
};

struct ContextGLES
{
    ContextGLES(void* handle, ApiGLES* api);
    void* handle;
    ApiGLES* api;
    FrameBufferGLES frameBuffer;
    GLHandleGLES defaultVertexArray;
};

class ContextRegistryGLES
{
public:
    // The value standing for "the context current on this thread".
    static void* const kCurrentThreadContext;

    ContextRegistryGLES() = default;
    ContextGLES* MakeCurrent(ApiGLES* api, void* handle);
    FrameBufferGLES& GetFrameBuffer();
    GLHandleGLES GetDefaultVertexArray();
    GLHandleGLES GetDefaultFramebuffer();

    void* GetCurrentHandle() const { return m_CurrentHandle; }
    void* GetMasterHandle() const { return m_MasterHandle; }
    ContextGLES* GetCurrent() const { return m_Current; }
    ContextGLES* GetMaster() const { return m_Master; }
    std::size_t GetContextCount() const { return m_Contexts.size(); }

private:
    std::map<void*, std::unique_ptr<ContextGLES>> m_Contexts;
    void* m_CurrentHandle = kNoGLContext;
    void* m_MasterHandle = kNoGLContext;
    ContextGLES* m_Current = nullptr;
    ContextGLES* m_Master = nullptr;
};
