#include "Game/Assets/WebRequest.h"

#include <fstream>
#include <sstream>

#include "Game/Assets/AssetPaths.h"

namespace game {

QueltWebRequest::QueltWebRequest(std::string url, std::string method) : url_(std::move(url)), method_(std::move(method))
{
}

std::unique_ptr<QueltWebRequest> QueltWebRequest::Get(const std::string& url)
{
    auto request = std::make_unique<QueltWebRequest>(url, "GET");
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    return request;
}

void QueltWebRequest::set_timeout(int32_t seconds)
{
    if (transfer_)
        throw std::logic_error("the request has been sent");
    timeoutSeconds_ = seconds < 0 ? 0 : seconds;
}

void QueltWebRequest::set_downloadHandler(std::shared_ptr<DownloadHandler> handler)
{
    if (transfer_)
        throw std::logic_error("the request has been sent");
    handler_ = std::move(handler);
}

void QueltWebRequest::SendWebRequest()
{
    if (transfer_)
        return;
    auto transfer = std::make_shared<HttpTransfer>();
    transfer->url = url_;
    transfer->method = method_;
    transfer->timeoutMs = static_cast<long>(timeoutSeconds_) * 1000L;
    if (auto* file = dynamic_cast<DownloadHandlerFile*>(handler_.get()))
    {
        transfer->filePath = file->path();
        transfer->expectedSize = file->expectedSize;
        transfer->expectedSha256 = file->expectedSha256;
    }
    transfer_ = transfer;
    HttpEngine::Instance().Submit(transfer);
}

void QueltWebRequest::Collect() const
{
    if (collected_ || !isDone())
        return;
    auto* self = const_cast<QueltWebRequest*>(this);
    self->collected_ = true;
    if (handler_ && !dynamic_cast<DownloadHandlerFile*>(handler_.get()) && !transfer_->Failed())
        handler_->data_ = std::move(transfer_->data);
}

void QueltWebRequest::Abort()
{
    if (transfer_ && !transfer_->done.load())
        transfer_->Abort();
}

void QueltWebRequest::Dispose()
{
    Abort();
    Collect();
}

WWW::WWW(const std::string& url)
{
    const std::string prefix = AssetPaths::kFileUrlPrefix;
    if (url.rfind(prefix, 0) == 0)
    {
        local_ = true;
        std::ifstream in(url.substr(prefix.size()), std::ios::binary);
        if (!in)
            localError_ = "Cannot read " + url;
        else
        {
            std::ostringstream out;
            out << in.rdbuf();
            localBytes_ = out.str();
        }
        return;
    }
    transfer_ = std::make_shared<HttpTransfer>();
    transfer_->url = url;
    HttpEngine::Instance().Submit(transfer_);
}

bool WWW::isDone() const
{
    return local_ || (transfer_ && transfer_->done.load());
}

float WWW::progress() const
{
    if (isDone())
        return 1.0f;
    if (!transfer_)
        return 0.0f;
    const int64_t total = transfer_->totalBytes.load();
    if (total <= 0)
        return 0.0f;
    const double part = double(transfer_->receivedBytes.load()) / double(total);
    return part >= 1.0 ? 1.0f : float(part);
}

std::string WWW::error() const
{
    if (local_)
        return localError_;
    return isDone() && transfer_->Failed() ? transfer_->error : std::string();
}

const std::string& WWW::bytes() const
{
    if (local_)
        return localBytes_;
    return isDone() && !transfer_->Failed() ? transfer_->data : empty_;
}

void WWW::Dispose()
{
    if (transfer_ && !transfer_->done.load())
        transfer_->Abort();
}

} // namespace game
