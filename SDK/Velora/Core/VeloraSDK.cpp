#include "SDK/Velora/Core/VeloraSDK.h"

#include "Platform/Analytics/AnalyticsKit.h"
#include "Platform/ChatKit/ChatKit.h"
#include "Platform/Foundation/MainQueue.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLFeature.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"
#include "SDK/Velora/Core/VLRequestHelper.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"

using namespace platform;

VeloraSDK& VeloraSDK::defaultService()
{
    static VeloraSDK* instance = new VeloraSDK(); // lives for the process
    return *instance;
}

VeloraSDK::~VeloraSDK() { VLNotification::unRegisterAllNotificationObserver(this); }

VLPayPlug& VLPayPlug::payPlug()
{
    static VLPayPlug plug;
    return plug;
}

UIWindow& VeloraSDK::interfaceWindow()
{
    if (!m_Interface) {
        m_Interface = std::make_shared<UIWindow>(UIScreen::mainScreen().bounds());
        m_Interface->windowLevel = VLConfigure::interfaceWindowLevel();
        m_Interface->tag = static_cast<int>(VLConfigure::interfaceWindowTag());
    }
    return *m_Interface;
}

VLWindow& VeloraSDK::suspensionWindow()
{
    if (!m_Suspension) {
        double w = VLInterfaceHelper::vl_suspensionWindowWidth();
        UIEdgeInsets insets = VLInterfaceHelper::vl_safeAreaInsets();
        CGRect frame = VLInterfaceHelper::vl_isHorizontalScreenGame() ? CGRect{{insets.left, 0}, {w, w}}
                                                                      : CGRect{{0, insets.top}, {w, w}};
        m_Suspension = std::make_shared<VLWindow>(frame);
        m_Suspension->windowLevel = VLConfigure::suspensionWindowLevel();
        m_Suspension->tag = static_cast<int>(VLConfigure::suspensionWindowTag());
        m_Suspension->setRootViewController(std::make_shared<VLSuspensionController>());
    }
    return *m_Suspension;
}

void VeloraSDK::setSuspensionWindow(std::nullptr_t) { m_Suspension.reset(); }

void VeloraSDK::DropSuspensionWindow()
{
    if (!m_Suspension)
        return;
    if (m_Suspension->timer) {
        m_Suspension->timer->cancel();
        m_Suspension->timer.reset();
    }
    m_Suspension->hidden = true;
    m_Suspension.reset();
}

// --- registration

void VeloraSDK::registerAppId(const OptText& appId, const OptText& gameId, unsigned orientationMask)
{
    VLConfigure::setAppId(appId);
    VLConfigure::setGameId(gameId);
    loadGameBaseInfoWithGameId(gameId);
    configureUMeng();
    configureTIM();
    VLConfigure::setOrientationMask(orientationMask);
    VeloraSDK& self = defaultService();
    if (!self.m_Observing) {
        self.m_Observing = true;
        VLNotification::registerNotification(VLNotification_suspensionWindow_create, &self,
                                             [](const Notification&) { defaultService().showSuspensionWindow(); });
        VLNotification::registerNotification(VLNotification_defaultAccount_switch, &self,
                                             [](const Notification&) { defaultService().defaultAccountSwitch(); });
    }
}

void VeloraSDK::logEnable(bool enable) { VLLogManager::setLogEnable(enable); }

std::string VeloraSDK::currentVersion() { return VLConfigure::currentVersion(); }

void VeloraSDK::loadGameBaseInfoWithGameId(const OptText& gameId)
{
    if (!gameId || gameId->empty())
        return;
    VLNetworkHelper::requestGameBaseInfoWithParameters(
        Value{{"gameId", *gameId}},
        [](bool success, std::int32_t, const std::string&, const Value&, const Value& data) {
            if (!success)
                return;
            if (auto info = gameBaseInfoFromAnswerData(data))
                VLGlobal::global().setGameInfo(info);
        },
        nullptr);
}

std::shared_ptr<VLGameBaseInfo> VeloraSDK::gameBaseInfoFromAnswerData(const Value& data)
{
    if (!data.is_object() || !data.contains("info"))
        return nullptr;
    return VLGameBaseInfo::fromJSON(data["info"]);
}

void VeloraSDK::configureUMeng()
{
    AnalyticsKit::shared().initWithAppkey(VLSettings::current().analyticsAppKey, VLConfigure::chanelName());
}

void VeloraSDK::configureTIM()
{
    ChatKit& kit = ChatKit::shared();
    kit.setupWithAppId(VLConfigure::TIMAppId(), 0);
    kit.avatarType = 1;
    kit.defaultAvatarImage = "vl_suspension_icon";
    kit.defaultGroupAvatarImage = "gameIcon_hold";
    VeloraSDK& self = defaultService();
    VLNotification::unRegisterNotification(ChatKitUserStatusNotification, &self);
    VLNotification::registerNotification(ChatKitUserStatusNotification, &self,
                                         [](const Notification& n) { defaultService().onUserStatus(n); });
}

// --- login

void VeloraSDK::loadInterfaceWithloginCallBack(VLEntryLoginCallBack callBack)
{
    defaultService().m_LoginCallBack = std::move(callBack);
    Value stored = VLUserDefault::vl_objectForKey(std::string(VLAgreementKey));
    std::string text = stored.is_string() ? stored.get<std::string>() : stored.is_null() ? "" : stored.dump();
    // The platform's boolean value of a text: a leading "Y", "y", "T", "t"
    // or a non-zero digit (after optional blanks, sign and zeros) is true.
    bool accepted = false;
    std::size_t i = text.find_first_not_of(" \t\n");
    if (i != std::string::npos) {
        char c = text[i];
        if (c == '+' || c == '-')
            c = i + 1 < text.size() ? text[++i] : '\0';
        while (c == '0' && i + 1 < text.size())
            c = text[++i];
        accepted = c == 'Y' || c == 'y' || c == 'T' || c == 't' || (c >= '1' && c <= '9');
    }
    if (accepted)
        showLoginView();
    else
        showAgreementAlertView();
}

void VeloraSDK::showAgreementAlertView()
{
    auto agreement = std::make_shared<VLAgreementController>();
    agreement->acceptBlock = [] {
        VLConfigure::storagedImei();
        showLoginView();
    };
    UIWindow& window = defaultService().interfaceWindow();
    window.setRootViewController(agreement);
    window.hidden = false;
}

void VeloraSDK::ChooseRootPage(bool animation)
{
    auto container = VLInterfaceHelper::userController();
    if (!container)
        return;
    auto state = VLGlobal::global().loginState();
    VLBaseViewPtr page;
    if (state == VLLoginStateInGame || state == VLLoginStateLoggedIn)
        page = std::make_shared<VLAutoLoginView>();
    else
        page = std::make_shared<VLPhoneLoginView>();
    container->setRootView(page, animation);
}

void VeloraSDK::showLoginView()
{
    VLFeatureSettingHelper::defaultFeature().startRequestServerFeatureSettingsWithCompletion([](bool) {
        VLRequestHelper::updateGameInfoHandler([](std::shared_ptr<VLGameUpdateInfo> info) {
            VeloraSDK& self = defaultService();
            UIWindow& window = self.interfaceWindow();
            auto container = std::dynamic_pointer_cast<VLUserController>(window.rootViewController());
            if (!container)
                container = std::make_shared<VLUserController>();
            container->setLoginCallBack(self.m_LoginCallBack);
            std::int64_t status = info ? info->status : 0;
            if ((status == 1 || status == 2) && !container->isLaterUpdate) {
                auto update = std::make_shared<VLGameUpdateView>();
                update->setUpdateInfo(info);
                container->setRootView(update, false);
            } else {
                auto state = VLGlobal::global().loginState();
                if (state == VLLoginStateInGame || state == VLLoginStateLoggedIn)
                    container->setRootView(std::make_shared<VLAutoLoginView>(), false);
                else
                    container->setRootView(std::make_shared<VLPhoneLoginView>(), false);
            }
            window.setRootViewController(container);
            window.hidden = false;
        });
    });
}

// --- sign-out and account switch

void VeloraSDK::signoutWithCallBack(VLSignoutCallBack callBack) { defaultService().m_SignoutCallBack = std::move(callBack); }

namespace {
bool RealNameRegimeOne()
{
    auto user = VLGlobal::global().userInfo();
    return user && user->realType == "1" && user->isrealname;
}
} // namespace

void VeloraSDK::signout()
{
    VeloraSDK& self = defaultService();
    ChatKit::shared().logout(nullptr, nullptr);
    self.DropSuspensionWindow();
    self.interfaceWindow().hidden = false;
    VLContinuousManager& touch = VLContinuousManager::sharedInstance();
    if (touch.pointTouchWindow) {
        touch.pointTouchWindow->hidden = true;
        touch.pointTouchWindow.reset();
    }
    if (touch.recordTouchWindow) {
        touch.recordTouchWindow->hidden = true;
        touch.recordTouchWindow.reset();
    }
    VLGlobal& global = VLGlobal::global();
    global.setLoginState(VLLoginStateSignedOut);
    global.setLoginStyle(VLLoginStyleNone);
    global.setLoginToken(std::nullopt);
    global.setLoginAccount(std::nullopt);
    if (RealNameRegimeOne())
        VLGameOnlieHelper::gameLoginOut();
    global.setUserInfo(nullptr);
    self.ChooseRootPage(false);
    if (self.m_SignoutCallBack)
        self.m_SignoutCallBack(-1, "账号注销");
}

void VeloraSDK::defaultAccountSwitch()
{
    DropSuspensionWindow();
    interfaceWindow().hidden = false;
    auto container = VLInterfaceHelper::userController();
    VLGlobal& global = VLGlobal::global();
    global.setLoginState(VLLoginStateLoggedIn);
    global.setLoginStyle(VLLoginStyleNone);
    if (container)
        container->isSwitchAccount = false;
    if (RealNameRegimeOne())
        VLGameOnlieHelper::gameLoginOut();
    global.setUserInfo(nullptr);
    ChooseRootPage(false);
    if (m_SignoutCallBack)
        m_SignoutCallBack(-1, "账号注销");
}

void VeloraSDK::showSuspensionWindow()
{
    VLWindow& ball = suspensionWindow();
    ball.hidden = false;
    ball.startTimer();
}

void VeloraSDK::onUserStatus(const Notification& n)
{
    int status = -1;
    auto it = n.userInfo.find("status");
    if (it != n.userInfo.end()) {
        if (const int* v = std::any_cast<int>(&it->second))
            status = *v;
        else if (const long* l = std::any_cast<long>(&it->second))
            status = static_cast<int>(*l);
    }
    switch (status) {
    case 0:
        vl_showWarn("您的帐号于另一台设备上登录!", nullptr);
        break;
    case 1:
        // A lost connection is shown but keeps the session: the service
        // reconnects by itself, and signing out here would throw away a valid
        // login over a passing network drop.
        vl_showError("设备网络连接异常", nullptr);
        return;
    case 2:
        vl_showWarn("您的帐号登录验证已过期请重新登录!", nullptr);
        break;
    default:
        return;
    }
    DispatchMainAfter(1.0, [] { signout(); });
}

// --- role data, pay page, open URL, orientation

void VeloraSDK::uploadRoleInfoWithRoleId(const OptText& roleId, const OptText& roleName, const OptText& roleLevel,
                                         const OptText& zoneId, const OptText& zoneName, const OptText& attach,
                                         VLRoleHandler handler)
{
    VLRequestHelper::uploadUserInfoWithRoleId(roleId, roleName, roleLevel, zoneId, zoneName, attach,
                                              [handler](bool success, const std::string& message) {
                                                  if (handler)
                                                      handler(success ? 1 : 0, message);
                                              });
}

void VeloraSDK::loadPayPageWithRoleId(const OptText& roleId, const OptText& serverId, const OptText& productName,
                                      const OptText& productDesc, const OptText& money, const OptText& attach,
                                      VLEntryPayCallBack callBack)
{
    auto info = std::make_shared<VLProductPayInfo>();
    info->roleId = roleId;
    info->serviceId = serverId;
    info->productName = productName;
    info->productDesc = productDesc;
    info->money = money;
    info->attach = attach;
    auto page = std::make_shared<VLPayPageView>();
    page->payInfo = info;
    page->callBack = std::move(callBack);
    if (auto container = VLInterfaceHelper::userController())
        container->pushView(page, false);
    if (UIWindow* ball = VLInterfaceHelper::vl_suspensionWindow())
        ball->hidden = true;
    if (UIWindow* window = VLInterfaceHelper::vl_interfaceWindow())
        window->hidden = false;
}

void VeloraSDK::application(UIApplication&, const std::string& url) { VLPayPlug::payPlug().handleOpenURL(url); }

unsigned VeloraSDK::supportedInterfaceOrientationMask() { return VLConfigure::orientationMask(); }

void VeloraSDK::resetForTesting()
{
    VeloraSDK& self = defaultService();
    self.DropSuspensionWindow();
    if (self.m_Interface) {
        self.m_Interface->setRootViewController(nullptr);
        self.m_Interface.reset();
    }
    self.m_SignoutCallBack = nullptr;
    self.m_LoginCallBack = nullptr;
    VLNotification::unRegisterAllNotificationObserver(&self);
    self.m_Observing = false;
    VLContinuousManager::sharedInstance().pointTouchWindow.reset();
    VLContinuousManager::sharedInstance().recordTouchWindow.reset();
}
