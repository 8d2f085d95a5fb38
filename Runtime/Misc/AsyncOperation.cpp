#include "Runtime/Misc/AsyncOperation.h"

#include "Runtime/BaseClasses/BaseObject.h"

namespace
{
const AsyncOperationScriptingHooks* g_Hooks = nullptr;
}

void SetAsyncOperationScriptingHooks(const AsyncOperationScriptingHooks* hooks)
{
    g_Hooks = hooks;
}

AsyncOperation::~AsyncOperation()
{
    ReleaseScriptingObject();
}

void AsyncOperation::Release()
{
    if (m_RefCount.fetch_sub(1, std::memory_order_release) == 1)
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        const MemLabelIdentifier label = m_Label;
        this->~AsyncOperation();
        FreeWithLabel(this, label);
    }
}

void AsyncOperation::SetCachedScriptingObject(void* scriptObject)
{
    if (g_Hooks && g_Hooks->acquireStrong)
    {
        ReleaseScriptingObject();
        m_ScriptObject = g_Hooks->acquireStrong(scriptObject);
    }
}

void AsyncOperation::SetCoroutineCallback(CompletionCallback completion, Object* owner, void* userData, CleanupCallback cleanup)
{
    m_Completion = completion;
    m_OwnerInstanceID = owner ? owner->GetInstanceID() : 0;
    m_UserData = userData;
    m_Cleanup = cleanup;
}

void AsyncOperation::SetCallbackOwner(Object* owner)
{
    m_OwnerInstanceID = owner ? owner->GetInstanceID() : 0;
}

void AsyncOperation::CancelCompletionCallback()
{
    if (m_Completion == nullptr)
        return;
    if (m_Cleanup)
        m_Cleanup(m_UserData);
    m_Completion = nullptr;
}

void AsyncOperation::ReleaseScriptingObject()
{
    if (m_ScriptObject.handle != -1 && g_Hooks && g_Hooks->release)
        g_Hooks->release(m_ScriptObject);
    m_ScriptObject = AsyncOperationScriptHandle();
}

void AsyncOperation::InternalDestroy()
{
    ReleaseScriptingObject();
    Release();
}

void AsyncOperation::InvokeCompletionEvent()
{
    if (m_Completion)
    {
        if (Object* owner = m_OwnerInstanceID != 0 ? Object::IDToPointer(m_OwnerInstanceID) : nullptr)
            m_Completion(owner, m_UserData);
        if (m_Cleanup)
            m_Cleanup(m_UserData);
        m_Completion = nullptr;
    }

    void* scriptObject = nullptr;
    if (m_ScriptObject.kind == 2)
        scriptObject = m_ScriptObject.cachedObject;
    else if (m_ScriptObject.handle != -1 && g_Hooks && g_Hooks->resolveTarget)
        scriptObject = g_Hooks->resolveTarget(m_ScriptObject);
    if (scriptObject)
    {
        if (g_Hooks && g_Hooks->invokeCompletionEvent)
            g_Hooks->invokeCompletionEvent(scriptObject);
        ReleaseScriptingObject();
    }
}
