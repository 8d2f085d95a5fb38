#include "SDK/Velora/Login/VLLoginPages.h"

#include "Platform/Foundation/MainQueue.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Login/VLLoginHelper.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

#include <cstdlib>

void VLRealNameView::verificationSucceeded(const std::string& message)
{
    auto user = VLGlobal::global().userInfo();
    if (user) {
        user->isrealname = true;
        if (std::strtol(user->realType.c_str(), nullptr, 10) == 1)
            VLGameOnlieHelper::gameLogin();
    }
    vl_showSuccess(message, VLInterfaceHelper::vl_topVisibleWindow());
    std::weak_ptr<VLBaseView> self = std::static_pointer_cast<VLBaseView>(shared_from_this());
    std::int64_t type = m_Type;
    platform::DispatchMainAfter(1.5, [self, type] {
        if (type == 1) {
            VLLoginHelper::judgeToWhereView();
            return;
        }
        auto page = self.lock();
        auto container = VLInterfaceHelper::userController();
        if (page && container && container->topView() == page)
            container->popViewAnimated(true);
    });
}
