#pragma once
// The one entry through which the channel branch drives the Velora SDK:
// registration, the login, sign-out, role data, the pay page, open-URL
// events and the orientation query. Every public operation is a class
// operation acting on one instance (defaultService), which owns the SDK's
// interface window and floating window and keeps the branch's callbacks.
#include "Platform/Foundation/Value.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/UIKit/UIWindow.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

class VLWindow;
class VLGameBaseInfo;

using VLSignoutCallBack = std::function<void(std::int64_t code, const std::string& message)>;
using VLEntryLoginCallBack = std::function<void(const std::string& loginTime, const std::string& userName,
                                                const std::string& sign)>;
using VLRoleHandler = std::function<void(std::int64_t code, const std::string& message)>;
using VLEntryPayCallBack = std::function<void(std::int64_t status, const std::string& message,
                                              const std::string& orderNumber)>;

class VeloraSDK {
public:
    using OptText = std::optional<std::string>;

    static void registerAppId(const OptText& appId, const OptText& gameId, unsigned orientationMask);
    static void logEnable(bool enable);
    static std::string currentVersion();
    static void loadInterfaceWithloginCallBack(VLEntryLoginCallBack callBack);
    static void showAgreementAlertView();
    static void showLoginView();
    static void signoutWithCallBack(VLSignoutCallBack callBack);
    static void signout();
    static void loadGameBaseInfoWithGameId(const OptText& gameId);
    // The game record of a successful answer's data ("info"), or null.
    static std::shared_ptr<VLGameBaseInfo> gameBaseInfoFromAnswerData(const platform::Value& data);
    static void uploadRoleInfoWithRoleId(const OptText& roleId, const OptText& roleName, const OptText& roleLevel,
                                         const OptText& zoneId, const OptText& zoneName, const OptText& attach,
                                         VLRoleHandler handler);
    static void loadPayPageWithRoleId(const OptText& roleId, const OptText& serverId, const OptText& productName,
                                      const OptText& productDesc, const OptText& money, const OptText& attach,
                                      VLEntryPayCallBack callBack);
    static void application(platform::UIApplication& app, const std::string& url);
    static unsigned supportedInterfaceOrientationMask();
    static void configureUMeng();
    static void configureTIM();

    static VeloraSDK& defaultService();
    VeloraSDK(const VeloraSDK&) = delete;
    VeloraSDK& operator=(const VeloraSDK&) = delete;
    ~VeloraSDK();

    platform::UIWindow& interfaceWindow();
    VLWindow& suspensionWindow();
    bool hasSuspensionWindow() const { return m_Suspension != nullptr; }
    void setSuspensionWindow(std::nullptr_t);
    const VLSignoutCallBack& signoutCallBack() const { return m_SignoutCallBack; }
    void setSignoutCallBack(VLSignoutCallBack cb) { m_SignoutCallBack = std::move(cb); }
    const VLEntryLoginCallBack& loginCallBack() const { return m_LoginCallBack; }
    void setLoginCallBack(VLEntryLoginCallBack cb) { m_LoginCallBack = std::move(cb); }

    void showSuspensionWindow();
    void defaultAccountSwitch();
    void onUserStatus(const platform::Notification& notification);

    // Drops the windows, callbacks and observers (tests; the instance itself
    // lives for the process).
    static void resetForTesting();

private:
    VeloraSDK() = default;
    void ChooseRootPage(bool animation);
    void DropSuspensionWindow();

    std::shared_ptr<platform::UIWindow> m_Interface;
    std::shared_ptr<VLWindow> m_Suspension;
    VLSignoutCallBack m_SignoutCallBack;
    VLEntryLoginCallBack m_LoginCallBack;
    bool m_Observing = false;
};

// Payment results returning from a payment application.
class VLPayPlug {
public:
    static VLPayPlug& payPlug();
    // Completes the pending payment with the URL (recorded here).
    void handleOpenURL(const std::string& url) { lastURL = url; }
    std::string lastURL;
};
