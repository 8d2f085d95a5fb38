#pragma once
// URL sessions over libcurl. A data task runs on the session's background
// queue and calls its completion handler there (like a session without a
// delegate queue of the caller's); callers that need the main thread post
// from the handler. TLS peer and host verification are always on; a
// configuration may name the PEM file of trust anchors to use instead of the
// system's (tests point it at their own CA).
#include "Platform/Foundation/NSError.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace platform {

class DispatchQueue;

struct NSURLSessionConfiguration {
    static NSURLSessionConfiguration defaultSessionConfiguration() { return {}; }

    // Used when a request gives no time-out of its own: a request that
    // receives nothing for this long fails with NSURLErrorTimedOut.
    double timeoutIntervalForRequest = 60.0;
    // PEM file of the certificates to trust instead of the system's store.
    std::string trustedCAFile;
    // Worker threads running transfers.
    unsigned maximumConcurrentTasks = 4;
};

class NSMutableURLRequest {
public:
    explicit NSMutableURLRequest(std::string url = {}) : m_URL(std::move(url)) {}

    const std::string& URL() const { return m_URL; }
    void setURL(std::string url) { m_URL = std::move(url); }
    const std::string& HTTPMethod() const { return m_Method; }
    void setHTTPMethod(std::string method) { m_Method = std::move(method); }
    // Seconds without any data before the request fails; 0 takes the session's.
    double timeoutInterval() const { return m_Timeout; }
    void setTimeoutInterval(double seconds) { m_Timeout = seconds; }
    const std::string& HTTPBody() const { return m_Body; }
    void setHTTPBody(std::string body) { m_Body = std::move(body); }

    // Sets a header: replaces the value of a field already set (keeping its
    // place), else appends it. Fields are sent in the order they were first set.
    void setValue(const std::string& value, const std::string& field);
    std::optional<std::string> valueForHTTPHeaderField(const std::string& field) const;
    const std::vector<std::pair<std::string, std::string>>& allHTTPHeaderFields() const { return m_Headers; }

private:
    std::string m_URL;
    std::string m_Method = "GET";
    double m_Timeout = 0.0;
    std::string m_Body;
    std::vector<std::pair<std::string, std::string>> m_Headers;
};

struct NSHTTPURLResponse {
    std::string URL;
    long statusCode = 0;
    std::vector<std::pair<std::string, std::string>> headers;
};

class NSURLSessionDataTask {
public:
    enum class State { Suspended, Running, Canceling, Completed };
    using CompletionHandler = std::function<void(std::optional<std::string> data,
                                                 std::shared_ptr<NSHTTPURLResponse> response, NSErrorPtr error)>;

    // Starts the transfer (once).
    void resume();
    // Stops it; the completion handler gets NSURLErrorCancelled (-999), from
    // the session's queue, also when the task was never resumed.
    void cancel();
    State state() const { return m_State.load(); }
    std::uint64_t taskIdentifier() const { return m_Id; }
    const NSMutableURLRequest& originalRequest() const { return m_Request; }

private:
    friend class NSURLSession;
    NSURLSessionDataTask(std::shared_ptr<struct SessionCore> core, NSMutableURLRequest request,
                         CompletionHandler handler, std::uint64_t id);
    void Run();
    void Complete(std::optional<std::string> data, std::shared_ptr<NSHTTPURLResponse> response, NSErrorPtr error);

    std::weak_ptr<struct SessionCore> m_Core; // the session owns the queue; tasks never keep it alive
    NSURLSessionConfiguration m_Config;
    NSMutableURLRequest m_Request;
    CompletionHandler m_Handler;
    std::uint64_t m_Id;
    std::atomic<State> m_State{State::Suspended};
    std::atomic<bool> m_Cancelled{false};
    std::once_flag m_Done;
    std::weak_ptr<NSURLSessionDataTask> m_Self;
};

class NSURLSession {
public:
    // The shared session (default configuration), made on first use.
    static NSURLSession& sharedSession();
    static std::shared_ptr<NSURLSession> sessionWithConfiguration(const NSURLSessionConfiguration& configuration);

    explicit NSURLSession(const NSURLSessionConfiguration& configuration);
    ~NSURLSession();

    const NSURLSessionConfiguration& configuration() const;
    std::shared_ptr<NSURLSessionDataTask> dataTaskWithRequest(const NSMutableURLRequest& request,
                                                              NSURLSessionDataTask::CompletionHandler handler);

private:
    std::shared_ptr<struct SessionCore> m_Core;
};

} // namespace platform
