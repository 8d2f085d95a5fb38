// Server choice, the privacy property list's first-open entry, the stored
// init answer and the search-ads attribution.
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

#include "Platform/AdServices/AAAttribution.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

#include <condition_variable>
#include <cstdlib>
#include <filesystem>

using platform::Value;

namespace {

constexpr double kRequestTimeout = 20.0;

std::string DocumentsPath(const std::string& name) { return platform::NSHomeDirectory() + "/Documents/" + name; }

Value ReadDictionary(const std::string& path)
{
    auto dict = platform::PropertyListFromFile(path);
    return dict && dict->is_object() ? *dict : Value::object();
}

bool WriteDictionary(const std::string& path, const Value& dict)
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    return platform::PropertyListWriteFile(path, dict, platform::PropertyListFormat::XML);
}

struct SyncAnswer {
    std::optional<std::string> data;
    long status = 0;
    bool error = false;
};

// One POST, waiting on the calling thread for its end.
SyncAnswer PostAndWait(const std::string& url, const std::string& body,
                       const std::vector<std::pair<std::string, std::string>>& headers = {})
{
    platform::NSMutableURLRequest request(url);
    request.setHTTPMethod("POST");
    request.setTimeoutInterval(kRequestTimeout);
    for (const auto& [name, value] : headers)
        request.setValue(value, name);
    request.setHTTPBody(body);
    std::mutex mutex;
    std::condition_variable cond;
    bool done = false;
    SyncAnswer answer;
    auto task = KivuSDKUtils::KivuSDKSession()->dataTaskWithRequest(
        request, [&](std::optional<std::string> data, std::shared_ptr<platform::NSHTTPURLResponse> response,
                     platform::NSErrorPtr error) {
            std::lock_guard<std::mutex> lock(mutex);
            answer.data = std::move(data);
            answer.status = response && !error ? response->statusCode : 0;
            answer.error = error != nullptr;
            done = true;
            cond.notify_all();
        });
    task->resume();
    std::unique_lock<std::mutex> lock(mutex);
    cond.wait(lock, [&] { return done; });
    return answer;
}

double SystemVersionNumber()
{
    return std::strtod(platform::UIDevice::currentDevice().systemVersion.c_str(), nullptr);
}

} // namespace

// --- YMModelKivuSDK ---

YMModelKivuSDK& YMModelKivuSDK::instance()
{
    static YMModelKivuSDK* model = new YMModelKivuSDK();
    return *model;
}

std::string YMModelKivuSDK::PrivacyPath() const { return DocumentsPath(KivuStr(KivuSDKKey::KivuSDKprivacyplist)); }

void YMModelKivuSDK::saveKivuSDKValueByKey(const std::string& key, const Value& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    std::string path = PrivacyPath();
    Value dict = ReadDictionary(path);
    dict[key] = value;
    if (!WriteDictionary(path, dict))
        ztbridge::ConsoleLog("KivuSDK privacy list write failed");
}

std::optional<Value> YMModelKivuSDK::getKivuSDKValueByKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value dict = ReadDictionary(PrivacyPath());
    auto it = dict.find(key);
    if (it == dict.end())
        return std::nullopt;
    return *it;
}

YMModelKivuSDK::InitRequest YMModelKivuSDK::BuildInitRequest(const std::string& firstOpen)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    const std::vector<std::pair<std::string, std::string>> fields = {
        {KivuStr(KivuSDKKey::KivuSDKIsFirstOpen), firstOpen},
        {KivuStr(KivuSDKKey::KivuSDKpackage_id), utils.getKivuSDKInfoPlist_PackageId()},
        {KivuStr(KivuSDKKey::KivuSDKSdkVersion), utils.getKivuSDKVersion()},
        {KivuStr(KivuSDKKey::KivuSDKVersion), utils.getKivuSDKAppVersion()},
    };
    InitRequest r;
    std::string rawPairs;
    for (const auto& [name, value] : fields) {
        if (!rawPairs.empty()) {
            rawPairs += '&';
            r.body += '&';
        }
        rawPairs += name + "=" + value;
        r.body += name + "=" + kivuanswer::EscapeFormValue(value);
    }
    r.signedText = rawPairs + utils.getKivuSDKSecret().value_or(std::string());
    r.body += "&" + KivuStr(KivuSDKKey::KivuSDKsign) + "=" + KivuSDKUtils::KivuSDKMd5(r.signedText);
    return r;
}

void YMModelKivuSDK::checkKivuSDKYMEnable(const std::vector<std::string>& candidates, const Block& success,
                                          const Block& failed)
{
    const std::string statusKey = KivuStr(KivuSDKKey::KivuSDKInstallStatus);
    const std::string installed = KivuStr(KivuSDKKey::KivuSDKInstalled);
    for (std::size_t i = 0; i < candidates.size(); ++i) {
        const std::string& candidate = candidates[i];
        std::string url = candidate + KivuStr(KivuSDKKey::KivuSDKApiDataSdkinit);
        std::string firstOpen = "1";
        auto stored = getKivuSDKValueByKey(statusKey);
        if (stored && stored->is_string() && stored->get<std::string>() == installed)
            firstOpen = "0";
        else
            saveKivuSDKValueByKey(statusKey, installed);

        InitRequest request = BuildInitRequest(firstOpen);
        SyncAnswer answer = PostAndWait(url, request.body);
        if (answer.status != 200) {
            if (i + 1 == candidates.size()) {
                if (failed)
                    failed(candidate, std::nullopt);
                return;
            }
            continue;
        }
        if (!answer.data || answer.data->empty()) {
            if (failed)
                failed(candidate, std::nullopt);
            return;
        }
        Value parsed = Value::parse(*answer.data, nullptr, false);
        if (parsed.is_discarded() || !parsed.is_object()) {
            // Only a dictionary can serve as the init answer.
            ztbridge::ConsoleLog("KivuSDK init answer is not a JSON object");
            if (failed)
                failed(candidate, std::nullopt);
            return;
        }
        if (success)
            success(candidate, std::move(parsed));
        return;
    }
}

// --- KivuSDKUtils: server choice ---

void KivuSDKUtils::initKivuSDKRealYM(std::function<void(const std::string&, std::optional<Value>)> completion)
{
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    std::string appId;
    if (params.is_object())
        if (auto it = params.find("KivuSDK_GameAppId"); it != params.end() && !it->is_null())
            appId = KivuSDKSecurityUtil::PlainText(*it);
    if (appId == "0")
        appId.clear();
    const std::string s1 = KivuStr(KivuSDKKey::KivuSDKServerUrl1);
    const std::string s2 = KivuStr(KivuSDKKey::KivuSDKServerUrl2);
    const std::string s3 = KivuStr(KivuSDKKey::KivuSDKServerUrl3);
    std::vector<std::string> candidates = {s1 + appId + s2, s1 + appId + s3};
    // A full failure falls back to the first candidate, app id included.
    std::string fallback = candidates[0];

    // The check blocks for up to 20 s per candidate, so it runs off the main
    // queue; its result is applied and reported on the main queue.
    platform::DispatchQueue::Global().Async([candidates, fallback, completion = std::move(completion)] {
        auto outcome = std::make_shared<std::pair<std::string, std::optional<Value>>>();
        bool ok = false;
        YMModelKivuSDK::instance().checkKivuSDKYMEnable(
            candidates,
            [&](const std::string& domain, std::optional<Value> answer) {
                ok = true;
                *outcome = {domain, std::move(answer)};
            },
            [&](const std::string&, std::optional<Value>) { ok = false; });
        platform::DispatchMainAsync([ok, outcome, fallback, completion] {
            auto& utils = KivuSDKUtils::getSharedInstance();
            if (ok) {
                utils.setKivuSDKDomain(outcome->first);
                utils.setYmResKivuSDKDic(outcome->second);
                // Every successful answer is kept as the init info.
                if (outcome->second)
                    KivuSDKInitController::instance().saveKivuSDKInitInfo(*outcome->second);
                if (completion)
                    completion(outcome->first, outcome->second);
            } else {
                utils.setKivuSDKDomain(fallback);
                if (completion)
                    completion(KivuStr(KivuSDKKey::KivuSDKfailed), std::nullopt);
            }
        });
    });
}

std::string KivuSDKUtils::getKivuSDKCpChannelId() const
{
    auto answer = ymResKivuSDKDic();
    const Value* v = kivuanswer::Entry(answer, KivuSDKKey::KivuSDKcpchannelinfo);
    v = kivuanswer::Entry(v, KivuSDKKey::KivuSDKdata);
    v = kivuanswer::Entry(v, KivuSDKKey::KivuSDKCpChannelId);
    if (!v || v->is_null())
        return "1";
    return kivuanswer::Text(v);
}

// --- KivuSDKInitController ---

KivuSDKInitController& KivuSDKInitController::instance()
{
    static KivuSDKInitController* c = new KivuSDKInitController();
    return *c;
}

std::string KivuSDKInitController::Path() { return DocumentsPath("KivuSDKInitInfo.plist"); }

bool KivuSDKInitController::saveKivuSDKInitInfo(const Value& info) { return saveKivuSDKValueByKey("KivuSDKInitInfo", info); }

bool KivuSDKInitController::saveKivuSDKValueByKey(const std::string& key, const Value& value)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value dict = Value::object();
    dict[key] = value;
    std::string why;
    if (!platform::PropertyListCanStore(dict, &why)) {
        // The old answer stays: a new one that cannot be stored replaces nothing.
        ztbridge::ConsoleLog("KivuSDK initInfo not stored: " + why);
        return false;
    }
    // The write replaces the file in one step; the old file is never removed first.
    bool ok = WriteDictionary(Path(), dict);
    if (!ok)
        ztbridge::ConsoleLog("KivuSDK initInfo write failed");
    return ok;
}

std::optional<Value> KivuSDKInitController::getKivuSDKValueByKey(const std::string& key)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    Value dict = ReadDictionary(Path());
    auto it = dict.find(key);
    if (it == dict.end())
        return std::nullopt;
    return *it;
}

// --- KivuSDKAsaModel ---

KivuSDKAsaModel& KivuSDKAsaModel::instance()
{
    static KivuSDKAsaModel* m = new KivuSDKAsaModel();
    return *m;
}

KivuSDKAsaModel::Callback KivuSDKAsaModel::asaSuccessKivuSDK() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Callback;
}

void KivuSDKAsaModel::Deliver(const std::string& token, const std::string& data)
{
    Value result = Value::object();
    result[KivuStr(KivuSDKKey::KivuSDKappletoken)] = token;
    result[KivuStr(KivuSDKKey::KivuSDKappledata)] = data;
    if (auto cb = asaSuccessKivuSDK())
        cb(result);
}

void KivuSDKAsaModel::getAsaKivuSDKData(Callback callback)
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        m_Callback = std::move(callback);
    }
    if (SystemVersionNumber() >= 14.3)
        adServicesSDK();
    else
        iAdSDK();
}

void KivuSDKAsaModel::adServicesSDK()
{
    auto token = platform::AAAttribution::attributionTokenWithError();
    if (!token) {
        Deliver("", "");
        return;
    }
    std::string url = KivuStr(KivuSDKKey::KivuSDKAsaUrl);
    platform::NSMutableURLRequest request(url);
    request.setHTTPMethod("POST");
    request.setTimeoutInterval(kRequestTimeout);
    std::string headerName = KivuStr(KivuSDKKey::KivuSDKContentType);
    if (!headerName.empty())
        request.setValue(KivuStr(KivuSDKKey::KivuSDKContentTypeTextPlain), headerName);
    request.setHTTPBody(*token);
    auto task = KivuSDKUtils::KivuSDKSession()->dataTaskWithRequest(
        request, [this, token = *token](std::optional<std::string> data, std::shared_ptr<platform::NSHTTPURLResponse> response,
                                        platform::NSErrorPtr error) {
            platform::DispatchMainAsync([this, token, data = std::move(data), response, error] {
                if (error || !data || data->empty() || !response || response->statusCode != 200)
                    Deliver(token, "");
                else
                    Deliver(token, *data);
            });
        });
    task->resume();
}

void KivuSDKAsaModel::iAdSDK()
{
    auto& client = platform::ADClient::sharedClient();
    if (!client.respondsToRequestAttributionDetails())
        return;
    client.requestAttributionDetailsWithBlock([this](std::optional<Value> details, int errorCode) {
        if (errorCode != 0) {
            Deliver("", "");
            return;
        }
        Deliver("", details ? gs_jsonStringCompactFormatForDictionary(*details).value_or(std::string()) : std::string());
    });
}

std::optional<std::string> KivuSDKAsaModel::gs_jsonStringCompactFormatForDictionary(const Value& value)
{
    if (!value.is_object())
        return std::nullopt;
    try {
        return value.dump(-1, ' ', false, Value::error_handler_t::strict);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}
