#pragma once
// Downloads of single bundle files from the download server into the
// downloaded folder: one transfer per file whatever the number of requesters,
// two worker pools (foreground and background priority), slow feeding of
// pre-downloads, and callbacks from a per-frame pump on the main thread.
#include <array>
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "Game/Assets/WebRequest.h"

namespace game {

// The error object of a failed transfer.
struct DownloadError {
    std::string message;
    bool notFound = false; // the server has no such file (HTTP 404 or 410)
};
using DownloadErrorPtr = std::shared_ptr<const DownloadError>;

struct DownloadRequest {
    std::string name;
    uint64_t downloadedBytes = 0;
    std::function<void(const DownloadErrorPtr&, uint64_t)> onFinished;
    int32_t attempts = 0;
    DownloadErrorPtr error;
    // What the file must be before it replaces the destination: its size
    // (-1 unknown) and, where the deployment publishes it, its SHA-256.
    int64_t expectedSize = -1;
    std::string sha256;
};
using DownloadRequestPtr = std::shared_ptr<DownloadRequest>;

struct DownloadSettings {
    static constexpr int foregroundPoolSize = 4;
    static constexpr int backgroundPoolSize = 1;
    // Sets the HTTP client's process-wide defaults: no expect-100-continue,
    // no Nagle, 512 connections per host, direct connections.
    static void Apply();
};

class DownloadTask {
public:
    // Seconds; the engine's time-out unit (5000 until the server URL is set).
    static inline int32_t timeoutSeconds = 5000;

    explicit DownloadTask(bool isForeground) : isForeground(isForeground) {}

    const bool isForeground;
    bool isIdle = true;

    void Start(const std::string& url, const std::string& path, const DownloadRequestPtr& request);
    // Aborts a running transfer (its request is not handed back).
    void Stop();

    // Bytes received so far by the running transfer.
    uint64_t ReceivedBytes() const { return request_ ? request_->downloadedBytes() : 0; }

private:
    // The transfer routine: true while the request runs.
    bool Run(const DownloadRequestPtr& request);
    void LogFailure(const DownloadError& error) const;

    std::string url_;
    std::string path_;
    std::unique_ptr<QueltWebRequest> request_;
    uint64_t routine_ = 0;
};

class DownloadQueue {
public:
    static constexpr const char* kSeparator = "/";

    // The queue, created (with its workers and its per-frame pump on the
    // coroutine host) on first use.
    static DownloadQueue& Instance();
    // Drops the queue (workers aborted, pump removed); tests and shutdown.
    static void Destroy();

    static inline bool foregroundBusy = false;
    static inline bool pausePreDownloads = false;

    void Enqueue(const DownloadRequestPtr& request, bool background);
    bool IsQueued(const std::string& name) const { return requestsByName.count(name) != 0; }
    bool PreDownload(const std::string& name);
    void EnqueueFinished(const DownloadRequestPtr& request) { finishedQueue.push_back(request); }
    void ResetWorkers();
    // The pump; the coroutine host runs it once per frame.
    void Update();

    std::map<std::string, std::vector<DownloadRequestPtr>> requestsByName;
    std::deque<DownloadRequestPtr> foregroundQueue;
    std::deque<DownloadRequestPtr> backgroundQueue;
    std::deque<DownloadRequestPtr> finishedQueue;
    std::deque<DownloadRequestPtr> preDownloadQueue;
    std::vector<std::unique_ptr<DownloadTask>> foregroundWorkers;
    std::vector<std::unique_ptr<DownloadTask>> backgroundWorkers;

    ~DownloadQueue();

private:
    DownloadQueue();
    void StartTransfer(DownloadTask& worker, const DownloadRequestPtr& request);
    uint64_t pump_ = 0;
};

} // namespace game
