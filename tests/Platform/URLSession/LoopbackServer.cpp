#include "LoopbackServer.h"

#include <httplib.h>

#include <condition_variable>
#include <cstdlib>
#include <strings.h>
#include <thread>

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
