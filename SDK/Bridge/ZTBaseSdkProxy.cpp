#include "SDK/Bridge/ZTBaseSdkProxy.h"

#include "Platform/Pasteboard/UIPasteboard.h"
#include "Platform/UIKit/UIViewController.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/IOSNetWork.h"
#include "SDK/Bridge/SdkDataManager.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include <charconv>
#include <cstdlib>
#include <mutex>

using platform::Value;

const char* g_ZTSdkProxyClassName = "ZTBaseSdkProxy";

QUELT_REGISTER_CLASS(ZTBaseSdkProxy, ZTBaseSdkProxy);

namespace {

#define ZT_ONE_ARG(Name) {#Name, [](ZTBaseSdkProxy& p, const std::string& d) { p.Name(d); }}
#define ZT_WITH_CALLBACK(Name) {#Name, [](ZTBaseSdkProxy& p, const std::string& d, ZTAnswerBlock cb) { p.Name(d, std::move(cb)); }}

// A report that is no JSON object reads as an object without members.
Value ReadObject(const std::string& json)
{
    auto v = ZTSdkProxyUtility::Json_StringToDic(json);
    if (!v || !v->is_object())
        return Value::object();
    return *v;
}

Value Member(const Value& object, const char* key)
{
    auto it = object.find(key);
    return it == object.end() ? Value() : *it;
}

} // namespace

const ZTProxyMethodTable& ZTBaseSdkProxy::BaseMethodTable()
{
    static const ZTProxyMethodTable table{
        nullptr,
        {ZT_ONE_ARG(ShowFloat), ZT_ONE_ARG(HideFloat), ZT_ONE_ARG(SelectServer), ZT_ONE_ARG(CreateRole),
         ZT_ONE_ARG(SelectRole), ZT_ONE_ARG(EnterGame), ZT_ONE_ARG(LevelUp), ZT_ONE_ARG(RoleChat),
         ZT_ONE_ARG(UpdateUserGoods), ZT_ONE_ARG(OpenUrl), ZT_ONE_ARG(OpenBrowser), ZT_ONE_ARG(SetPasteboard)},
        {ZT_WITH_CALLBACK(SdkInit), ZT_WITH_CALLBACK(Login), ZT_WITH_CALLBACK(Logout), ZT_WITH_CALLBACK(Pay),
         ZT_WITH_CALLBACK(ExitGame), ZT_WITH_CALLBACK(GetDeviceInfo), ZT_WITH_CALLBACK(GetDeviceStatus),
         ZT_WITH_CALLBACK(GetNetWorkChanged), ZT_WITH_CALLBACK(GetPasteboard)},
    };
    return table;
}

const ZTProxyMethodTable& ZTBaseSdkProxy::methodTable() const { return BaseMethodTable(); }

const ZTProxyMethodTable::OneArg* ZTBaseSdkProxy::findOneArgMethod(const std::string& name) const
{
    for (const ZTProxyMethodTable* t = &methodTable(); t; t = t->parent)
        if (auto it = t->oneArg.find(name); it != t->oneArg.end())
            return &it->second;
    return nullptr;
}

const ZTProxyMethodTable::WithCallback* ZTBaseSdkProxy::findCallbackMethod(const std::string& name) const
{
    for (const ZTProxyMethodTable* t = &methodTable(); t; t = t->parent)
        if (auto it = t->withCallback.find(name); it != t->withCallback.end())
            return &it->second;
    return nullptr;
}

void ZTBaseSdkProxy::ExitGame(const std::string&, ZTAnswerBlock callback)
{
    if (callback)
        callback("false");
}

void ZTBaseSdkProxy::GetDeviceInfo(const std::string&, ZTAnswerBlock callback)
{
    Value info = Value::object();
    info["BundleVersion"] = ZTSdkProxyUtility::GetBundleVersion();
    info["Version"] = ZTSdkProxyUtility::GetVersion();
    info["DeviceId"] = ZTSdkProxyUtility::GetDeviceId();
    if (callback)
        callback(ZTSdkProxyUtility::Json_DicToString(info));
}

void ZTBaseSdkProxy::GetDeviceStatus(const std::string&, ZTAnswerBlock callback)
{
    // The level as the system reports it: its shortest decimal form as a
    // float, so 0.3 stays 0.3 rather than the float's binary expansion.
    float level = ZTSdkProxyUtility::GetPrower();
    char buf[32];
    auto [end, ec] = std::to_chars(buf, buf + sizeof buf, level);
    Value status = Value::object();
    status["Power"] = ec == std::errc() ? std::strtod(std::string(buf, end).c_str(), nullptr) : double(level);
    if (callback)
        callback(ZTSdkProxyUtility::Json_DicToString(status));
}

void ZTBaseSdkProxy::GetNetWorkChanged(const std::string&, ZTAnswerBlock callback)
{
    IOSNetWork::Instance().startNotifier(std::move(callback));
}

void ZTBaseSdkProxy::GetPasteboard(const std::string&, ZTAnswerBlock callback)
{
    // A pasteboard without text answers the empty text.
    if (callback)
        callback(platform::UIPasteboard::generalPasteboard().string().value_or(std::string()));
}

void ZTBaseSdkProxy::SelectServer(const std::string& data) { saveServerInfo(data); }
void ZTBaseSdkProxy::CreateRole(const std::string& data) { saveRoleInfo(data, true); }
void ZTBaseSdkProxy::SelectRole(const std::string& data) { saveRoleInfo(data, true); }
void ZTBaseSdkProxy::LevelUp(const std::string& data) { saveRoleInfo(data, false); }
void ZTBaseSdkProxy::UpdateUserGoods(const std::string& data) { saveGoodsInfo(data); }

void ZTBaseSdkProxy::OpenUrl(const std::string& data)
{
    auto& app = platform::UIApplication::sharedApplication();
    if (!data.empty() && app.canOpenURL(data))
        app.openURL(data);
}

void ZTBaseSdkProxy::OpenBrowser(const std::string& data) { OpenUrl(data); }

void ZTBaseSdkProxy::SetPasteboard(const std::string& data) { platform::UIPasteboard::generalPasteboard().setString(data); }

void ZTBaseSdkProxy::saveServerInfo(const std::string& json)
{
    Value o = ReadObject(json);
    auto& m = SdkDataManager::Instance();
    m.setServerId(Member(o, "ServerId"));
    m.setServerName(Member(o, "ServerName"));
}

void ZTBaseSdkProxy::saveRoleInfo(const std::string& json, bool isCreateRole)
{
    Value o = ReadObject(json);
    auto& m = SdkDataManager::Instance();
    m.setRoleId(Member(o, "RoleId"));
    m.setRoleName(Member(o, "RoleName"));
    m.setRoleLevel(Member(o, "RoleLevel"));
    if (isCreateRole) {
        Value created = Member(o, "RoleCreateTime");
        ztbridge::ConsoleLog("CreateRoleTime is " + (created.is_null() ? std::string("(null)") : ZTSdkProxyUtility::stringValue(created)));
        m.setRoleCreateTime(created);
    }
    m.setRoleVipLevel(Member(o, "RoleVipLevel"));
    m.setRoleGold(Member(o, "RoleGold"));
    m.setCpuId(Member(o, "CpUid"));
    m.setRoleUpdateTime(Member(o, "RoleUpdateTime"));
}

void ZTBaseSdkProxy::saveGoodsInfo(const std::string& json)
{
    Value o = ReadObject(json);
    auto& m = SdkDataManager::Instance();
    m.setConsumCoin(Member(o, "ConsumCoin"));
    m.setRemainCoin(Member(o, "RemainCoin"));
    m.setConsumeBind(Member(o, "ConsumeBind"));
    m.setRemainBind(Member(o, "RemainBind"));
    m.setItemName(Member(o, "ItemName"));
    m.setItemCount(Member(o, "ItemCount"));
    m.setItemDes(Member(o, "ItemDes"));
}

unsigned ZTBaseSdkProxy::applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication&, platform::UIWindow* window)
{
    if (window) {
        if (auto root = window->rootViewController())
            return root->supportedInterfaceOrientations();
    }
    return platform::UIInterfaceOrientationMaskAll;
}

// --- factory ---

namespace {
std::mutex g_ProxyMutex;
std::shared_ptr<ZTBaseSdkProxy> g_Proxy;
} // namespace

std::shared_ptr<ZTBaseSdkProxy> ZTSdkProxyFactory::SdkProxy()
{
    std::lock_guard<std::mutex> lock(g_ProxyMutex);
    if (g_Proxy)
        return g_Proxy;
    std::unique_ptr<ZTBaseSdkProxy> made = ZTSdkProxyRegistry::Instance().Create(g_ZTSdkProxyClassName ? g_ZTSdkProxyClassName : "");
    if (!made)
        return nullptr;
    g_Proxy = std::shared_ptr<ZTBaseSdkProxy>(std::move(made));
    ZTQueltBridgeManager::Instance().setQueltDelegate(g_Proxy);
    return g_Proxy;
}

void ZTSdkProxyFactory::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(g_ProxyMutex);
    g_Proxy.reset();
    ZTQueltBridgeManager::Instance().setQueltDelegate(nullptr);
}
