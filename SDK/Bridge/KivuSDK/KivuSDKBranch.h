#pragma once
// The seam between the channel-aggregation facade and the one channel SDK of
// the build: a subclass of KivuSDKBranch picked at run time by class name
// ("KivuSDKBranch_" + the channel name of Info.plist). The base does nothing
// and sends no callback; the branch answers through KivuSDKBranchDelegate.
// The current-view lookup here is what the whole channel layer hosts its
// toasts, HUDs, dialogs and pages on.
#include "Platform/Foundation/Value.h"
#include "Platform/RunLoop/ClassRegistry.h"

#include <functional>
#include <memory>
#include <string>

namespace platform {
class UIApplication;
class UIView;
class UIViewController;
class UIWindow;
} // namespace platform

class KivuSDKBranchDelegate {
public:
    virtual ~KivuSDKBranchDelegate() = default;
    virtual void channel_initKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void channel_initKivuSDKFail(const platform::Value& result) = 0;
    // The channel login dictionary: "channel_uid", "channel_username", "channel_token", "channel_deviceid".
    virtual void channel_loginKivuSDKSuccess(const platform::Value& login) = 0;
    virtual void channel_loginKivuSDKFail(const platform::Value& result) = 0;
    virtual void channel_logoutKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void channel_logoutKivuSDKFail(const platform::Value& result) = 0;
    virtual void channel_RegchargKivuSDKSuccess(const platform::Value& result) = 0;
    virtual void channel_RegchargKivuSDKFail(const platform::Value& result) = 0;
    virtual void channel_openKivuSDKUserCenter() = 0;
    virtual void channel_closeKivuSDKUserCenter() = 0;
};

class KivuSDKBranch {
public:
    virtual ~KivuSDKBranch() = default;

    // The branch of the build, made on first use; null (and looked up again
    // at the next call) when no class has the channel's name.
    static KivuSDKBranch* getSharedInstance();
    static std::string ChannelClassName(const std::string& channelName) { return "KivuSDKBranch_" + channelName; }

    std::shared_ptr<KivuSDKBranchDelegate> delegate;

    virtual std::string getKivuSDKChannelSdkVersion() { return "1"; }
    virtual void doKivuSDKChannelInit() {}
    virtual void doKivuSDKChannelLogin() {}
    virtual void doKivuSDKChannelSwitchAccount() {}
    virtual void doKivuSDKChannelLogout() {}
    virtual void doChannelshowKivuSDKGameCenter() {}
    virtual void doChannelshowKivuSDKFloatView() {}
    virtual void doChannelhideKivuSDKFloatView() {}
    virtual void doKivuSDKChannelRegcharg(const platform::Value& pay) {}
    virtual void doKivuSDKChannelSendGameData(const std::string& type, const platform::Value& role) {}
    virtual void doKivuSDKChannelRealNameRegister(int kind, std::function<void(const platform::Value&)> callback) {}

    virtual bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options) { return true; }
    virtual void applicationWillResignActive(platform::UIApplication& app) {}
    virtual void applicationDidEnterBackground(platform::UIApplication& app) {}
    virtual void applicationWillEnterForeground(platform::UIApplication& app) {}
    virtual void applicationDidBecomeActive(platform::UIApplication& app) {}
    virtual void applicationWillTerminate(platform::UIApplication& app) {}
    virtual bool applicationHandleOpenURL(platform::UIApplication& app, const std::string& url) { return true; }
    virtual bool applicationOpenURLOptions(platform::UIApplication& app, const std::string& url, const platform::Value& options) { return true; }
    virtual bool applicationOpenURLSourceApplication(platform::UIApplication& app, const std::string& url,
                                                     const std::string& sourceApplication, const platform::Value& annotation) { return true; }
    virtual unsigned applicationSupportedInterfaceOrientationsForWindow(platform::UIApplication& app, platform::UIWindow* window);
    virtual bool applicationContinueUserActivity(platform::UIApplication& app, const std::string& webpageURL) { return true; }
    virtual void applicationDidRegisterForRemoteNotificationsWithDeviceToken(platform::UIApplication& app, const std::string& token) {}
    virtual void applicationDidReceiveRemoteNotification(platform::UIApplication& app, const platform::Value& userInfo) {}

    // The view controller in front of the normal-level window, and its view.
    platform::UIViewController* getKivuSDKCurrentViewController();
    platform::UIView* getKivuSDKCurrentView();

    // Forgets the branch (tests).
    static void ResetForTesting();
};

using KivuSDKBranchRegistry = platform::ClassRegistry<KivuSDKBranch>;

// The current view of the branch, or null when there is no branch.
platform::UIView* KivuSDKCurrentView();
