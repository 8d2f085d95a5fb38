#include "Game/Assets/HttpEngine.h"

#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <thread>

#include <curl/curl.h>
#include <mbedtls/sha256.h>

namespace game {
namespace {

std::string Hex(const unsigned char* bytes, size_t n)
{
    static const char* digits = "0123456789abcdef";
    std::string out;
    for (size_t i = 0; i < n; ++i)
    {
        out.push_back(digits[bytes[i] >> 4]);
        out.push_back(digits[bytes[i] & 15]);
    }
    return out;
}

struct Active {
    std::shared_ptr<HttpTransfer> transfer;
    CURL* easy = nullptr;
    curl_slist* headers = nullptr;
    FILE* file = nullptr;
    std::string tempPath;
    mbedtls_sha256_context sha;
    bool overflow = false;
    int64_t maxMemoryBody = 0;
    bool hashing = false; // only when a digest is to be checked
    char errorBuffer[CURL_ERROR_SIZE] = {};
};

size_t OnWrite(char* data, size_t size, size_t count, void* user)
{
    Active& active = *static_cast<Active*>(user);
    const size_t n = size * count;
    HttpTransfer& t = *active.transfer;
    long status = 0;
    curl_easy_getinfo(active.easy, CURLINFO_RESPONSE_CODE, &status);
    if (active.file != nullptr && status >= 200 && status <= 299)
    {
        if (std::fwrite(data, 1, n, active.file) != n)
            return 0;
        if (active.hashing)
            mbedtls_sha256_update_ret(&active.sha, reinterpret_cast<const unsigned char*>(data), n);
    }
    else
    {
        // Error bodies stay in memory (bounded) and never reach the file.
        if (t.data.size() + n > static_cast<size_t>(active.maxMemoryBody))
        {
            active.overflow = true;
            return 0;
        }
        t.data.append(data, n);
    }
    t.receivedBytes.fetch_add(n);
    return n;
}

int OnProgress(void* user, curl_off_t total, curl_off_t, curl_off_t, curl_off_t)
{
    Active& active = *static_cast<Active*>(user);
    if (total > 0)
        active.transfer->totalBytes.store(total);
    return active.transfer->aborted.load() ? 1 : 0;
}

} // namespace

namespace {
std::mutex& DefaultsLock()
{
    static std::mutex lock;
    return lock;
}
HttpDefaults& DefaultsSlot()
{
    static HttpDefaults defaults;
    return defaults;
}
} // namespace

HttpDefaults HttpDefaults::Snapshot()
{
    std::lock_guard<std::mutex> lock(DefaultsLock());
    return DefaultsSlot();
}

void HttpDefaults::Update(const std::function<void(HttpDefaults&)>& change)
{
    std::lock_guard<std::mutex> lock(DefaultsLock());
    change(DefaultsSlot());
}

void HttpTransfer::Wait()
{
    std::unique_lock<std::mutex> lock(mutex);
    finished.wait(lock, [this] { return done.load(); });
}

struct HttpEngine::Impl {
    CURLM* multi = nullptr;
    std::thread thread;
    std::mutex mutex;
    std::deque<std::shared_ptr<HttpTransfer>> incoming;
    std::map<CURL*, std::unique_ptr<Active>> active;
    bool stopping = false;
    long perHost = 0;

    void Start(const std::shared_ptr<HttpTransfer>& t)
    {
        auto a = std::make_unique<Active>();
        a->transfer = t;
        a->easy = curl_easy_init();
        mbedtls_sha256_init(&a->sha);
        mbedtls_sha256_starts_ret(&a->sha, 0);
        a->hashing = !t->expectedSha256.empty();
        const HttpDefaults defaults = HttpDefaults::Snapshot();
        a->maxMemoryBody = defaults.maxMemoryBody;
        if (defaults.maxConnectionsPerHost != perHost)
        {
            perHost = defaults.maxConnectionsPerHost;
            curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, perHost);
        }
        CURL* e = a->easy;
        curl_easy_setopt(e, CURLOPT_URL, t->url.c_str());
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->method.c_str());
        if (t->method == "HEAD")
            curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
        if (t->sendBody)
        {
            curl_easy_setopt(e, CURLOPT_POSTFIELDS, t->body.data());
            curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(t->body.size()));
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, t->method.c_str());
        }
        for (const std::string& h : t->headers)
            a->headers = curl_slist_append(a->headers, h.c_str());
        if (!defaults.expectContinue)
            a->headers = curl_slist_append(a->headers, "Expect:");
        curl_easy_setopt(e, CURLOPT_HTTPHEADER, a->headers);
        curl_easy_setopt(e, CURLOPT_TCP_NODELAY, defaults.noDelay ? 1L : 0L);
        if (!defaults.useProxy)
            curl_easy_setopt(e, CURLOPT_PROXY, "");
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        if (!defaults.caFile.empty())
            curl_easy_setopt(e, CURLOPT_CAINFO, defaults.caFile.c_str());
        curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // Redirects are followed, never to another scheme than the web's.
        curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl_easy_setopt(e, CURLOPT_MAXREDIRS, 8L);
        curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        if (t->timeoutMs > 0)
            curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, t->timeoutMs);
        if (defaults.stallSeconds > 0)
        {
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_LIMIT, 1L);
            curl_easy_setopt(e, CURLOPT_LOW_SPEED_TIME, static_cast<long>(defaults.stallSeconds));
        }
        curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, OnWrite);
        curl_easy_setopt(e, CURLOPT_WRITEDATA, a.get());
        curl_easy_setopt(e, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(e, CURLOPT_XFERINFOFUNCTION, OnProgress);
        curl_easy_setopt(e, CURLOPT_XFERINFODATA, a.get());
        curl_easy_setopt(e, CURLOPT_ERRORBUFFER, a->errorBuffer);
        curl_easy_setopt(e, CURLOPT_PRIVATE, a.get());
        if (!t->filePath.empty())
        {
            a->tempPath = t->filePath + ".part";
            std::error_code ec;
            std::filesystem::create_directories(std::filesystem::path(t->filePath).parent_path(), ec);
            a->file = std::fopen(a->tempPath.c_str(), "wb");
            if (a->file == nullptr)
            {
                Finish(*a, CURLE_WRITE_ERROR);
                return;
            }
        }
        CURL* key = a->easy;
        active.emplace(key, std::move(a));
        curl_multi_add_handle(multi, key);
    }

    void Finish(Active& a, CURLcode code)
    {
        HttpTransfer& t = *a.transfer;
        curl_easy_getinfo(a.easy, CURLINFO_RESPONSE_CODE, &t.status);
        char* type = nullptr;
        if (curl_easy_getinfo(a.easy, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
            t.contentType = type;
        if (code != CURLE_OK)
        {
            t.networkError = true;
            if (a.overflow)
                t.error = "answer too large";
            else if (code == CURLE_ABORTED_BY_CALLBACK || t.aborted.load())
                t.error = "Request aborted";
            else if (code == CURLE_OPERATION_TIMEDOUT)
                t.error = "Request timeout";
            else
                t.error = a.errorBuffer[0] ? a.errorBuffer : curl_easy_strerror(code);
        }
        else if (t.status >= 400)
            t.error = "HTTP/1.1 " + std::to_string(t.status);
        if (a.file != nullptr)
        {
            const bool written = std::fclose(a.file) == 0;
            a.file = nullptr;
            // Only a successful answer becomes the file.
            if (t.error.empty() && (t.status < 200 || t.status > 299))
            {
                t.networkError = true;
                t.error = "unexpected answer " + std::to_string(t.status);
            }
            bool keep = t.error.empty() && written;
            if (keep)
            {
                const uint64_t got = t.receivedBytes.load();
                const int64_t announced = t.totalBytes.load();
                if ((announced >= 0 && got != static_cast<uint64_t>(announced)) ||
                    (t.expectedSize >= 0 && got != static_cast<uint64_t>(t.expectedSize)))
                {
                    t.networkError = true;
                    t.error = "size mismatch: got " + std::to_string(got) + " bytes";
                    keep = false;
                }
            }
            if (keep && !t.expectedSha256.empty())
            {
                unsigned char digest[32];
                mbedtls_sha256_finish_ret(&a.sha, digest);
                if (Hex(digest, 32) != t.expectedSha256)
                {
                    t.networkError = true;
                    t.error = "checksum mismatch";
                    keep = false;
                }
            }
            std::error_code ec;
            if (keep)
            {
                std::filesystem::rename(a.tempPath, t.filePath, ec);
                if (ec)
                {
                    t.networkError = true;
                    t.error = "cannot store the file: " + ec.message();
                    std::filesystem::remove(a.tempPath, ec);
                }
            }
            else
                std::filesystem::remove(a.tempPath, ec);
        }
        else if (!t.filePath.empty() && t.error.empty())
            t.error = "cannot write the file";
        mbedtls_sha256_free(&a.sha);
        if (a.headers != nullptr)
            curl_slist_free_all(a.headers);
        curl_easy_cleanup(a.easy);
        a.easy = nullptr;
        auto onDone = std::move(t.onDone);
        {
            std::lock_guard<std::mutex> lock(t.mutex);
            t.done.store(true);
        }
        t.finished.notify_all();
        if (onDone)
            onDone(t);
    }

    void Loop()
    {
        for (;;)
        {
            std::deque<std::shared_ptr<HttpTransfer>> starting;
            {
                std::lock_guard<std::mutex> lock(mutex);
                if (stopping)
                    break;
                starting.swap(incoming);
            }
            for (auto& t : starting)
                Start(t);
            int running = 0;
            curl_multi_perform(multi, &running);
            int left = 0;
            while (CURLMsg* msg = curl_multi_info_read(multi, &left))
            {
                if (msg->msg != CURLMSG_DONE)
                    continue;
                CURL* easy = msg->easy_handle;
                const CURLcode code = msg->data.result;
                curl_multi_remove_handle(multi, easy);
                auto found = active.find(easy);
                if (found == active.end())
                    continue;
                std::unique_ptr<Active> a = std::move(found->second);
                active.erase(found);
                Finish(*a, code);
            }
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
        }
        for (auto& [easy, a] : active)
        {
            curl_multi_remove_handle(multi, easy);
            a->transfer->aborted.store(true);
            Finish(*a, CURLE_ABORTED_BY_CALLBACK);
        }
        active.clear();
        for (auto& t : incoming)
        {
            t->networkError = true;
            t->error = "Request aborted";
            std::lock_guard<std::mutex> lock(t->mutex);
            t->done.store(true);
            t->finished.notify_all();
        }
    }
};

HttpEngine& HttpEngine::Instance()
{
    static HttpEngine engine;
    return engine;
}

HttpEngine::HttpEngine() : impl_(std::make_unique<Impl>())
{
    curl_global_init(CURL_GLOBAL_DEFAULT);
    impl_->multi = curl_multi_init();
    curl_multi_setopt(impl_->multi, CURLMOPT_MAXCONNECTS, 64L);
    impl_->thread = std::thread([this] { impl_->Loop(); });
}

HttpEngine::~HttpEngine()
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    curl_multi_wakeup(impl_->multi);
    if (impl_->thread.joinable())
        impl_->thread.join();
    curl_multi_cleanup(impl_->multi);
}

void HttpEngine::Submit(const std::shared_ptr<HttpTransfer>& transfer)
{
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->incoming.push_back(transfer);
    }
    curl_multi_wakeup(impl_->multi);
}

void HttpEngine::Run(const std::shared_ptr<HttpTransfer>& transfer)
{
    Submit(transfer);
    transfer->Wait();
}

std::string Sha256Hex(const std::string& bytes)
{
    unsigned char digest[32];
    mbedtls_sha256_ret(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest, 0);
    return Hex(digest, 32);
}

std::string UrlForLog(const std::string& url)
{
    const size_t cut = url.find_first_of("?#");
    std::string shown = cut == std::string::npos ? url : url.substr(0, cut);
    // Drop credentials of the authority part.
    const size_t scheme = shown.find("://");
    if (scheme != std::string::npos)
    {
        const size_t hostStart = scheme + 3;
        const size_t at = shown.find('@', hostStart);
        const size_t slash = shown.find('/', hostStart);
        if (at != std::string::npos && (slash == std::string::npos || at < slash))
            shown.erase(hostStart, at + 1 - hostStart);
    }
    return shown;
}

} // namespace game
