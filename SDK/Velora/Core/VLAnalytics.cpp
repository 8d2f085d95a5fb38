#include "SDK/Velora/Core/VLAnalytics.h"

#include "Platform/Analytics/AnalyticsKit.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"

#include <map>

using platform::Value;

namespace {
std::map<std::string, std::string> Common()
{
    auto user = VLGlobal::global().userInfo();
    return {{"userName", user ? user->username : std::string()},
            {"chanelId", VLConfigure::chanelName()},
            {"imei", VLConfigure::imei().value_or("")}};
}

void Pay(const char* eventId, const std::optional<std::string>& orderNumber, const std::string& payMethod,
         const std::optional<std::string>& money, const std::optional<std::string>& productName,
         const std::optional<std::string>& roleId, const std::optional<std::string>& serviceId)
{
    auto a = Common();
    a["payMethod"] = payMethod;
    if (orderNumber && !orderNumber->empty())
        a["orderNumber"] = *orderNumber;
    a["money"] = money.value_or("");
    a["productName"] = productName.value_or("");
    a["roleId"] = roleId.value_or("");
    a["serviceId"] = serviceId.value_or("");
    platform::AnalyticsKit::shared().event(eventId, a);
}

Value UserAndGame()
{
    auto user = VLGlobal::global().userInfo();
    return {{"userId", user ? user->userId : std::string()}, {"gameId", VLConfigure::gameId().value_or("")}};
}
} // namespace

void VLMobClickHelper::sendClickEventSmallAccount(const std::optional<std::string>& nickName)
{
    auto a = Common();
    a["gameId"] = VLConfigure::gameId().value_or("");
    a["appId"] = VLConfigure::appId().value_or("");
    a["nickName"] = nickName.value_or("");
    platform::AnalyticsKit::shared().event("active", a);
}

void VLMobClickHelper::sendClickEventRegisterWtihType(const std::string& registerType)
{
    auto a = Common();
    a["registerType"] = registerType;
    platform::AnalyticsKit::shared().event("register", a);
}

void VLMobClickHelper::sendClickEventLogin() { platform::AnalyticsKit::shared().event("login", Common()); }

void VLMobClickHelper::sendClickEventPay(const std::optional<std::string>& o, const std::string& m,
                                         const std::optional<std::string>& money, const std::optional<std::string>& p,
                                         const std::optional<std::string>& r, const std::optional<std::string>& s)
{
    Pay("pay", o, m, money, p, r, s);
}

void VLMobClickHelper::sendClickEventFirstPay(const std::optional<std::string>& o, const std::string& m,
                                              const std::optional<std::string>& money,
                                              const std::optional<std::string>& p, const std::optional<std::string>& r,
                                              const std::optional<std::string>& s)
{
    Pay("firstpay", o, m, money, p, r, s);
}

void VLAdEventHelper::sendEventWithType(const std::string& type, const std::optional<std::string>& amount)
{
    Value params = {{"idfa", VLConfigure::imei().value_or("")},
                    {"gameId", VLConfigure::gameId().value_or("")},
                    {"cpsName", VLConfigure::chanelName()},
                    {"deviceType", "iOS"},
                    {"caid", ""},
                    {"money", amount && !amount->empty() ? *amount : std::string()},
                    {"event", type}};
    VLNetworkHelper::requestADMonitorWithParameters(params, nullptr, nullptr);
}

void VLGameOnlieHelper::gameLogin()
{
    Value params = UserAndGame();
    params["userType"] = "0";
    VLNetworkHelper::requestGameLoginWithParameters(params, nullptr, nullptr);
}

void VLGameOnlieHelper::gameLoginOut()
{
    Value params = UserAndGame();
    params["userType"] = "0";
    VLNetworkHelper::requestGameLoginOutWithParameters(params, nullptr, nullptr);
}

void VLGameOnlieHelper::gameUploadOnlineTimeWithHander(std::function<void(std::int32_t)> handler)
{
    auto user = VLGlobal::global().userInfo();
    if (!user || user->accountUserName.empty())
        return;
    Value params = UserAndGame();
    params["altAccount"] = user->accountUserName;
    VLNetworkHelper::requestGameSetTimeOutWithParameters(
        params,
        [handler](bool success, std::int32_t, const std::string&, const Value&, const Value& data) {
            if (!success || !data.is_object())
                return;
            auto it = data.find("status");
            if (it == data.end())
                return;
            if (handler)
                handler(static_cast<std::int32_t>(VLIntegerValueOfText(VLTextValue(*it))));
        },
        nullptr);
}
