#pragma once
// The least of the web-request side that the texture and bundle download
// handlers need: the handler base a web request feeds (in this order:
// headers, content length, start of receiving, data, pre-completion on the
// transport's thread, then completion on the main thread or the transport's),
// and one download driven through the platform's URL session. The full web
// request replaces the driver; the handler interface stays.
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/Allocator/MemoryManager.h"
#include "Runtime/Scripting/ScriptingApi.h"

// 1 when done; else size / capacity (at most 1) when capacity > 0; else 0.
float ComputeDownloadProgress(bool done, uint64_t size, uint64_t capacity);

// The web error "Received no data in response".
const int kWebErrorNoData = 19;

class DownloadHandler
{
public:
    explicit DownloadHandler(MemLabelIdentifier label = kMemWebRequest) : m_Label(label) {}
    DownloadHandler(const DownloadHandler&) = delete;
    DownloadHandler& operator=(const DownloadHandler&) = delete;
    virtual ~DownloadHandler();

    virtual void OnManagedPeerAttached() {}
    virtual void OnManagedPeerDetached() {}
    // The bytes taken; fewer than offered stops the transfer.
    virtual uint32_t OnReceiveData(const void* bytes, uint32_t count) = 0;
    virtual void OnContentLength(uint64_t) {}
    // Transport thread, after the last byte.
    virtual void OnPreCompletion() {}
    virtual void OnCompleteContent() { m_Done.store(true, std::memory_order_release); }
    virtual bool CompleteOnMainThread() { return false; }
    virtual const uint8_t* GetData() { return nullptr; }
    virtual uint64_t GetCapacity() { return 0; }
    virtual uint64_t GetDataLength() { return 0; }
    virtual float GetProgress() { return ComputeDownloadProgress(IsDone(), GetDataLength(), GetCapacity()); }
    virtual void OnStartReceiving() {}
    virtual void Abort() {}
    virtual void OnReceiveHeaders(const std::vector<std::pair<std::string, std::string>>&) {}
    virtual bool IsDone() { return m_Done.load(std::memory_order_acquire); }
    virtual int GetErrorCode() { return 0; }
    virtual bool IsBusy() { return false; }
    virtual float GetSpeedEstimate() { return 0.0f; }

    // The script object this handler belongs to (held weakly).
    void SetScriptingObject(ScriptingObjectPtr peer);
    ScriptingObjectPtr GetScriptingObject() const { return m_ManagedPeer.Resolve(); }
    uint64_t GetReceivedBytes() const { return m_ReceivedBytes.load(std::memory_order_relaxed); }
    MemLabelIdentifier GetMemoryLabel() const { return m_Label; }

protected:
    void AddReceivedBytes(uint64_t count) { m_ReceivedBytes.fetch_add(count, std::memory_order_relaxed); }

    ScriptingGCHandle m_ManagedPeer;
    std::atomic<bool> m_Done{false};
    std::atomic<uint64_t> m_ReceivedBytes{0};
    MemLabelIdentifier m_Label;
};

// One GET of a URL whose body is fed to a handler. The transfer runs on the
// URL session's thread; a handler that completes on the main thread has its
// completion queued as a main-thread job of the background job queue.
class WebDownload
{
public:
    struct Options
    {
        size_t chunkSize = 16384;
        // Transport thread, after each piece was fed (tests pause here).
        std::function<void(size_t fed)> afterChunk;
    };

    // The handler must outlive the download.
    static std::shared_ptr<WebDownload> Start(const std::string& url, DownloadHandler& handler, Options options);
    static std::shared_ptr<WebDownload> Start(const std::string& url, DownloadHandler& handler) { return Start(url, handler, Options()); }

    // True once the transfer ended and the handler completed (main-thread
    // completions need the main-thread job step to have run).
    bool IsDone() const { return m_Done.load(std::memory_order_acquire); }
    long GetResponseCode() const { return m_ResponseCode.load(); }
    // The handler's error code, else a transport failure as -1, else 0.
    int GetError() const { return m_Error.load(); }

private:
    friend struct WebDownloadAccess;
    std::atomic<bool> m_Done{false};
    std::atomic<long> m_ResponseCode{0};
    std::atomic<int> m_Error{0};
};
