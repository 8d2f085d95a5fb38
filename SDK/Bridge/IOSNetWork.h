#pragma once
// The network-state watcher behind GetNetWorkChanged, and the device's
// marketing name. The watcher answers "0" (no network), "1" (mobile data) or
// "2" (Wi-Fi or local network) at every change, through the answer block of
// the newest GetNetWorkChanged; its monitors post under a notice name of
// their own, so it never sees the channel layer's reachability notices.
#include "Platform/RunLoop/NotificationCenter.h"
#include "SDK/Bridge/ZTQueltBridgeManager.h"

#include <memory>
#include <mutex>
#include <string>

namespace platform {
class Reachability;
}

class IOSNetWork {
public:
    static constexpr const char* kChangedNotification = "kIOSNetWorkReachabilityChangedNotification";

    static IOSNetWork& Instance();

    // Keeps the block, watches the probe host with a new monitor (replacing
    // the previous one); the first answer comes with the monitor's first report.
    void startNotifier(ZTAnswerBlock block);
    void reachabilityChanged(const platform::Notification& notice);

    ZTAnswerBlock callback() const;
    void setCallback(ZTAnswerBlock block);

    // The probe host (a setting; a well-known public host name by default).
    static void setProbeHost(std::string host);
    static std::string probeHost();

    // Stops watching and forgets the block (tests).
    void ResetForTesting();

private:
    IOSNetWork() = default;
    mutable std::mutex m_Mutex;
    ZTAnswerBlock m_Callback;
    std::shared_ptr<platform::Reachability> m_Monitor;
    platform::NotificationCenter::ObserverId m_Observer = 0;
};

class DeviceGenarationXX {
public:
    // The marketing name of the device, or its machine identifier when the
    // table does not list it.
    static std::string iphoneType();
    static std::string NameForMachine(const std::string& machine);
};
