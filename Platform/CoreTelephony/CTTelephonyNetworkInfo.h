#pragma once
// Stand-in of the telephony network information: the cellular providers of
// the device's SIMs. Tests script the providers (country and network codes,
// carrier names) and how long the service takes to answer; nothing here
// reaches a modem.
#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

struct CTCarrier {
    std::optional<std::string> carrierName;
    std::optional<std::string> mobileCountryCode;
    std::optional<std::string> mobileNetworkCode;
};

class CTTelephonyNetworkInfo {
public:
    // One SIM per service key (dual-SIM systems answer several). The
    // per-service dictionary exists only when `perService` is set, as on
    // systems from 12.1; `single` is what the older single-provider query
    // answers. `delay` holds every answer back (a slow telephony service).
    struct Script {
        bool perService = true;
        std::map<std::string, CTCarrier> providers;
        std::optional<CTCarrier> single;
        std::chrono::milliseconds delay{0};
    };
    static void script(Script script);
    static Script current();

    // Null when the system does not offer the per-service query.
    std::optional<std::map<std::string, CTCarrier>> serviceSubscriberCellularProviders() const;
    std::optional<CTCarrier> subscriberCellularProvider() const;
    // Whether the per-service query exists (respondsToSelector:).
    bool respondsToServiceSubscriberCellularProviders() const;

private:
    static void Wait();
};

} // namespace platform
