#pragma once
// Stand-in of the reachability monitor (the platform maker's published
// sample over SystemConfiguration). The network is scripted: one of three
// states for the whole process. A started monitor reports on the main queue
// once after its start and again at every scripted change, by posting its
// notice (its own name, itself as the sender) to the default centre.
#include <memory>
#include <mutex>
#include <string>

namespace platform {

enum class NetworkStatus { NotReachable = 0, ReachableViaWiFi = 1, ReachableViaWWAN = 2 };

inline constexpr const char* kReachabilityChangedNotification = "kNetworkReachabilityChangedNotification";

class Reachability : public std::enable_shared_from_this<Reachability> {
public:
    // A monitor for `hostName` that posts under `noticeName`.
    static std::shared_ptr<Reachability> reachabilityWithHostName(std::string hostName,
                                                                  std::string noticeName = kReachabilityChangedNotification);
    ~Reachability();
    Reachability(const Reachability&) = delete;
    Reachability& operator=(const Reachability&) = delete;

    // Starts reporting on the main queue; the first report follows at once.
    bool startNotifier();
    void stopNotifier();
    bool isNotifying() const;
    NetworkStatus currentReachabilityStatus() const;
    const std::string& hostName() const { return m_Host; }
    const std::string& noticeName() const { return m_Notice; }

    // The scripted network. Changing it makes every started monitor report.
    static void SetNetworkStatus(NetworkStatus status);
    static NetworkStatus ScriptedNetworkStatus();

private:
    Reachability(std::string host, std::string notice);
    void PostReport();

    std::string m_Host;
    std::string m_Notice;
    mutable std::mutex m_Mutex;
    bool m_Notifying = false;
};

} // namespace platform
