#pragma once
// The channel server client: one shared instance holding the state the
// whole channel layer reads (server address, identifiers and secret that
// sign requests, the current login, heartbeat switches, real-name and age
// flags), the one request routine every channel request goes through, the
// device identity it reports, and the shared toast HUD.
//
// Flags that background work reads are atomic; texts are guarded by a mutex,
// since the heartbeat reads the user id from its own queue.
#include "Platform/Foundation/NSError.h"
#include "Platform/Foundation/Value.h"
#include "Platform/URLSession/NSURLSession.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

namespace platform {
class DispatchQueue;
class ProgressHUD;
class UIView;
} // namespace platform

// The language step of user texts: this build shows the string table's texts as they are.
inline std::string LanguageKivuSDK(const std::string& text) { return text; }

class KivuSDKUtils {
public:
    using ResponseHandler = std::function<void(std::shared_ptr<platform::NSHTTPURLResponse> response,
                                               std::optional<platform::Value> answer, platform::NSErrorPtr error)>;
    using Text = std::optional<std::string>;

    static KivuSDKUtils& getSharedInstance();

    // --- client state ---
    Text KivuSDKDomain() const { return Get(m_Domain); }
    void setKivuSDKDomain(Text v) { Set(m_Domain, std::move(v)); }
    Text KivuSDKIdfa() const { return Get(m_Idfa); }
    void setKivuSDKIdfa(Text v) { Set(m_Idfa, std::move(v)); }
    Text KivuSDKUserName() const { return Get(m_UserName); }
    void setKivuSDKUserName(Text v) { Set(m_UserName, std::move(v)); }
    Text KivuSDKUserId() const { return Get(m_UserId); }
    void setKivuSDKUserId(Text v) { Set(m_UserId, std::move(v)); }
    Text KivuSDKPassWord() const { return Get(m_PassWord); }
    void setKivuSDKPassWord(Text v) { Set(m_PassWord, std::move(v)); }
    Text KivuSDKToken() const { return Get(m_Token); }
    void setKivuSDKToken(Text v) { Set(m_Token, std::move(v)); }
    Text KivuSDKChannelUserid() const { return Get(m_ChannelUserid); }
    void setKivuSDKChannelUserid(Text v) { Set(m_ChannelUserid, std::move(v)); }
    Text KivuSDKPackageID() const { return Get(m_PackageID); }
    void setKivuSDKPackageID(Text v) { Set(m_PackageID, std::move(v)); }
    Text KivuSDKAppID() const { return Get(m_AppID); }
    void setKivuSDKAppID(Text v) { Set(m_AppID, std::move(v)); }
    Text AppSecretKivuSDK() const { return Get(m_AppSecret); }
    void setAppSecretKivuSDK(Text v) { Set(m_AppSecret, std::move(v)); }
    Text wcnKivuSDKMessage() const { return Get(m_WcnMessage); }
    void setWcnKivuSDKMessage(Text v) { Set(m_WcnMessage, std::move(v)); }
    std::optional<platform::Value> KivuSDKUserInfoDic() const;
    void setKivuSDKUserInfoDic(std::optional<platform::Value> v);
    std::optional<platform::Value> ymResKivuSDKDic() const;
    void setYmResKivuSDKDic(std::optional<platform::Value> v);
    std::shared_ptr<platform::ProgressHUD> processKivuSDK() const;
    void setProcessKivuSDK(std::shared_ptr<platform::ProgressHUD> hud);
    std::shared_ptr<platform::DispatchQueue> heartQueueKivuSDK() const;
    void setHeartQueueKivuSDK(std::shared_ptr<platform::DispatchQueue> queue);
    std::atomic<bool> isKivuSDKHearting{false};
    std::atomic<bool> isKivuSDKShiMing{false};
    std::atomic<bool> isKivuSDKChengNian{false};
    std::atomic<bool> needSendKivuSDKPlayTime{false};

    // --- requests ---
    // Sends the form to the path resolved against KivuSDKDomain; the handler
    // runs once, on the main queue. Call on the main queue when showProgress is set.
    void sendKivuSDKHttpRequest(platform::Value params, const std::string& path, ResponseHandler handler, bool showProgess);
    // The same for a complete URL.
    void sendKivuSDKAdHttpRequestToUrl(platform::Value params, const std::string& url, ResponseHandler handler,
                                       bool showProgess);
    // The form body: pairs joined by "&", keys and values percent-escaped.
    static std::string encodeKivuSDKHttpParams(const platform::Value& params);
    static std::string KivuSDKMd5(const std::string& text);
    // The app secret: the value set by the facade, else Info.plist's
    // "KivuSDKParams"/"KivuSDK_AppSecret"; null (and a toast) when neither exists.
    std::optional<std::string> getKivuSDKSecret();
    std::string getKivuSDKInfoPlist_PackageId();
    void KivuSDKSetPackageIdUtils(const platform::Value& packageId);
    void KivuSDKSetNewParamsUtils(const platform::Value& packageId, const platform::Value& appId,
                                  const platform::Value& appSecret);
    // The named field groups (field names from the string table; a field
    // whose name the table lacks is left out).
    void addKivuSDKDeviceFields(platform::Value& params);
    void addKivuSDKAppFields(platform::Value& params);
    void addKivuSDKShortAppFields(platform::Value& params);
    // Builds a request the way every sender does: signed fields, signature,
    // unsigned fields, the signature under KivuSDKsign.
    static void SignKivuSDKParams(platform::Value& params, const platform::Value& unsignedFields);
    static void SetKivuSDKField(platform::Value& params, const std::string& tableKey, platform::Value value);
    // Hands one finished transfer to the handler: a 2xx answer with a body
    // is parsed (JSON object or array, else a parse error), another status
    // with a body gives neither answer nor error, an error or an empty body
    // the error.
    static void DeliverKivuSDKAnswer(const ResponseHandler& handler, const std::optional<std::string>& data,
                                     std::shared_ptr<platform::NSHTTPURLResponse> response, platform::NSErrorPtr error,
                                     const std::string& url, bool ad);
    static void useSessionConfiguration(const platform::NSURLSessionConfiguration& configuration);
    // RFC 3986 reference resolution.
    static std::string ResolveURL(const std::string& base, const std::string& reference);

    // --- device identity and environment ---
    std::string getKivuSDKIdfa() const { return KivuSDKIdfa().value_or(std::string()); }
    Text getKivuSDKIdfv();
    Text getKivuSDKUUID();
    std::string getKivuSDKSystemVersion() const;
    std::string getKivuSDKDeviceModel() const;
    std::string getKivuSDKDeviceName() const;
    std::string getKivuSDKPhoneUserName() const;
    std::string getKivuSDKLocalPhoneModel() const;
    std::string getKivuSDKMac() const { return {}; }
    std::string getKivuSDKNetIsp() const;
    std::string getKivuSDKNetworktype() const;
    std::string getKivuSDKBundleId() const;
    std::string getKivuSDKAppName() const;
    std::string getKivuSDKAppVersion() const;
    std::string getKivuSDKAppBuildVersion() const;
    std::string getKivuSDKVersion() const;
    std::string getKivuSDKChannelSdkVersion() const;
    bool getKivuSDKInfoPlist_Landscape() const;
    std::string getKivuSDKTimeFormate() const;
    long getKivuSDKTimeDay() const;
    std::string getKivuSDKTimestamp() const;
    Text getKivuSDKUserId() const { return KivuSDKUserId(); }
    Text getChannelUserId() const { return KivuSDKChannelUserid(); }
    // Obtains the advertising identifier and calls back once with
    // {code: "0", message: identifier} (under the table's key names).
    void initKivuSDKIDFA(const std::optional<std::string>& minimumVersion,
                         std::function<void(const platform::Value&)> callback);
    bool needRequestKivuSDKTrackingAuthorization(const std::string& version) const;
    bool checkKivuSDKInstalled();
    void saveKivuSDKInstalledFlag();
    void setKivuSDKUserInfo(const platform::Value& userName, const platform::Value& userId, const platform::Value& password,
                            const platform::Value& token);

    // --- exchanges with the aggregation server ---
    using DictBlock = std::function<void(const platform::Value&)>;
    // The session every channel request uses (its configuration: useSessionConfiguration).
    static std::shared_ptr<platform::NSURLSession> KivuSDKSession();
    // Replaces the network under every channel request routine (fuzzing): the
    // transport gets the URL and body and completes once, like a data task.
    // Null restores the session.
    using Transport = std::function<void(const std::string& url, const std::string& body,
                                         platform::NSURLSessionDataTask::CompletionHandler completion)>;
    static void setKivuSDKTransportForTesting(Transport transport);

    // Server choice (KivuSDKUtilsInit.cpp). The check runs on a background
    // queue; the completion gets (domain, answer) or (the failed text, null)
    // on the main queue.
    void initKivuSDKRealYM(std::function<void(const std::string&, std::optional<platform::Value>)> completion);
    std::string getKivuSDKEnableUrl() const { return KivuSDKDomain().value_or(std::string()); }
    std::string getKivuSDKCpChannelId() const;

    // Activation and ad reports (KivuSDKUtilsReports.cpp).
    void postKivuSDKActiveData();
    void doKivuSDKNewAdInstall();
    void doKivuSDKNewAdRegister(const std::string& userName);
    void doKivuSDKNewAdRoleLogin(const std::string& userName, const std::string& roleId, const std::string& serverId);
    void doKivuSDKNewAdRoleLevelUp(const std::string& userName, const std::string& roleId, const std::string& serverId,
                                   const std::string& level);
    std::string getKivuSDKADGid() const;
    void doKivuSDKSendAdInfo(const std::string& data, const std::string& sign);

    // Heartbeat, role data, H5 data, notices, server status (KivuSDKUtilsHeart.cpp).
    void sendKivuSDKHeartData();
    void applicationDidBecomeActive();
    void applicationWillResignActive();
    void postKivuSDKGameData(const std::string& type, const platform::Value& role);
    void postKivuSDKHFiveData(const std::string& clickId, const std::string& beginTime, const std::string& jumpTime,
                              const std::string& endTime);
    void requestKivuSDKNotice(ResponseHandler handler);
    void requestKivuSDKServerStatus(DictBlock callback);
    // Sends the play-time check for a user; `done` gets the answer's data when
    // the answer counts (no error, success 1, data present), else null and the
    // error if any. Shared by the heartbeat, the age gate and the inside login.
    void SendKivuSDKPlayTimeCheck(const std::string& userId, bool withType, bool showProgress,
                                  std::function<void(std::optional<platform::Value>, platform::NSErrorPtr)> done);

    // Login, real-name and age checks, sign-out (KivuSDKUtilsLogin.cpp).
    void getKivuSDKLoginInfo(const platform::Value& signIn, DictBlock result);
    void getKivuSDKLoginAccessToken(const platform::Value& signIn, ResponseHandler handler);
    void checkKivuSDKUserAccess(const platform::Value& user, const platform::Value& tokenDic, DictBlock loginCallback,
                                const platform::Value& smDic);
    void doInsideKivuSDKLoginUtils(DictBlock result);
    void getKivuSDKShiMingInfo(const std::string& userId, DictBlock smCb);
    void doKivuSDKLogout(DictBlock result);

    // Orders (KivuSDKUtilsOrder.cpp).
    void doKivuSDKCreateOder(const platform::Value& order, DictBlock buildKivuSDKodcb);
    void getKivuSDKAibbeKivuSDKCar(ResponseHandler handler);
    void KivuSDKContinueRegcharg(const platform::Value& orderAnswer, const platform::Value& order,
                                 const platform::Value& jsonFieldData, DictBlock buildKivuSDKodcb);
    void doKivuSDKCheckFunctionSuccess(const std::string& orderId, DictBlock result);

    // Update check and review status (KivuSDKUtilsOrder.cpp).
    void doKivuSDKCheckUpdate(DictBlock result);
    void doKivuSDKGetReviewStatus(const std::string& kind, const std::string& loginNum, const std::string& activeTime,
                                  DictBlock result);
    void doKivuSDKPostAction(platform::Value params, const std::string& path, ResponseHandler handler, bool showProgess);
    // True for nothing, null and the empty text.
    static bool checkKivuSDKIsNull(const platform::Value* value);

    // --- toasts and the waiting message ---
    void showKivuSDKToastMsg(const std::string& message, platform::UIView* view);
    void showKivuSDKNetAccessToastMsg(const std::string& message, platform::UIView* view);
    void hideKivuSDKNetAccessToastMsg();

    // Back to a new instance's state (tests).
    void ResetForTesting();

private:
    KivuSDKUtils() = default;
    Text Get(const Text& field) const;
    void Set(Text& field, Text v);
    void Send(platform::Value params, std::string url, ResponseHandler handler, bool showProgress, bool ad);
    std::string InstalledFlagPath();
    void ShowSharedHUD(const std::string& message, platform::UIView* view, double seconds, bool animate);
    void AnimateWaiting(std::uint64_t generation, std::string message, int step);

    mutable std::mutex m_Mutex;
    Text m_Domain, m_Idfa, m_UserName, m_UserId, m_PassWord, m_Token, m_ChannelUserid, m_PackageID, m_AppID, m_AppSecret,
        m_WcnMessage;
    std::optional<platform::Value> m_UserInfoDic, m_YmRes;
    std::shared_ptr<platform::ProgressHUD> m_Process;
    std::shared_ptr<platform::DispatchQueue> m_HeartQueue;
    std::uint64_t m_HUDGeneration = 0;
};
