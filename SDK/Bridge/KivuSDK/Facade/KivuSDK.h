#pragma once
// The channel-aggregation facade: the one object the game bridge talks to.
// It runs the layer's start-up (host view, network, server choice, privacy
// consent, advertising identifier, age-appropriateness icon, activation,
// the branch's own initialisation), sits between the branch and the server
// client for login, sign-out, payment and role data, forwards the
// application life cycle, and reports every outcome to its delegate.
//
// One start-up chain runs at a time: a start asked for while one runs is
// ignored, and a network return while one runs waits for it to end.
#include "Platform/Foundation/Value.h"
#include "SDK/Bridge/KivuSDK/KivuSDKBranch.h"
#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

namespace platform {
class Reachability;
class UIApplication;
class UIView;
} // namespace platform

class KivuSDKDelegate {
public:
    virtual ~KivuSDKDelegate() = default;
    virtual void initKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void initKivuSDKFail(const platform::Value& result) = 0;
    virtual void loginKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void loginKivuSDKFail(const platform::Value& result) = 0;
    virtual void logoutKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void logoutKivuSDKFail(const platform::Value& result) = 0;
    virtual void RegchargKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void RegchargKivuSDKFail(const platform::Value& result) = 0;
    virtual void openKivuSDKUserCenter() = 0;
    virtual void closeKivuSDKUserCenter() = 0;
};

// The receiver of reward-ad events (a game that shows rewarded videos).
class KivuSDKRewardAdDelegate {
public:
    virtual ~KivuSDKRewardAdDelegate() = default;
    virtual void KivuSDKRewardWillLoad() {}
    virtual void KivuSDKRewardAdDidLoad() {}
    virtual void KivuSDKRewardAdDidLoadFail(const platform::Value& error) {}
    virtual void KivuSDKRewardAdWillShow() {}
    virtual void KivuSDKRewardAdDidShow() {}
    virtual void KivuSDKRewardAdshowFail(const platform::Value& error) {}
    virtual void KivuSDKRewardAdStartPlay() {}
    virtual void KivuSDKRewardAdDidCilck() {}
    virtual void KivuSDKRewardAdWillLeaveApp() {}
    virtual void KivuSDKRewardAdSkip() {}
    virtual void KivuSDKRewardAdDidEndPlay() {}
    virtual void KivuSDKRewardADWillClose() {}
    virtual void KivuSDKRewardAdDidClose() {}
    virtual void KivuSDKRewardAdDidRewardUserWithReward(const platform::Value& reward) {}
    virtual void KivuSDKRewardAdDontReward(const platform::Value& reason) {}
};

class KivuSDK : public KivuSDKBranchDelegate,
                public KivuSDKRewardAdProxyDelegate,
                public std::enable_shared_from_this<KivuSDK> {
public:
    static KivuSDK& getSharedInstance();
    static std::shared_ptr<KivuSDK> Shared();

    bool KivuSDKnetWorkIsOK = false;
    std::weak_ptr<KivuSDKDelegate> KivuSDKDelegate_;
    std::optional<platform::Value> KivuSDKRegcharg;
    std::optional<platform::Value> KivuSDKCpChannelInfo;
    std::optional<platform::Value> ageFitTipsKivuSDK;
    platform::UIView* mainKivuSDKView = nullptr;

    void setKivuSDKDelegate(std::shared_ptr<KivuSDKDelegate> d) { KivuSDKDelegate_ = d; }

    // --- start-up ---
    void initKivuSDK();
    bool isKivuSDKConnectionAvailable();
    void networkStateChange();
    void KivuSDK_FCM_LOGOUT();
    // Whether a start-up chain is running.
    bool isKivuSDKStarting() const { return m_Starting; }

    // --- account, payment, role data ---
    void startKivuSDKLogin();
    void KivuSDKSetNewParams(const platform::Value& packageId, const platform::Value& appId,
                             const platform::Value& appSecret);
    void KivuSDKSetPackageId(const platform::Value& packageId);
    void startKivuSDKSwitchAccount();
    void startKivuSDKLogout();
    void showKivuSDKGameCenter();
    void showKivuSDKFloatView();
    void hideKivuSDKFloatView();
    void startKivuSDKRegcharg(const platform::Value& pay);
    void sendKivuSDKData(const std::string& type, const platform::Value& role);
    void sendKivuSDKHFiveData(const std::string& clickId, const std::string& beginTime, const std::string& jumpTime,
                              const std::string& endTime);

    // --- age view, activation configuration ---
    void showKivuSDKAgeFitView();
    void hideKivuSDKAgeFitView();
    void getKivuSDKActiveConfiguration(std::function<void(const platform::Value&)> completion);

    // --- reward ads ---
    std::shared_ptr<KivuSDKRewardAdDelegate> rewardAdKivuSDKDelegate;
    std::shared_ptr<KivuSDKAdParams> adKivuSDKParams;
    void doKivuSDKRewardAdInit();
    void showKivuSDKRewardAdVideo(const std::string& cpOid, const std::string& zoneId, const std::string& extInfo,
                                  const std::string& rewardCount, const std::string& rewardId,
                                  const std::string& rewardName, const std::string& roleId, const std::string& roleName,
                                  const std::string& serverId, const std::string& serverName);
    void KivuSDKRewardProxyWillLoad() override;
    void KivuSDKRewardAdProxyDidLoad() override;
    void KivuSDKRewardAdProxyDidLoadFail(const platform::Value& error) override;
    void KivuSDKRewardAdProxyWillShow() override;
    void KivuSDKRewardAdProxyDidShow() override;
    void KivuSDKRewardAdProxyshowFail(const platform::Value& error) override;
    void KivuSDKRewardAdProxyStartPlay() override;
    void KivuSDKRewardAdProxyDidCilck() override;
    void KivuSDKRewardAdProxyWillLeaveApp() override;
    void KivuSDKRewardAdProxySkip() override;
    void KivuSDKRewardAdProxyDidEndPlay() override;
    void KivuSDKRewardADProxyWillClose() override;
    void KivuSDKRewardAdProxyDidClose() override;
    void KivuSDKRewardAdProxyDidRewardUserWithReward(const platform::Value& reward) override;
    void KivuSDKRewardAdProxyDontReward(const platform::Value& reason) override;

    // --- life cycle ---
    bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options);
    void applicationWillResignActive(platform::UIApplication& app);
    void applicationDidEnterBackground(platform::UIApplication& app);
    void applicationWillEnterForeground(platform::UIApplication& app);
    void applicationDidBecomeActive(platform::UIApplication& app);
    void applicationWillTerminate(platform::UIApplication& app);
    bool applicationHandleOpenURL(platform::UIApplication& app, const std::string& url);
    bool applicationOpenURLOptions(platform::UIApplication& app, const std::string& url, const platform::Value& options);
    bool applicationOpenURLSourceApplication(platform::UIApplication& app, const std::string& url,
                                             const std::string& sourceApplication, const platform::Value& annotation);
    unsigned applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication& app, platform::UIWindow* window);
    bool applicationContinueUserActivity(platform::UIApplication& app, const std::string& webpageURL);

    // --- branch callbacks ---
    void channel_initKivuSDKSuccess(const platform::Value& result) override;
    void channel_initKivuSDKFail(const platform::Value& result) override;
    void channel_loginKivuSDKSuccess(const platform::Value& login) override;
    void channel_loginKivuSDKFail(const platform::Value& result) override;
    void channel_logoutKivuSDKSuccess(const platform::Value& result) override;
    void channel_logoutKivuSDKFail(const platform::Value& result) override;
    void channel_RegchargKivuSDKSuccess(const platform::Value& result) override;
    void channel_RegchargKivuSDKFail(const platform::Value& result) override;
    void channel_openKivuSDKUserCenter() override;
    void channel_closeKivuSDKUserCenter() override;

    // Back to a new instance's state: observers removed, timers dropped (tests).
    static void ResetForTesting();

private:
    void WaitForView(std::uint64_t generation);
    void ContinueWithView();
    void ServerInitialised(const std::string& result, const std::optional<platform::Value>& answer);
    void EndStart();
    void RequestNotices();
    std::shared_ptr<KivuSDKDelegate> Delegate() const { return KivuSDKDelegate_.lock(); }
    void ReportAdAction(const char* typeKey);

    bool m_Starting = false;
    bool m_FcmObserved = false;
    bool m_NetworkObserved = false;
    bool m_NetworkReturnPending = false;
    std::uint64_t m_Generation = 0;
    std::uint64_t m_FcmObserver = 0, m_NetworkObserver = 0;
    std::shared_ptr<platform::Reachability> m_Reachability;
};
