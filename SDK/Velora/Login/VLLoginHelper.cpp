#include "SDK/Velora/Login/VLLoginHelper.h"

#include "Platform/ChatKit/ChatKit.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"

#include <cstdlib>

namespace {
// The server sends "realType" as text or number; anything unreadable is 0.
long realTypeOf(const VLUserInfo& user)
{
    return std::strtol(user.realType.c_str(), nullptr, 10);
}
} // namespace

void VLLoginHelper::processWithUserInfo(const platform::Value& data, const std::string& account, std::int64_t loginStyle)
{
    processWithUserInfo(data, account, loginStyle, false);
}

void VLLoginHelper::processWithUserInfo(const platform::Value& data, const std::string& account, std::int64_t loginStyle,
                                        bool isRegister)
{
    auto user = VLUserInfo::fromJSON(data);
    if (!user)
        user = std::make_shared<VLUserInfo>();
    auto& global = VLGlobal::global();
    global.setLoginAccount(user->username.empty() ? account : user->username);
    global.setLoginStyle(loginStyle);
    // An answer without a token deletes the kept one, so the next automatic
    // login carries none.
    global.setLoginToken(user->auto_token.empty() ? std::nullopt : std::optional<std::string>(user->auto_token));
    global.setUserInfo(user);

    if (isRegister) {
        VLMobClickHelper::sendClickEventRegisterWtihType(loginStyle == 1 ? "普通注册" : "手机号注册");
        VLAdEventHelper::sendEventWithType("register", std::string());
    }
    VLMobClickHelper::sendClickEventLogin();

    if (realTypeOf(*user) != 2 && !user->isrealname) {
        auto page = std::make_shared<VLRealNameView>();
        page->setToType(1);
        if (auto container = VLInterfaceHelper::userController())
            container->setRootView(page, true);
        return;
    }
    judgeToWhereView();
}

void VLLoginHelper::judgeToWhereView()
{
    auto user = VLGlobal::global().userInfo();
    auto container = VLInterfaceHelper::userController();
    if (!user || !user->altaccount || user->altaccount->username.empty()) {
        VLGlobal::global().setLoginState(VLLoginStateLoggedIn);
        if (container) {
            container->isSwitchAccount = false;
            container->setRootView(std::make_shared<VLSelectAccountView>(), true);
        }
        return;
    }
    if (user->noticeStatus) {
        VLGlobal::global().setLoginState(VLLoginStateLoggedIn);
        auto notice = std::make_shared<VLNoticeView>();
        notice->setAltaccount(user->altaccount);
        if (container)
            container->setRootView(notice, true);
        return;
    }
    processLoginWithSelectAccount(user->altaccount);
}

void VLLoginHelper::processLoginWithSelectAccount(const std::shared_ptr<VLGameAccountModel>& account)
{
    if (!account)
        return;
    auto user = VLGlobal::global().userInfo();
    std::string userId = user ? user->userId : std::string();
    std::string userSig = user ? user->userSig : std::string();
    platform::ChatKit::shared().login(
        userId, userSig,
        [account, userId, userSig] {
            auto user = VLGlobal::global().userInfo();
            if (user) {
                TIMUseInfoWithUserInfo(user);
                platform::ChatKit::shared().voiceRoomLogin(VLConfigure::TIMAppId(), userId, userSig);
                user->accountUserName = account->username;
            }
            if (auto* window = VLInterfaceHelper::vl_interfaceWindow())
                window->hidden = true;
            VLNotification::postNotificationName(VLNotification_suspensionWindow_create);
            VLGlobal::global().setLoginState(VLLoginStateInGame);
            auto container = VLInterfaceHelper::userController();
            if (!container)
                return;
            // A finished login ends any account switch, so a later automatic
            // login in this run is not taken for a stale one.
            container->isSwitchAccount = false;
            container->setRootView(std::make_shared<VLMainPageView>(), false);
            if (container->loginCallBack()) {
                container->loginCallBack()(account->login_time, account->username, account->sign);
                if (user && realTypeOf(*user) == 1 && user->isrealname)
                    VLGameOnlieHelper::gameLogin();
            }
        },
        [](int, const std::string& message) {
            auto* top = VLInterfaceHelper::vl_topVisibleWindow();
            vl_showError(message, top);
        });
}

void VLLoginHelper::TIMUseInfoWithUserInfo(const std::shared_ptr<VLUserInfo>& userInfo)
{
    if (userInfo)
        platform::ChatKit::shared().setSelfInfo(userInfo->avatar, userInfo->safeNickName());
}
