#pragma once
// A cpp-httplib server on 127.0.0.1 at an ephemeral port for the launch
// service, the web reports, the order service and the server list.
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace boottest {

class LocalServer {
public:
    LocalServer()
    {
        // One request per connection, so stopping never waits on an idle
        // kept-alive connection.
        server.set_keep_alive_max_count(1);
        port = server.bind_to_any_port("127.0.0.1");
        thread = std::thread([this] { server.listen_after_bind(); });
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~LocalServer()
    {
        server.stop();
        thread.join();
    }
    std::string Url(const std::string& path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }
    void Record(const httplib::Request& request)
    {
        std::lock_guard<std::mutex> lock(mutex);
        requests.push_back(request.path + (request.params.empty() ? "" : "?") + Query(request) + " " + request.body);
        ++count;
    }
    std::vector<std::string> Requests()
    {
        std::lock_guard<std::mutex> lock(mutex);
        return requests;
    }
    static std::string Query(const httplib::Request& request)
    {
        std::string out;
        for (const auto& [k, v] : request.params)
            out += (out.empty() ? "" : "&") + k + "=" + v;
        return out;
    }

    httplib::Server server;
    int port = 0;
    std::thread thread;
    std::mutex mutex;
    std::vector<std::string> requests;
    std::atomic<int> count{0};
};

} // namespace boottest
