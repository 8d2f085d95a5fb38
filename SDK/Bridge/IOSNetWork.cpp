#include "SDK/Bridge/IOSNetWork.h"

#include "Platform/Reachability/Reachability.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"

#include <utility>
#include <vector>

namespace {
std::mutex g_HostMutex;
std::string g_ProbeHost = "www.example.com";
} // namespace

IOSNetWork& IOSNetWork::Instance()
{
    static IOSNetWork* watcher = new IOSNetWork();
    return *watcher;
}

void IOSNetWork::setProbeHost(std::string host)
{
    std::lock_guard<std::mutex> lock(g_HostMutex);
    g_ProbeHost = std::move(host);
}

std::string IOSNetWork::probeHost()
{
    std::lock_guard<std::mutex> lock(g_HostMutex);
    return g_ProbeHost;
}

ZTAnswerBlock IOSNetWork::callback() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Callback;
}

void IOSNetWork::setCallback(ZTAnswerBlock block)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Callback = std::move(block);
}

void IOSNetWork::startNotifier(ZTAnswerBlock block)
{
    auto monitor = platform::Reachability::reachabilityWithHostName(probeHost(), kChangedNotification);
    std::shared_ptr<platform::Reachability> previous;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Callback = std::move(block);
        // One registration for the life of the watcher: a repeated start
        // must not answer one change once per earlier start.
        if (m_Observer == 0)
            m_Observer = platform::NotificationCenter::Default().AddObserver(
                kChangedNotification, nullptr, [this](const platform::Notification& n) { reachabilityChanged(n); });
        previous = std::exchange(m_Monitor, monitor);
    }
    if (previous)
        previous->stopNotifier();
    monitor->startNotifier();
}

void IOSNetWork::reachabilityChanged(const platform::Notification& notice)
{
    std::shared_ptr<platform::Reachability> monitor;
    ZTAnswerBlock block;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        monitor = m_Monitor;
        block = m_Callback;
    }
    if (!monitor || notice.object != monitor.get())
        return;
    std::string answer;
    switch (monitor->currentReachabilityStatus()) {
    case platform::NetworkStatus::NotReachable:
        answer = "0";
        ztbridge::ConsoleLog("没有网络连接");
        break;
    case platform::NetworkStatus::ReachableViaWiFi:
        answer = "2";
        ztbridge::ConsoleLog("使用本地网络");
        break;
    case platform::NetworkStatus::ReachableViaWWAN:
        answer = "1";
        ztbridge::ConsoleLog("使用移动网络");
        break;
    }
    if (block)
        block(answer);
}

void IOSNetWork::ResetForTesting()
{
    std::shared_ptr<platform::Reachability> monitor;
    platform::NotificationCenter::ObserverId observer;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        monitor = std::exchange(m_Monitor, nullptr);
        observer = std::exchange(m_Observer, 0);
        m_Callback = nullptr;
    }
    if (monitor)
        monitor->stopNotifier();
    if (observer)
        platform::NotificationCenter::Default().RemoveObserver(observer);
}

std::string DeviceGenarationXX::NameForMachine(const std::string& machine)
{
    static const std::vector<std::pair<const char*, std::vector<const char*>>> kTable = {
        {"iPhone 2G", {"iPhone1,1"}},
        {"iPhone 3G", {"iPhone1,2"}},
        {"iPhone 3GS", {"iPhone2,1"}},
        {"iPhone 4", {"iPhone3,1", "iPhone3,2", "iPhone3,3"}},
        {"iPhone 4S", {"iPhone4,1"}},
        {"iPhone 5", {"iPhone5,1", "iPhone5,2"}},
        {"iPhone 5c", {"iPhone5,3", "iPhone5,4"}},
        {"iPhone 5s", {"iPhone6,1", "iPhone6,2"}},
        {"iPhone 6 Plus", {"iPhone7,1"}},
        {"iPhone 6", {"iPhone7,2"}},
        {"iPhone 6s", {"iPhone8,1"}},
        {"iPhone 6s Plus", {"iPhone8,2"}},
        {"iPhone SE", {"iPhone8,4"}},
        {"iPhone 7", {"iPhone9,1", "iPhone9,3"}},
        {"iPhone 7 Plus", {"iPhone9,2", "iPhone9,4"}},
        {"iPhone 8", {"iPhone10,1", "iPhone10,4"}},
        {"iPhone 8 Plus", {"iPhone10,2", "iPhone10,5"}},
        {"iPhone X", {"iPhone10,3", "iPhone10,6"}},
        {"iPod Touch 1G", {"iPod1,1"}},
        {"iPod Touch 2G", {"iPod2,1"}},
        {"iPod Touch 3G", {"iPod3,1"}},
        {"iPod Touch 4G", {"iPod4,1"}},
        {"iPod Touch 5G", {"iPod5,1"}},
        {"iPad 1G", {"iPad1,1"}},
        {"iPad 2", {"iPad2,1", "iPad2,2", "iPad2,3", "iPad2,4"}},
        {"iPad Mini 1G", {"iPad2,5", "iPad2,6", "iPad2,7"}},
        {"iPad 3", {"iPad3,1", "iPad3,2", "iPad3,3"}},
        {"iPad 4", {"iPad3,4", "iPad3,5", "iPad3,6"}},
        {"iPad Air", {"iPad4,1", "iPad4,2", "iPad4,3"}},
        {"iPad Mini 2G", {"iPad4,4", "iPad4,5", "iPad4,6"}},
        {"iPad Mini 3", {"iPad4,7", "iPad4,8", "iPad4,9"}},
        {"iPad Mini 4", {"iPad5,1", "iPad5,2"}},
        {"iPad Air 2", {"iPad5,3", "iPad5,4"}},
        {"iPad Pro 9.7", {"iPad6,3", "iPad6,4"}},
        {"iPad Pro 12.9", {"iPad6,7", "iPad6,8"}},
        {"iPhone Simulator", {"i386", "x86_64"}},
    };
    for (const auto& [name, ids] : kTable)
        for (const char* id : ids)
            if (machine == id)
                return name;
    return machine;
}

std::string DeviceGenarationXX::iphoneType() { return NameForMachine(platform::UIDevice::currentDevice().machine()); }
