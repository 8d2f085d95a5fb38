#include "SDK/Bridge/KivuSDK/Facade/KivuSDKBranch_Tavra.h"

#include "Platform/Foundation/NSBundle.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/Facade/VeloraSDKEntry.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServerKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include <mutex>

using platform::Value;

QUELT_REGISTER_CLASS(KivuSDKBranch, KivuSDKBranch_Tavra);

namespace {

std::mutex g_EntryMutex;
std::shared_ptr<VeloraSDKEntry> g_Entry;

std::shared_ptr<VeloraSDKEntry> Entry()
{
    auto entry = VeloraSDKEntry::Shared();
    if (!entry)
        ztbridge::ConsoleLog("KivuSDKBranch_Tavra: no Velora SDK entry");
    return entry;
}

// The text form of a role entry; a missing one reads "(null)", as the portal expects.
std::string RoleText(const Value& role, const char* key)
{
    if (!role.is_object())
        return "(null)";
    auto it = role.find(key);
    if (it == role.end() || it->is_null())
        return "(null)";
    return ZTSdkProxyUtility::stringValue(*it);
}

std::string PayText(const Value& pay, const char* key)
{
    if (!pay.is_object())
        return {};
    auto it = pay.find(key);
    return it == pay.end() || it->is_null() ? std::string() : ZTSdkProxyUtility::stringValue(*it);
}

} // namespace

std::shared_ptr<VeloraSDKEntry> VeloraSDKEntry::Shared()
{
    std::lock_guard<std::mutex> lock(g_EntryMutex);
    return g_Entry;
}

void VeloraSDKEntry::SetShared(std::shared_ptr<VeloraSDKEntry> entry)
{
    std::lock_guard<std::mutex> lock(g_EntryMutex);
    g_Entry = std::move(entry);
}

void KivuSDKBranch_Tavra::doKivuSDKChannelInit()
{
    auto entry = Entry();
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    Value channel = params.is_object() && params.contains("ChannelParams") && params["ChannelParams"].is_object()
                        ? params["ChannelParams"]
                        : Value::object();
    bool landscape = false;
    if (params.is_object() && params.contains("KivuSDK_landscape")) {
        const Value& flag = params["KivuSDK_landscape"];
        landscape = flag.is_boolean() ? flag.get<bool>() : (flag.is_number() && flag.get<double>() != 0);
    }
    auto text = [&](const char* key) {
        auto it = channel.find(key);
        return it == channel.end() || it->is_null() ? std::string() : ZTSdkProxyUtility::stringValue(*it);
    };
    // Registration starts the SDK's own observers: once per process, so a
    // repeated initialisation (the network coming back) adds none.
    if (entry && !m_Registered) {
        m_Registered = true;
        entry->registerAppId(text("Tavra_appid"), text("Tavra_gameid"), landscape ? 24u : 2u);
        entry->logEnable(true);
    }
    if (auto d = delegate)
        d->channel_initKivuSDKSuccess(Value{{"code", "1"}, {"msg", "success"}});
    if (entry) {
        std::weak_ptr<KivuSDKBranchDelegate> weak = delegate;
        entry->signoutWithCallBack([weak](int code, const std::string& message) {
            ztbridge::ConsoleLog("KivuSDKBranch_Tavra signout code = " + std::to_string(code) + ", msg = " + message);
            if (auto d = weak.lock())
                d->channel_logoutKivuSDKSuccess(Value{{"code", "1"}, {"msg", "logout success"}});
        });
    }
}

void KivuSDKBranch_Tavra::doKivuSDKChannelLogin()
{
    auto entry = Entry();
    if (!entry)
        return;
    std::weak_ptr<KivuSDKBranchDelegate> weak = delegate;
    entry->loadInterfaceWithloginCallBack(
        [weak](const std::string& loginTime, const std::string& username, const std::string& sign) {
            ztbridge::ConsoleLog("KivuSDKBranch_Tavra login " + username);
            if (auto d = weak.lock())
                d->channel_loginKivuSDKSuccess(Value{{"channel_uid", username},
                                                     {"channel_username", username},
                                                     {"channel_token", sign},
                                                     {"channel_deviceid", loginTime}});
        });
}

void KivuSDKBranch_Tavra::doKivuSDKChannelSwitchAccount()
{
    if (auto entry = Entry())
        entry->signout();
}

void KivuSDKBranch_Tavra::doKivuSDKChannelLogout()
{
    if (auto entry = Entry())
        entry->signout();
}

void KivuSDKBranch_Tavra::doKivuSDKChannelRegcharg(const Value& pay)
{
    auto entry = Entry();
    if (!entry)
        return;
    std::string name = PayText(pay, "KivuSDK_IOS_PRODUCT_NAME");
    std::weak_ptr<KivuSDKBranchDelegate> weak = delegate;
    entry->loadPayPage(roleId, serverId, name, name, PayText(pay, "KivuSDK_IOS_PRODUCT_PRICE"),
                       PayText(pay, "KivuSDK_IOS_ORDERID"),
                       [weak](int status, const std::string& message, const std::string& orderNumber) {
                           ztbridge::ConsoleLog("KivuSDKBranch_Tavra pay status = " + std::to_string(status) +
                                                ", msg = " + message + ", order = " + orderNumber);
                           auto d = weak.lock();
                           if (!d)
                               return;
                           if (status == 1)
                               d->channel_RegchargKivuSDKSuccess(Value{{"code", "0"}, {"msg", "支付成功"}});
                           else
                               d->channel_RegchargKivuSDKFail(Value{{"code", "-2"}, {"msg", "支付失败"}});
                       });
}

void KivuSDKBranch_Tavra::doKivuSDKChannelSendGameData(const std::string&, const Value& role)
{
    serverId = RoleText(role, "KivuSDK_SERVER_ID");
    serverName = RoleText(role, "KivuSDK_SERVER_NAME");
    roleName = RoleText(role, "KivuSDK_ROLE_NAME");
    roleId = RoleText(role, "KivuSDK_ROLE_ID");
    roleLevel = RoleText(role, "KivuSDK_ROLE_LEVEL");
    if (auto entry = Entry())
        entry->uploadRoleInfo(roleId, roleName, roleLevel, serverId, serverName, "",
                              [](int code, const std::string& message) {
                                  ztbridge::ConsoleLog("KivuSDKBranch_Tavra role upload code = " +
                                                       std::to_string(code) + ", msg = " + message);
                              });
}

void KivuSDKBranch_Tavra::doKivuSDKChannelRealNameRegister(int kind, std::function<void(const Value&)> callback)
{
    ztbridge::ConsoleLog("KivuSDKBranch_Tavra has no real-name registration (kind " + std::to_string(kind) + ")");
    if (callback)
        callback(Value(KivuStr(KivuSDKKey::KivuSDKfailed)));
}

bool KivuSDKBranch_Tavra::applicationOpenURLOptions(platform::UIApplication& app, const std::string& url,
                                                    const Value& options)
{
    if (auto entry = VeloraSDKEntry::Shared())
        entry->applicationOpenURLOptions(app, url, options);
    return true;
}
