#include "SDK/Velora/Core/VLRouteHelper.h"

#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/UI/VLAlertView.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

#include <algorithm>
#include <cctype>

using namespace platform;

namespace {
std::string Encode(const std::string& text, const std::string& extraAllowed)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || extraAllowed.find(static_cast<char>(c)) != std::string::npos) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

bool CanOpen(const std::string& url) { return UIApplication::sharedApplication().canOpenURL(url); }

void ShowAlert(const std::shared_ptr<PopupController>& popup)
{
    if (UIWindow* window = VLInterfaceHelper::vl_topVisibleWindow())
        popup->showInView(*window);
}
} // namespace

std::string VLRouteHelper::encodeQuery(const std::string& text) { return Encode(text, "-._~!$&'()*+,;=:@/?"); }

std::string VLQQHelper::escapeValue(const std::string& text) { return Encode(text, "-._~"); }

bool VLRouteHelper::isWebAddress(const std::string& url)
{
    std::string lower = url.substr(0, 8);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    return (lower.rfind("http://", 0) == 0 && url.size() > 7) || (lower.rfind("https://", 0) == 0 && url.size() > 8);
}

bool VLRouteHelper::isInstallGameBox() { return CanOpen(VLConfigure::gameBoxScheme() + "://"); }

bool VLRouteHelper::isInstallGameBoxWithAlertMessage(const std::string& message)
{
    if (isInstallGameBox())
        return true;
    showInstallGameBoxAlertWithMessage(message);
    return false;
}

void VLRouteHelper::showInstallGameBoxAlertWithMessage(const std::string& message)
{
    ShowAlert(VLAlertHelper::alertWithTitle(std::string("提示"), message, std::string("暂不下载"), "立即下载",
                                            [](PopupController& p) { p.dismiss(); },
                                            [](PopupController& p) {
                                                p.dismiss();
                                                downloadGameBox();
                                            }));
}

void VLRouteHelper::downloadGameBox()
{
    VLNetworkHelper::requestGameBoxDownloadWithParameters(
        Value{{"cpsName", VLConfigure::chanelName()}},
        [](bool success, std::int32_t, const std::string&, const Value&, const Value& data) {
            if (!success)
                return;
            if (auto url = downloadAddressFromAnswerData(data))
                UIApplication::sharedApplication().openURL(*url);
        },
        nullptr);
}

std::optional<std::string> VLRouteHelper::downloadAddressFromAnswerData(const Value& data)
{
    if (!data.is_object() || !data.contains("downUrl"))
        return std::nullopt;
    const Value& v = data["downUrl"];
    std::string url = v.is_string() ? v.get<std::string>() : v.is_number() ? v.dump() : std::string();
    // Only a web address is handed to the system: an answer cannot make the
    // device open another application's scheme or a local file.
    if (!isWebAddress(url))
        return std::nullopt;
    return url;
}

std::string VLRouteHelper::routeText(unsigned long coulmn, const std::string& vcName, const std::optional<Value>& params,
                                     bool needLogin)
{
    std::string prefix = VLConfigure::gameBoxScheme() + "://";
    std::string text = prefix + "callBoxApp?coulmn=" + std::to_string(coulmn) + "&vcname=" + vcName +
                       "&gameId=" + VLConfigure::gameId().value_or("") + "&gameScheme=" + VLConfigure::sdkCallScheme();
    if (params)
        text += "&params=" + params->dump();
    text += std::string("&needLogin=") + (needLogin ? "1" : "0");
    return text;
}

void VLRouteHelper::jumpRouteCoulmn(unsigned long coulmn, const std::string& vcName)
{
    jumpRouteCoulmn(coulmn, vcName, std::nullopt, false);
}

void VLRouteHelper::jumpRouteCoulmn(unsigned long coulmn, const std::string& vcName, const std::optional<Value>& params)
{
    jumpRouteCoulmn(coulmn, vcName, params, false);
}

void VLRouteHelper::jumpRouteCoulmn(unsigned long coulmn, const std::string& vcName, const std::optional<Value>& params,
                                    bool needLogin)
{
    if (!isInstallGameBox()) {
        showInstallGameBoxAlertWithMessage("由于检测到你未下载Tavra手游盒子，请先下载盒子");
        return;
    }
    std::string url = encodeQuery(routeText(coulmn, vcName, params, needLogin));
    if (CanOpen(url))
        UIApplication::sharedApplication().openURL(url);
    else
        vl_showWarn("暂不支持此功能！", nullptr);
}

void VLRouteHelper::jumpMonthCardPage()
{
    ShowAlert(VLAlertHelper::alertWithTitle(
        std::string("温馨提示"), std::string("此礼包为月卡会员专属礼包，是否立即开通会员？"), std::string("取消"),
        "立即开通", [](PopupController& p) { p.dismiss(); },
        [](PopupController& p) {
            p.dismiss();
            auto user = VLGlobal::global().userInfo();
            bool member = user && user->isMonthcard_vip();
            VLSettings s = VLSettings::current();
            jumpRouteCoulmn(4, member ? s.boxPrivilegePage : s.boxMonthCardPage, std::nullopt, false);
        }));
}

bool VLQQHelper::isInstalledQQ() { return CanOpen("mqq://"); }

bool VLQQHelper::joinGroup(const std::string& group, const std::string& key)
{
    if (!isInstalledQQ()) {
        vl_showWarn("请先安装QQ客户端", nullptr);
        return false;
    }
    // The number and key are escaped: a value holding "&" or "#" cannot add
    // pairs to the messenger's address or cut it short.
    std::string url = "mqqapi://card/show_pslcard?src_type=internal&version=1&uin=" + escapeValue(group) +
                      "&key=" + escapeValue(key) + "&card_type=group&source=external&jump_from=webapi";
    if (CanOpen(url)) {
        UIApplication::sharedApplication().openURL(url);
        return true;
    }
    vl_showWarn("无法加入QQ群", nullptr);
    return false;
}

bool VLQQHelper::joinQQConversationWithNumber(const std::string& number)
{
    if (!isInstalledQQ()) {
        vl_showWarn("请先安装QQ客户端", nullptr);
        return false;
    }
    std::string url = "mqq://im/chat?chat_type=wpa&uin=" + escapeValue(number) + "&version=1&src_type=web";
    if (CanOpen(url)) {
        UIApplication::sharedApplication().openURL(url);
        return true;
    }
    vl_showWarn("无法加入QQ群", nullptr);
    return false;
}
