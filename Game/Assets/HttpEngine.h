#pragma once
// The runtime HTTP client of the asset pipeline, over libcurl's multi
// interface on one worker thread: every transfer of the process shares its
// connections. A transfer streams its body into memory or into a file,
// reports progress through atomics, can be aborted, ends on a total time-out
// and on a stall limit (no byte for that long), and keeps TLS peer and host
// verification on. A file body is written beside its destination and becomes
// the destination only after a complete, successful answer whose size (and,
// when given, SHA-256) matches.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace game {

// Process-wide defaults of new transfers (DownloadSettings.Apply sets the
// connection ones).
struct HttpDefaults {
    bool expectContinue = true;   // false empties the Expect: header
    bool noDelay = false;         // TCP_NODELAY
    long maxConnectionsPerHost = 0; // 0: libcurl's default
    bool useProxy = true;         // false: direct connections only
    int stallSeconds = 30;        // a transfer receiving nothing this long fails
    std::string caFile;           // trust anchors instead of the system's (tests)
    int64_t maxMemoryBody = 256ll << 20;

    // A copy of the defaults in effect; Update changes them under a lock.
    static HttpDefaults Snapshot();
    static void Update(const std::function<void(HttpDefaults&)>& change);
};

class HttpTransfer {
public:
    std::string url;
    std::string method = "GET";
    std::string body;
    std::vector<std::string> headers; // "Name: value"
    bool sendBody = false;            // send body (with its length, also 0)
    long timeoutMs = 0;               // 0: none
    // File sink: the body goes to filePath only on success.
    std::string filePath;
    int64_t expectedSize = -1;        // -1: unknown
    std::string expectedSha256;       // lower-case hex; empty: not checked

    // Progress, readable from any thread while the transfer runs.
    std::atomic<uint64_t> receivedBytes{0};
    std::atomic<int64_t> totalBytes{-1};
    std::atomic<bool> done{false};

    // Results, valid once done.
    bool networkError = false;  // failed below HTTP (or integrity check)
    long status = 0;
    std::string error;          // empty on success
    std::string data;           // memory sink
    std::string contentType;

    bool Failed() const { return networkError || status >= 400; }
    bool HttpError() const { return !networkError && status >= 400; }

    void Abort() { aborted.store(true); }
    // Blocks until done.
    void Wait();

    // Internal state of the engine.
    std::atomic<bool> aborted{false};
    std::mutex mutex;
    std::condition_variable finished;
    std::function<void(HttpTransfer&)> onDone; // runs on the engine thread
};

class HttpEngine {
public:
    static HttpEngine& Instance();
    // Starts the transfer; it completes on the engine's thread.
    void Submit(const std::shared_ptr<HttpTransfer>& transfer);
    // Submits and waits.
    void Run(const std::shared_ptr<HttpTransfer>& transfer);
    ~HttpEngine();

private:
    HttpEngine();
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// Lower-case hex SHA-256 of the bytes.
std::string Sha256Hex(const std::string& bytes);
// The URL without its query and fragment (what may go to the log).
std::string UrlForLog(const std::string& url);

} // namespace game
