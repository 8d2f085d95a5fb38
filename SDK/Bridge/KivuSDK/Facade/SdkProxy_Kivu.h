#pragma once
// The SDK proxy of this build: the scripts' SdkInit, Login, Logout, Pay,
// ShowFloat, HideFloat and role reports drive the channel facade, and the
// facade's results come back as the scripts' answers (and the unasked
// "SdkLogoutEvent").
#include "SDK/Bridge/KivuSDK/Facade/KivuSDK.h"
#include "SDK/Bridge/ZTBaseSdkProxy.h"

#include <optional>
#include <string>

class SdkProxy_Kivu : public ZTBaseSdkProxy {
public:
    SdkProxy_Kivu();

    unsigned orientationMaskValue = 0;
    ZTAnswerBlock initCallback, logoutCallback, loginCallback;
    std::optional<platform::Value> userInfo;

    void SdkInit(const std::string& data, ZTAnswerBlock callback) override;
    void Login(const std::string& data, ZTAnswerBlock callback) override;
    void Logout(const std::string& data, ZTAnswerBlock callback) override;
    void Pay(const std::string& data, ZTAnswerBlock callback) override;
    void ShowFloat(const std::string& data) override;
    void HideFloat(const std::string& data) override;
    void CreateRole(const std::string& data) override;
    void SelectRole(const std::string& data) override;
    void LevelUp(const std::string& data) override;

    void tryInitCallback();
    // The pay dictionary for a payment JSON text.
    static platform::Value BuildPayDictionary(const std::string& paymentJson);
    // The role submission (role and server values, the current second).
    static platform::Value BuildRoleSubmission();
    // Descrambles the app secret kept in Info.plist (Base64, then the
    // build's key cycle); the fallback text when the result is no UTF-8,
    // the empty text when nothing decodes or no key is set.
    static std::string decodeGameKey(const std::string& text);
    static platform::Value LoadInfoPlistValue(const std::string& key);
    static platform::Value LoadCustomPlistValue(const platform::Value& unused, const std::string& key);

    bool applicationDidFinishLaunchingWithOptions(platform::UIApplication& app, const platform::Value& options) override;
    void applicationWillResignActive(platform::UIApplication& app) override;
    void applicationDidEnterBackground(platform::UIApplication& app) override;
    void applicationWillEnterForeground(platform::UIApplication& app) override;
    void applicationDidBecomeActive(platform::UIApplication& app) override;
    void applicationWillTerminate(platform::UIApplication& app) override;
    bool applicationHandleOpenURL(platform::UIApplication& app, const std::string& url) override;
    bool applicationOpenURLOptions(platform::UIApplication& app, const std::string& url,
                                   const platform::Value& options) override;
    bool applicationOpenURLSourceApplication(platform::UIApplication& app, const std::string& url,
                                             const std::string& sourceApplication,
                                             const platform::Value& annotation) override;
    bool applicationContinueUserActivity(platform::UIApplication& app, const std::string& webpageURL);
    void didReceiveMemoryWarning() override {}

    // The facade delegate: the proxy answers the scripts from its callbacks.
    class Delegate;
    std::shared_ptr<KivuSDKDelegate> facadeDelegate;
};
