#include "Platform/URLSession/NSURLSession.h"

#include "Platform/RunLoop/Clock.h"
#include "Platform/RunLoop/DispatchQueue.h"

#include <curl/curl.h>

#include <cctype>
#include <cmath>
#include <strings.h>

namespace platform {

struct SessionCore {
    NSURLSessionConfiguration configuration;
    std::unique_ptr<DispatchQueue> queue;
    std::atomic<std::uint64_t> nextId{1};
};

namespace {

void GlobalInit()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

long ErrorCodeFor(CURLcode rc)
{
    switch (rc) {
    case CURLE_OPERATION_TIMEDOUT:
        return NSURLErrorTimedOut;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return NSURLErrorCannotFindHost;
    case CURLE_COULDNT_CONNECT:
        return NSURLErrorCannotConnectToHost;
    case CURLE_URL_MALFORMAT:
        return NSURLErrorBadURL;
    case CURLE_UNSUPPORTED_PROTOCOL:
        return NSURLErrorUnsupportedURL;
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        return NSURLErrorServerCertificateUntrusted;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
        return NSURLErrorSecureConnectionFailed;
    case CURLE_GOT_NOTHING:
    case CURLE_RECV_ERROR:
    case CURLE_SEND_ERROR:
    case CURLE_PARTIAL_FILE:
        return NSURLErrorNetworkConnectionLost;
    default:
        return NSURLErrorUnknown;
    }
}

struct Transfer {
    NSURLSessionDataTask* task = nullptr;
    const std::atomic<bool>* cancelled = nullptr;
    std::string body;
    std::shared_ptr<NSHTTPURLResponse> response = std::make_shared<NSHTTPURLResponse>();
    double idleLimit = 60.0;
    double lastActivity = 0.0;
    curl_off_t lastBytes = -1;
    bool idleTimedOut = false;
};

size_t WriteBody(char* ptr, size_t size, size_t n, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    t->body.append(ptr, size * n);
    return size * n;
}

size_t WriteHeader(char* ptr, size_t size, size_t n, void* user)
{
    auto* t = static_cast<Transfer*>(user);
    std::string line(ptr, size * n);
    if (line.rfind("HTTP/", 0) == 0) {
        t->response->headers.clear(); // a new status line (redirect, 100-continue)
        return size * n;
    }
    auto colon = line.find(':');
    if (colon != std::string::npos) {
        std::string name = line.substr(0, colon);
        std::string value = line.substr(colon + 1);
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.front())))
            value.erase(value.begin());
        while (!value.empty() && std::isspace(static_cast<unsigned char>(value.back())))
            value.pop_back();
        t->response->headers.emplace_back(std::move(name), std::move(value));
    }
    return size * n;
}

int Progress(void* user, curl_off_t dltotal, curl_off_t dlnow, curl_off_t ultotal, curl_off_t ulnow)
{
    auto* t = static_cast<Transfer*>(user);
    if (t->cancelled->load())
        return 1;
    double now = SystemClock::Instance().Now();
    curl_off_t bytes = dlnow + ulnow;
    if (bytes != t->lastBytes) {
        t->lastBytes = bytes;
        t->lastActivity = now;
    } else if (now - t->lastActivity > t->idleLimit) {
        t->idleTimedOut = true;
        return 1;
    }
    return 0;
}

} // namespace

void NSMutableURLRequest::setValue(const std::string& value, const std::string& field)
{
    for (auto& h : m_Headers)
        if (strcasecmp(h.first.c_str(), field.c_str()) == 0) {
            h.second = value;
            return;
        }
    m_Headers.emplace_back(field, value);
}

std::optional<std::string> NSMutableURLRequest::valueForHTTPHeaderField(const std::string& field) const
{
    for (const auto& h : m_Headers)
        if (strcasecmp(h.first.c_str(), field.c_str()) == 0)
            return h.second;
    return std::nullopt;
}

NSURLSessionDataTask::NSURLSessionDataTask(std::shared_ptr<SessionCore> core, NSMutableURLRequest request,
                                           CompletionHandler handler, std::uint64_t id)
    : m_Core(core), m_Config(core->configuration), m_Request(std::move(request)), m_Handler(std::move(handler)), m_Id(id)
{
}

void NSURLSessionDataTask::resume()
{
    State expected = State::Suspended;
    if (!m_State.compare_exchange_strong(expected, State::Running))
        return;
    auto self = m_Self.lock();
    auto core = m_Core.lock();
    if (!core) {
        Complete(std::nullopt, nullptr,
                 NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown,
                                          {{NSLocalizedDescriptionKey, "the session is gone"}}));
        return;
    }
    core->queue->Async([self] { self->Run(); });
}

void NSURLSessionDataTask::cancel()
{
    m_Cancelled.store(true);
    State expected = State::Suspended;
    if (m_State.compare_exchange_strong(expected, State::Canceling)) {
        // Never started: complete from the session's queue, not inside cancel.
        auto self = m_Self.lock();
        auto core = m_Core.lock();
        if (!core)
            return;
        core->queue->Async([self] {
            self->Complete(std::nullopt, nullptr,
                           NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCancelled,
                                                    {{NSLocalizedDescriptionKey, "cancelled"}}));
        });
        return;
    }
    expected = State::Running;
    m_State.compare_exchange_strong(expected, State::Canceling);
}

void NSURLSessionDataTask::Complete(std::optional<std::string> data, std::shared_ptr<NSHTTPURLResponse> response,
                                    NSErrorPtr error)
{
    std::call_once(m_Done, [&] {
        m_State.store(State::Completed);
        if (m_Handler)
            m_Handler(std::move(data), std::move(response), std::move(error));
        m_Handler = nullptr;
    });
}

void NSURLSessionDataTask::Run()
{
    auto cancelledError = [] {
        return NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorCancelled, {{NSLocalizedDescriptionKey, "cancelled"}});
    };
    if (m_Cancelled.load()) {
        Complete(std::nullopt, nullptr, cancelledError());
        return;
    }
    GlobalInit();
    CURL* curl = curl_easy_init();
    if (!curl) {
        Complete(std::nullopt, nullptr,
                 NSError::errorWithDomain(NSURLErrorDomain, NSURLErrorUnknown,
                                          {{NSLocalizedDescriptionKey, "cannot start a transfer"}}));
        return;
    }
    Transfer t;
    t.task = this;
    t.cancelled = &m_Cancelled;
    t.idleLimit = m_Request.timeoutInterval() > 0 ? m_Request.timeoutInterval()
                                                   : m_Config.timeoutIntervalForRequest;
    t.lastActivity = SystemClock::Instance().Now();
    t.response->URL = m_Request.URL();
    char errbuf[CURL_ERROR_SIZE] = {0};

    curl_easy_setopt(curl, CURLOPT_URL, m_Request.URL().c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, 10L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_Config.trustedCAFile.empty())
        curl_easy_setopt(curl, CURLOPT_CAINFO, m_Config.trustedCAFile.c_str());
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errbuf);
    long connectMs = static_cast<long>(std::ceil(t.idleLimit * 1000.0));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, connectMs > 0 ? connectMs : 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt(curl, CURLOPT_HEADERFUNCTION, &WriteHeader);
    curl_easy_setopt(curl, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, &Progress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &t);

    const std::string& method = m_Request.HTTPMethod();
    if (method == "POST") {
        curl_easy_setopt(curl, CURLOPT_POST, 1L);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_Request.HTTPBody().data());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Request.HTTPBody().size()));
    } else if (method != "GET") {
        curl_easy_setopt(curl, CURLOPT_CUSTOMREQUEST, method.c_str());
        if (!m_Request.HTTPBody().empty()) {
            curl_easy_setopt(curl, CURLOPT_POSTFIELDS, m_Request.HTTPBody().data());
            curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(m_Request.HTTPBody().size()));
        }
    }
    struct curl_slist* headers = nullptr;
    for (const auto& h : m_Request.allHTTPHeaderFields()) {
        // Header values never carry line breaks onto the wire.
        std::string value = h.second;
        std::erase_if(value, [](char c) { return c == '\r' || c == '\n'; });
        std::string line = value.empty() ? h.first + ";" : h.first + ": " + value;
        headers = curl_slist_append(headers, line.c_str());
    }
    headers = curl_slist_append(headers, "Expect:");
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);

    CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    t.response->statusCode = status;
    char* effective = nullptr;
    if (curl_easy_getinfo(curl, CURLINFO_EFFECTIVE_URL, &effective) == CURLE_OK && effective)
        t.response->URL = effective;
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);

    if (rc == CURLE_OK) {
        Complete(std::move(t.body), t.response, nullptr);
        return;
    }
    if (m_Cancelled.load()) {
        Complete(std::nullopt, nullptr, cancelledError());
        return;
    }
    long code = t.idleTimedOut ? NSURLErrorTimedOut : ErrorCodeFor(rc);
    std::string text = t.idleTimedOut ? std::string("The request timed out.")
                                      : (errbuf[0] ? std::string(errbuf) : std::string(curl_easy_strerror(rc)));
    Complete(std::nullopt, nullptr, NSError::errorWithDomain(NSURLErrorDomain, code, {{NSLocalizedDescriptionKey, text}}));
}

NSURLSession::NSURLSession(const NSURLSessionConfiguration& configuration) : m_Core(std::make_shared<SessionCore>())
{
    // libcurl's global set-up (and OpenSSL's under it) runs on the thread that
    // makes the session, before any transfer thread exists: run from a
    // transfer thread it could still be running while the process exits.
    GlobalInit();
    m_Core->configuration = configuration;
    m_Core->queue = std::make_unique<DispatchQueue>("NSURLSession", std::max(1u, configuration.maximumConcurrentTasks));
}

NSURLSession::~NSURLSession()
{
    // Waits for transfers in flight (each is bounded by its time-out).
    if (m_Core && m_Core->queue)
        m_Core->queue->WaitIdle();
}

NSURLSession& NSURLSession::sharedSession()
{
    static NSURLSession session(NSURLSessionConfiguration::defaultSessionConfiguration());
    return session;
}

std::shared_ptr<NSURLSession> NSURLSession::sessionWithConfiguration(const NSURLSessionConfiguration& configuration)
{
    return std::make_shared<NSURLSession>(configuration);
}

const NSURLSessionConfiguration& NSURLSession::configuration() const { return m_Core->configuration; }

std::shared_ptr<NSURLSessionDataTask> NSURLSession::dataTaskWithRequest(const NSMutableURLRequest& request,
                                                                        NSURLSessionDataTask::CompletionHandler handler)
{
    std::shared_ptr<NSURLSessionDataTask> task(
        new NSURLSessionDataTask(m_Core, request, std::move(handler), m_Core->nextId.fetch_add(1)));
    task->m_Self = task;
    return task;
}

} // namespace platform
