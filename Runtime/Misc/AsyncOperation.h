#pragma once
// Base of every operation the engine runs in the background and hands to
// scripts to poll, to yield from a coroutine, or to be told about when it ends.
// Shared across threads by reference counting; the last holder frees it.
#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Misc/PlayerLoop.h" // PlayerLoopGCHandle: the script handle layout

#include <atomic>
#include <cstdint>

class Object;

// The operation's script-side object, held strongly until completion.
typedef PlayerLoopGCHandle AsyncOperationScriptHandle;

class AsyncOperation
{
public:
    typedef void (*CompletionCallback)(Object* owner, void* userData);
    typedef void (*CleanupCallback)(void* userData);

    explicit AsyncOperation(MemLabelIdentifier label) : m_Label(label) {}
    AsyncOperation(const AsyncOperation&) = delete;
    AsyncOperation& operator=(const AsyncOperation&) = delete;

    virtual ~AsyncOperation();
    virtual bool IsDone() = 0;
    virtual float GetProgress() = 0;
    virtual int GetPriority() { return 0; }
    virtual void SetPriority(int) {}
    virtual bool GetAllowSceneActivation() { return true; }
    virtual void SetAllowSceneActivation(bool) {}
    // Announces completion: the native callback first (only while its owner
    // lives), then the cleanup callback, then the script-side event.
    virtual void InvokeCompletionEvent();

    void SetCachedScriptingObject(void* scriptObject);
    void SetCoroutineCallback(CompletionCallback completion, Object* owner, void* userData, CleanupCallback cleanup);
    void SetCallbackOwner(Object* owner);
    bool HasCoroutineCallback() const { return m_Completion != nullptr; }
    void CancelCompletionCallback();
    void ReleaseScriptingObject();
    // The script-side object is being destroyed: it gives up the script
    // handle and the reference it held.
    void InternalDestroy();
    const AsyncOperationScriptHandle& GetScriptingHandle() const { return m_ScriptObject; }

    void Retain() { m_RefCount.fetch_add(1, std::memory_order_relaxed); }
    // The holder that drops the last reference destroys the operation and
    // frees it under the label it was created with.
    void Release();
    int32_t GetRefCount() const { return m_RefCount.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

    // Creates a concrete operation under `label`, with one reference.
    template<class T, class... Args>
    static T* Create(MemLabelIdentifier label, Args&&... args)
    {
        void* mem = MallocWithLabel(sizeof(T), alignof(T) < 16 ? 16 : alignof(T), label, 0, __FILE__, __LINE__);
        return new (mem) T(label, static_cast<Args&&>(args)...);
    }

private:
    MemLabelIdentifier m_Label;
    std::atomic<int32_t> m_RefCount{1};
    CompletionCallback m_Completion = nullptr;
    CleanupCallback m_Cleanup = nullptr;
    void* m_UserData = nullptr;
    int32_t m_OwnerInstanceID = 0;
    AsyncOperationScriptHandle m_ScriptObject;
};

// What the script runtime provides: strong handles to script objects and the
// script-side "InvokeCompletionEvent" of the core class "AsyncOperation".
// Until it installs them, operations have no script side.
struct AsyncOperationScriptingHooks
{
    AsyncOperationScriptHandle (*acquireStrong)(void* scriptObject);
    void* (*resolveTarget)(const AsyncOperationScriptHandle& handle);
    void (*release)(AsyncOperationScriptHandle& handle);
    void (*invokeCompletionEvent)(void* scriptObject); // exceptions are ignored
};
void SetAsyncOperationScriptingHooks(const AsyncOperationScriptingHooks* hooks);
