#pragma once
// The login view controller: the root view controller of the SDK's interface
// window. It is the page container and adds the login callback, the flags
// that steer the login flow, moving its view above the keyboard and closing
// the interface on a tap beside the page. Window lookups recognise it by type.
#include "Platform/RunLoop/NotificationCenter.h"
#include "SDK/Velora/UI/VLInterfaceController.h"

#include <functional>
#include <memory>
#include <string>

using VLLoginCallBack = std::function<void(const std::string& loginTime, const std::string& userName,
                                           const std::string& sign)>;

class VLUserController : public VLInterfaceController {
public:
    VLUserController() = default;
    ~VLUserController() override;

    std::weak_ptr<platform::UIView> objectView;
    bool keyboardShow = false;
    const VLLoginCallBack& loginCallBack() const { return m_LoginCallBack; }
    void setLoginCallBack(VLLoginCallBack callBack) { m_LoginCallBack = std::move(callBack); }
    bool isSwitchAccount = false;
    bool isLaterUpdate = false;
    void setIsSwitchAccount(bool value) { isSwitchAccount = value; }
    void setIsLaterUpdate(bool value) { isLaterUpdate = value; }

    void viewDidLoad() override;
    void keyboardNotification(const platform::Notification& notification);
    void findFirstResponse(platform::UIView& view);
    void touchesBegan(const std::vector<platform::UITouch>& touches) override;

private:
    VLLoginCallBack m_LoginCallBack;
};
