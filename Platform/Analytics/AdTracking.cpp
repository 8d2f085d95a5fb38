#include "Platform/Analytics/AdTracking.h"

#include "Platform/RunLoop/DispatchQueue.h"

namespace platform {

AdTracking& AdTracking::shared()
{
    static AdTracking t;
    return t;
}

void AdTracking::script(Status status, std::string identifier)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Status = status;
    m_Identifier = std::move(identifier);
}

void AdTracking::requestTrackingAuthorization(std::function<void(Status)> handler)
{
    Status s;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        ++m_Requests;
        s = m_Status;
    }
    if (handler)
        DispatchQueue::Global().Async([handler = std::move(handler), s] { handler(s); });
}

std::string AdTracking::advertisingIdentifier() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Status == Status::Authorized ? m_Identifier : "00000000-0000-0000-0000-000000000000";
}

int AdTracking::requestCount() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Requests;
}

} // namespace platform
