#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/UIKit/ProgressHUD.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"

#include <cctype>

using platform::Value;

namespace {
std::mutex g_SessionMutex;
std::shared_ptr<platform::NSURLSession> g_Session;
platform::NSURLSessionConfiguration g_Configuration = platform::NSURLSessionConfiguration::defaultSessionConfiguration();

std::shared_ptr<platform::NSURLSession> Session()
{
    std::lock_guard<std::mutex> lock(g_SessionMutex);
    if (!g_Session)
        g_Session = platform::NSURLSession::sessionWithConfiguration(g_Configuration);
    return g_Session;
}

constexpr double kRequestTimeout = 20.0;

// The text form ("%@") of an Info.plist or facade value.
std::optional<std::string> TextForm(const Value& v)
{
    if (v.is_null())
        return std::nullopt;
    return KivuSDKSecurityUtil::PlainText(v);
}

Value KivuParams()
{
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    return params.is_object() ? params : Value::object();
}

std::string EscapeForm(const std::string& text, bool keepBrackets)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size() * 3);
    for (unsigned char c : text) {
        bool keep = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' ||
                    c == '_' || c == '.' || c == '~' || (keepBrackets && (c == '[' || c == ']'));
        if (keep) {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

struct URLParts {
    std::string scheme, authority, path, query;
    bool hasScheme = false, hasAuthority = false, hasQuery = false;
};

URLParts SplitURL(std::string s)
{
    URLParts p;
    if (auto hash = s.find('#'); hash != std::string::npos)
        s.erase(hash);
    std::size_t i = 0;
    if (!s.empty() && std::isalpha(static_cast<unsigned char>(s[0]))) {
        std::size_t j = 1;
        while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '+' || s[j] == '-' || s[j] == '.'))
            ++j;
        if (j < s.size() && s[j] == ':') {
            p.scheme = s.substr(0, j);
            p.hasScheme = true;
            i = j + 1;
        }
    }
    if (s.compare(i, 2, "//") == 0) {
        std::size_t end = s.find_first_of("/?", i + 2);
        if (end == std::string::npos)
            end = s.size();
        p.authority = s.substr(i + 2, end - i - 2);
        p.hasAuthority = true;
        i = end;
    }
    std::size_t q = s.find('?', i);
    p.path = s.substr(i, q == std::string::npos ? std::string::npos : q - i);
    if (q != std::string::npos) {
        p.query = s.substr(q + 1);
        p.hasQuery = true;
    }
    return p;
}

std::string RemoveDotSegments(std::string in)
{
    std::string out;
    while (!in.empty()) {
        if (in.rfind("../", 0) == 0) in.erase(0, 3);
        else if (in.rfind("./", 0) == 0) in.erase(0, 2);
        else if (in.rfind("/./", 0) == 0) in.replace(0, 3, "/");
        else if (in == "/.") in = "/";
        else if (in.rfind("/../", 0) == 0 || in == "/..") {
            in = in == "/.." ? "/" : in.substr(3);
            auto slash = out.rfind('/');
            out.erase(slash == std::string::npos ? 0 : slash);
        } else if (in == "." || in == "..") in.clear();
        else {
            std::size_t start = in[0] == '/' ? 1 : 0;
            std::size_t next = in.find('/', start);
            out += in.substr(0, next);
            in.erase(0, next == std::string::npos ? in.size() : next);
        }
    }
    return out;
}

std::string Compose(const URLParts& p)
{
    std::string s;
    if (p.hasScheme)
        s += p.scheme + ":";
    if (p.hasAuthority)
        s += "//" + p.authority;
    s += p.path;
    if (p.hasQuery)
        s += "?" + p.query;
    return s;
}
} // namespace

KivuSDKUtils& KivuSDKUtils::getSharedInstance()
{
    static KivuSDKUtils* utils = new KivuSDKUtils();
    return *utils;
}

KivuSDKUtils::Text KivuSDKUtils::Get(const Text& field) const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return field;
}

void KivuSDKUtils::Set(Text& field, Text v)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    field = std::move(v);
}

std::optional<Value> KivuSDKUtils::KivuSDKUserInfoDic() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_UserInfoDic;
}
void KivuSDKUtils::setKivuSDKUserInfoDic(std::optional<Value> v)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_UserInfoDic = std::move(v);
}
std::optional<Value> KivuSDKUtils::ymResKivuSDKDic() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_YmRes;
}
void KivuSDKUtils::setYmResKivuSDKDic(std::optional<Value> v)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_YmRes = std::move(v);
}
std::shared_ptr<platform::ProgressHUD> KivuSDKUtils::processKivuSDK() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Process;
}
void KivuSDKUtils::setProcessKivuSDK(std::shared_ptr<platform::ProgressHUD> hud)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_Process = std::move(hud);
}
std::shared_ptr<platform::DispatchQueue> KivuSDKUtils::heartQueueKivuSDK() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_HeartQueue;
}
void KivuSDKUtils::setHeartQueueKivuSDK(std::shared_ptr<platform::DispatchQueue> queue)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_HeartQueue = std::move(queue);
}

void KivuSDKUtils::ResetForTesting()
{
    std::shared_ptr<platform::ProgressHUD> hud;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        for (Text* t : {&m_Domain, &m_Idfa, &m_UserName, &m_UserId, &m_PassWord, &m_Token, &m_ChannelUserid, &m_PackageID,
                        &m_AppID, &m_AppSecret, &m_WcnMessage})
            t->reset();
        m_UserInfoDic.reset();
        m_YmRes.reset();
        hud = std::exchange(m_Process, nullptr);
        m_HeartQueue.reset();
        ++m_HUDGeneration;
    }
    if (hud)
        hud->removeFromSuperview();
    isKivuSDKHearting = false;
    isKivuSDKShiMing = false;
    isKivuSDKChengNian = false;
    needSendKivuSDKPlayTime = false;
}

// --- requests ---

void KivuSDKUtils::useSessionConfiguration(const platform::NSURLSessionConfiguration& configuration)
{
    std::lock_guard<std::mutex> lock(g_SessionMutex);
    g_Configuration = configuration;
    g_Session.reset();
}

std::shared_ptr<platform::NSURLSession> KivuSDKUtils::KivuSDKSession() { return Session(); }

namespace {
KivuSDKUtils::Transport g_Transport;
} // namespace

void KivuSDKUtils::setKivuSDKTransportForTesting(Transport transport)
{
    std::lock_guard<std::mutex> lock(g_SessionMutex);
    g_Transport = std::move(transport);
}

std::string KivuSDKUtils::ResolveURL(const std::string& base, const std::string& reference)
{
    URLParts r = SplitURL(reference);
    URLParts b = SplitURL(base);
    URLParts t;
    if (r.hasScheme) {
        t = r;
        t.path = RemoveDotSegments(r.path);
        return Compose(t);
    }
    if (!b.hasScheme)
        return reference; // no base to resolve against: the request fails on its URL
    t.scheme = b.scheme;
    t.hasScheme = true;
    if (r.hasAuthority) {
        t.authority = r.authority;
        t.hasAuthority = true;
        t.path = RemoveDotSegments(r.path);
        t.query = r.query;
        t.hasQuery = r.hasQuery;
        return Compose(t);
    }
    t.authority = b.authority;
    t.hasAuthority = b.hasAuthority;
    if (r.path.empty()) {
        t.path = b.path;
        t.query = r.hasQuery ? r.query : b.query;
        t.hasQuery = r.hasQuery || b.hasQuery;
        return Compose(t);
    }
    if (r.path[0] == '/') {
        t.path = RemoveDotSegments(r.path);
    } else {
        std::string merged;
        if (b.hasAuthority && b.path.empty())
            merged = "/" + r.path;
        else {
            auto slash = b.path.rfind('/');
            merged = (slash == std::string::npos ? std::string() : b.path.substr(0, slash + 1)) + r.path;
        }
        t.path = RemoveDotSegments(merged);
    }
    t.query = r.query;
    t.hasQuery = r.hasQuery;
    return Compose(t);
}

std::string KivuSDKUtils::encodeKivuSDKHttpParams(const Value& params)
{
    std::string body;
    if (!params.is_object())
        return body;
    for (auto it = params.begin(); it != params.end(); ++it) {
        const Value& v = it.value();
        std::string text = v.is_string() ? v.get<std::string>() : KivuSDKSecurityUtil::PlainText(v);
        if (!body.empty())
            body += '&';
        body += EscapeForm(it.key(), true);
        body += '=';
        body += EscapeForm(text, false);
    }
    return body;
}

std::string KivuSDKUtils::KivuSDKMd5(const std::string& text) { return KivuSDKSecurityUtil::md5Hex(text); }

void KivuSDKUtils::SetKivuSDKField(Value& params, const std::string& tableKey, Value value)
{
    // A field whose name the table lacks cannot be sent.
    std::string name = KivuStr(tableKey);
    if (name.empty())
        return;
    params[name] = std::move(value);
}

void KivuSDKUtils::SignKivuSDKParams(Value& params, const Value& unsignedFields)
{
    if (!params.is_object())
        params = Value::object();
    std::string sign = KivuSDKSecurityUtil::getKivuSDKSign(params);
    if (unsignedFields.is_object())
        for (auto it = unsignedFields.begin(); it != unsignedFields.end(); ++it)
            params[it.key()] = it.value();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKsign, sign);
}

std::optional<std::string> KivuSDKUtils::getKivuSDKSecret()
{
    if (auto secret = AppSecretKivuSDK(); secret && !secret->empty())
        return secret;
    Value params = KivuParams();
    if (auto it = params.find("KivuSDK_AppSecret"); it != params.end()) {
        auto text = TextForm(*it);
        setAppSecretKivuSDK(text);
        if (text)
            return text;
    }
    platform::DispatchMainAsync([] {
        KivuSDKUtils::getSharedInstance().showKivuSDKToastMsg(LanguageKivuSDK(KivuStr(KivuSDKKey::KivuSDKSecretError)),
                                                              KivuSDKCurrentView());
    });
    return std::nullopt;
}

std::string KivuSDKUtils::getKivuSDKInfoPlist_PackageId()
{
    if (auto id = KivuSDKPackageID(); id && !id->empty())
        return *id;
    Value params = KivuParams();
    if (auto it = params.find("KivuSDK_GamePackageId"); it != params.end()) {
        auto text = TextForm(*it);
        setKivuSDKPackageID(text);
        return text.value_or(std::string());
    }
    return {};
}

void KivuSDKUtils::KivuSDKSetPackageIdUtils(const Value& packageId) { setKivuSDKPackageID(TextForm(packageId)); }

void KivuSDKUtils::KivuSDKSetNewParamsUtils(const Value& packageId, const Value& appId, const Value& appSecret)
{
    setKivuSDKPackageID(TextForm(packageId));
    setKivuSDKAppID(TextForm(appId));
    setAppSecretKivuSDK(TextForm(appSecret));
}

void KivuSDKUtils::addKivuSDKDeviceFields(Value& params)
{
    SetKivuSDKField(params, KivuSDKKey::KivuSDKdevicename, getKivuSDKDeviceModel());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, getKivuSDKInfoPlist_PackageId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKidfa, getKivuSDKIdfa());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKidfv, getKivuSDKIdfv().value_or(std::string()));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKuuid, getKivuSDKUUID().value_or(std::string()));
    SetKivuSDKField(params, KivuSDKKey::KivuSDKimei, "");
    SetKivuSDKField(params, KivuSDKKey::KivuSDKmac, getKivuSDKMac());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKplatform, "1");
    SetKivuSDKField(params, KivuSDKKey::KivuSDKVersion, getKivuSDKSystemVersion());
}

void KivuSDKUtils::addKivuSDKAppFields(Value& params)
{
    SetKivuSDKField(params, KivuSDKKey::KivuSDKbundleid, getKivuSDKBundleId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKdeviceusername, getKivuSDKPhoneUserName());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKappname, getKivuSDKAppName());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKappversion, getKivuSDKAppVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKappbuildversion, getKivuSDKAppBuildVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKSdkVersion, getKivuSDKVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKChannelVersion, getKivuSDKChannelSdkVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKNetIsp, getKivuSDKNetIsp());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKNetStatus, getKivuSDKNetworktype());
}

void KivuSDKUtils::addKivuSDKShortAppFields(Value& params)
{
    SetKivuSDKField(params, KivuSDKKey::KivuSDKbundleid, getKivuSDKBundleId());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKappname, getKivuSDKAppName());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKappversion, getKivuSDKAppVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKappbuildversion, getKivuSDKAppBuildVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKSdkVersion, getKivuSDKVersion());
    SetKivuSDKField(params, KivuSDKKey::KivuSDKChannelVersion, getKivuSDKChannelSdkVersion());
}

void KivuSDKUtils::sendKivuSDKHttpRequest(Value params, const std::string& path, ResponseHandler handler, bool showProgess)
{
    Send(std::move(params), ResolveURL(KivuSDKDomain().value_or(std::string()), path), std::move(handler), showProgess, false);
}

void KivuSDKUtils::sendKivuSDKAdHttpRequestToUrl(Value params, const std::string& url, ResponseHandler handler,
                                                 bool showProgess)
{
    Send(std::move(params), url, std::move(handler), showProgess, true);
}

void KivuSDKUtils::Send(Value params, std::string url, ResponseHandler handler, bool showProgress, bool ad)
{
    std::shared_ptr<platform::ProgressHUD> hud;
    if (showProgress)
        if (platform::UIView* view = KivuSDKCurrentView())
            hud = platform::ProgressHUD::showHUDAddedTo(*view, true);

    platform::NSMutableURLRequest request(url);
    request.setHTTPMethod("POST");
    std::string headerName = KivuStr(KivuSDKKey::KivuSDKContentType);
    std::string headerValue = KivuStr(KivuSDKKey::KivuSDKContentTypeValue);
    if (!headerName.empty())
        request.setValue(headerValue, headerName);
    request.setTimeoutInterval(kRequestTimeout);
    request.setHTTPBody(encodeKivuSDKHttpParams(params));
    ztbridge::ConsoleLog(std::string(ad ? "KivuSDK ad request url = " : "KivuSDK request url = ") + url);

    auto completion = [handler = std::move(handler), hud, url, ad](std::optional<std::string> data,
                                                                   std::shared_ptr<platform::NSHTTPURLResponse> response,
                                                                   platform::NSErrorPtr error) mutable {
            platform::DispatchMainAsync([handler = std::move(handler), hud, url, ad, data = std::move(data), response,
                                         error]() {
                if (hud)
                    platform::DispatchMainAsync([hud] {
                        hud->removeFromSuperViewOnHide = true;
                        hud->hideAnimated(true);
                    });
                DeliverKivuSDKAnswer(handler, data, response, error, url, ad);
            });
        };
    Transport transport;
    {
        std::lock_guard<std::mutex> lock(g_SessionMutex);
        transport = g_Transport;
    }
    if (transport) {
        transport(url, request.HTTPBody(), std::move(completion));
        return;
    }
    auto task = Session()->dataTaskWithRequest(request, std::move(completion));
    task->resume();
}

void KivuSDKUtils::DeliverKivuSDKAnswer(const ResponseHandler& handler, const std::optional<std::string>& data,
                                        std::shared_ptr<platform::NSHTTPURLResponse> response, platform::NSErrorPtr error,
                                        const std::string& url, bool ad)
{
    if (!handler)
        return;
    bool hasBody = data && !data->empty();
    long status = response ? response->statusCode : 0;
    if (!error && hasBody && status >= 200 && status <= 299) {
        ztbridge::ConsoleLog(std::string(ad ? "KivuSDK ad response url = " : "KivuSDK response url = ") + url);
        Value answer = Value::parse(*data, nullptr, false);
        if (answer.is_discarded() || !(answer.is_object() || answer.is_array())) {
            handler(response, std::nullopt,
                    platform::NSError::errorWithDomain(
                        platform::NSCocoaErrorDomain, 3840,
                        {{platform::NSLocalizedDescriptionKey,
                          "The data couldn't be read because it isn't in the correct format."}}));
            return;
        }
        handler(response, std::move(answer), nullptr);
    } else if (!error && hasBody) {
        handler(response, std::nullopt, nullptr);
    } else {
        handler(response, std::nullopt, error);
    }
}
