#include "Runtime/File/AsyncReadManagerThreaded.h"

#include <atomic>

namespace
{
std::atomic<AsyncReadManagerThreaded*> g_Manager{ nullptr };

// Reads one range completely; true when every byte arrived.
bool ReadRange(File* file, uint64_t offset, void* buffer, uint64_t size)
{
    return file->Read(offset, buffer, size_t(size)) == size;
}
} // namespace

AsyncReadManagerThreaded::AsyncReadManagerThreaded()
    : m_Pending(kMemFile), m_WorkerCache(kMemFile), m_SyncCache(kMemFile)
{
    m_Pending.reserve(16);
    m_Thread.SetName("Loading.AsyncRead");
    m_Thread.Run(&WorkerEntry, this, 0, -1);
}

AsyncReadManagerThreaded::~AsyncReadManagerThreaded()
{
    Shutdown();
}

void AsyncReadManagerThreaded::Create()
{
    if (g_Manager.load() == nullptr)
        g_Manager.store(QUELT_NEW(AsyncReadManagerThreaded, kMemFile)());
}

void AsyncReadManagerThreaded::Destroy()
{
    AsyncReadManagerThreaded* manager = g_Manager.exchange(nullptr);
    QUELT_DELETE(manager, kMemFile);
}

AsyncReadManagerThreaded* AsyncReadManagerThreaded::Get()
{
    return g_Manager.load();
}

void AsyncReadManagerThreaded::Shutdown()
{
    if (m_Thread.IsRunning())
    {
        std::atomic_thread_fence(std::memory_order_seq_cst);
        m_Thread.SignalQuit();
        m_Wake.Signal();
        m_Thread.WaitForExit(true);
    }
    // Requests that arrived after the worker's last pass are not dropped
    // silently: they report failure, so their owners stop waiting.
    dynamic_array<AsyncReadRequest*> leftover(kMemFile);
    {
        Mutex::AutoLock lock(m_PendingMutex);
        leftover.swap(m_Pending);
    }
    for (AsyncReadRequest* request : leftover)
        Report(request, kAsyncReadFailed);
    {
        Mutex::AutoLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseAll();
    }
    {
        Mutex::AutoLock lock(m_SyncCacheMutex);
        m_SyncCache.CloseAll();
    }
}

void AsyncReadManagerThreaded::Request(AsyncReadRequest* request)
{
    if (!m_Thread.IsRunning())
    {
        // The worker could not be started (already logged): read on the
        // caller's thread rather than leave the request waiting forever.
        request->status.store(kAsyncReadInProgress, std::memory_order_release);
        Process(request);
        return;
    }
    {
        Mutex::AutoLock lock(m_PendingMutex);
        request->status.store(kAsyncReadInProgress, std::memory_order_release);
        m_Pending.push_back(request);
    }
    m_Wake.Signal();
}

void AsyncReadManagerThreaded::Report(AsyncReadRequest* request, int32_t status)
{
    if (request->callback)
        request->callback(request, status);
    else
        request->status.store(status, std::memory_order_release);
}

void AsyncReadManagerThreaded::SyncRequest(AsyncReadRequest* request)
{
    int32_t status = kAsyncReadFailed;
    {
        Mutex::AutoLock lock(m_SyncCacheMutex);
        if (File* file = m_SyncCache.OpenFile(request->path))
            status = ReadRange(file, request->offset, request->buffer, request->size) ? kAsyncReadComplete : kAsyncReadFailed;
    }
    Report(request, status);
}

void AsyncReadManagerThreaded::CloseCachedFile(const core::string& path)
{
    {
        Mutex::AutoLock lock(m_WorkerCacheMutex);
        m_WorkerCache.CloseFile(path);
    }
    {
        Mutex::AutoLock lock(m_SyncCacheMutex);
        m_SyncCache.CloseFile(path);
    }
}

void* AsyncReadManagerThreaded::WorkerEntry(void* self)
{
    static_cast<AsyncReadManagerThreaded*>(self)->WorkerLoop();
    return nullptr;
}

void AsyncReadManagerThreaded::Process(AsyncReadRequest* request)
{
    int32_t status = kAsyncReadFailed;
    if (request->cancelled.load(std::memory_order_acquire) == 0)
    {
        Mutex::AutoLock lock(m_WorkerCacheMutex);
        if (File* file = m_WorkerCache.OpenFile(request->path))
        {
            bool complete = true;
            if (request->commandCount != 0)
            {
                for (uint32_t i = 0; i < request->commandCount && complete; ++i)
                {
                    const AsyncReadCommand& c = request->commands[i];
                    complete = ReadRange(file, c.offset, c.buffer, c.size);
                }
            }
            else
                complete = ReadRange(file, request->offset, request->buffer, request->size);
            status = complete ? kAsyncReadComplete : kAsyncReadFailed;
        }
    }
    Report(request, status);
}

void AsyncReadManagerThreaded::WorkerLoop()
{
    dynamic_array<AsyncReadRequest*> high(kMemFile);
    dynamic_array<AsyncReadRequest*> normal(kMemFile);
    high.reserve(16);
    normal.reserve(16);
    while (!m_Thread.IsQuitSignaled())
    {
        m_Wake.WaitForSignal(-1);
        for (;;)
        {
            {
                Mutex::AutoLock lock(m_PendingMutex);
                for (AsyncReadRequest* r : m_Pending)
                    (r->highPriority ? high : normal).push_back(r);
                m_Pending.clear();
            }
            if (high.empty() && normal.empty())
                break;
            dynamic_array<AsyncReadRequest*>& list = high.empty() ? normal : high;
            AsyncReadRequest* request = list[0];
            Process(request);
            list.erase(list.begin());
        }
    }
}
