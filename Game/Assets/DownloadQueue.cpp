#include "Game/Assets/DownloadQueue.h"

#include <filesystem>

#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/Nrbf.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {

std::unique_ptr<DownloadQueue>& QueueSlot()
{
    // The host outlives the slot: a queue still alive at exit removes its
    // pump from a host that still exists.
    static CoroutineHost& host = CoroutineHost::Instance();
    (void)host;
    static std::unique_ptr<DownloadQueue> queue;
    return queue;
}

} // namespace

void DownloadSettings::Apply()
{
    HttpDefaults::Update([](HttpDefaults& d) {
        d.expectContinue = false;
        d.noDelay = true;
        d.maxConnectionsPerHost = 512;
        d.useProxy = false;
    });
}

void DownloadTask::Start(const std::string& url, const std::string& path, const DownloadRequestPtr& request)
{
    url_ = url;
    path_ = path;
    isIdle = false;
    request_ = std::make_unique<QueltWebRequest>(url, "GET");
    request_->set_timeout(timeoutSeconds);
    auto file = std::make_shared<DownloadHandlerFile>(path);
    file->set_removeFileOnAbort(true);
    file->expectedSize = request->expectedSize;
    file->expectedSha256 = request->sha256;
    request_->set_downloadHandler(file);
    request_->SendWebRequest();
    routine_ = CoroutineHost::Instance().Start([this, request]() { return Run(request); });
}

bool DownloadTask::Run(const DownloadRequestPtr& request)
{
    if (!request_->isDone())
        return true;
    DownloadErrorPtr error;
    if (request_->isHttpError() || request_->isNetworkError())
    {
        auto e = std::make_shared<DownloadError>();
        e->message = request_->error();
        e->notFound = request_->isHttpError() && (request_->responseCode() == 404 || request_->responseCode() == 410);
        error = e;
    }
    request->error = error;
    request->attempts += 1;
    // A failed transfer stored nothing, whatever it received.
    request->downloadedBytes = error ? 0 : request_->downloadedBytes();
    if (QueueSlot())
        QueueSlot()->EnqueueFinished(request);
    isIdle = true;
    routine_ = 0;
    if (error)
        LogFailure(*error);
    request_.reset();
    return false;
}

void DownloadTask::Stop()
{
    request_.reset(); // disposing aborts the transfer
    if (routine_ != 0)
        CoroutineHost::Instance().Stop(routine_);
    routine_ = 0;
    isIdle = true;
}

void DownloadTask::LogFailure(const DownloadError& error) const
{
    GameLog::Error("Download failed: " + UrlForLog(url_) + " - " + error.message);
}

DownloadQueue& DownloadQueue::Instance()
{
    if (!QueueSlot())
        QueueSlot().reset(new DownloadQueue());
    return *QueueSlot();
}

void DownloadQueue::Destroy()
{
    QueueSlot().reset();
    foregroundBusy = false;
    pausePreDownloads = false;
}

DownloadQueue::DownloadQueue()
{
    for (int i = 0; i < DownloadSettings::foregroundPoolSize; ++i)
        foregroundWorkers.push_back(std::make_unique<DownloadTask>(true));
    for (int i = 0; i < DownloadSettings::backgroundPoolSize; ++i)
        backgroundWorkers.push_back(std::make_unique<DownloadTask>(false));
    DownloadSettings::Apply();
    pump_ = CoroutineHost::Instance().AddUpdate([this] { Update(); });
}

DownloadQueue::~DownloadQueue()
{
    CoroutineHost::Instance().RemoveUpdate(pump_);
    for (auto& w : foregroundWorkers)
        w->Stop();
    for (auto& w : backgroundWorkers)
        w->Stop();
}

void DownloadQueue::Enqueue(const DownloadRequestPtr& request, bool background)
{
    if (!request)
        return;
    auto found = requestsByName.find(request->name);
    if (found != requestsByName.end())
    {
        found->second.push_back(request);
        return;
    }
    requestsByName[request->name].push_back(request);
    (background ? backgroundQueue : foregroundQueue).push_back(request);
}

bool DownloadQueue::PreDownload(const std::string& name)
{
    std::error_code ec;
    if (IsQueued(name) || std::filesystem::exists(AssetPaths::downloadFolder + name, ec))
        return true;
    auto request = std::make_shared<DownloadRequest>();
    request->name = name;
    std::weak_ptr<DownloadRequest> weak = request;
    request->onFinished = [weak](const DownloadErrorPtr& error, uint64_t) {
        auto self = weak.lock();
        if (error && self && self->attempts <= 4 && QueueSlot())
            QueueSlot()->preDownloadQueue.push_back(self);
    };
    preDownloadQueue.push_back(request);
    return false;
}

void DownloadQueue::ResetWorkers()
{
    for (auto& w : foregroundWorkers)
        w->isIdle = true;
    for (auto& w : backgroundWorkers)
        w->isIdle = true;
}

void DownloadQueue::StartTransfer(DownloadTask& worker, const DownloadRequestPtr& request)
{
    if (!IsSafeRelativeName(request->name))
    {
        // A name that would leave the downloaded folder never reaches the disk.
        GameLog::Error("Download refused: bad file name " + request->name.substr(0, 128));
        auto error = std::make_shared<DownloadError>();
        error->message = "bad file name";
        request->error = error;
        request->attempts += 1;
        request->downloadedBytes = 0;
        EnqueueFinished(request);
        return;
    }
    const std::string url = AssetPaths::serverUrl + AssetPaths::platformFolder + kSeparator + request->name;
    worker.Start(url, AssetPaths::downloadFolder + request->name, request);
}

void DownloadQueue::Update()
{
    while (!finishedQueue.empty())
    {
        DownloadRequestPtr request = finishedQueue.front();
        finishedQueue.pop_front();
        if (!request)
        {
            GameLog::Error("DownloadQueue: an empty entry among the finished downloads");
            continue;
        }
        auto found = requestsByName.find(request->name);
        if (found != requestsByName.end())
        {
            std::vector<DownloadRequestPtr> joined = std::move(found->second);
            requestsByName.erase(found);
            for (auto it = joined.rbegin(); it != joined.rend(); ++it)
            {
                // Every joined requester gets the transfer's outcome.
                (*it)->error = request->error;
                (*it)->downloadedBytes = request->downloadedBytes;
                if (*it != request)
                    (*it)->attempts += 1;
                if ((*it)->onFinished)
                    (*it)->onFinished((*it)->error, (*it)->downloadedBytes);
            }
        }
        if (foregroundQueue.empty())
            foregroundBusy = false;
    }
    if (finishedQueue.empty() && !preDownloadQueue.empty() && !pausePreDownloads)
    {
        DownloadRequestPtr request = preDownloadQueue.front();
        preDownloadQueue.pop_front();
        Enqueue(request, true);
    }
    if (!foregroundQueue.empty())
        for (auto& worker : foregroundWorkers)
            if (worker->isIdle)
            {
                foregroundBusy = true;
                DownloadRequestPtr request = foregroundQueue.front();
                foregroundQueue.pop_front();
                StartTransfer(*worker, request);
                break;
            }
    if (!foregroundBusy && !backgroundQueue.empty())
        for (auto& worker : backgroundWorkers)
            if (worker->isIdle)
            {
                DownloadRequestPtr request = backgroundQueue.front();
                backgroundQueue.pop_front();
                StartTransfer(*worker, request);
                break;
            }
}

} // namespace game
