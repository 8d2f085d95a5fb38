#pragma once
// Usage events to the analytics kit, ad-attribution events and the
// real-name play-time reports to the server.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

class VLMobClickHelper {
public:
    static void sendClickEventSmallAccount(const std::optional<std::string>& nickName);
    static void sendClickEventRegisterWtihType(const std::string& registerType);
    static void sendClickEventLogin();
    static void sendClickEventPay(const std::optional<std::string>& orderNumber, const std::string& payMethod,
                                  const std::optional<std::string>& money, const std::optional<std::string>& productName,
                                  const std::optional<std::string>& roleId, const std::optional<std::string>& serviceId);
    static void sendClickEventFirstPay(const std::optional<std::string>& orderNumber, const std::string& payMethod,
                                       const std::optional<std::string>& money,
                                       const std::optional<std::string>& productName,
                                       const std::optional<std::string>& roleId,
                                       const std::optional<std::string>& serviceId);
};

class VLAdEventHelper {
public:
    static void sendEventWithType(const std::string& type, const std::optional<std::string>& amount);
};

class VLGameOnlieHelper {
public:
    static void gameLogin();
    static void gameLoginOut();
    // The handler gets the server's status (0: play-time limit reached, 2: sub-account banned).
    static void gameUploadOnlineTimeWithHander(std::function<void(std::int32_t status)> handler);
};
