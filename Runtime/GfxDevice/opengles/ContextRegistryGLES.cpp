#include "Runtime/GfxDevice/opengles/ContextRegistryGLES.h"

namespace
{
// A new vertex-array name may equal a deleted one the cache still holds: bind
// it past the cache, since GL only makes it an object once it is bound.
void BindFresh(ApiGLES* api, const GLHandleGLES& handle)
{
    const bool caching = api->IsCaching();
    api->SetCaching(false);
    api->BindVertexArray(handle);
    api->SetCaching(caching);
}
} // namespace

void* const ContextRegistryGLES::kCurrentThreadContext = reinterpret_cast<void*>(uintptr_t(1));

void FrameBufferGLES::OnContextActivated()
{
    m_BindingKnown = false;
    ActivateBackBuffer();
}

void FrameBufferGLES::ActivateBackBuffer()
{
    if (!m_Api || !m_Api->IsInitialized())
        return;
    m_Api->BindFramebuffer(0, m_DefaultFramebuffer);
    m_BindingKnown = true;
}

ContextGLES::ContextGLES(void* h, ApiGLES* a) : handle(h), api(a), frameBuffer(a, a ? a->GetCurrentContext() : kNoGLContext)
{
    defaultVertexArray = {0, reinterpret_cast<void*>(~uintptr_t(0))};
    if (api && GetGraphicsCapsGLES().useVertexArrayObjects)
    {
        // A vertex-array name is only an object once it has been bound.
        defaultVertexArray = api->GenVertexArray();
        BindFresh(api, defaultVertexArray);
    }
}

ContextGLES* ContextRegistryGLES::MakeCurrent(ApiGLES* api, void* handle)
{
    void* key = handle;
    bool lookUp = true;
    if (handle == kCurrentThreadContext)
    {
        api->SetCurrentContext(GetCurrentGraphicsContext());
        if (!m_Contexts.empty())
        {
            m_Current = m_Master;
            m_CurrentHandle = m_MasterHandle;
            lookUp = false;
        }
    }
    else
        api->SetCurrentContext(handle);

    if (lookUp && key != m_CurrentHandle)
    {
        auto it = m_Contexts.find(key);
        if (it == m_Contexts.end())
        {
            const bool first = m_Contexts.empty();
            it = m_Contexts.emplace(key, std::make_unique<ContextGLES>(key, api)).first;
            if (first)
            {
                m_Master = it->second.get();
                m_MasterHandle = key;
            }
        }
        m_Current = it->second.get();
        m_CurrentHandle = key;
    }
    api->ResetDefaultState(this);
    return m_Current;
}

FrameBufferGLES& ContextRegistryGLES::GetFrameBuffer()
{
    static FrameBufferGLES s_None(nullptr, kNoGLContext);
    return m_Current ? m_Current->frameBuffer : s_None;
}

GLHandleGLES ContextRegistryGLES::GetDefaultVertexArray()
{
    if (!m_Current)
        return {0, kNoGLContext};
    ApiGLES* api = m_Current->api;
    if (GetGraphicsCapsGLES().useVertexArrayObjects && api && !api->IsVertexArray(m_Current->defaultVertexArray))
    {
        m_Current->defaultVertexArray = api->GenVertexArray();
        BindFresh(api, m_Current->defaultVertexArray);
    }
    return m_Current->defaultVertexArray;
}

GLHandleGLES ContextRegistryGLES::GetDefaultFramebuffer()
{
    return m_Current ? m_Current->frameBuffer.GetDefaultFramebuffer() : GLHandleGLES{0, kNoGLContext};
}
