#include "LoopbackServer.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <strings.h>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace testsupport {

std::string RecordedRequest::header(const std::string& name) const
{
    for (const auto& [k, v] : headers)
        if (strcasecmp(k.c_str(), name.c_str()) == 0)
            return v;
    return {};
}

struct LoopbackServer::Impl {
    std::unique_ptr<httplib::Server> server;
    std::thread thread;
    mutable std::mutex mutex;
    std::condition_variable stopCond;
    bool stopping = false;
    Handler handler;
    std::vector<RecordedRequest> requests;
};

std::string LoopbackServer::CertDir()
{
    const char* src = std::getenv("QUELT_SOURCE_DIR");
    return std::string(src ? src : ".") + "/tests/Platform/URLSession/certs";
}
std::string LoopbackServer::CAFile() { return CertDir() + "/ca.pem"; }
std::string LoopbackServer::OtherCAFile() { return CertDir() + "/other-ca.pem"; }

LoopbackServer::LoopbackServer(bool tls, Handler handler) : m_Impl(std::make_unique<Impl>()), m_Tls(tls)
{
    m_Impl->handler = std::move(handler);
    if (tls)
        m_Impl->server = std::make_unique<httplib::SSLServer>((CertDir() + "/server.pem").c_str(),
                                                              (CertDir() + "/server.key").c_str());
    else
        m_Impl->server = std::make_unique<httplib::Server>();
    if (!m_Impl->server->is_valid())
        return;
    Impl* impl = m_Impl.get();
    auto serve = [impl](const httplib::Request& req, httplib::Response& res) {
        RecordedRequest r;
        r.method = req.method;
        r.path = req.path;
        for (const auto& [k, v] : req.headers)
            r.headers.emplace(k, v);
        r.body = req.body;
        Handler h;
        {
            std::lock_guard<std::mutex> lock(impl->mutex);
            impl->requests.push_back(r);
            h = impl->handler;
        }
        CannedResponse answer = h ? h(r) : CannedResponse{};
        if (answer.delay.count() > 0) {
            std::unique_lock<std::mutex> lock(impl->mutex);
            impl->stopCond.wait_for(lock, std::min(answer.delay, std::chrono::milliseconds(10000)),
                                    [impl] { return impl->stopping; });
        }
        res.status = answer.status;
        res.set_content(answer.body, answer.contentType.c_str());
    };
    m_Impl->server->Post(".*", serve);
    m_Impl->server->Get(".*", serve);
    m_Impl->server->set_read_timeout(5, 0);
    m_Impl->server->set_write_timeout(5, 0);
    m_Port = m_Impl->server->bind_to_any_port("127.0.0.1");
    if (m_Port <= 0) {
        m_Port = 0;
        return;
    }
    m_Impl->thread = std::thread([impl] { impl->server->listen_after_bind(); });
    // The socket is bound and listening already; wait (bounded) until the
    // accept loop runs so the first request is served at once.
    for (int i = 0; i < 2000 && !m_Impl->server->is_running(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

LoopbackServer::~LoopbackServer() { stop(); }

void LoopbackServer::stop()
{
    if (!m_Impl)
        return;
    {
        std::lock_guard<std::mutex> lock(m_Impl->mutex);
        m_Impl->stopping = true;
    }
    m_Impl->stopCond.notify_all();
    if (m_Impl->server)
        m_Impl->server->stop();
    if (m_Impl->thread.joinable())
        m_Impl->thread.join();
}

std::string LoopbackServer::baseURL() const
{
    return std::string(m_Tls ? "https" : "http") + "://127.0.0.1:" + std::to_string(m_Port) + "/";
}

void LoopbackServer::setHandler(Handler handler)
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    m_Impl->handler = std::move(handler);
}

std::vector<RecordedRequest> LoopbackServer::requests() const
{
    std::lock_guard<std::mutex> lock(m_Impl->mutex);
    return m_Impl->requests;
}

} // namespace testsupport

namespace testsupport {

RawCaptureServer::RawCaptureServer(std::string answerBody) : m_Answer(std::move(answerBody))
{
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0)
        return;
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_Listen, 1) != 0 ||
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    m_Port = ntohs(addr.sin_port);
    m_Thread = std::thread([this] {
        std::string raw;
        pollfd pl{m_Listen, POLLIN, 0};
        if (::poll(&pl, 1, 5000) == 1) {
            int fd = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
            if (fd >= 0) {
                char buf[4096];
                std::size_t need = std::string::npos;
                for (;;) {
                    pollfd pc{fd, POLLIN, 0};
                    if (::poll(&pc, 1, 5000) != 1)
                        break;
                    ssize_t n = ::recv(fd, buf, sizeof buf, 0);
                    if (n <= 0)
                        break;
                    raw.append(buf, static_cast<std::size_t>(n));
                    auto head = raw.find("\r\n\r\n");
                    if (head != std::string::npos && need == std::string::npos) {
                        std::size_t body = 0;
                        auto cl = raw.find("Content-Length: ");
                        if (cl != std::string::npos && cl < head)
                            body = std::strtoul(raw.c_str() + cl + 16, nullptr, 10);
                        need = head + 4 + body;
                    }
                    if (need != std::string::npos && raw.size() >= need)
                        break;
                }
                std::string answer = "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
                                     std::to_string(m_Answer.size()) + "\r\nConnection: close\r\n\r\n" + m_Answer;
                ::send(fd, answer.data(), answer.size(), MSG_NOSIGNAL);
                ::close(fd);
            }
        }
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Raw = std::move(raw);
        m_Done = true;
        m_Cond.notify_all();
    });
}

RawCaptureServer::~RawCaptureServer()
{
    if (m_Thread.joinable())
        m_Thread.join();
    if (m_Listen >= 0)
        ::close(m_Listen);
}

std::string RawCaptureServer::rawRequest()
{
    std::unique_lock<std::mutex> lock(m_Mutex);
    m_Cond.wait_for(lock, std::chrono::seconds(10), [this] { return m_Done; });
    return m_Raw;
}

} // namespace testsupport
