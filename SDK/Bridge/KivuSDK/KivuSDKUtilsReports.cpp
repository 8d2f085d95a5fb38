// Activation and ad attribution reports, the device fingerprint they carry,
// the review bookkeeping, the reward-ad proxy seam and the reward-ad requests.
#include "SDK/Bridge/KivuSDK/KivuSDKAnswer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

#include "Platform/Analytics/AdTracking.h"
#include "Platform/CoreTelephony/CTTelephonyNetworkInfo.h"
#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/RunLoop/ClassRegistry.h"
#include "Platform/RunLoop/DispatchQueue.h"
#include "Platform/StoreKit/SKStoreReviewController.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <thread>
#include <unistd.h>

using platform::Value;
using kivuanswer::EscapeFormValue;

namespace {

std::string Fill(const std::string& format, const std::vector<std::string>& values)
{
    // Every "%@" takes the next value, escaped so it cannot add or split a query field.
    std::string out;
    std::size_t next = 0;
    for (std::size_t i = 0; i < format.size(); ++i) {
        if (format[i] == '%' && i + 1 < format.size() && format[i + 1] == '@') {
            out += next < values.size() ? EscapeFormValue(values[next]) : std::string();
            ++next;
            ++i;
        } else {
            out += format[i];
        }
    }
    return out;
}

bool TrackingAuthorised()
{
    std::string idfa = platform::AdTracking::shared().advertisingIdentifier();
    return !idfa.empty() && idfa.find_first_not_of("0-") != std::string::npos;
}

// The fingerprint goes out only while the player lets the app track.
std::string FingerprintIfAuthorised()
{
    return TrackingAuthorised() ? KivuSDKIdfbTools::instance().getKivuSDKIdfbInfo() : std::string();
}

void SendAdReport(const std::string& format, const std::vector<std::string>& values)
{
    std::string query = Fill(format, values);
    std::string data = KivuSDKSecurityUtil::encodeBase64KivuSDKString(query);
    std::string sign = KivuSDKSecurityUtil::getSha256KivuSDKString(data + KivuStr(KivuSDKKey::KivuSDKAdSecret));
    KivuSDKUtils::getSharedInstance().doKivuSDKSendAdInfo(data, sign);
}

double SystemVersionNumber()
{
    return std::strtod(platform::UIDevice::currentDevice().systemVersion.c_str(), nullptr);
}

} // namespace

// --- activation and ad reports ---

std::string KivuSDKUtils::getKivuSDKADGid() const
{
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    long long id = 0;
    if (params.is_object())
        if (auto it = params.find("KivuSDK_GamePackageId"); it != params.end())
            id = kivuanswer::IntValue(&*it).value_or(0);
    return std::to_string(static_cast<int>(id + 2000));
}

void KivuSDKUtils::doKivuSDKSendAdInfo(const std::string& data, const std::string& sign)
{
    Value params = Value::object();
    SetKivuSDKField(params, KivuSDKKey::KivuSDKdata, data);
    SetKivuSDKField(params, KivuSDKKey::KivuSDKsign, sign);
    sendKivuSDKAdHttpRequestToUrl(std::move(params), KivuStr(KivuSDKKey::KivuSDKAdURL), nullptr, false);
}

void KivuSDKUtils::postKivuSDKActiveData()
{
    if (checkKivuSDKInstalled()) {
        ztbridge::ConsoleLog("KivuSDK already postKivuSDKActiveData");
        return;
    }
    ztbridge::ConsoleLog("KivuSDK not postKivuSDKActiveData");
    doKivuSDKNewAdInstall();
    KivuSDKReviewModel::instance().setKivuSDKAppFirstOpenTime();

    Value params = Value::object();
    addKivuSDKDeviceFields(params);
    Value app = Value::object();
    addKivuSDKAppFields(app);
    SignKivuSDKParams(params, app);
    sendKivuSDKHttpRequest(
        std::move(params), KivuStr(KivuSDKKey::KivuSDKApiActive),
        [](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            if (error) {
                ztbridge::ConsoleLog("KivuSDK postKivuSDKActiveData Error: " + error->localizedDescription());
                return;
            }
            if (kivuanswer::IsOne(kivuanswer::Entry(answer, KivuSDKKey::KivuSDKsuccess)))
                KivuSDKUtils::getSharedInstance().saveKivuSDKInstalledFlag();
        },
        false);
}

void KivuSDKUtils::doKivuSDKNewAdInstall()
{
    KivuSDKAsaModel::instance().getAsaKivuSDKData([](const Value& asa) {
        auto& u = KivuSDKUtils::getSharedInstance();
        SendAdReport("do=active&is_crack=0&gid=%@&machine_info=%@&net_isp=%@&os_ver=%@&netconn_type=%@&machine_version=%@"
                     "&mac=&idfa=%@&idfv=%@&os=ios&adid=%@&apple_token=%@&apple_data=%@",
                     {u.getKivuSDKADGid(), FingerprintIfAuthorised(), u.getKivuSDKNetIsp(), u.getKivuSDKSystemVersion(),
                      u.getKivuSDKNetworktype(), u.getKivuSDKDeviceModel(), u.getKivuSDKIdfa(),
                      u.getKivuSDKIdfv().value_or(std::string()), "0",
                      kivuanswer::Text(kivuanswer::Entry(asa, KivuSDKKey::KivuSDKappletoken)),
                      kivuanswer::Text(kivuanswer::Entry(asa, KivuSDKKey::KivuSDKappledata))});
    });
}

void KivuSDKUtils::doKivuSDKNewAdRegister(const std::string& userName)
{
    SendAdReport("do=reg&is_crack=0&gid=%@&machine_info=%@&user_name=%@&server_id=0&net_isp=%@&os_ver=%@&netconn_type=%@"
                 "&machine_version=%@&mac=&idfa=%@&idfv=%@&os=ios&adid=%@&platform=jh",
                 {getKivuSDKADGid(), FingerprintIfAuthorised(), userName, getKivuSDKNetIsp(), getKivuSDKSystemVersion(),
                  getKivuSDKNetworktype(), getKivuSDKDeviceModel(), getKivuSDKIdfa(),
                  getKivuSDKIdfv().value_or(std::string()), "0"});
}

void KivuSDKUtils::doKivuSDKNewAdRoleLogin(const std::string& userName, const std::string& roleId,
                                           const std::string& serverId)
{
    SendAdReport("do=login&is_crack=0&gid=%@&user_name=%@&server_id=%@&role_id=%@&net_isp=%@&os_ver=%@&netconn_type=%@"
                 "&machine_version=%@&mac=&idfa=%@&idfv=%@&os=ios&adid=%@&platform=jh",
                 {getKivuSDKADGid(), userName, serverId, roleId, getKivuSDKNetIsp(), getKivuSDKSystemVersion(),
                  getKivuSDKNetworktype(), getKivuSDKDeviceModel(), getKivuSDKIdfa(),
                  getKivuSDKIdfv().value_or(std::string()), "0"});
}

void KivuSDKUtils::doKivuSDKNewAdRoleLevelUp(const std::string& userName, const std::string& roleId,
                                             const std::string& serverId, const std::string& level)
{
    SendAdReport("do=update_level&is_crack=0&gid=%@&user_name=%@&server_id=%@&role_id=%@&level=%@&mac=&idfa=%@&os=ios"
                 "&platform=jh",
                 {getKivuSDKADGid(), userName, serverId, roleId, level, "0"});
}

// --- device fingerprint ---

KivuSDKIdfbTools& KivuSDKIdfbTools::instance()
{
    static KivuSDKIdfbTools* t = new KivuSDKIdfbTools();
    return *t;
}

std::string KivuSDKIdfbTools::getKivuSDKIdfbInfo()
{
    // A JSON writer, so a value holding quotes or backslashes stays one string.
    nlohmann::ordered_json out = nlohmann::ordered_json::object();
    const std::pair<const char*, Text (KivuSDKIdfbTools::*)()> getters[] = {
        {KivuSDKIdfbKey::bootTimeInSec, &KivuSDKIdfbTools::bootKivuSDKTimeInSec},
        {KivuSDKIdfbKey::countryCode, &KivuSDKIdfbTools::countryKivuSDKCode},
        {KivuSDKIdfbKey::language, &KivuSDKIdfbTools::langKivuSDKuage},
        {KivuSDKIdfbKey::deviceName, &KivuSDKIdfbTools::deviceKivuSDKName},
        {KivuSDKIdfbKey::systemVersion, &KivuSDKIdfbTools::systemKivuSDKVersion},
        {KivuSDKIdfbKey::machine, &KivuSDKIdfbTools::machKivuSDKine},
        {KivuSDKIdfbKey::carrierInfo, &KivuSDKIdfbTools::carrierKivuSDKInfo},
        {KivuSDKIdfbKey::memory, &KivuSDKIdfbTools::memKivuSDKory},
        {KivuSDKIdfbKey::disk, &KivuSDKIdfbTools::diKivuSDKsk},
        {KivuSDKIdfbKey::sysFileTime, &KivuSDKIdfbTools::sysFileKivuSDKTime},
        {KivuSDKIdfbKey::model, &KivuSDKIdfbTools::modKivuSDKel},
        {KivuSDKIdfbKey::timeZone, &KivuSDKIdfbTools::timeKivuSDKZone},
    };
    for (const auto& [key, getter] : getters)
        if (Text v = (this->*getter)())
            out[key] = *v;
    return out.dump(-1, ' ', false, nlohmann::ordered_json::error_handler_t::replace);
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::bootKivuSDKTimeInSec()
{
    std::ifstream stat("/proc/stat");
    std::string word;
    while (stat >> word)
        if (word == "btime") {
            long seconds = 0;
            stat >> seconds;
            return std::to_string(seconds);
        }
    return std::string("0");
}

namespace {
// The locale of the process: LC_ALL, then LC_MESSAGES, then LANG ("en_US.UTF-8").
std::string LocaleName()
{
    for (const char* var : {"LC_ALL", "LC_MESSAGES", "LANG"})
        if (const char* v = std::getenv(var); v && *v)
            return v;
    return "en_US";
}
} // namespace

KivuSDKIdfbTools::Text KivuSDKIdfbTools::countryKivuSDKCode()
{
    std::string name = LocaleName();
    auto us = name.find('_');
    if (us == std::string::npos)
        return std::string();
    auto end = name.find_first_of(".@", us);
    return name.substr(us + 1, end == std::string::npos ? std::string::npos : end - us - 1);
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::langKivuSDKuage()
{
    if (const char* list = std::getenv("LANGUAGE"); list && *list) {
        std::string first(list);
        first = first.substr(0, first.find(':'));
        for (char& c : first)
            if (c == '_')
                c = '-';
        return first;
    }
    std::string name = LocaleName();
    return name.substr(0, name.find_first_of("_.@"));
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::deviceKivuSDKName()
{
    const std::string& name = platform::DeviceExtras().name;
    if (name.empty())
        return std::nullopt;
    return KivuSDKUtils::KivuSDKMd5(name);
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::systemKivuSDKVersion()
{
    return platform::UIDevice::currentDevice().systemVersion;
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::machKivuSDKine() { return platform::UIDevice::currentDevice().machine(); }

std::string KivuSDKIdfbTools::OperatorName(const std::optional<std::string>& mcc, const std::optional<std::string>& mnc,
                                           const std::optional<std::string>& carrierName)
{
    std::string op;
    std::string home = KivuStr(KivuSDKKey::KivuSDK460);
    if (mcc && *mcc == home && mnc) {
        static const std::pair<const char*, const char*> table[] = {
            {"00", "中国移动"}, {"02", "中国移动"}, {"07", "中国移动"}, {"08", "中国移动"}, {"01", "中国联通"},
            {"06", "中国联通"}, {"09", "中国联通"}, {"03", "中国电信"}, {"05", "中国电信"}, {"11", "中国电信"},
            {"04", "中国卫通"}, {"20", "中国铁通"},
        };
        for (const auto& [code, name] : table)
            if (*mnc == code)
                op = name;
    } else if (carrierName) {
        op = *carrierName;
    }
    return op.empty() ? "unknown" : op;
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::carrierKivuSDKInfo()
{
    struct Lookup {
        std::mutex mutex;
        std::condition_variable cond;
        bool done = false;
        std::optional<std::string> result;
    };
    std::shared_ptr<platform::DispatchQueue> queue;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (!m_CarrierQueue)
            m_CarrierQueue = std::make_shared<platform::DispatchQueue>(KivuStr(KivuSDKKey::KivuSDKcomcarr) +
                                                                       "KivuSDKIdfbTools");
        queue = m_CarrierQueue;
    }
    auto lookup = std::make_shared<Lookup>();
    queue->Async([lookup] {
        platform::CTTelephonyNetworkInfo info;
        std::optional<platform::CTCarrier> provider;
        if (SystemVersionNumber() >= 12.1 && info.respondsToServiceSubscriberCellularProviders()) {
            if (auto providers = info.serviceSubscriberCellularProviders(); providers && !providers->empty()) {
                provider = providers->begin()->second; // keys in plain text order
                if (!provider->mobileNetworkCode)
                    provider = providers->rbegin()->second;
            }
        }
        if (!provider)
            provider = info.subscriberCellularProvider();
        std::string op = provider ? OperatorName(provider->mobileCountryCode, provider->mobileNetworkCode,
                                                 provider->carrierName)
                                  : std::string("unknown");
        std::lock_guard<std::mutex> lock(lookup->mutex);
        lookup->result = op;
        lookup->done = true;
        lookup->cond.notify_all();
    });
    // Half a second on the main queue's clock (a manual clock in tests); a
    // clock that never moves still gives up after a few seconds of real time.
    platform::Clock& clock = platform::MainQueue().GetClock();
    const double deadline = clock.Now() + 0.5;
    const auto realCap = std::chrono::steady_clock::now() + std::chrono::seconds(clock.IsManual() ? 5 : 1);
    std::unique_lock<std::mutex> lock(lookup->mutex);
    while (!lookup->done && clock.Now() < deadline && std::chrono::steady_clock::now() < realCap)
        lookup->cond.wait_for(lock, std::chrono::milliseconds(1));
    return lookup->result;
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::memKivuSDKory()
{
    long long pages = ::sysconf(_SC_PHYS_PAGES);
    long long size = ::sysconf(_SC_PAGESIZE);
    return std::to_string(pages > 0 && size > 0 ? pages * size : 0);
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::diKivuSDKsk()
{
    struct statvfs st {};
    if (::statvfs(platform::NSHomeDirectory().c_str(), &st) != 0)
        return std::string("-1");
    long long total = static_cast<long long>(st.f_blocks) * static_cast<long long>(st.f_frsize);
    return std::to_string(total < 0 ? -1 : total);
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::sysFileKivuSDKTime()
{
    auto path = KivuSDKSecurityUtil::decodeBase64KivuSDKString(KivuStr(KivuSDKKey::KivuSDKsysFileTime));
    if (!path || path->empty())
        return std::nullopt;
    struct statx sx {};
    if (::statx(AT_FDCWD, path->c_str(), 0, STATX_BTIME, &sx) != 0 || !(sx.stx_mask & STATX_BTIME))
        return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%f", static_cast<double>(sx.stx_btime.tv_sec) + sx.stx_btime.tv_nsec / 1e9);
    return std::string(buf);
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::modKivuSDKel()
{
    for (const char* path : {"/proc/device-tree/model", "/sys/devices/virtual/dmi/id/product_name"}) {
        std::ifstream f(path);
        std::string model;
        if (f && std::getline(f, model)) {
            while (!model.empty() && (model.back() == '\0' || model.back() == '\n' || model.back() == ' '))
                model.pop_back();
            return model;
        }
    }
    return std::string();
}

KivuSDKIdfbTools::Text KivuSDKIdfbTools::timeKivuSDKZone()
{
    std::time_t now = std::time(nullptr);
    std::tm local {};
    ::localtime_r(&now, &local);
    return std::to_string(local.tm_gmtoff);
}

// --- notch helpers ---

bool KivuSDKDeviceInfo::isIPhoneNotchScreenKivuSDK()
{
    if (platform::UIDevice::currentDevice().model != "iPhone" || SystemVersionNumber() < 11)
        return false;
    auto windows = platform::UIApplication::sharedApplication().windows();
    return !windows.empty() && windows.front()->safeAreaInsets().bottom > 0;
}

double KivuSDKDeviceInfo::getIPhoneNotchScreenHeightKivuSDK()
{
    if (SystemVersionNumber() < 11)
        return 0;
    auto windows = platform::UIApplication::sharedApplication().windows();
    if (windows.empty())
        return 0;
    platform::UIEdgeInsets insets = windows.front()->safeAreaInsets();
    switch (platform::DeviceExtras().orientation) {
    case 2: return insets.top;
    case 3: return insets.left;
    case 4: return insets.right;
    default: return insets.bottom;
    }
}

// --- review bookkeeping ---

KivuSDKReviewModel& KivuSDKReviewModel::instance()
{
    static KivuSDKReviewModel* m = new KivuSDKReviewModel();
    return *m;
}

std::string KivuSDKReviewModel::Path() const
{
    return platform::NSHomeDirectory() + "/Documents/KivuSDK_review_" +
           KivuSDKUtils::getSharedInstance().getKivuSDKInfoPlist_PackageId() + ".plist";
}

std::optional<Value> KivuSDKReviewModel::ReadLocked() const
{
    auto dict = platform::PropertyListFromFile(Path());
    if (!dict || !dict->is_object())
        return std::nullopt;
    return dict;
}

bool KivuSDKReviewModel::WriteLocked(const Value& dict) const
{
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(Path()).parent_path(), ec);
    return platform::PropertyListWriteFile(Path(), dict, platform::PropertyListFormat::XML);
}

void KivuSDKReviewModel::setKivuSDKAppFirstOpenTime()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto file = ReadLocked();
    const std::string countKey = KivuStr(KivuSDKKey::KivuSDKlogintimes);
    Value dict = Value::object();
    dict[KivuStr(KivuSDKKey::KivuSDKappfirstopentime)] = KivuSDKUtils::getSharedInstance().getKivuSDKTimestamp();
    const Value* count = file ? kivuanswer::Entry(*file, KivuSDKKey::KivuSDKlogintimes) : nullptr;
    dict[countKey] = count ? kivuanswer::Text(count) : std::string("0");
    WriteLocked(dict);
}

std::optional<std::string> KivuSDKReviewModel::getKivuSDKAppFirstOpenTime()
{
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        auto file = ReadLocked();
        if (const Value* t = file ? kivuanswer::Entry(*file, KivuSDKKey::KivuSDKappfirstopentime) : nullptr)
            return kivuanswer::Text(t);
    }
    setKivuSDKAppFirstOpenTime();
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto file = ReadLocked();
    if (const Value* t = file ? kivuanswer::Entry(*file, KivuSDKKey::KivuSDKappfirstopentime) : nullptr)
        return kivuanswer::Text(t);
    return std::nullopt;
}

std::string KivuSDKReviewModel::getKivuSDKLoginTimes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto file = ReadLocked();
    const Value* count = file ? kivuanswer::Entry(*file, KivuSDKKey::KivuSDKlogintimes) : nullptr;
    return count ? kivuanswer::Text(count) : std::string("0");
}

void KivuSDKReviewModel::addKivuSDKLoginTimes()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    auto file = ReadLocked();
    const Value* count = file ? kivuanswer::Entry(*file, KivuSDKKey::KivuSDKlogintimes) : nullptr;
    long long n = kivuanswer::IntValue(count).value_or(0);
    const Value* first = file ? kivuanswer::Entry(*file, KivuSDKKey::KivuSDKappfirstopentime) : nullptr;
    Value dict = Value::object();
    dict[KivuStr(KivuSDKKey::KivuSDKlogintimes)] = std::to_string(n + 1);
    dict[KivuStr(KivuSDKKey::KivuSDKappfirstopentime)] =
        first ? kivuanswer::Text(first) : KivuSDKUtils::getSharedInstance().getKivuSDKTimestamp();
    WriteLocked(dict);
}

void KivuSDKReviewModel::showKivuSDKReview(const std::string& kind)
{
    // Five seconds on the main queue's clock, then the reads on a global queue.
    platform::DispatchMainAfter(5.0, [this, kind] {
        platform::DispatchQueue::Global().Async([this, kind] {
            std::string count = getKivuSDKLoginTimes();
            std::string first = getKivuSDKAppFirstOpenTime().value_or(std::string());
            KivuSDKUtils::getSharedInstance().doKivuSDKGetReviewStatus(kind, count, first, [](const Value& answer) {
                if (!kivuanswer::BoolValue(kivuanswer::Entry(answer, KivuSDKKey::KivuSDKsuccess)) ||
                    !kivuanswer::BoolValue(kivuanswer::Entry(answer, KivuSDKKey::KivuSDKallow)) ||
                    SystemVersionNumber() < 10.3)
                    return;
                platform::DispatchMainAsync([] {
                    if (platform::SKStoreReviewController::respondsToRequestReview())
                        platform::SKStoreReviewController::requestReview();
                });
            });
        });
    });
}

// --- reward-ad proxy ---

using KivuSDKRewardAdProxyRegistry = platform::ClassRegistry<KivuSDKRewardAdProxy>;

namespace {
std::mutex g_ProxyMutex;
std::unique_ptr<KivuSDKRewardAdProxy> g_Proxy;
} // namespace

KivuSDKRewardAdProxy* KivuSDKRewardAdProxy::instance()
{
    std::lock_guard<std::mutex> lock(g_ProxyMutex);
    if (g_Proxy)
        return g_Proxy.get();
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    std::string name;
    if (params.is_object())
        if (auto p = params.find("ProxyParams"); p != params.end() && p->is_object())
            if (auto n = p->find(KivuStr(KivuSDKKey::KivuSDKproxyname)); n != p->end() && !n->is_null())
                name = KivuSDKSecurityUtil::PlainText(*n);
    std::string className = "KivuSDKRewardAdProxy_" + name;
    if (auto made = KivuSDKRewardAdProxyRegistry::Instance().Create(className)) {
        ztbridge::ConsoleLog("KivuSDK " + className + " exist");
        g_Proxy = std::move(made);
        return g_Proxy.get();
    }
    ztbridge::ConsoleLog("KivuSDK " + className + " not exist");
    return nullptr;
}

void KivuSDKRewardAdProxy::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(g_ProxyMutex);
    g_Proxy.reset();
}

void KivuSDKRewardAdProxy::doKivuSDKRewardAdProxyInit(const Value&)
{
    ztbridge::ConsoleLog("KivuSDK doKivuSDKRewardAdProxyInit");
}

platform::UIView* KivuSDKRewardAdProxy::getKivuSDKCurrentView()
{
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    return branch ? branch->getKivuSDKCurrentView() : nullptr;
}

platform::UIViewController* KivuSDKRewardAdProxy::getKivuSDKCurrentViewController()
{
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    return branch ? branch->getKivuSDKCurrentViewController() : nullptr;
}

// --- reward-ad requests ---

KivuSDKRewardAdModel& KivuSDKRewardAdModel::instance()
{
    static KivuSDKRewardAdModel* m = new KivuSDKRewardAdModel();
    return *m;
}

std::optional<std::string> KivuSDKRewardAdModel::ivZoneIdKivuSDK() const
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_ZoneId;
}

void KivuSDKRewardAdModel::ResetForTesting()
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    m_ZoneId.reset();
}

void KivuSDKRewardAdModel::getKivuSDKAdConfigs(const std::string& zoneId, Callback adConfigCb)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    std::string packageId = u.getKivuSDKInfoPlist_PackageId();
    std::string signedText = KivuStr(KivuSDKKey::KivuSDKpackage_id) + "=" + packageId + "&" +
                             KivuStr(KivuSDKKey::KivuSDKzone_id) + "=" + zoneId + u.getKivuSDKSecret().value_or("");
    Value params = Value::object();
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, packageId);
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKzone_id, zoneId);
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKsign, KivuSDKUtils::KivuSDKMd5(signedText));
    u.doKivuSDKPostAction(
        std::move(params), u.getKivuSDKEnableUrl() + KivuStr(KivuSDKKey::KivuSDKIvZoneConfig),
        [this, adConfigCb = std::move(adConfigCb)](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            if (error || !answer)
                return;
            if (adConfigCb)
                adConfigCb(*answer);
            if (kivuanswer::BoolValue(kivuanswer::Entry(answer, KivuSDKKey::KivuSDKsuccess))) {
                const Value* zone =
                    kivuanswer::Entry(kivuanswer::Entry(answer, KivuSDKKey::KivuSDKconfig), KivuSDKKey::KivuSDKjuhezoneid);
                std::lock_guard<std::mutex> lock(m_Mutex);
                m_ZoneId = kivuanswer::Text(zone);
            }
        },
        false);
}

void KivuSDKRewardAdModel::createKivuSDKAdOid(KivuSDKAdParams& ad, Callback adOidCb)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    // Before any configuration answer the order carries the game's own zone.
    if (auto zone = ivZoneIdKivuSDK())
        ad.ivZoneIdKivuSDK = zone;
    Value params = Value::object();
    auto put = [&](const char* key, const std::optional<std::string>& v) {
        if (v)
            KivuSDKUtils::SetKivuSDKField(params, key, *v);
    };
    put(KivuSDKKey::KivuSDKCpOrderId, ad.cpOidKivuSDK);
    put(KivuSDKKey::KivuSDKdevice, u.getKivuSDKIdfa());
    put(KivuSDKKey::KivuSDKdevicename, u.getKivuSDKDeviceName());
    put(KivuSDKKey::KivuSDKpackage_id, u.getKivuSDKInfoPlist_PackageId());
    put(KivuSDKKey::KivuSDKextinfo1, ad.extInfoKivuSDK1);
    put(KivuSDKKey::KivuSDKivzoneid, ad.ivZoneIdKivuSDK);
    put(KivuSDKKey::KivuSDKrewardcount, ad.rewardCountKivuSDK);
    put(KivuSDKKey::KivuSDKrewardid, ad.rewardIdKivuSDK);
    put(KivuSDKKey::KivuSDKrewardname, ad.rewardNameKivuSDK);
    put(KivuSDKKey::KivuSDKroleid, ad.roleIdKivuSDK);
    put(KivuSDKKey::KivuSDKrolename, ad.roleNameKivuSDK);
    put(KivuSDKKey::KivuSDKserverid, ad.serverIdKivuSDK);
    put(KivuSDKKey::KivuSDKservername, ad.serverNameKivuSDK);
    put(KivuSDKKey::KivuSDKuserid, ad.userIdKivuSDK);
    KivuSDKUtils::SignKivuSDKParams(params, Value::object());
    std::string path = KivuStr(KivuSDKKey::KivuSDKIvOrdercreate);
    u.doKivuSDKPostAction(
        std::move(params), u.getKivuSDKEnableUrl() + path,
        [path, adOidCb = std::move(adOidCb)](auto, std::optional<Value> answer, platform::NSErrorPtr error) {
            if (error) {
                ztbridge::ConsoleLog("KivuSDK " + path + " Error: " + error->localizedDescription());
                return;
            }
            if (answer && adOidCb)
                adOidCb(*answer);
        },
        false);
}

void KivuSDKRewardAdModel::postKivuSDKActions(const std::string& type, const std::string& oid, const std::string& zoneId)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    std::string packageId = u.getKivuSDKInfoPlist_PackageId();
    std::string signedText = KivuStr(KivuSDKKey::KivuSDKjuheorderid) + "=" + oid + "&" +
                             KivuStr(KivuSDKKey::KivuSDKpackage_id) + "=" + packageId + "&" +
                             KivuStr(KivuSDKKey::KivuSDKtype) + "=" + type + "&" + KivuStr(KivuSDKKey::KivuSDKzone_id) +
                             "=" + zoneId + u.getKivuSDKSecret().value_or("");
    Value params = Value::object();
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKpackage_id, packageId);
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKtype, type);
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKjuheorderid, oid);
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKzone_id, zoneId);
    KivuSDKUtils::SetKivuSDKField(params, KivuSDKKey::KivuSDKsign, KivuSDKUtils::KivuSDKMd5(signedText));
    u.doKivuSDKPostAction(std::move(params), u.getKivuSDKEnableUrl() + KivuStr(KivuSDKKey::KivuSDKIvReportindex),
                          nullptr, false);
}
