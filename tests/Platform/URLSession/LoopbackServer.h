#pragma once
// A small HTTP or HTTPS server for tests, listening on 127.0.0.1 on a port
// the system picks. It records every request and answers with the test's
// handler. A handler may hold its answer back (to provoke client time-outs);
// every hold is bounded and ends when the server stops, so a test never hangs.
#include <chrono>
#include <condition_variable>
#include <thread>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace testsupport {

struct RecordedRequest {
    std::string method;
    std::string path;
    std::multimap<std::string, std::string> headers; // names as sent
    std::string body;
    std::string header(const std::string& name) const;
};

struct CannedResponse {
    int status = 200;
    std::string body;
    std::string contentType = "application/json";
    // Wait this long before answering (bounded by the server's stop).
    std::chrono::milliseconds delay{0};
};

class LoopbackServer {
public:
    using Handler = std::function<CannedResponse(const RecordedRequest&)>;

    // tls: serve HTTPS with the test certificate signed by the test CA.
    explicit LoopbackServer(bool tls, Handler handler = {});
    ~LoopbackServer();
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    bool ok() const { return m_Port > 0; }
    int port() const { return m_Port; }
    // "https://127.0.0.1:<port>/" (or http).
    std::string baseURL() const;
    void setHandler(Handler handler);
    std::vector<RecordedRequest> requests() const;
    void stop();

    // Paths of the test certificates.
    static std::string CertDir();
    static std::string CAFile();        // the test CA that signed the server certificate
    static std::string OtherCAFile();   // an unrelated CA

private:
    struct Impl;
    std::unique_ptr<Impl> m_Impl;
    int m_Port = 0;
    bool m_Tls;
};

// A plain-HTTP listener on 127.0.0.1 that takes one request, keeps its raw
// bytes (so tests can check the order of header lines as sent) and answers
// with a fixed body. Every wait is bounded; the listener stops by itself.
class RawCaptureServer {
public:
    explicit RawCaptureServer(std::string answerBody = "{}");
    ~RawCaptureServer();
    RawCaptureServer(const RawCaptureServer&) = delete;
    RawCaptureServer& operator=(const RawCaptureServer&) = delete;

    int port() const { return m_Port; }
    std::string baseURL() const { return "http://127.0.0.1:" + std::to_string(m_Port) + "/"; }
    // The request as received (head and body); waits at most a few seconds.
    std::string rawRequest();

private:
    int m_Listen = -1;
    int m_Port = 0;
    std::string m_Answer;
    std::string m_Raw;
    bool m_Done = false;
    std::mutex m_Mutex;
    std::condition_variable m_Cond;
    std::thread m_Thread;
};

} // namespace testsupport
