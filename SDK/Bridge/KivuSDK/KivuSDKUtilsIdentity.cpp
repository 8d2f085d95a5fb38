// The device identity and environment the channel client reports.
#include "Platform/Analytics/AdTracking.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/Reachability/Reachability.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Platform/UIKit/UIWindow.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKKeyChain.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringKeys.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <filesystem>

using platform::Value;

namespace {
constexpr const char* kIdfvItem = "KivuSDK_KEYCHAIN_IDFV";
constexpr const char* kUuidItem = "KivuSDK_KEYCHAIN_UUID";
constexpr const char* kZeroIdentifier = "00000000-0000-0000-0000-000000000000";

std::optional<std::string> StoredIdentifier(const char* item, const std::function<std::string()>& make)
{
    if (auto v = KivuSDKKeyChain::readKivuSDKKeychainValue(item); v && v->is_string() && !v->get<std::string>().empty())
        return v->get<std::string>();
    KivuSDKKeyChain::saveKivuSDKKeychainValue(make(), item);
    if (auto v = KivuSDKKeyChain::readKivuSDKKeychainValue(item); v && v->is_string())
        return v->get<std::string>();
    return std::nullopt;
}

std::string InfoText(const std::string& key)
{
    if (key.empty())
        return {};
    Value v = platform::NSBundle::mainBundle().objectForInfoDictionaryKey(key);
    return v.is_null() ? std::string() : KivuSDKSecurityUtil::PlainText(v);
}

// Formats the local time with a date pattern's common fields (yyyy, yy, MM,
// dd, HH, mm, ss); other characters stand as they are, quoted text unquoted.
std::string FormatDate(const std::string& pattern, std::time_t t)
{
    std::tm tm {};
    localtime_r(&t, &tm);
    std::string out;
    for (std::size_t i = 0; i < pattern.size();) {
        char c = pattern[i];
        std::size_t run = 1;
        while (i + run < pattern.size() && pattern[i + run] == c)
            ++run;
        char buf[16];
        auto two = [&](int v) { std::snprintf(buf, sizeof buf, run >= 2 ? "%02d" : "%d", v); out += buf; };
        switch (c) {
        case 'y':
            if (run == 2) std::snprintf(buf, sizeof buf, "%02d", (tm.tm_year + 1900) % 100);
            else std::snprintf(buf, sizeof buf, "%04d", tm.tm_year + 1900);
            out += buf;
            break;
        case 'M': two(tm.tm_mon + 1); break;
        case 'd': two(tm.tm_mday); break;
        case 'H': two(tm.tm_hour); break;
        case 'm': two(tm.tm_min); break;
        case 's': two(tm.tm_sec); break;
        case '\'': {
            std::size_t end = pattern.find('\'', i + 1);
            out += pattern.substr(i + 1, end == std::string::npos ? std::string::npos : end - i - 1);
            i = end == std::string::npos ? pattern.size() : end + 1;
            continue;
        }
        default: out.append(run, c); break;
        }
        i += run;
    }
    return out;
}
} // namespace

std::optional<std::string> KivuSDKUtils::getKivuSDKIdfv()
{
    return StoredIdentifier(kIdfvItem, [] { return platform::DeviceExtras().identifierForVendor; });
}

std::optional<std::string> KivuSDKUtils::getKivuSDKUUID()
{
    return StoredIdentifier(kUuidItem, [] { return platform::NSUUIDString(); });
}

std::string KivuSDKUtils::getKivuSDKSystemVersion() const { return platform::UIDevice::currentDevice().systemVersion; }
std::string KivuSDKUtils::getKivuSDKDeviceModel() const { return platform::UIDevice::currentDevice().machine(); }
std::string KivuSDKUtils::getKivuSDKDeviceName() const { return platform::UIDevice::currentDevice().systemName; }
std::string KivuSDKUtils::getKivuSDKPhoneUserName() const { return platform::DeviceExtras().name; }
std::string KivuSDKUtils::getKivuSDKLocalPhoneModel() const { return platform::UIDevice::currentDevice().model; }

// The platform layer has no telephony stand-in: the device reports no SIM.
std::string KivuSDKUtils::getKivuSDKNetIsp() const { return KivuStr(KivuSDKKey::KivuSDKNoCarrier); }

std::string KivuSDKUtils::getKivuSDKNetworktype() const
{
    auto probe = platform::Reachability::reachabilityWithHostName(KivuStr(KivuSDKKey::KivuSDKAppleUrl));
    switch (probe->currentReachabilityStatus()) {
    case platform::NetworkStatus::NotReachable: return KivuStr(KivuSDKKey::KivuSDKNotReachable);
    case platform::NetworkStatus::ReachableViaWiFi: return KivuStr(KivuSDKKey::KivuSDKWifi);
    case platform::NetworkStatus::ReachableViaWWAN: return KivuStr(KivuSDKKey::KivuSDK34G);
    }
    return KivuStr(KivuSDKKey::KivuSDKunknown);
}

std::string KivuSDKUtils::getKivuSDKBundleId() const { return InfoText(KivuStr(KivuSDKKey::KivuSDKCFBundleIdentifier)); }
std::string KivuSDKUtils::getKivuSDKAppName() const { return InfoText(KivuStr(KivuSDKKey::KivuSDKCFBundleDisplayName)); }
std::string KivuSDKUtils::getKivuSDKAppVersion() const { return InfoText(KivuStr(KivuSDKKey::KivuSDKCFBundleShortVersionString)); }
std::string KivuSDKUtils::getKivuSDKAppBuildVersion() const { return InfoText(KivuStr(KivuSDKKey::KivuSDKCFBundleVersion)); }
std::string KivuSDKUtils::getKivuSDKVersion() const { return KivuStr(KivuSDKKey::KivuSDK411); }

std::string KivuSDKUtils::getKivuSDKChannelSdkVersion() const
{
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    return branch ? branch->getKivuSDKChannelSdkVersion() : std::string();
}

bool KivuSDKUtils::getKivuSDKInfoPlist_Landscape() const
{
    Value params = platform::NSBundle::mainBundle().objectForInfoDictionaryKey("KivuSDKParams");
    if (!params.is_object())
        return false;
    auto it = params.find("KivuSDK_landscape");
    if (it == params.end())
        return false;
    if (it->is_boolean())
        return it->get<bool>();
    if (it->is_number())
        return it->get<double>() != 0;
    if (it->is_string()) {
        // A text's truth value: a leading Y, T or a non-zero digit.
        std::string s = it->get<std::string>();
        std::size_t i = s.find_first_not_of(" \t");
        if (i == std::string::npos)
            return false;
        char c = s[i];
        if (c == '+' || c == '-')
            c = i + 1 < s.size() ? s[i + 1] : '0';
        return c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    return false;
}

std::string KivuSDKUtils::getKivuSDKTimeFormate() const { return FormatDate(KivuStr(KivuSDKKey::KivuSDKYYYYMMdd), std::time(nullptr)); }

long KivuSDKUtils::getKivuSDKTimeDay() const
{
    return std::strtol(FormatDate(KivuStr(KivuSDKKey::KivuSDKHH), std::time(nullptr)).c_str(), nullptr, 10);
}

std::string KivuSDKUtils::getKivuSDKTimestamp() const
{
    double seconds = std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.0f", seconds);
    return buf;
}

bool KivuSDKUtils::needRequestKivuSDKTrackingAuthorization(const std::string& version) const
{
    return KivuSDKSecurityUtil::NumericCompare(version, getKivuSDKSystemVersion()) <= 0;
}

void KivuSDKUtils::initKivuSDKIDFA(const std::optional<std::string>& minimumVersion,
                                   std::function<void(const Value&)> callback)
{
    std::string zero = KivuStr(KivuSDKKey::KivuSDKIdfaZero);
    setKivuSDKIdfa(zero);
    ztbridge::ConsoleLog("KivuSDK iosversion = " + minimumVersion.value_or("(null)"));
    auto finish = [this, callback](const std::string& idfa) {
        setKivuSDKIdfa(idfa);
        Value result = Value::object();
        SetKivuSDKField(result, KivuSDKKey::KivuSDKcode, "0");
        SetKivuSDKField(result, KivuSDKKey::KivuSDKmessage, idfa);
        if (callback)
            callback(result);
    };
    auto& tracking = platform::AdTracking::shared();
    if (!minimumVersion || minimumVersion->empty()) {
        finish(tracking.advertisingIdentifier());
        return;
    }
    if (needRequestKivuSDKTrackingAuthorization(*minimumVersion)) {
        tracking.requestTrackingAuthorization([finish, zero](platform::AdTracking::Status status) {
            if (status == platform::AdTracking::Status::Authorized) {
                finish(platform::AdTracking::shared().advertisingIdentifier());
            } else {
                ztbridge::ConsoleLog("KivuSDK 请在设置-隐私-Tracking中允许App请求跟踪");
                finish(zero);
            }
        });
        return;
    }
    // Older systems: the identifier is all zeros while ad tracking is limited.
    std::string idfa = tracking.advertisingIdentifier();
    if (idfa != kZeroIdentifier) {
        finish(idfa);
    } else {
        ztbridge::ConsoleLog("KivuSDK 请在设置-隐私-广告中打开广告跟踪功能");
        finish(zero);
    }
}

std::string KivuSDKUtils::InstalledFlagPath()
{
    return platform::NSHomeDirectory() + "/Documents/" + getKivuSDKInfoPlist_PackageId() + KivuStr(KivuSDKKey::KivuSDKPlistType);
}

bool KivuSDKUtils::checkKivuSDKInstalled()
{
    auto dict = platform::PropertyListFromFile(InstalledFlagPath());
    if (!dict || !dict->is_object())
        return false;
    auto it = dict->find(KivuStr(KivuSDKKey::KivuSDKInstallLow));
    if (it == dict->end())
        return false;
    if (it->is_number_integer())
        return it->get<long long>() == 1;
    if (it->is_string())
        return std::strtoll(it->get<std::string>().c_str(), nullptr, 10) == 1;
    return false;
}

void KivuSDKUtils::saveKivuSDKInstalledFlag()
{
    std::string path = InstalledFlagPath();
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path(), ec);
    Value dict = Value::object();
    dict[KivuStr(KivuSDKKey::KivuSDKInstallLow)] = "1";
    if (!platform::PropertyListWriteFile(path, dict, platform::PropertyListFormat::XML))
        ztbridge::ConsoleLog("KivuSDK installed flag not written");
}

void KivuSDKUtils::setKivuSDKUserInfo(const Value& userName, const Value& userId, const Value& password, const Value& token)
{
    auto text = [](const Value& v) -> Text {
        if (v.is_null())
            return std::nullopt;
        return KivuSDKSecurityUtil::PlainText(v);
    };
    setKivuSDKUserName(text(userName));
    setKivuSDKUserId(text(userId));
    setKivuSDKPassWord(text(password));
    setKivuSDKToken(text(token));
}
