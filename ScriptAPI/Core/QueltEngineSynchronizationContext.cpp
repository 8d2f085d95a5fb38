#include "ScriptAPI/Core/QueltEngineSynchronizationContext.h"

#include <chrono>

#include "Platform/ScriptRuntime/ClassDecl.h"
#include "Platform/ScriptRuntime/Reflection.h"
#include "ScriptAPI/Core/QueltEngineDebug.h"

namespace sr = scriptruntime;

namespace QueltEngine {

namespace {
thread_local std::shared_ptr<QueltSynchronizationContext> t_Current;
uint32_t Keep(sr::Object* o) { return o ? sr::GCHandleNew(o, false) : 0; }
sr::Object* Held(uint32_t h) { return h ? sr::GCHandleGetTarget(h) : nullptr; }
} // namespace

QueltSynchronizationContext::QueltSynchronizationContext(std::thread::id mainThreadId)
    : QueltSynchronizationContext(std::make_shared<Queue>(), mainThreadId)
{
}

QueltSynchronizationContext::QueltSynchronizationContext(std::shared_ptr<Queue> queue, std::thread::id mainThreadId)
    : m_AsyncWorkQueue(std::move(queue)), m_MainThreadId(mainThreadId)
{
    m_CurrentFrameWork.reserve(20);
    std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->lock);
    m_AsyncWorkQueue->items.reserve(20);
}

void QueltSynchronizationContext::WorkRequest::Invoke() const
{
    try {
        sr::Object* state = Held(this->state);
        void* args[] = {state};
        sr::DelegateInvoke(static_cast<sr::DelegateObject*>(Held(callback)), args);
    } catch (const sr::ManagedException& e) {
        // A failing callback is logged; the batch goes on and its sender is released.
        Debug::LogException(e.Get());
    }
    if (waitHandle) {
        std::lock_guard<std::mutex> lock(waitHandle->mutex);
        waitHandle->set = true;
        waitHandle->signalled.notify_all();
    }
}

void QueltSynchronizationContext::WorkRequest::Release() const
{
    if (callback)
        sr::GCHandleFree(callback);
    if (state)
        sr::GCHandleFree(state);
}

void QueltSynchronizationContext::Enqueue(sr::Object* callback, sr::Object* state, std::shared_ptr<Waiter> waiter)
{
    WorkRequest request{Keep(callback), Keep(state), std::move(waiter)};
    std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->lock);
    m_AsyncWorkQueue->items.push_back(std::move(request));
}

void QueltSynchronizationContext::Send(sr::Object* callback, sr::Object* state)
{
    if (std::this_thread::get_id() == m_MainThreadId) {
        void* args[] = {state};
        sr::DelegateInvoke(static_cast<sr::DelegateObject*>(callback), args);
        return;
    }
    auto waiter = std::make_shared<Waiter>();
    Enqueue(callback, state, waiter);
    std::unique_lock<std::mutex> lock(waiter->mutex);
    waiter->signalled.wait(lock, [&] { return waiter->set; });
}

void QueltSynchronizationContext::Post(sr::Object* callback, sr::Object* state)
{
    Enqueue(callback, state, nullptr);
}

std::shared_ptr<QueltSynchronizationContext> QueltSynchronizationContext::CreateCopy() const
{
    return std::shared_ptr<QueltSynchronizationContext>(new QueltSynchronizationContext(m_AsyncWorkQueue, m_MainThreadId));
}

void QueltSynchronizationContext::Exec()
{
    {
        std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->lock);
        m_CurrentFrameWork.insert(m_CurrentFrameWork.end(), m_AsyncWorkQueue->items.begin(), m_AsyncWorkQueue->items.end());
        m_AsyncWorkQueue->items.clear();
    }
    // Without the lock: callbacks may post more work, which waits for the next Exec.
    std::vector<WorkRequest> batch;
    batch.swap(m_CurrentFrameWork);
    for (const WorkRequest& request : batch) {
        request.Invoke();
        request.Release();
    }
    batch.clear();
    if (m_CurrentFrameWork.empty())
        m_CurrentFrameWork.swap(batch); // keep the capacity
}

bool QueltSynchronizationContext::HasPendingTasks() const
{
    std::lock_guard<std::mutex> lock(m_AsyncWorkQueue->lock);
    return !m_AsyncWorkQueue->items.empty() || m_TrackedCount.load() != 0;
}

QueltSynchronizationContext* QueltSynchronizationContext::GetCurrent() { return t_Current.get(); }

void QueltSynchronizationContext::SetCurrent(std::shared_ptr<QueltSynchronizationContext> context)
{
    t_Current = std::move(context);
}

void QueltSynchronizationContext::InitializeSynchronizationContext()
{
    SetCurrent(std::make_shared<QueltSynchronizationContext>(std::this_thread::get_id()));
}

void QueltSynchronizationContext::ExecuteTasks()
{
    if (QueltSynchronizationContext* context = GetCurrent())
        context->Exec();
}

bool QueltSynchronizationContext::ExecutePendingTasks(int64_t millisecondsTimeout)
{
    QueltSynchronizationContext* context = GetCurrent();
    if (context == nullptr)
        return true;
    const auto start = std::chrono::steady_clock::now();
    while (context->HasPendingTasks()) {
        const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start).count();
        if (elapsed > millisecondsTimeout)
            break;
        context->Exec();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return !context->HasPendingTasks();
}

} // namespace QueltEngine
