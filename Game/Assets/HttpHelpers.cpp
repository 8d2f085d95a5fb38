#include "Game/Assets/HttpHelpers.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <unistd.h>
#include <fstream>

#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/WebRequest.h"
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
    transfer->onDone = [callback](HttpTransfer& t) { HttpHelper(callback).OnResponse(t); };
    HttpEngine::Instance().Submit(transfer);
}

void HttpHelper::OnResponse(HttpTransfer& transfer)
{
    if (transfer.Failed())
    {
        GameLog::Error("HttpHelper: no answer from " + UrlForLog(transfer.url) + ": " + transfer.error);
        return;
    }
    OnText(WithoutBom(transfer.data));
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
    // The client's events, delivered on the main thread.
    routine_ = CoroutineHost::Instance().Start([this, transfer, last = uint64_t(0)]() mutable {
        const uint64_t received = transfer->receivedBytes.load();
        if (received != last)
        {
            last = received;
            OnProgressChanged(static_cast<int64_t>(received), transfer->totalBytes.load());
        }
        if (!transfer->done.load())
            return true;
        routine_ = 0;
        OnFileCompleted(transfer->Failed() ? &transfer->error : nullptr);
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

void FileDownloader::OnProgressChanged(int64_t received, int64_t total)
{
    ReportProgress(received, total);
}

void FileDownloader::OnFileCompleted(const std::string* error)
{
    if (error != nullptr)
    {
        const std::string copy = *error; // Complete drops the client that holds it
        Complete(&copy);
    }
    else
        Complete(nullptr);
}

void FileDownloader::OnDataCompleted(const std::string* error, const std::string* data)
{
    if (error == nullptr && data == nullptr)
    {
        const std::string unreadable = "the downloaded data could not be read";
        return WriteThenComplete(&unreadable, {});
    }
    WriteThenComplete(error, data ? *data : std::string());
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

namespace {

// Sends the request, waits on the coroutine host and hands it to `done`; the
// request is disposed when the routine ends or is stopped.
void Run(std::shared_ptr<QueltWebRequest> request, std::function<void(QueltWebRequest&)> done)
{
    request->SendWebRequest();
    CoroutineHost::Instance().Start([request, done]() {
        if (!request->isDone())
            return true;
        done(*request);
        request->Dispose();
        return false;
    });
}

bool Failed(const QueltWebRequest& request)
{
    return request.isNetworkError() || request.isHttpError();
}

} // namespace

void WebLoader::GetText(const std::string& url, std::function<void(const std::string&)> callback)
{
    Run(QueltWebRequest::Get(url), [callback](QueltWebRequest& r) {
        if (r.error().empty() && callback)
            callback(r.downloadHandler()->text());
    });
}

void WebLoader::DownloadFile(const std::string& url, const std::string& path, std::function<void()> callback)
{
    auto request = std::make_shared<QueltWebRequest>(url, "GET");
    auto file = std::make_shared<DownloadHandlerFile>(path);
    file->set_removeFileOnAbort(true);
    request->set_downloadHandler(file);
    Run(request, [callback](QueltWebRequest&) {
        if (callback)
            callback();
    });
}

void WebLoader::GetTexture(const std::string& url, std::function<void(const EngineAssetPtr&)> callback)
{
    auto request = std::make_shared<QueltWebRequest>(url);
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    Run(request, [callback](QueltWebRequest& r) {
        EngineAssetPtr texture;
        if (!Failed(r))
        {
            texture = std::make_shared<EngineAsset>();
            texture->name = UrlForLog(r.GetUrl());
            texture->className = "Texture2D";
            texture->bytes = r.downloadHandler()->data();
        }
        if (callback)
            callback(texture);
    });
}

void WebLoader::GetAssetBundle(const std::string& url, std::function<void(const EngineBundlePtr&)> callback)
{
    // The bundle handler's body goes to a temporary file the bundle backend reads.
    static std::atomic<uint64_t> counter{0};
    const std::string temp = (std::filesystem::temp_directory_path() /
                              ("quelt_webbundle_" + std::to_string(::getpid()) + "_" + std::to_string(++counter)))
                                 .string();
    auto request = std::make_shared<QueltWebRequest>(url);
    request->set_downloadHandler(std::make_shared<DownloadHandlerFile>(temp));
    Run(request, [callback, temp](QueltWebRequest& r) {
        EngineBundlePtr bundle;
        if (!Failed(r))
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
    Run(QueltWebRequest::Get(url), [callback](QueltWebRequest& r) {
        if (Failed(r) || !callback)
            return;
        auto clip = std::make_shared<EngineAsset>();
        clip->name = UrlForLog(r.GetUrl());
        clip->className = "AudioClip";
        clip->bytes = r.downloadHandler()->data();
        callback(clip);
    });
}

} // namespace game
