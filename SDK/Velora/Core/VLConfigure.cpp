#include "SDK/Velora/Core/VLConfigure.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/Login/VLKeychainHelper.h"

using platform::Value;

namespace {
std::mutex g_ConfigMutex;
std::optional<std::string> g_AppId, g_GameId;
unsigned g_OrientationMask = 0;
} // namespace

std::optional<std::string> VLConfigure::appId()
{
    std::lock_guard<std::mutex> lock(g_ConfigMutex);
    return g_AppId;
}
std::optional<std::string> VLConfigure::gameId()
{
    std::lock_guard<std::mutex> lock(g_ConfigMutex);
    return g_GameId;
}
void VLConfigure::setAppId(std::optional<std::string> appId)
{
    std::lock_guard<std::mutex> lock(g_ConfigMutex);
    g_AppId = std::move(appId);
}
void VLConfigure::setGameId(std::optional<std::string> gameId)
{
    std::lock_guard<std::mutex> lock(g_ConfigMutex);
    g_GameId = std::move(gameId);
}
std::int32_t VLConfigure::TIMAppId() { return VLSettings::current().TIMAppId; }
unsigned VLConfigure::orientationMask()
{
    std::lock_guard<std::mutex> lock(g_ConfigMutex);
    return g_OrientationMask;
}
void VLConfigure::setOrientationMask(unsigned mask)
{
    std::lock_guard<std::mutex> lock(g_ConfigMutex);
    g_OrientationMask = mask;
}

double VLConfigure::interfaceWindowLevel() { return platform::UIWindowLevelNormal + 30; }
long VLConfigure::interfaceWindowTag() { return static_cast<long>(interfaceWindowLevel()); }
double VLConfigure::suspensionWindowLevel() { return platform::UIWindowLevelNormal + 20; }
long VLConfigure::suspensionWindowTag() { return 20; }
double VLConfigure::pointTouchWindowLevel() { return platform::UIWindowLevelNormal + 10; }
long VLConfigure::pointTouchWindowTag() { return 100; }
double VLConfigure::recordTouchWindowLevel() { return platform::UIWindowLevelNormal + 10; }
long VLConfigure::recordTouchWindowTag() { return 200; }

std::string VLConfigure::currentVersion() { return "3.7.0"; }
std::string VLConfigure::gameVersion() { return vl_appVersion(); }
std::string VLConfigure::deviceType() { return "iOS"; }

std::string VLConfigure::chanelName()
{
    std::int64_t state = VLGlobal::global().loginState();
    if (state == VLLoginStateLoggedIn || state == VLLoginStateInGame) {
        auto user = VLGlobal::global().userInfo();
        if (user && !vl_isEmptyString(user->cpsName))
            return user->cpsName;
    }
    return readChanelName();
}

std::string VLConfigure::readChanelName()
{
    std::string folder = platform::NSBundle::mainBundle().bundlePath() + "/WCAppInfo/Channel";
    auto entries = platform::SubpathsOfDirectoryAtPath(folder);
    if (entries.empty() || entries.front().empty())
        return "cps001";
    return entries.front();
}

std::optional<std::string> VLConfigure::imei() { return VLKeychainHelper::imei(); }

void VLConfigure::storagedImei()
{
    auto stored = VLKeychainHelper::imei();
    if (stored && !vl_isEmptyString(*stored)) {
        VLAdEventHelper::sendEventWithType("active", "");
        return;
    }
    // The answer may come on a background queue; the keychain and the
    // request layer are safe to use from there.
    VLIMei::getIDFAStringCompletionHandler([](const std::string& idfa) {
        if (idfa.empty()) {
            VLKeychainHelper::storedImei(VLIMei::UUID()); // a refused write leaves no id (requests send "")
            VLAdEventHelper::sendEventWithType("active", "");
        } else {
            VLKeychainHelper::storedImei(idfa);
        }
    });
}

void VLConfigure::clearImei() { VLKeychainHelper::deleteImei(); }

std::string VLConfigure::wxPayScheme() { return "velorasdk.wePay" + gameId().value_or(""); }
std::string VLConfigure::aliPayScheme() { return "velorasdk.aliPay" + gameId().value_or(""); }
std::string VLConfigure::unionPayScheme() { return "velorasdk.unionPay" + gameId().value_or(""); }
std::string VLConfigure::sdkCallScheme() { return "velorasdk.callscheme" + gameId().value_or(""); }
std::string VLConfigure::wxPayH5Refer() { return wxPayScheme() + "." + VLSettings::current().portalWebDomain; }
std::string VLConfigure::gameBoxScheme() { return "BoxTavra"; }

// --- VLGlobal

VLGlobal& VLGlobal::global()
{
    static VLGlobal* instance = new VLGlobal(); // once-only, never destroyed (read from background queues)
    return *instance;
}

std::optional<std::string> VLGlobal::loginAccount() const
{
    Value v = VLUserDefault::vl_objectForKey(std::string(VLLoginAccountKey));
    if (v.is_string())
        return v.get<std::string>();
    return std::nullopt;
}

void VLGlobal::setLoginAccount(const std::optional<std::string>& account)
{
    if (account)
        VLUserDefault::vl_setObject(Value(*account), std::string(VLLoginAccountKey));
    else
        VLUserDefault::vl_removeObjectForKey(std::string(VLLoginAccountKey));
}

std::optional<std::string> VLGlobal::loginToken() const { return VLKeychainHelper::item(VLLoginTokenKey, VLLoginTokenKey); }

void VLGlobal::setLoginToken(const std::optional<std::string>& token)
{
    // A failed write leaves no token; the automatic login then carries none.
    if (token)
        VLKeychainHelper::setItem(*token, VLLoginTokenKey, VLLoginTokenKey);
    else
        VLKeychainHelper::deleteItem(VLLoginTokenKey, VLLoginTokenKey);
}

std::int64_t VLGlobal::loginState() const
{
    std::int64_t v = VLIntegerValue(VLUserDefault::vl_objectForKey(std::string(VLLoginStateKey)));
    return (v >= 1 && v <= 4) ? v : 0;
}

void VLGlobal::setLoginState(std::int64_t state)
{
    VLUserDefault::vl_setObject(Value(state), std::string(VLLoginStateKey));
}

std::int64_t VLGlobal::loginStyle() const
{
    std::int64_t v = VLIntegerValue(VLUserDefault::vl_objectForKey(std::string(VLLoginStyleKey)));
    return (v == 1 || v == 2) ? v : 0;
}

void VLGlobal::setLoginStyle(std::int64_t style)
{
    VLUserDefault::vl_setObject(Value(style), std::string(VLLoginStyleKey));
}

std::shared_ptr<VLGameBaseInfo> VLGlobal::gameInfo() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_GameInfo;
}
void VLGlobal::setGameInfo(std::shared_ptr<VLGameBaseInfo> info)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_GameInfo = std::move(info);
}
std::shared_ptr<VLUserInfo> VLGlobal::userInfo() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_UserInfo;
}
void VLGlobal::setUserInfo(std::shared_ptr<VLUserInfo> info)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_UserInfo = std::move(info);
}
