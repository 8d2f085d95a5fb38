#include "Game/Assets/HttpHelpers.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "Game/Assets/CoroutineHost.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {

bool IsHttpUrl(const std::string& url)
{
    return url.rfind("http://", 0) == 0 || url.rfind("https://", 0) == 0;
}

std::string WithoutBom(std::string text)
{
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0)
        text.erase(0, 3);
    return text;
}

// Runs a transfer and hands it to `done` on the main thread.
void Fetch(const std::shared_ptr<HttpTransfer>& transfer, std::function<void(HttpTransfer&)> done)
{
    HttpEngine::Instance().Submit(transfer);
    CoroutineHost::Instance().Start([transfer, done]() {
        if (!transfer->done.load())
            return true;
        done(*transfer);
        return false;
    });
}

std::shared_ptr<HttpTransfer> Get(const std::string& url)
{
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->url = url;
    return transfer;
}

} // namespace

void HttpHelper::Send(const std::string& url, const std::string& method)
{
    GameLog::Error("HttpHelper: " + UrlForLog(url));
    if (!IsHttpUrl(url) || method.empty())
    {
        GameLog::Error(UrlForLog(url) + " | " + method);
        return;
    }
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->url = url;
    transfer->method = method;
    transfer->sendBody = true; // content length 0
    transfer->timeoutMs = kSendTimeoutMs;
    transfer->headers.push_back(std::string("Content-Type: ") + kContentType);
    auto callback = callback_;
    transfer->onDone = [callback, url](HttpTransfer& t) {
        if (t.Failed())
        {
            GameLog::Error("HttpHelper: no answer from " + UrlForLog(url) + ": " + t.error);
            return;
        }
        HttpHelper(callback).OnText(WithoutBom(t.data));
    };
    HttpEngine::Instance().Submit(transfer);
}

void HttpHelper::OnText(const std::string& text)
{
    // The answer may carry tokens: its size goes to the log, not its text.
    GameLog::Error("HttpHelper: answer of " + std::to_string(text.size()) + " bytes");
    if (callback_)
        callback_(text);
}

std::string HttpHelper::Request(const std::string& url, const std::string& body, const std::string& method,
                                std::string& error)
{
    error.clear();
    if (!IsHttpUrl(url))
    {
        error = "Invalid URI: " + UrlForLog(url);
        return {};
    }
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->url = url;
    transfer->method = method;
    transfer->body = body;
    transfer->sendBody = true;
    transfer->timeoutMs = kRequestTimeoutMs;
    transfer->headers.push_back(std::string("Content-Type: ") + kContentType);
    HttpEngine::Instance().Run(transfer);
    if (transfer->Failed())
    {
        error = transfer->error;
        return {};
    }
    return transfer->data;
}

void FileWriter::WriteAll(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out)
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        GameLog::Error("FileWriter: cannot write " + path + " - " + std::strerror(errno) + " - at WriteAll");
}

void FileDownloader::Download(const std::string& url, const std::string& path, Completion completion,
                              ProgressCallback progress)
{
    // A second download replaces the first: the first is cancelled, so its
    // transfer can no longer complete into these callbacks.
    Cancel();
    url_ = url;
    path_ = path;
    completion_ = std::move(completion);
    progress_ = std::move(progress);
    client_ = std::make_unique<TimeoutClient>(kTimeoutMs);
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->url = url;
    transfer->filePath = path;
    transfer->timeoutMs = client_->timeoutMs;
    client_->transfer = transfer;
    HttpEngine::Instance().Submit(transfer);
    routine_ = CoroutineHost::Instance().Start([this, transfer, last = uint64_t(0)]() mutable {
        const uint64_t received = transfer->receivedBytes.load();
        if (received != last)
        {
            last = received;
            ReportProgress(static_cast<int64_t>(received), transfer->totalBytes.load());
        }
        if (!transfer->done.load())
            return true;
        routine_ = 0;
        if (transfer->Failed())
        {
            const std::string error = transfer->error;
            Complete(&error);
        }
        else
            Complete(nullptr);
        return false;
    });
}

void FileDownloader::Cancel()
{
    if (!client_)
        return;
    if (client_->transfer)
        client_->transfer->Abort();
    if (routine_ != 0)
        CoroutineHost::Instance().Stop(routine_);
    routine_ = 0;
    client_.reset();
}

void FileDownloader::ReportProgress(int64_t received, int64_t total)
{
    if (progress_)
        progress_(received, total);
}

void FileDownloader::Complete(const std::string* error)
{
    Cancel();
    if (error != nullptr)
        GameLog::Error("FileDownloader: " + UrlForLog(url_) + " failed: " + *error);
    if (Completion completion = completion_)
        completion(error);
}

void FileDownloader::WriteThenComplete(const std::string* error, const std::string& data)
{
    if (error == nullptr)
        FileWriter::WriteAll(path_, data);
    Complete(error);
}

void WebLoader::GetText(const std::string& url, std::function<void(const std::string&)> callback)
{
    Fetch(Get(url), [callback](HttpTransfer& t) {
        if (!t.Failed() && callback)
            callback(t.data);
    });
}

void WebLoader::DownloadFile(const std::string& url, const std::string& path, std::function<void()> callback)
{
    auto transfer = Get(url);
    transfer->filePath = path;
    Fetch(transfer, [callback](HttpTransfer&) {
        if (callback)
            callback();
    });
}

void WebLoader::GetTexture(const std::string& url, std::function<void(const EngineAssetPtr&)> callback)
{
    Fetch(Get(url), [callback, url](HttpTransfer& t) {
        EngineAssetPtr texture;
        if (!t.Failed())
        {
            texture = std::make_shared<EngineAsset>();
            texture->name = UrlForLog(url);
            texture->className = "Texture2D";
            texture->bytes = std::move(t.data);
        }
        if (callback)
            callback(texture);
    });
}

void WebLoader::GetAssetBundle(const std::string& url, std::function<void(const EngineBundlePtr&)> callback)
{
    // The body goes to a temporary file the bundle backend reads.
    static std::atomic<uint64_t> counter{0};
    const std::string temp = (std::filesystem::temp_directory_path() /
                              ("quelt_webbundle_" + std::to_string(::getpid()) + "_" + std::to_string(++counter)))
                                 .string();
    auto transfer = Get(url);
    transfer->filePath = temp;
    Fetch(transfer, [callback, temp](HttpTransfer& t) {
        EngineBundlePtr bundle;
        if (!t.Failed())
            bundle = BundleBackend::Current().LoadFromFile(temp);
        std::error_code ec;
        std::filesystem::remove(temp, ec);
        if (callback)
            callback(bundle);
    });
}

void WebLoader::GetAudioClip(const std::string& url, int32_t audioType,
                             std::function<void(const EngineAssetPtr&)> callback)
{
    (void)audioType; // the bytes stay encoded; the player's decoder reads the type from them
    Fetch(Get(url), [callback, url](HttpTransfer& t) {
        if (t.Failed() || !callback)
            return;
        auto clip = std::make_shared<EngineAsset>();
        clip->name = UrlForLog(url);
        clip->className = "AudioClip";
        clip->bytes = std::move(t.data);
        callback(clip);
    });
}

} // namespace game
