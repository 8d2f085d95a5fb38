#include "Runtime/AssetBundles/DownloadHandler.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "Platform/URLSession/NSURLSession.h"
#include "Runtime/Jobs/BackgroundJobQueue.h"

float ComputeDownloadProgress(bool done, uint64_t size, uint64_t capacity)
{
    if (done)
        return 1.0f;
    if (capacity > 0)
        return std::min(1.0f, float(double(size) / double(capacity)));
    return 0.0f;
}

DownloadHandler::~DownloadHandler() { m_ManagedPeer.Release(); }

void DownloadHandler::SetScriptingObject(ScriptingObjectPtr peer)
{
    m_ManagedPeer.Release();
    if (peer != nullptr)
    {
        m_ManagedPeer.AcquireWeak(peer);
        OnManagedPeerAttached();
    }
}

struct WebDownloadAccess
{
    struct Completion
    {
        std::shared_ptr<WebDownload> download;
        DownloadHandler* handler;
    };

    static void CompleteOnMain(void* data)
    {
        auto* completion = static_cast<Completion*>(data);
        completion->handler->OnCompleteContent();
        Finish(*completion->download, *completion->handler);
        delete completion;
    }

    static void Finish(WebDownload& download, DownloadHandler& handler)
    {
        if (int code = handler.GetErrorCode())
            download.m_Error.store(code);
        download.m_Done.store(true, std::memory_order_release);
    }

    static void Deliver(const std::shared_ptr<WebDownload>& download, DownloadHandler& handler, const WebDownload::Options& options,
                        const std::optional<std::string>& body, const std::shared_ptr<platform::NSHTTPURLResponse>& response, bool failed)
    {
        if (response)
        {
            download->m_ResponseCode.store(response->statusCode);
            handler.OnReceiveHeaders(response->headers);
            for (const auto& header : response->headers)
                if (strcasecmp(header.first.c_str(), "Content-Length") == 0)
                    handler.OnContentLength(std::strtoull(header.second.c_str(), nullptr, 10));
        }
        handler.OnStartReceiving();
        if (failed)
            download->m_Error.store(-1);
        const std::string& bytes = body ? *body : std::string();
        for (size_t at = 0; at < bytes.size() && !failed;)
        {
            const size_t piece = std::min(options.chunkSize, bytes.size() - at);
            const uint32_t taken = handler.OnReceiveData(bytes.data() + at, uint32_t(piece));
            at += piece;
            if (options.afterChunk)
                options.afterChunk(at);
            if (taken < piece)
                break;
        }
        handler.OnPreCompletion();
        if (handler.CompleteOnMainThread())
        {
            if (GetBackgroundJobQueue() == nullptr)
                InitializeJobSystem();
            GetBackgroundJobQueue()->ScheduleMainThreadJob(&CompleteOnMain, new Completion{download, &handler});
            return;
        }
        handler.OnCompleteContent();
        Finish(*download, handler);
    }
};

std::shared_ptr<WebDownload> WebDownload::Start(const std::string& url, DownloadHandler& handler, Options options)
{
    std::shared_ptr<WebDownload> download(new WebDownload());
    platform::NSMutableURLRequest request(url);
    DownloadHandler* target = &handler;
    auto task = platform::NSURLSession::sharedSession().dataTaskWithRequest(
        request, [download, target, options](std::optional<std::string> data, std::shared_ptr<platform::NSHTTPURLResponse> response,
                                             platform::NSErrorPtr error) {
            WebDownloadAccess::Deliver(download, *target, options, data, response, error != nullptr);
        });
    task->resume();
    return download;
}
