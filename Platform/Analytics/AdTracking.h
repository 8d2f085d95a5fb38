#pragma once
// Stand-in of the advertising identifier and the tracking authorisation
// request. Tests script the answer; the answer is delivered on a background
// queue, as the platform may deliver it.
#include <functional>
#include <mutex>
#include <string>

namespace platform {

class AdTracking {
public:
    enum class Status { NotDetermined, Restricted, Denied, Authorized };

    static AdTracking& shared();

    // What the next requests answer (default: denied, all-zero identifier).
    void script(Status status, std::string identifier);
    // Asks for authorisation; the handler gets the status on the global queue.
    void requestTrackingAuthorization(std::function<void(Status)> handler);
    // The advertising identifier (all zeros unless authorised).
    std::string advertisingIdentifier() const;
    int requestCount() const;

private:
    mutable std::mutex m_Mutex;
    Status m_Status = Status::Denied;
    std::string m_Identifier = "00000000-0000-0000-0000-000000000000";
    int m_Requests = 0;
};

} // namespace platform
