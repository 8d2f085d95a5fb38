#pragma once
// The helpers of the server client's exchanges with the aggregation server:
// the server check and its small property list, the stored init answer, the
// search-ads attribution, the device fingerprint, the review bookkeeping,
// the reward-ad proxy seam and the reward-ad requests.
#include "Platform/Foundation/Value.h"
#include "SDK/Bridge/KivuSDK/KivuSDKUtils.h"

#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace platform {
class DispatchQueue;
class UIApplication;
class UIView;
class UIViewController;
} // namespace platform

// Sends the initialization request to candidate domains in turn and keeps
// the privacy property list (whose first-open entry it writes).
class YMModelKivuSDK {
public:
    using Block = std::function<void(const std::string& domain, std::optional<platform::Value> answer)>;
    static YMModelKivuSDK& instance();
    // Blocks the calling thread (up to 20 s per candidate); exactly one block
    // runs, once, before it returns, unless the list is empty.
    void checkKivuSDKYMEnable(const std::vector<std::string>& candidates, const Block& success, const Block& failed);
    void saveKivuSDKValueByKey(const std::string& key, const platform::Value& value);
    std::optional<platform::Value> getKivuSDKValueByKey(const std::string& key);
    // The form body and signed text of one initialization request (fields in fixed order).
    struct InitRequest {
        std::string body;
        std::string signedText;
    };
    static InitRequest BuildInitRequest(const std::string& firstOpen);

private:
    std::string PrivacyPath() const;
    std::mutex m_Mutex;
};

// Keeps the last successful initialization answer in Documents/KivuSDKInitInfo.plist.
class KivuSDKInitController {
public:
    static KivuSDKInitController& instance();
    bool saveKivuSDKInitInfo(const platform::Value& info);
    // Replaces the file with one entry, atomically: a write that fails leaves the old file.
    bool saveKivuSDKValueByKey(const std::string& key, const platform::Value& value);
    std::optional<platform::Value> getKivuSDKValueByKey(const std::string& key);
    static std::string Path();

private:
    std::mutex m_Mutex;
};

// The search-ads attribution of the installation: {apple token, apple data}.
class KivuSDKAsaModel {
public:
    using Callback = std::function<void(const platform::Value&)>;
    static KivuSDKAsaModel& instance();
    void getAsaKivuSDKData(Callback callback);
    void iAdSDK();
    void adServicesSDK();
    static std::optional<std::string> gs_jsonStringCompactFormatForDictionary(const platform::Value& value);
    Callback asaSuccessKivuSDK() const;

private:
    void Deliver(const std::string& token, const std::string& data);
    mutable std::mutex m_Mutex;
    Callback m_Callback;
};

// The keys of the device fingerprint's JSON object, in their order.
namespace KivuSDKIdfbKey {
inline constexpr const char bootTimeInSec[] = "bootTimeInSec";
inline constexpr const char countryCode[] = "countryCode";
inline constexpr const char language[] = "language";
inline constexpr const char deviceName[] = "deviceName";
inline constexpr const char systemVersion[] = "systemVersion";
inline constexpr const char machine[] = "machine";
inline constexpr const char carrierInfo[] = "carrierInfo";
inline constexpr const char memory[] = "memory";
inline constexpr const char disk[] = "disk";
inline constexpr const char sysFileTime[] = "sysFileTime";
inline constexpr const char model[] = "model";
inline constexpr const char timeZone[] = "timeZone";
} // namespace KivuSDKIdfbKey

// The twelve-key device fingerprint.
class KivuSDKIdfbTools {
public:
    using Text = std::optional<std::string>;
    static KivuSDKIdfbTools& instance();
    // One JSON object of texts, keys in fixed order; missing values are left out.
    std::string getKivuSDKIdfbInfo();
    Text bootKivuSDKTimeInSec();
    Text countryKivuSDKCode();
    Text langKivuSDKuage();
    Text deviceKivuSDKName();
    Text systemKivuSDKVersion();
    Text machKivuSDKine();
    // The operator, waiting at most half a second (on the main queue's clock) for the telephony service.
    Text carrierKivuSDKInfo();
    Text memKivuSDKory();
    Text diKivuSDKsk();
    Text sysFileKivuSDKTime();
    Text modKivuSDKel();
    Text timeKivuSDKZone();
    // The operator of one provider (mobile country/network codes, carrier name).
    static std::string OperatorName(const std::optional<std::string>& mcc, const std::optional<std::string>& mnc,
                                    const std::optional<std::string>& carrierName);

private:
    std::mutex m_Mutex;
    std::shared_ptr<platform::DispatchQueue> m_CarrierQueue;
};

class KivuSDKDeviceInfo {
public:
    static bool isIPhoneNotchScreenKivuSDK();
    static double getIPhoneNotchScreenHeightKivuSDK();
};

// Login count and first-open time in Documents/KivuSDK_review_<package id>.plist,
// and the server-decided review prompt.
class KivuSDKReviewModel {
public:
    static KivuSDKReviewModel& instance();
    // kind "1" after a login, "2" after a payment: 5 s later asks the server.
    void showKivuSDKReview(const std::string& kind);
    void setKivuSDKAppFirstOpenTime();
    std::optional<std::string> getKivuSDKAppFirstOpenTime();
    void addKivuSDKLoginTimes();
    std::string getKivuSDKLoginTimes();
    std::string Path() const;

private:
    std::optional<platform::Value> ReadLocked() const;
    bool WriteLocked(const platform::Value& dict) const;
    // Writes of the file are serialised: a count and a first-open time written
    // from two threads never lose each other's update.
    mutable std::mutex m_Mutex;
};

class KivuSDKRewardAdProxyDelegate {
public:
    virtual ~KivuSDKRewardAdProxyDelegate() = default;
    virtual void KivuSDKRewardProxyWillLoad() = 0;
    virtual void KivuSDKRewardAdProxyDidLoad() = 0;
    virtual void KivuSDKRewardAdProxyDidLoadFail(const platform::Value& error) = 0;
    virtual void KivuSDKRewardAdProxyWillShow() = 0;
    virtual void KivuSDKRewardAdProxyDidShow() = 0;
    virtual void KivuSDKRewardAdProxyshowFail(const platform::Value& error) = 0;
    virtual void KivuSDKRewardAdProxyStartPlay() = 0;
    virtual void KivuSDKRewardAdProxyDidCilck() = 0;
    virtual void KivuSDKRewardAdProxyWillLeaveApp() = 0;
    virtual void KivuSDKRewardAdProxySkip() = 0;
    virtual void KivuSDKRewardAdProxyDidEndPlay() = 0;
    virtual void KivuSDKRewardADProxyWillClose() = 0;
    virtual void KivuSDKRewardAdProxyDidClose() = 0;
    virtual void KivuSDKRewardAdProxyDidRewardUserWithReward(const platform::Value& reward) = 0;
    virtual void KivuSDKRewardAdProxyDontReward(const platform::Value& reason) = 0;
};

class KivuSDKAdParams;

// The seam to a rewarded-video SDK: a subclass named "KivuSDKRewardAdProxy_<name>".
class KivuSDKRewardAdProxy {
public:
    virtual ~KivuSDKRewardAdProxy() = default;
    // The proxy of the build, or null (looked up again at the next call).
    static KivuSDKRewardAdProxy* instance();
    static void ResetForTesting();

    virtual void doKivuSDKRewardAdProxyInit(const platform::Value& config);
    virtual void showKivuSDKProxyAdVideo(const KivuSDKAdParams& params) {}
    virtual bool applicationDidFinishLaunchingWithOptions(platform::UIApplication&, const platform::Value&) { return true; }
    virtual void applicationWillResignActive(platform::UIApplication&) {}
    virtual void applicationDidEnterBackground(platform::UIApplication&) {}
    virtual void applicationWillEnterForeground(platform::UIApplication&) {}
    virtual void applicationDidBecomeActive(platform::UIApplication&) {}
    virtual void applicationWillTerminate(platform::UIApplication&) {}
    virtual bool applicationHandleOpenURL(platform::UIApplication&, const std::string&) { return true; }
    virtual bool applicationOpenURLOptions(platform::UIApplication&, const std::string&, const platform::Value&) { return true; }
    virtual bool applicationOpenURLSourceApplication(platform::UIApplication&, const std::string&, const std::string&,
                                                     const platform::Value&)
    {
        return true;
    }
    platform::UIView* getKivuSDKCurrentView();
    platform::UIViewController* getKivuSDKCurrentViewController();

    std::shared_ptr<KivuSDKRewardAdProxyDelegate> delegate() const { return m_Delegate; }
    void setDelegate(std::shared_ptr<KivuSDKRewardAdProxyDelegate> d) { m_Delegate = std::move(d); }

private:
    std::shared_ptr<KivuSDKRewardAdProxyDelegate> m_Delegate;
};

class KivuSDKAdParams {
public:
    std::optional<std::string> userIdKivuSDK, cpOidKivuSDK, serverIdKivuSDK, serverNameKivuSDK, roleIdKivuSDK,
        roleNameKivuSDK, rewardIdKivuSDK, rewardNameKivuSDK, rewardCountKivuSDK, ivZoneIdKivuSDK, extInfoKivuSDK1,
        adOidKivuSDK;
    platform::Value adconfigsKivuSDK = platform::Value::object();
};

class KivuSDKRewardAdModel {
public:
    using Callback = std::function<void(const platform::Value&)>;
    static KivuSDKRewardAdModel& instance();
    void getKivuSDKAdConfigs(const std::string& zoneId, Callback adConfigCb);
    void createKivuSDKAdOid(KivuSDKAdParams& params, Callback adOidCb);
    void postKivuSDKActions(const std::string& type, const std::string& oid, const std::string& zoneId);
    std::optional<std::string> ivZoneIdKivuSDK() const;
    void ResetForTesting();

private:
    mutable std::mutex m_Mutex;
    std::optional<std::string> m_ZoneId;
};
