#include "Platform/Reachability/Reachability.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/RunLoop/NotificationCenter.h"

#include <atomic>
#include <vector>

namespace platform {

namespace {
std::atomic<NetworkStatus> g_Status{NetworkStatus::ReachableViaWiFi};
std::mutex g_MonitorsMutex;
std::vector<std::weak_ptr<Reachability>> g_Monitors;
} // namespace

Reachability::Reachability(std::string host, std::string notice) : m_Host(std::move(host)), m_Notice(std::move(notice)) {}

Reachability::~Reachability() = default;

std::shared_ptr<Reachability> Reachability::reachabilityWithHostName(std::string hostName, std::string noticeName)
{
    return std::shared_ptr<Reachability>(new Reachability(std::move(hostName), std::move(noticeName)));
}

bool Reachability::startNotifier()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Notifying)
            return true;
        m_Notifying = true;
    }
    {
        std::lock_guard<std::mutex> lock(g_MonitorsMutex);
        std::erase_if(g_Monitors, [](const auto& w) { return w.expired(); });
        g_Monitors.push_back(weak_from_this());
    }
    PostReport();
    return true;
}

void Reachability::stopNotifier()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Notifying = false;
}

bool Reachability::isNotifying() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Notifying;
}

NetworkStatus Reachability::currentReachabilityStatus() const { return g_Status.load(); }

void Reachability::PostReport()
{
    std::weak_ptr<Reachability> weak = weak_from_this();
    DispatchMainAsync([weak] {
        auto self = weak.lock();
        // A monitor that was stopped or dropped before its report ran says nothing.
        if (!self || !self->isNotifying())
            return;
        NotificationCenter::Default().Post(self->m_Notice, self.get());
    });
}

void Reachability::SetNetworkStatus(NetworkStatus status)
{
    g_Status.store(status);
    std::vector<std::shared_ptr<Reachability>> live;
    {
        std::lock_guard<std::mutex> lock(g_MonitorsMutex);
        std::erase_if(g_Monitors, [](const auto& w) { return w.expired(); });
        for (auto& w : g_Monitors)
            if (auto m = w.lock())
                live.push_back(m);
    }
    for (auto& m : live)
        if (m->isNotifying())
            m->PostReport();
}

NetworkStatus Reachability::ScriptedNetworkStatus() { return g_Status.load(); }

} // namespace platform
