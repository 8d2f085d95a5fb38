#include "SDK/Bridge/KivuSDK/Facade/SdkProxy_Kivu.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"
#include "SDK/Bridge/SdkDataManager.h"
#include "SDK/Bridge/ZTQueltBridgeManager.h"
#include "SDK/Bridge/ZTSdkProxyUtility.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>

using platform::Value;

QUELT_REGISTER_CLASS(ZTBaseSdkProxy, SdkProxy_Kivu);
QUELT_CLASS_LOAD(SdkProxy_Kivu) { g_ZTSdkProxyClassName = "SdkProxy_Kivu"; }

namespace {

std::string Text(const Value& v) { return v.is_null() ? std::string() : ZTSdkProxyUtility::stringValue(v); }

std::string Member(const Value& v, const char* key)
{
    if (!v.is_object())
        return {};
    auto it = v.find(key);
    return it == v.end() ? std::string() : Text(*it);
}

int CodeOf(const Value& v)
{
    if (!v.is_object())
        return 0;
    auto it = v.find("code");
    if (it == v.end())
        return 0;
    if (it->is_number())
        return static_cast<int>(it->get<double>());
    if (it->is_string())
        return std::atoi(it->get<std::string>().c_str());
    return 0;
}

// Build settings kept in Info.plist's "KivuSDKSettings" dictionary.
std::string Setting(const char* key)
{
    Value s = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKSettings");
    if (!s.is_object() || !s.contains(key) || !s[key].is_string())
        return {};
    return s[key].get<std::string>();
}

std::shared_ptr<KivuSDK> Facade() { return KivuSDK::Shared(); }

} // namespace

class SdkProxy_Kivu::Delegate : public KivuSDKDelegate {
public:
    explicit Delegate(SdkProxy_Kivu& proxy) : m_Proxy(proxy) {}

    void initKivuSDKSuccess(const Value& result) override
    {
        ztbridge::ConsoleLog("initSuccess : " + result.dump());
        if (CodeOf(result) == 0) {
            m_Proxy.userInfo = result;
            m_Proxy.tryInitCallback();
        }
    }
    void initKivuSDKFail(const Value& result) override { ztbridge::ConsoleLog("initFail : " + result.dump()); }
    void loginKivuSDKSuccess(const Value& result) override
    {
        // Only the code and message: the result carries the session token.
        ztbridge::ConsoleLog("loginSuccess : code = " + Member(result, "code") + ", msg = " + Member(result, "msg"));
        if (result.is_null()) {
            ztbridge::ConsoleLog("chklogin fail: (null)");
            if (m_Proxy.loginCallback)
                m_Proxy.loginCallback(ZTSdkProxyUtility::Json_DicToString(Value{{"IsSuccess", false}}));
        } else if (CodeOf(result) == 0) {
            ztbridge::ConsoleLog("login sucess -> token=>" + Member(result, "msg"));
            SdkDataManager::Instance().setSdkUid(result.contains("sdk_userid") ? result["sdk_userid"] : Value());
            std::string uid = Member(result, "sdk_userid");
            std::string appId = Text(SdkProxy_Kivu::LoadInfoPlistValue("KivuSDK_GameAppId"));
            Value answer = Value::object();
            answer["IsSuccess"] = true;
            answer["Uid"] = uid;
            answer["Token"] = Member(result, "sdk_token");
            answer["game_id"] = appId;
            answer["channel_id"] = Member(result, "channel_id");
            answer["game_channel_id"] = "";
            answer["pfid"] = "";
            answer["channel"] = "ios_jh39";
            answer["productCode"] = uid + "@" + appId;
            answer["game_secret"] =
                SdkProxy_Kivu::decodeGameKey(Text(SdkProxy_Kivu::LoadInfoPlistValue("KivuSDK_AppSecret")));
            if (m_Proxy.loginCallback)
                m_Proxy.loginCallback(ZTSdkProxyUtility::Json_DicToString(answer));
        }
        Facade()->showKivuSDKFloatView();
    }
    void loginKivuSDKFail(const Value& result) override
    {
        ztbridge::ConsoleLog("loginFail , result = " + result.dump());
        if (m_Proxy.loginCallback)
            m_Proxy.loginCallback("false");
    }
    void logoutKivuSDKSuccess(const Value& result) override
    {
        ztbridge::ConsoleLog("logoutSuccess , result = " + result.dump());
        ZTQueltBridgeManager::Instance().CallQuelt("SdkLogoutEvent", "true");
    }
    void logoutKivuSDKFail(const Value& result) override
    {
        ztbridge::ConsoleLog("logoutFail , result = " + result.dump());
    }
    void RegchargKivuSDKSuccess(const Value& result) override { ztbridge::ConsoleLog(" result = " + result.dump()); }
    void RegchargKivuSDKFail(const Value& result) override
    {
        ztbridge::ConsoleLog("result = " + result.dump());
        int code = CodeOf(result);
        if (code == 2)
            ztbridge::ConsoleLog("pay cancel -> " + Member(result, "msg"));
        else if (code == 1)
            ztbridge::ConsoleLog("pay fail -> " + Member(result, "msg"));
    }
    void openKivuSDKUserCenter() override { ztbridge::ConsoleLog("openUserCenter"); }
    void closeKivuSDKUserCenter() override { ztbridge::ConsoleLog("closeUserCenter"); }

private:
    SdkProxy_Kivu& m_Proxy;
};

SdkProxy_Kivu::SdkProxy_Kivu() : facadeDelegate(std::make_shared<Delegate>(*this)) {}

void SdkProxy_Kivu::SdkInit(const std::string&, ZTAnswerBlock callback)
{
    orientationMaskValue = 30;
    initCallback = std::move(callback);
    // The delegate is normally set at launch; a proxy made later still hears its answers.
    Facade()->setKivuSDKDelegate(facadeDelegate);
    Facade()->initKivuSDK();
}

void SdkProxy_Kivu::Login(const std::string&, ZTAnswerBlock callback)
{
    loginCallback = std::move(callback);
    Facade()->setKivuSDKDelegate(facadeDelegate);
    Facade()->startKivuSDKLogin();
}

void SdkProxy_Kivu::Logout(const std::string&, ZTAnswerBlock callback)
{
    logoutCallback = std::move(callback);
    Facade()->startKivuSDKLogout();
}

void SdkProxy_Kivu::Pay(const std::string& data, ZTAnswerBlock)
{
    Facade()->startKivuSDKRegcharg(BuildPayDictionary(data));
}

void SdkProxy_Kivu::ShowFloat(const std::string&) { Facade()->showKivuSDKFloatView(); }
void SdkProxy_Kivu::HideFloat(const std::string&) { Facade()->hideKivuSDKFloatView(); }

void SdkProxy_Kivu::CreateRole(const std::string& data)
{
    ZTBaseSdkProxy::CreateRole(data);
    Facade()->sendKivuSDKData("KivuSDK_SUBMIT_ROLE_CREATE", BuildRoleSubmission());
}

void SdkProxy_Kivu::SelectRole(const std::string& data)
{
    ZTBaseSdkProxy::SelectRole(data);
    Facade()->sendKivuSDKData("KivuSDK_SUBMIT_ROLE_ENTERSERVER", BuildRoleSubmission());
}

void SdkProxy_Kivu::LevelUp(const std::string& data)
{
    ZTBaseSdkProxy::LevelUp(data);
    Facade()->sendKivuSDKData("KivuSDK_SUBMIT_ROLE_LEVELUP", BuildRoleSubmission());
}

void SdkProxy_Kivu::tryInitCallback()
{
    if (!userInfo || !initCallback)
        return;
    int code = CodeOf(*userInfo);
    ztbridge::ConsoleLog(std::string(code == 0 ? "sdk init sucess -> " : "sdk init fail -> ") + Member(*userInfo, "msg"));
    initCallback(code == 0 ? "true" : "false");
}

Value SdkProxy_Kivu::BuildPayDictionary(const std::string& paymentJson)
{
    auto parsed = ZTSdkProxyUtility::Json_StringToDic(paymentJson);
    Value payment = parsed && parsed->is_object() ? *parsed : Value::object();
    Value pay = Value::object();
    auto put = [&](const char* key, const Value& v) {
        if (!v.is_null())
            pay[key] = v.is_string() ? v : Value(Text(v));
    };
    auto member = [&](const char* key) { return payment.contains(key) ? payment[key] : Value(); };
    put("KivuSDK_IOS_PRODUCT_NAME", member("Title"));
    put("KivuSDK_IOS_PRODUCT_ID", member("ProductId"));
    put("KivuSDK_IOS_CP_ORDERID", member("OrderId"));
    put("KivuSDK_IOS_PRODUCT_DESC", member("Des"));
    // Hundredths to whole units, truncated toward zero; a price that is no number is 0.
    long long cents = 0;
    Value price = member("Price");
    if (price.is_number()) {
        double d = price.get<double>();
        if (std::isfinite(d))
            cents = static_cast<long long>(d);
    } else if (price.is_string()) {
        cents = std::atoll(price.get<std::string>().c_str());
    }
    int price32 = static_cast<int>(static_cast<std::uint32_t>(static_cast<unsigned long long>(cents)));
    pay["KivuSDK_IOS_PRODUCT_PRICE"] = std::to_string(price32 / 100);
    pay["KivuSDK_IOS_GOODS_NUM"] = "1";
    pay["KivuSDK_IOS_EXTRA"] = "0";
    auto& data = SdkDataManager::Instance();
    put("KivuSDK_IOS_ROLE_ID", data.RoleId());
    put("KivuSDK_IOS_ROLE_NAME", data.RoleName());
    put("KivuSDK_IOS_ROLE_LEVEL", data.RoleLevel());
    put("KivuSDK_IOS_SERVER_ID", data.ServerId());
    put("KivuSDK_IOS_SERVER_NAME", data.ServerName());
    return pay;
}

Value SdkProxy_Kivu::BuildRoleSubmission()
{
    auto& data = SdkDataManager::Instance();
    Value role = Value::object();
    auto put = [&](const char* key, const Value& v) {
        if (!v.is_null())
            role[key] = v;
    };
    put("KivuSDK_ROLE_ID", data.RoleId());
    put("KivuSDK_ROLE_LEVEL", data.RoleLevel());
    put("KivuSDK_ROLE_NAME", data.RoleName());
    double now = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%0.f", now);
    role["KivuSDK_ROLE_CREATE_TIME"] = std::string(buf);
    put("KivuSDK_SERVER_ID", data.ServerId());
    put("KivuSDK_SERVER_NAME", data.ServerName());
    return role;
}

std::string SdkProxy_Kivu::decodeGameKey(const std::string& text)
{
    std::string key = Setting("GameKeyScramble");
    if (key.empty())
        return {};
    std::optional<std::string> bytes = KivuSDKSecurityUtil::decodeBase64Bytes(text);
    if (!bytes || bytes->empty())
        return {};
    // The key's bytes followed by its first byte again, repeated.
    std::string cycle = key + key.substr(0, 1);
    std::string out = *bytes;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ cycle[i % cycle.size()]);
    if (!ztbridge::IsValidUTF8(out))
        return Setting("GameKeyFallback");
    return out;
}

Value SdkProxy_Kivu::LoadInfoPlistValue(const std::string& key)
{
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    if (!params.is_object() || !params.contains(key))
        return Value();
    return params[key];
}

Value SdkProxy_Kivu::LoadCustomPlistValue(const Value&, const std::string& key)
{
    std::string name = Setting("CustomPlistName");
    if (name.empty())
        return Value();
    auto dict = platform::PropertyListFromFile(platform::NSBundle::mainBundle().bundlePath() + "/" + name);
    if (!dict || !dict->is_object() || !dict->contains(key))
        return Value();
    return (*dict)[key];
}

bool SdkProxy_Kivu::applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const Value& options)
{
    Facade()->setKivuSDKDelegate(facadeDelegate);
    Facade()->applicationDidFinishLaunchingWithOptions(app, options);
    return true;
}

void SdkProxy_Kivu::applicationWillResignActive(platform::UIApplication& app) { Facade()->applicationWillResignActive(app); }
void SdkProxy_Kivu::applicationDidEnterBackground(platform::UIApplication& app) { Facade()->applicationDidEnterBackground(app); }
void SdkProxy_Kivu::applicationWillEnterForeground(platform::UIApplication& app) { Facade()->applicationWillEnterForeground(app); }
void SdkProxy_Kivu::applicationDidBecomeActive(platform::UIApplication& app) { Facade()->applicationDidBecomeActive(app); }
void SdkProxy_Kivu::applicationWillTerminate(platform::UIApplication& app) { Facade()->applicationWillTerminate(app); }

bool SdkProxy_Kivu::applicationHandleOpenURL(platform::UIApplication& app, const std::string& url)
{
    return Facade()->applicationHandleOpenURL(app, url);
}

bool SdkProxy_Kivu::applicationOpenURLOptions(platform::UIApplication& app, const std::string& url, const Value& options)
{
    return Facade()->applicationOpenURLOptions(app, url, options);
}

bool SdkProxy_Kivu::applicationOpenURLSourceApplication(platform::UIApplication& app, const std::string& url,
                                                        const std::string& sourceApplication, const Value& annotation)
{
    return Facade()->applicationOpenURLSourceApplication(app, url, sourceApplication, annotation);
}

bool SdkProxy_Kivu::applicationContinueUserActivity(platform::UIApplication& app, const std::string& webpageURL)
{
    return Facade()->applicationContinueUserActivity(app, webpageURL);
}
