#include "Platform/Analytics/AnalyticsKit.h"

namespace platform {

AnalyticsKit& AnalyticsKit::shared()
{
    static AnalyticsKit kit;
    return kit;
}

void AnalyticsKit::initWithAppkey(const std::string& appKey, const std::string& channel)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Started = true;
    m_AppKey = appKey;
    m_Channel = channel;
}

void AnalyticsKit::event(const std::string& eventId, const std::map<std::string, std::string>& attributes)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Events.push_back({eventId, attributes});
}

bool AnalyticsKit::started() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Started;
}

std::string AnalyticsKit::appKey() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_AppKey;
}

std::string AnalyticsKit::channel() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Channel;
}

std::vector<AnalyticsKit::Event> AnalyticsKit::events() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Events;
}

void AnalyticsKit::reset()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Started = false;
    m_AppKey.clear();
    m_Channel.clear();
    m_Events.clear();
}

} // namespace platform
