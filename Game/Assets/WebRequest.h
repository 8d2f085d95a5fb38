#pragma once
// The engine web requests the pipeline uses, over the shared libcurl client:
// a request with a download handler (buffer or file), its asynchronous send
// that a routine polls, its error kinds, and the legacy download object (also
// for file:// URLs). Time-outs are in seconds, as the engine counts them.
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "Game/Assets/HttpEngine.h"

namespace game {

class DownloadHandler {
public:
    virtual ~DownloadHandler() = default;
    // The received bytes (empty for a file handler) and the same as text.
    const std::string& data() const { return data_; }
    const std::string& text() const { return data_; }

protected:
    friend class QueltWebRequest;
    std::string data_;
};

class DownloadHandlerBuffer : public DownloadHandler {
public:
    static std::shared_ptr<DownloadHandlerBuffer> Create() { return std::make_shared<DownloadHandlerBuffer>(); }
};

// Streams the body into the file (creating its folder). The file is written
// only from a complete, successful answer of the expected size and digest;
// an aborted or failed transfer leaves no file.
class DownloadHandlerFile : public DownloadHandler {
public:
    explicit DownloadHandlerFile(std::string path) : path_(std::move(path)) {}
    void set_removeFileOnAbort(bool remove) { removeFileOnAbort_ = remove; }
    const std::string& path() const { return path_; }
    int64_t expectedSize = -1;
    std::string expectedSha256;

private:
    std::string path_;
    bool removeFileOnAbort_ = false;
};

class QueltWebRequest {
public:
    QueltWebRequest(std::string url, std::string method);
    explicit QueltWebRequest(std::string url) : QueltWebRequest(std::move(url), "GET") {}
    // A GET request with a buffer handler.
    static std::unique_ptr<QueltWebRequest> Get(const std::string& url);
    // Disposing aborts a request still running.
    ~QueltWebRequest() { Dispose(); }
    QueltWebRequest(const QueltWebRequest&) = delete;
    QueltWebRequest& operator=(const QueltWebRequest&) = delete;

    // Only before sending (else std::logic_error); negative counts as 0.
    void set_timeout(int32_t seconds);
    void set_downloadHandler(std::shared_ptr<DownloadHandler> handler);
    DownloadHandler* downloadHandler() const
    {
        Collect();
        return handler_.get();
    }

    // Starts the request; a routine polls isDone.
    void SendWebRequest();
    bool isDone() const { return transfer_ && transfer_->done.load(); }
    bool isNetworkError() const { return isDone() && transfer_->networkError; }
    bool isHttpError() const { return isDone() && transfer_->HttpError(); }
    // Empty without an error.
    std::string error() const { return isDone() ? transfer_->error : std::string(); }
    long responseCode() const { return isDone() ? transfer_->status : 0; }
    uint64_t downloadedBytes() const { return transfer_ ? transfer_->receivedBytes.load() : 0; }
    int64_t announcedBytes() const { return transfer_ ? transfer_->totalBytes.load() : -1; }
    const std::string& GetUrl() const { return url_; }
    void Abort();
    void Dispose();

private:
    std::string url_;
    std::string method_;
    int32_t timeoutSeconds_ = 0;
    std::shared_ptr<DownloadHandler> handler_;
    std::shared_ptr<HttpTransfer> transfer_;
    bool collected_ = false;
    void Collect() const;
};

// The legacy download object: a GET of a URL (file:// reads a local file).
class WWW {
public:
    explicit WWW(const std::string& url);
    ~WWW() { Dispose(); }
    bool isDone() const;
    // Empty while running and on success, else the error text.
    std::string error() const;
    const std::string& bytes() const;
    const std::string& text() const { return bytes(); }
    // 0..1: received bytes over the announced length (1 once done, 0 while
    // the length is unknown).
    float progress() const;
    void Dispose();

private:
    std::shared_ptr<HttpTransfer> transfer_;
    bool local_ = false;
    std::string localError_;
    std::string localBytes_;
    mutable std::string empty_;
};

} // namespace game
