#pragma once
// The login road's pages. The automatic, phone and account login forms are
// pages of those names here; the real-name page holds what the post-login
// processing needs of it, and the sub-account page is an empty page of its
// name until the sub-account choice is built.
#include "SDK/Velora/UI/VLBaseView.h"

#include "SDK/Velora/Login/VLCodeButton.h"
#include "SDK/Velora/Login/VLPasswordMenuView.h"

#include <cstdint>
#include <memory>
#include <string>

// Resumes the stored login: shows the stored account and a looping loading
// animation, and 2 s after it was made sends the automatic login with the
// stored token. A refusal, a failure or the switch button lead to the phone
// login page; a success after a switch is dropped.
class VLAutoLoginView : public VLBaseView {
public:
    VLAutoLoginView();
    ~VLAutoLoginView() override;
    void layoutSubviews() override;

    std::shared_ptr<platform::UIImageView> logoImageView;
    std::shared_ptr<platform::UILabel> accountLabel;
    std::shared_ptr<platform::UILabel> textLabel;
    std::shared_ptr<platform::UIImageView> loadingImageView;
    std::shared_ptr<platform::UIButton> switchButton;
    std::shared_ptr<platform::UILabel> versionLabel;

    void switchButtonEvent();
    static void goToAccountLogin();

private:
    struct Life {
        bool alive = true;
    };
    static void autoLoginRequest(std::shared_ptr<Life> life);
    std::shared_ptr<Life> m_Life = std::make_shared<Life>();
};

// Phone number and SMS code login. Form checks run in order and only the first
// failure is shown; a success goes to the post-login processing with style 2.
class VLPhoneLoginView : public VLBaseView {
public:
    VLPhoneLoginView();
    void layoutSubviews() override;

    std::shared_ptr<platform::UILabel> versionLabel;
    std::shared_ptr<platform::UIImageView> logoImageView;
    std::shared_ptr<platform::UILabel> titleLabel;
    std::shared_ptr<platform::UITextField> phoneTextField;
    std::shared_ptr<platform::UITextField> codeTextField;
    std::shared_ptr<VLCodeButton> codeButton;
    std::shared_ptr<platform::UILabel> tipLabel;
    std::shared_ptr<platform::UIButton> loginButton;
    std::shared_ptr<platform::UIButton> selectButton;
    std::shared_ptr<platform::UITextView> textView;
    std::shared_ptr<platform::UIButton> phoneLoginButton;
    std::shared_ptr<platform::UIButton> registerButton;
    std::shared_ptr<platform::UIButton> forgetButton;
    std::shared_ptr<platform::UIView> line1, line2;

    void sendSmsRequestWithSender(VLCodeButton& sender);
    void sendPhoneLoginRequest();
    void selectButtonEvent() { selectButton->selected = !selectButton->selected; }
    void accountLogin();
    void registerButtonEvent();
    void forgetButtonEvent();
    // An agreement link ("thirdList://", "child://", "user://") pushes its
    // web page and answers false; a link without a scheme is left to the
    // platform (true).
    bool textViewShouldInteractWithURL(const std::string& url);

private:
    bool m_SmsInFlight = false;
};

// Account and password login. The password of every account that logged in
// is kept in the encrypted keychain store (a newer one replaces it).
class VLAccountLoginView : public VLBaseView, public VLPasswordMenuViewDelegate {
public:
    VLAccountLoginView();
    void layoutSubviews() override;

    std::shared_ptr<platform::UIImageView> logoImageView;
    std::shared_ptr<platform::UILabel> versionLabel;
    std::shared_ptr<platform::UILabel> titleLabel;
    std::shared_ptr<platform::UITextField> accountTextField;
    std::shared_ptr<platform::UITextField> passWordTextField;
    std::shared_ptr<platform::UIButton> arrowButton;
    std::shared_ptr<platform::UIButton> eyeButton;
    std::shared_ptr<platform::UIButton> loginButton;
    std::shared_ptr<platform::UIButton> backButton;
    std::shared_ptr<platform::UIButton> phoneLoginButton;
    std::shared_ptr<platform::UIButton> registerButton;
    std::shared_ptr<platform::UIButton> forgetButton;
    std::shared_ptr<platform::UIButton> selectButton;
    std::shared_ptr<platform::UITextView> textView;
    std::shared_ptr<platform::UIView> line1, line2;

    void sendAccountLoginRequest();
    // Back and "验证码登录": pop to the phone page that pushed this one; when
    // this page is the only one, a phone page becomes the root instead of
    // leaving an empty interface.
    void backEvent();
    void phoneLoginButtonEvent() { backEvent(); }
    void secureButtonEvent();
    void selectButtonEvent() { selectButton->selected = !selectButton->selected; }
    bool textViewShouldInteractWithURL(const std::string& url);
    // Opens or closes the remembered-accounts menu with a fresh list.
    void arrowButtonEvent();
    VLPasswordMenuView& menuView();
    bool hasMenuView() const { return m_Menu != nullptr; }
    // Fills both fields from a remembered account.
    void passwordMenuViewDidSelectedAccount(VLPasswordMenuView& menu, const std::string& account) override;
    void passwordMenuViewDidClose(VLPasswordMenuView& menu) override;

private:
    std::shared_ptr<VLPasswordMenuView> m_Menu;
};

// The registration steps this page leads to; their forms belong to the
// registration pages.
class VLPhoneRegisterView : public VLBaseView {};
class VLMobileRegisterView : public VLBaseView {
public:
    std::string mobile;
    std::string regToken;
    void setMobile(std::string value) { mobile = std::move(value); }
    void setRegToken(std::string value) { regToken = std::move(value); }
};
class VLForgetPasswordSmsView : public VLBaseView {};
class VLSelectAccountView : public VLBaseView {};

// Real-name verification. Type 1: opened by the post-login processing, which
// it resumes once the user is verified; other types pop back.
class VLRealNameView : public VLBaseView {
public:
    void setToType(std::int64_t type) { m_Type = type; }
    std::int64_t type() const { return m_Type; }
    // The server accepted the verification with `message`: the user record is
    // marked verified, start of play is reported for real-name type 1, the
    // message is shown, and 1.5 s later the login goes on (type 1) or the
    // page pops.
    void verificationSucceeded(const std::string& message);

private:
    std::int64_t m_Type = 0;
};
