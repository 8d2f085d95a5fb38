#include "Game/Boot/WebService.h"

#include <memory>

#include <nlohmann/json.hpp>

#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/WebRequest.h"
#include "Game/Core/GameLog.h"

namespace game {
namespace {
const char* KindName(WebServiceRequest::Kind kind)
{
    switch (kind)
    {
    case WebServiceRequest::Kind::Launch: return "launch";
    case WebServiceRequest::Kind::Order: return "order";
    case WebServiceRequest::Kind::LaunchReport: return "launch report";
    case WebServiceRequest::Kind::DeviceReport: return "device report";
    case WebServiceRequest::Kind::LoginReport: return "login report";
    }
    return "web";
}
} // namespace

std::string WebServiceRequest::BaseUrl(Kind kind)
{
    const SdkSettings& s = *SdkSettings::Instance();
    auto pick = [](const std::string& configured, const char* builtin) {
        return configured.empty() ? std::string(builtin) : configured;
    };
    switch (kind)
    {
    case Kind::Launch: return pick(s.launchServiceUrl, "https://launch.quelt.game/launch");
    case Kind::Order: return pick(s.orderServiceUrl, "https://pay.quelt.game/order");
    case Kind::LaunchReport: return pick(s.reportServiceUrl, "https://report.quelt.game/launch");
    case Kind::DeviceReport: return pick(s.deviceServiceUrl, "https://report.quelt.game/device");
    case Kind::LoginReport: return pick(s.reportServiceUrl, "https://report.quelt.game/login");
    }
    return {};
}

std::string WebServiceRequest::Escape(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text)
    {
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~')
            out += char(c);
        else
        {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

void WebServiceRequest::Send(Kind kind, const Args& args, Callback callback)
{
    std::string url = BaseUrl(kind);
    char separator = url.find('?') == std::string::npos ? '?' : '&';
    for (const auto& [name, value] : args)
    {
        url += separator + Escape(name) + "=" + Escape(value);
        separator = '&';
    }
    auto request = std::make_shared<QueltWebRequest>(url, "GET");
    request->set_timeout(kTimeoutSeconds);
    request->set_downloadHandler(DownloadHandlerBuffer::Create());
    request->SendWebRequest();
    CoroutineHost::Instance().Start([request, kind, callback = std::move(callback)] {
        if (!request->isDone())
            return true;
        std::string answer;
        if (request->isNetworkError() || request->isHttpError())
            GameLog::Warning(std::string("Web service request failed: ") + KindName(kind));
        else if (request->downloadHandler() != nullptr)
            answer = request->downloadHandler()->text();
        request->Dispose();
        if (callback)
            callback(answer);
        return false;
    });
}

void WebServiceRequest::SendOrder(const Args& args, Callback callback)
{
    Send(Kind::Order, args, [callback = std::move(callback)](const std::string& answer) {
        if (answer.empty())
        {
            if (callback)
                callback(answer);
            return;
        }
        const nlohmann::json json = nlohmann::json::parse(answer, nullptr, false);
        if (json.is_object() && json.contains("code") && json["code"].is_number_integer() &&
            json["code"].get<int64_t>() == 1 && json.contains("orderId") && json["orderId"].is_string())
        {
            lastOrderId = json["orderId"].get<std::string>();
            if (callback)
                callback(answer);
            return;
        }
        TipUtil::Show(kOrderFailedTip);
    });
}

void TipUtil::Show(const std::string& text)
{
    shown.push_back(text);
    GameLog::Info("Tip: " + text);
}

} // namespace game
