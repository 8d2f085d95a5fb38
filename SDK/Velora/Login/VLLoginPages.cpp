#include "SDK/Velora/Login/VLLoginPages.h"

#include "Platform/Foundation/MainQueue.h"
#include "Platform/Foundation/NSBundle.h"
#include "Platform/UIKit/UIAnimation.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLExtension.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"
#include "SDK/Velora/Core/VLSettings.h"
#include "SDK/Velora/UI/VLStyle.h"
#include "SDK/Velora/UI/VLViewExtension.h"
#include "SDK/Velora/UI/VLWebView.h"
#include "SDK/Velora/Core/VLConfigure.h"
#include "SDK/Velora/Login/VLKeychainHelper.h"
#include "SDK/Velora/Login/VLLoginHelper.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLHUD.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"

#include <cstdlib>
#include <cstdio>
#include <vector>

using namespace platform;

// Agreement links of the login pages: pushes the server's page for
// "thirdList://", "child://" and "user://"; a link without a scheme is the
// platform's.
bool openAgreementLink(const std::string& url);

namespace {
double S(double v) { return VLScaledLength(v); }

std::string versionText()
{
    std::string game = VLConfigure::gameVersion();
    if (vl_isEmptyString(game))
        return "版本号 " + VLConfigure::currentVersion();
    return "版本号 " + VLConfigure::currentVersion() + "(" + game + ")";
}

std::shared_ptr<UILabel> makeLabel(const std::string& text, const UIFont& font, const UIColor& color,
                                   NSTextAlignment alignment)
{
    auto label = std::make_shared<UILabel>();
    label->text = text;
    label->font = font;
    label->textColor = color;
    label->textAlignment = alignment;
    return label;
}

// The agreement sentence with its three links, answered by `handler`.
std::shared_ptr<UITextView> makeAgreementText(const std::string& text, std::function<bool(const std::string&)> handler)
{
    auto view = std::make_shared<UITextView>();
    view->text = text;
    view->font = vl_regularFontOfSize(11);
    view->textColor = vl_LightWhiteColor();
    view->paragraphSpacing = S(4);
    view->linkTextColor = vl_themeColor();
    view->backgroundColor = UIColor::clearColor();
    view->editable = false;
    view->addLink("《第三方信息共享清单》", "thirdList://");
    view->addLink("《儿童隐私保护协议》", "child://");
    view->addLink("《用户隐私协议》", "user://");
    view->shouldInteractWithURL = std::move(handler);
    return view;
}

std::shared_ptr<UIButton> makeLink(const std::string& title)
{
    auto button = std::make_shared<UIButton>();
    button->setTitle(title, UIControlStateNormal);
    button->titleLabel().font = vl_regularFontOfSize(13);
    button->setTitleColor(vl_themeColor(), UIControlStateNormal);
    return button;
}

CGSize fitting(const UIView& v) { return v.sizeThatFits({1e9, 1e9}); }
// A text button's natural size is its title's.
CGSize fitting(UIButton& b) { return b.titleLabel().sizeThatFits({1e9, 1e9}); }

UIImagePtr appIcon()
{
    auto path = NSBundle::mainBundle().pathForResource(vl_appIconName(), "png");
    return path ? UIImage::imageWithContentsOfFile(*path) : nullptr;
}

// Length in UTF-16 units, as the platform counts text.
std::size_t utf16Length(const std::string& text)
{
    std::size_t n = 0;
    for (unsigned char c : text) {
        if ((c & 0xC0) != 0x80)
            n += (c >= 0xF0) ? 2 : 1;
    }
    return n;
}

void warn(const std::string& message) { vl_showWarn(message, VLInterfaceHelper::vl_topVisibleWindow()); }

Value loginParameters()
{
    return Value{{"deviceType", VLConfigure::deviceType()},
                 {"gameId", VLConfigure::gameId().value_or("")},
                 {"imei", VLConfigure::imei().value_or("")},
                 {"cpsName", VLConfigure::chanelName()},
                 {"appId", VLConfigure::appId().value_or("")}};
}

// The 73 frames of the loading animation, read once: a second automatic-login
// page reuses them. Read again while none could be read (no resource bundle).
const std::vector<UIImagePtr>& loadingFrames()
{
    static std::vector<UIImagePtr> frames;
    if (!frames.empty())
        return frames;
    char name[32];
    for (int i = 0; i <= 72; ++i) {
        std::snprintf(name, sizeof name, "loading/loading_%d", i);
        if (auto image = vl_imagePathForCommonResource(name, "png"))
            frames.push_back(image);
    }
    return frames;
}
} // namespace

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

// ---- automatic login ----

VLAutoLoginView::VLAutoLoginView()
{
    backgroundColor = vl_themeBgColor();
    logoImageView = std::make_shared<UIImageView>(vl_imagePathForResource("logo"));
    accountLabel = makeLabel(VLGlobal::global().loginAccount().value_or(""), vl_mediumFontOfSize(20), vl_themeColor(),
                             NSTextAlignment::Center);
    textLabel = makeLabel("自动登录中", vl_regularFontOfSize(11), vl_mediumWhiteColor(), NSTextAlignment::Center);
    loadingImageView = std::make_shared<UIImageView>();
    loadingImageView->animationImages = loadingFrames();
    loadingImageView->animationDuration = 0.8;
    loadingImageView->animationRepeatCount = 0;
    loadingImageView->startAnimating();
    switchButton = std::make_shared<UIButton>();
    switchButton->setTitle(std::string("切换账号"), UIControlStateNormal);
    switchButton->titleLabel().font = vl_mediumFontOfSize(16);
    switchButton->backgroundColor = vl_themeColor();
    switchButton->layer().cornerRadius = S(8);
    switchButton->clipsToBounds = true;
    switchButton->addTarget(
        [this](UIControl&) { switchButtonEvent(); }, UIControlEventTouchUpInside);
    versionLabel = makeLabel(versionText(), vl_regularFontOfSize(10), vl_mediumWhiteColor(), NSTextAlignment::Right);
    for (auto v : std::vector<UIViewPtr>{logoImageView, accountLabel, textLabel, loadingImageView, switchButton, versionLabel})
        addSubview(v);
    // The scheduled request outlives the page; only the switch to the phone
    // page after its answer needs the page to be alive.
    auto life = m_Life;
    DispatchMainAfter(2.0, [life] { autoLoginRequest(life); });
}

VLAutoLoginView::~VLAutoLoginView()
{
    m_Life->alive = false;
    if (loadingImageView)
        loadingImageView->stopAnimating();
}

void VLAutoLoginView::layoutSubviews()
{
    double W = frame().size.width;
    logoImageView->setFrame({{(W - S(60)) / 2, S(40)}, {S(60), S(60)}});
    double cx = logoImageView->frame().midX();
    auto a = fitting(*accountLabel);
    accountLabel->setFrame({{cx - a.width / 2, logoImageView->frame().maxY() + S(30)}, a});
    auto t = fitting(*textLabel);
    textLabel->setFrame({{cx - t.width / 2, accountLabel->frame().maxY() + S(10)}, t});
    loadingImageView->setFrame({{(W - S(150)) * 0.5, textLabel->frame().maxY() + S(10)}, {S(150), S(75)}});
    switchButton->setFrame({{S(50), loadingImageView->frame().maxY() + S(20)}, {W - S(100), S(40)}});
    auto v = fitting(*versionLabel);
    versionLabel->setFrame({{cx - v.width / 2, switchButton->frame().maxY() + S(10)}, v});
}

void VLAutoLoginView::switchButtonEvent() { goToAccountLogin(); }

void VLAutoLoginView::goToAccountLogin()
{
    VLGlobal::global().setLoginState(VLLoginStateSignedOut);
    auto container = VLInterfaceHelper::userController();
    if (!container)
        return;
    container->setIsSwitchAccount(true);
    container->setRootView(std::make_shared<VLPhoneLoginView>(), true);
}

void VLAutoLoginView::autoLoginRequest(std::shared_ptr<Life> life)
{
    VLGlobal::global().setLoginState(VLLoginStateRequesting);
    Value params = loginParameters();
    params["autoToken"] = VLGlobal::global().loginToken().value_or("");
    std::weak_ptr<Life> weak = life;
    VLNetworkHelper::requestAutoLoginWithParameters(
        params,
        [weak](bool ok, std::int32_t, const std::string&, const Value&, const Value& data) {
            auto container = VLInterfaceHelper::userController();
            if (ok) {
                if (container && container->isSwitchAccount)
                    return; // the player switched meanwhile
                VLLoginHelper::processWithUserInfo(data, VLGlobal::global().loginAccount().value_or(""),
                                                   VLGlobal::global().loginStyle());
                return;
            }
            auto page = weak.lock();
            if (page && page->alive)
                goToAccountLogin();
        },
        [weak](const NSErrorPtr&) {
            auto page = weak.lock();
            if (page && page->alive)
                goToAccountLogin();
        });
}

// ---- phone login ----

VLPhoneLoginView::VLPhoneLoginView()
{
    backgroundColor = vl_themeBgColor();
    versionLabel = makeLabel(versionText(), vl_regularFontOfSize(10), vl_mediumWhiteColor(), NSTextAlignment::Right);
    logoImageView = std::make_shared<UIImageView>(appIcon());
    logoImageView->layer().cornerRadius = S(8);
    logoImageView->clipsToBounds = true;
    titleLabel = makeLabel("登录" + vl_appName(), vl_regularFontOfSize(13), vl_themeColor(), NSTextAlignment::Center);
    auto field = [](const std::string& placeholder) {
        auto f = std::make_shared<UITextField>();
        f->placeholder = placeholder;
        f->textColor = UIColor::whiteColor();
        return f;
    };
    phoneTextField = field("请输入手机号");
    codeTextField = field("请输入验证码");
    codeButton = std::make_shared<VLCodeButton>();
    codeButton->setTimeOut(60);
    codeButton->setTitle(std::string("获取验证码"), UIControlStateNormal);
    codeButton->titleLabel().font = vl_regularFontOfSize(10);
    codeButton->backgroundColor = vl_themeColor();
    codeButton->layer().cornerRadius = S(4);
    codeButton->clipsToBounds = true;
    codeButton->addTarget([this](VLCodeButton& b) { sendSmsRequestWithSender(b); });
    tipLabel = makeLabel("*未注册的手机验证后自动登录", vl_regularFontOfSize(10), vl_mediumWhiteColor(),
                         NSTextAlignment::Left);
    selectButton = std::make_shared<UIButton>();
    selectButton->setImage(vl_imageResizeTo(vl_imagePathForResource("unselect"), {S(15), S(15)}), UIControlStateNormal);
    selectButton->setImage(vl_imageResizeTo(vl_imagePathForResource("select"), {S(15), S(15)}), UIControlStateSelected);
    selectButton->addTarget([this](UIControl&) { selectButtonEvent(); }, UIControlEventTouchUpInside);
    textView = makeAgreementText("同意《第三方信息共享清单》《儿童隐私保护协议》《用户隐私协议》",
                                 [this](const std::string& url) { return textViewShouldInteractWithURL(url); });
    loginButton = std::make_shared<UIButton>();
    loginButton->setTitle(std::string("立即登陆"), UIControlStateNormal);
    loginButton->titleLabel().font = vl_mediumFontOfSize(15);
    loginButton->backgroundColor = vl_themeColor();
    loginButton->layer().cornerRadius = S(8);
    loginButton->clipsToBounds = true;
    loginButton->addTarget([this](UIControl&) { sendPhoneLoginRequest(); }, UIControlEventTouchUpInside);
    registerButton = makeLink("注册账号");
    registerButton->addTarget([this](UIControl&) { registerButtonEvent(); }, UIControlEventTouchUpInside);
    phoneLoginButton = makeLink("密码登录");
    phoneLoginButton->addTarget([this](UIControl&) { accountLogin(); }, UIControlEventTouchUpInside);
    forgetButton = makeLink("忘记密码");
    forgetButton->addTarget([this](UIControl&) { forgetButtonEvent(); }, UIControlEventTouchUpInside);
    line1 = std::make_shared<UIView>();
    line2 = std::make_shared<UIView>();
    line1->backgroundColor = line2->backgroundColor = UIColor::colorWithWhite(1, 0.3);
    for (auto v : std::vector<UIViewPtr>{versionLabel, logoImageView, titleLabel, phoneTextField, codeTextField,
                                         selectButton, textView, loginButton, registerButton, line1, phoneLoginButton,
                                         line2, forgetButton, tipLabel})
        addSubview(v);
    codeTextField->addSubview(codeButton);
}

void VLPhoneLoginView::layoutSubviews()
{
    // The frames the page's anchor constraints resolve to.
    double W = frame().size.width;
    auto vs = fitting(*versionLabel);
    versionLabel->setFrame({{W - S(10) - vs.width, S(5)}, vs});
    logoImageView->setFrame({{(W - S(50)) / 2, versionLabel->frame().maxY() + S(10)}, {S(50), S(50)}});
    auto ts = fitting(*titleLabel);
    titleLabel->setFrame({{(W - ts.width) / 2, logoImageView->frame().maxY() + S(8)}, ts});
    double left = S(50), right = W + S(-50);
    phoneTextField->setFrame({{left, titleLabel->frame().maxY() + S(8)}, {right - left, S(40)}});
    codeTextField->setFrame({{left, phoneTextField->frame().maxY()}, {right - left, S(40)}});
    codeButton->setFrame({{S(10), (S(40) - S(26)) * 0.5}, {S(70), S(26)}});
    auto tip = fitting(*tipLabel);
    tipLabel->setFrame({{left, codeTextField->frame().maxY() + S(10)}, tip});
    selectButton->setFrame({{left, tipLabel->frame().maxY()}, {S(30), S(30)}});
    double textLeft = selectButton->frame().maxX() + S(2);
    textView->setFrame({{textLeft, selectButton->frame().minY()},
                        {right - textLeft, VLInterfaceHelper::vl_isHorizontalScreenGame() ? S(40) : S(50)}});
    loginButton->setFrame({{left, textView->frame().maxY() + S(10)}, {right - left, S(42)}});
    auto rs = fitting(*registerButton);
    registerButton->setFrame({{(W - rs.width) / 2, loginButton->frame().maxY() + S(8)}, rs});
    double cy = registerButton->frame().midY();
    double lineW = 2 / UIScreen::mainScreen().scale();
    line1->setFrame({{registerButton->frame().minX() + S(-8) - lineW, cy - S(14) / 2}, {lineW, S(14)}});
    auto ps = fitting(*phoneLoginButton);
    phoneLoginButton->setFrame({{line1->frame().minX() + S(-8) - ps.width, cy - ps.height / 2}, ps});
    line2->setFrame({{registerButton->frame().maxX() + S(8), cy - S(14) / 2}, {lineW, S(14)}});
    auto fs = fitting(*forgetButton);
    forgetButton->setFrame({{line2->frame().maxX() + S(8), cy - fs.height / 2}, fs});
    vl_borderForColor(*phoneTextField, vl_mediumWhiteColor(), 0.5, 2);
    vl_borderForColor(*codeTextField, vl_mediumWhiteColor(), 0.5, 2);
}

void VLPhoneLoginView::sendSmsRequestWithSender(VLCodeButton& sender)
{
    if (vl_isEmptyString(phoneTextField->text)) {
        warn("请填写您的手机号");
        return;
    }
    // One request at a time per button: a second tap while the first is
    // under way would only start a second countdown.
    if (m_SmsInFlight)
        return;
    m_SmsInFlight = true;
    auto button = std::static_pointer_cast<VLCodeButton>(sender.shared_from_this());
    std::weak_ptr<VLPhoneLoginView> self = std::static_pointer_cast<VLPhoneLoginView>(shared_from_this());
    auto done = [self] {
        if (auto page = self.lock())
            page->m_SmsInFlight = false;
    };
    VLNetworkHelper::requestSmsCodeWithParameters(
        Value{{"mobile", phoneTextField->text}, {"event", "login"}},
        [button, done](bool ok, std::int32_t, const std::string& message, const Value&, const Value&) {
            done();
            if (!ok)
                return;
            vl_showSuccess(message, VLInterfaceHelper::vl_topVisibleWindow());
            button->startCountdown();
        },
        [done](const NSErrorPtr&) { done(); });
}

void VLPhoneLoginView::sendPhoneLoginRequest()
{
    if (vl_isEmptyString(phoneTextField->text)) {
        warn("请填写您的手机号");
        return;
    }
    if (utf16Length(codeTextField->text) < 4) {
        warn("请正确填写您的验证码！");
        return;
    }
    if (!selectButton->selected) {
        warn("请仔细阅读并同意相关协议");
        return;
    }
    vl_showLoading("登录中...", VLInterfaceHelper::vl_topVisibleWindow());
    VLGlobal::global().setLoginState(VLLoginStateRequesting);
    Value params = loginParameters();
    params["mobile"] = phoneTextField->text;
    params["smsCode"] = codeTextField->text;
    std::weak_ptr<VLPhoneLoginView> self = std::static_pointer_cast<VLPhoneLoginView>(shared_from_this());
    VLNetworkHelper::requestMobileLoginNewWithParameters(
        params,
        [self](bool ok, std::int32_t, const std::string&, const Value&, const Value& data) {
            if (!ok) {
                VLGlobal::global().setLoginState(VLLoginStateSignedOut);
                return;
            }
            if (data.is_object() && data.contains("register")) {
                vl_hide();
                if (VLModelText(data, "register") == "1") {
                    auto page = std::make_shared<VLMobileRegisterView>();
                    page->setMobile(VLModelText(data, "mobile"));
                    page->setRegToken(VLModelText(data, "regToken"));
                    if (auto container = VLInterfaceHelper::userController())
                        container->pushView(page, true);
                } else {
                    VLGlobal::global().setLoginState(VLLoginStateSignedOut);
                }
                return;
            }
            vl_hide();
            auto page = self.lock();
            VLLoginHelper::processWithUserInfo(data, page ? page->phoneTextField->text : std::string(), 2);
        },
        [](const NSErrorPtr&) { VLGlobal::global().setLoginState(VLLoginStateSignedOut); });
}

void VLPhoneLoginView::accountLogin()
{
    if (auto container = VLInterfaceHelper::userController())
        container->pushView(std::make_shared<VLAccountLoginView>(), true);
}

void VLPhoneLoginView::registerButtonEvent()
{
    if (auto container = VLInterfaceHelper::userController())
        container->pushView(std::make_shared<VLPhoneRegisterView>(), true);
}

void VLPhoneLoginView::forgetButtonEvent()
{
    if (auto container = VLInterfaceHelper::userController())
        container->pushView(std::make_shared<VLForgetPasswordSmsView>(), true);
}

bool VLPhoneLoginView::textViewShouldInteractWithURL(const std::string& url) { return openAgreementLink(url); }

bool openAgreementLink(const std::string& url)
{
    auto colon = url.find("://");
    if (colon == std::string::npos || colon == 0)
        return true;
    std::string scheme = url.substr(0, colon);
    std::string path;
    if (scheme == "thirdList")
        path = "v1/Agreement/index?type=thirdInfo";
    else if (scheme == "child")
        path = "v1/Agreement/index?type=childPrivacy";
    else if (scheme == "user")
        path = "v1/Agreement/index?type=userPrivacy";
    else
        return false;
    auto page = VLBackWebView::initWithURL(VLSettings::current().baseURL + path + "&gameId=" + VLConfigure::gameId().value_or(""));
    if (auto container = VLInterfaceHelper::userController())
        container->pushView(page, true);
    return false;
}

// ---- account login ----

VLAccountLoginView::VLAccountLoginView()
{
    backgroundColor = vl_themeBgColor();
    versionLabel = makeLabel(versionText(), vl_regularFontOfSize(10), vl_mediumWhiteColor(), NSTextAlignment::Right);
    logoImageView = std::make_shared<UIImageView>(appIcon());
    logoImageView->layer().cornerRadius = S(8);
    logoImageView->clipsToBounds = true;
    titleLabel = makeLabel("登录" + vl_appName(), vl_regularFontOfSize(13), vl_themeColor(), NSTextAlignment::Center);
    accountTextField = std::make_shared<UITextField>();
    accountTextField->placeholder = "请输入账号";
    accountTextField->textColor = UIColor::whiteColor();
    passWordTextField = std::make_shared<UITextField>();
    passWordTextField->placeholder = "请输入密码";
    passWordTextField->textColor = UIColor::whiteColor();
    passWordTextField->secureTextEntry = true;
    arrowButton = std::make_shared<UIButton>();
    arrowButton->addTarget([this](UIControl&) { arrowButtonEvent(); }, UIControlEventTouchUpInside);
    eyeButton = std::make_shared<UIButton>();
    eyeButton->addTarget([this](UIControl&) { secureButtonEvent(); }, UIControlEventTouchUpInside);
    accountTextField->addSubview(arrowButton);
    passWordTextField->addSubview(eyeButton);
    selectButton = std::make_shared<UIButton>();
    selectButton->setImage(vl_imageResizeTo(vl_imagePathForResource("unselect"), {S(15), S(15)}), UIControlStateNormal);
    selectButton->setImage(vl_imageResizeTo(vl_imagePathForResource("select"), {S(15), S(15)}), UIControlStateSelected);
    selectButton->addTarget([this](UIControl&) { selectButtonEvent(); }, UIControlEventTouchUpInside);
    textView = makeAgreementText("同意《第三方信息共享清单》及《儿童隐私保护协议》和《用户隐私协议》",
                                 [this](const std::string& url) { return textViewShouldInteractWithURL(url); });
    loginButton = std::make_shared<UIButton>();
    loginButton->setTitle(std::string("立即登陆"), UIControlStateNormal);
    loginButton->titleLabel().font = vl_mediumFontOfSize(15);
    loginButton->backgroundColor = vl_themeColor();
    loginButton->layer().cornerRadius = S(8);
    loginButton->clipsToBounds = true;
    loginButton->addTarget([this](UIControl&) { sendAccountLoginRequest(); }, UIControlEventTouchUpInside);
    registerButton = makeLink("注册账号");
    registerButton->addTarget(
        [](UIControl&) {
            if (auto c = VLInterfaceHelper::userController())
                c->pushView(std::make_shared<VLPhoneRegisterView>(), true);
        },
        UIControlEventTouchUpInside);
    phoneLoginButton = makeLink("验证码登录");
    phoneLoginButton->addTarget([this](UIControl&) { phoneLoginButtonEvent(); }, UIControlEventTouchUpInside);
    forgetButton = makeLink("忘记密码");
    forgetButton->addTarget(
        [](UIControl&) {
            if (auto c = VLInterfaceHelper::userController())
                c->pushView(std::make_shared<VLForgetPasswordSmsView>(), true);
        },
        UIControlEventTouchUpInside);
    backButton = std::make_shared<UIButton>();
    backButton->setImage(vl_imagePathForResource("arrow_back"), UIControlStateNormal);
    backButton->backgroundColor = vl_themeDarkBgColor();
    backButton->layer().cornerRadius = S(15);
    backButton->clipsToBounds = true;
    backButton->addTarget([this](UIControl&) { backEvent(); }, UIControlEventTouchUpInside);
    line1 = std::make_shared<UIView>();
    line2 = std::make_shared<UIView>();
    line1->backgroundColor = line2->backgroundColor = UIColor::colorWithWhite(1, 0.3);
    for (auto v : std::vector<UIViewPtr>{versionLabel, logoImageView, titleLabel, accountTextField, passWordTextField,
                                         selectButton, textView, loginButton, registerButton, line1, phoneLoginButton,
                                         line2, forgetButton, backButton})
        addSubview(v);
}

void VLAccountLoginView::layoutSubviews()
{
    double W = frame().size.width;
    auto vs = fitting(*versionLabel);
    versionLabel->setFrame({{W - S(10) - vs.width, S(5)}, vs});
    logoImageView->setFrame({{(W - S(50)) / 2, versionLabel->frame().maxY() + S(10)}, {S(50), S(50)}});
    auto ts = fitting(*titleLabel);
    titleLabel->setFrame({{(W - ts.width) / 2, logoImageView->frame().maxY() + S(8)}, ts});
    double left = S(50), right = W + S(-50);
    accountTextField->setFrame({{left, titleLabel->frame().maxY() + S(8)}, {right - left, S(40)}});
    passWordTextField->setFrame({{left, accountTextField->frame().maxY()}, {right - left, S(40)}});
    arrowButton->setFrame({{right - left - S(50), 0}, {S(50), S(40)}});
    eyeButton->setFrame({{right - left - S(50), 0}, {S(50), S(40)}});
    selectButton->setFrame({{left, passWordTextField->frame().maxY()}, {S(30), S(30)}});
    double textLeft = selectButton->frame().maxX() + S(2);
    textView->setFrame({{textLeft, selectButton->frame().minY()},
                        {right - textLeft, VLInterfaceHelper::vl_isHorizontalScreenGame() ? S(40) : S(50)}});
    loginButton->setFrame({{left, textView->frame().maxY() + S(10)}, {right - left, S(42)}});
    auto rs = fitting(*registerButton);
    registerButton->setFrame({{(W - rs.width) / 2, loginButton->frame().maxY() + S(8)}, rs});
    double cy = registerButton->frame().midY();
    double lineW = 2 / UIScreen::mainScreen().scale();
    line1->setFrame({{registerButton->frame().minX() + S(-8) - lineW, cy - S(14) / 2}, {lineW, S(14)}});
    auto ps = fitting(*phoneLoginButton);
    phoneLoginButton->setFrame({{line1->frame().minX() + S(-8) - ps.width, cy - ps.height / 2}, ps});
    line2->setFrame({{registerButton->frame().maxX() + S(8), cy - S(14) / 2}, {lineW, S(14)}});
    auto fs = fitting(*forgetButton);
    forgetButton->setFrame({{line2->frame().maxX() + S(8), cy - fs.height / 2}, fs});
    backButton->setFrame({{S(20), S(20)}, {S(30), S(30)}});
    vl_borderForColor(*accountTextField, vl_mediumWhiteColor(), 0.5, 2);
    vl_borderForColor(*passWordTextField, vl_mediumWhiteColor(), 0.5, 2);
}

void VLAccountLoginView::sendAccountLoginRequest()
{
    if (accountTextField->text.empty()) {
        warn("请填写您的账号！");
        return;
    }
    if (passWordTextField->text.empty()) {
        warn("请填写您的密码！");
        return;
    }
    if (!selectButton->selected) {
        warn("请仔细阅读并同意相关协议");
        return;
    }
    vl_showLoading("登录中...", VLInterfaceHelper::vl_topVisibleWindow());
    VLGlobal::global().setLoginState(VLLoginStateRequesting);
    Value params = loginParameters();
    params["userName"] = accountTextField->text;
    params["passWord"] = passWordTextField->text;
    std::weak_ptr<VLAccountLoginView> self = std::static_pointer_cast<VLAccountLoginView>(shared_from_this());
    VLNetworkHelper::requestAccountLoginWithParameters(
        params,
        [self](bool ok, std::int32_t, const std::string&, const Value&, const Value& data) {
            if (!ok) {
                VLGlobal::global().setLoginState(VLLoginStateSignedOut);
                return;
            }
            vl_hide();
            auto page = self.lock();
            std::string account = page ? page->accountTextField->text : std::string();
            // Only a successful login is remembered; the keychain store is
            // encrypted, so the password is never kept in the clear.
            if (page && !account.empty())
                VLKeychainHelper::setPassword(page->passWordTextField->text, account);
            VLLoginHelper::processWithUserInfo(data, account, 1);
        },
        [](const NSErrorPtr&) { VLGlobal::global().setLoginState(VLLoginStateSignedOut); });
}

void VLAccountLoginView::backEvent()
{
    auto container = VLInterfaceHelper::userController();
    if (!container)
        return;
    if (container->views().size() <= 1) {
        container->setRootView(std::make_shared<VLPhoneLoginView>(), true);
        return;
    }
    container->popViewAnimated(true);
}

void VLAccountLoginView::secureButtonEvent()
{
    eyeButton->selected = !eyeButton->selected;
    passWordTextField->secureTextEntry = !eyeButton->selected;
}

bool VLAccountLoginView::textViewShouldInteractWithURL(const std::string& url) { return openAgreementLink(url); }

void VLAccountLoginView::arrowButtonEvent()
{
    UIViewEndEditing(*this);
    arrowButton->selected = !arrowButton->selected;
    auto& menu = menuView();
    menu.setAccounts(VLKeychainHelper::accountsForPassword());
    menu.hidden = !arrowButton->selected;
}

VLPasswordMenuView& VLAccountLoginView::menuView()
{
    if (!m_Menu) {
        m_Menu = std::make_shared<VLPasswordMenuView>(CGRect{{S(50), accountTextField->frame().minY()},
                                                             {VLInterfaceHelper::vl_interfaceWidth() - S(100), S(210)}});
        m_Menu->delegate = this;
        addSubview(m_Menu);
    }
    return *m_Menu;
}

void VLAccountLoginView::passwordMenuViewDidClose(VLPasswordMenuView&) { arrowButton->selected = !arrowButton->selected; }

void VLAccountLoginView::passwordMenuViewDidSelectedAccount(VLPasswordMenuView&, const std::string& account)
{
    accountTextField->text = account;
    passWordTextField->text = VLKeychainHelper::passwordForAccount(account).value_or("");
}
