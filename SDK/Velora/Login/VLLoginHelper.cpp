#include "SDK/Velora/Login/VLLoginHelper.h"

#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Core/VLStores.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"

void VLLoginHelper::processLoginWithSelectAccount(const std::shared_ptr<VLGameAccountModel>& account)
{
    if (!account)
        return;
    if (auto user = VLGlobal::global().userInfo()) {
        user->altaccount = account;
        user->accountUserName = account->username;
    }
    VLNotification::postNotificationName(VLNotification_suspensionWindow_create);
    VLGlobal::global().setLoginState(VLLoginStateInGame);
    auto container = VLInterfaceHelper::userController();
    if (!container)
        return;
    container->setRootView(std::make_shared<VLMainPageView>(), false);
    if (container->loginCallBack())
        container->loginCallBack()(account->login_time, account->username, account->sign);
}
