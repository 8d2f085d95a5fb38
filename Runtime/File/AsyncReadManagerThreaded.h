#pragma once
// Asynchronous file reads on one worker thread, "Loading.AsyncRead": queued
// requests are read through the worker's own open file cache, high-priority
// ones first, and each result is reported by callback (on the worker thread)
// or through the request's status, which pollers on other threads read.

#include <atomic>
#include <cstdint>

#include "Runtime/Core/Containers/String.h"
#include "Runtime/File/OpenFileCache.h"
#include "Runtime/Threads/Mutex.h"
#include "Runtime/Threads/Semaphore.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/dynamic_array.h"

enum AsyncReadStatus : int32_t
{
    kAsyncReadComplete = 0,
    kAsyncReadInProgress = 1,
    kAsyncReadFailed = 2,
};

struct AsyncReadCommand
{
    void* buffer;
    uint64_t offset;
    uint64_t size;
};

// Owned by the caller; the manager keeps a pointer while it is queued.
struct AsyncReadRequest
{
    typedef void (*CompletionCallback)(AsyncReadRequest* request, int32_t status);

    core::string path{ kMemFile };
    void* buffer = nullptr;
    uint64_t size = 0;
    uint64_t offset = 0;
    std::atomic<int32_t> status{ kAsyncReadComplete };
    std::atomic<int32_t> cancelled{ 0 };
    const AsyncReadCommand* commands = nullptr;
    uint32_t commandCount = 0;
    CompletionCallback callback = nullptr;
    void* userData = nullptr;
    bool highPriority = false;
};

class AsyncReadManagerThreaded
{
public:
    AsyncReadManagerThreaded();
    ~AsyncReadManagerThreaded();
    AsyncReadManagerThreaded(const AsyncReadManagerThreaded&) = delete;
    AsyncReadManagerThreaded& operator=(const AsyncReadManagerThreaded&) = delete;

    // The process-wide manager (engine start-up and shutdown).
    static void Create();
    static void Destroy();
    static AsyncReadManagerThreaded* Get();

    // Marks the request in progress and queues it.
    void Request(AsyncReadRequest* request);
    // Reads at once through the synchronous cache.
    void SyncRequest(AsyncReadRequest* request);
    // Closes the path in both caches (waits for a read in progress).
    void CloseCachedFile(const core::string& path);

    bool IsRunning() const { return m_Thread.IsRunning(); }

private:
    static void* WorkerEntry(void* self);
    void WorkerLoop();
    void Process(AsyncReadRequest* request);
    static void Report(AsyncReadRequest* request, int32_t status);
    void Shutdown();

    dynamic_array<AsyncReadRequest*> m_Pending;
    Mutex m_PendingMutex;
    Thread m_Thread;
    Semaphore m_Wake;
    OpenFileCache m_WorkerCache;
    Mutex m_WorkerCacheMutex;
    OpenFileCache m_SyncCache;
    Mutex m_SyncCacheMutex;
};
