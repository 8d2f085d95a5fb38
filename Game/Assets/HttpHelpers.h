#pragma once
// Plain HTTP through the runtime client: HttpHelper (an asynchronous request
// whose answer text goes to a callback, and a blocking request with a UTF-8
// body), FileDownloader (one file at a time with progress and completion),
// FileWriter, and WebLoader (text, file, texture, bundle and audio fetches
// answered on the main thread).
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "Game/Assets/BundleBackend.h"
#include "Game/Assets/HttpEngine.h"
#include "Game/Core/Singleton.h"

namespace game {

struct TextPair {
    std::string first;
    std::string second;
    TextPair() = default;
    TextPair(std::string a, std::string b) : first(std::move(a)), second(std::move(b)) {}
};

class HttpHelper {
public:
    static constexpr const char* MethodGet = "GET";
    static constexpr const char* MethodPost = "POST";
    static constexpr const char* MethodPut = "PUT";
    static constexpr const char* kContentType = "application/json; charset=utf-8";
    static constexpr long kSendTimeoutMs = 2000;
    static constexpr long kRequestTimeoutMs = 10000;

    explicit HttpHelper(std::function<void(const std::string&)> callback) : callback_(std::move(callback)) {}

    // Starts the request and returns; the answer text reaches the callback
    // on the client's worker thread. Failures (no answer, an error status,
    // a time-out) are logged and never call back.
    void Send(const std::string& url, const std::string& method);
    // Blocks up to 10 s: the answer text, or "" with the error's message.
    static std::string Request(const std::string& url, const std::string& body, const std::string& method,
                               std::string& error);

    // The completion of Send (worker thread): the answer text, or a log line.
    void OnResponse(HttpTransfer& transfer);
    void OnText(const std::string& text);

private:
    std::function<void(const std::string&)> callback_;
};

// The web client with one time-out for every request and direct connections.
struct TimeoutClient {
    explicit TimeoutClient(int32_t timeoutMs_) : timeoutMs(timeoutMs_) {}
    int32_t timeoutMs;
    std::shared_ptr<HttpTransfer> transfer;
};

class FileWriter {
public:
    // Creates (or truncates) the file and writes the bytes; errors are logged.
    static void WriteAll(const std::string& path, const std::string& bytes);
};

class FileDownloader {
public:
    using Completion = std::function<void(const std::string* error)>; // null error: success
    using ProgressCallback = std::function<void(int64_t received, int64_t total)>;
    static constexpr int32_t kTimeoutMs = 30000;

    ~FileDownloader() { Cancel(); }
    bool IsIdle() const { return client_ == nullptr; }
    // A download already running is cancelled first.
    void Download(const std::string& url, const std::string& path, Completion completion, ProgressCallback progress);
    void Cancel();
    // The client's events: progress, file completion, and the data
    // completion of an in-memory download (never subscribed by Download).
    void OnProgressChanged(int64_t received, int64_t total);
    void OnFileCompleted(const std::string* error);
    void OnDataCompleted(const std::string* error, const std::string* data);
    void ReportProgress(int64_t received, int64_t total);
    void Complete(const std::string* error);
    void WriteThenComplete(const std::string* error, const std::string& data);

private:
    std::string url_;
    std::string path_;
    Completion completion_;
    ProgressCallback progress_;
    std::unique_ptr<TimeoutClient> client_;
    uint64_t routine_ = 0;
};

class WebLoader : public Singleton<WebLoader> {
public:
    void GetText(const std::string& url, std::function<void(const std::string&)> callback);
    void DownloadFile(const std::string& url, const std::string& path, std::function<void()> callback);
    // The texture's encoded image as the engine object (null on failure).
    void GetTexture(const std::string& url, std::function<void(const EngineAssetPtr&)> callback);
    void GetAssetBundle(const std::string& url, std::function<void(const EngineBundlePtr&)> callback);
    void GetAudioClip(const std::string& url, int32_t audioType, std::function<void(const EngineAssetPtr&)> callback);
};

} // namespace game
