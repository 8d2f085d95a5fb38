// The phone and automatic login pages driven headless through UITestDriver
// against the shared Velora test server, on the manual clock.
#include "VeloraLoginTestSupport.h"

#include "Platform/ChatKit/ChatKit.h"
#include "Platform/Foundation/PropertyList.h"
#include "Platform/UIKit/UIAnimation.h"
#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLKeychainHelper.h"
#include "SDK/Velora/Login/VLLoginHelper.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"
#include "SDK/Velora/UI/VLWebView.h"
#include "SDK/Velora/Support/VeloraTestServer.h"

#include <algorithm>
#include <tuple>

using namespace platform;
using testsupport::VeloraTestServer;

namespace {
class LoginPageTest : public VeloraLoginTest {
protected:
    // Opens the login the way the channel branch does and returns the first
    // page, laid out.
    template <class Page>
    std::shared_ptr<Page> Open()
    {
        VLUserDefault::vl_setObject(Value("1"), std::string(VLAgreementKey));
        VeloraSDK::loadInterfaceWithloginCallBack(
            [this](const std::string& t, const std::string& u, const std::string& s) { RecordEntered(t, u, s); });
        EXPECT_TRUE(RunUntil([&] {
            auto c = VLInterfaceHelper::userController();
            return c && std::dynamic_pointer_cast<Page>(c->rootView());
        }));
        auto page = std::dynamic_pointer_cast<Page>(VLInterfaceHelper::userController()->rootView());
        if (page)
            page->layoutSubviews();
        return page;
    }
    std::shared_ptr<VLUserController> Container() { return VLInterfaceHelper::userController(); }
    std::string LastHUD() { return ProgressHUD::records().empty() ? "" : ProgressHUD::records().back().text; }
    void Tick(double seconds)
    {
        UITestDriver::advance(seconds);
    }
    // Waits for a server answer to reach the main queue.
    bool Answered(const std::string& path, std::size_t count)
    {
        return RunUntil([&] { return server.actions(path).size() >= count; }) &&
               (std::this_thread::sleep_for(std::chrono::milliseconds(300)), Drain(), true);
    }
    static Value LoginData()
    {
        return Value{{"id", "u1"},          {"username", "player1"}, {"userSig", "sig-1"},
                     {"isrealname", true},  {"realType", "2"},      {"auto_token", "tok-new"},
                     {"altaccount", {{"username", "alt1"}, {"login_time", "1700000000"}, {"sign", "s-alt1"}}}};
    }
    void StoreLogin()
    {
        VLGlobal::global().setLoginAccount(std::string("13800001111"));
        VLGlobal::global().setLoginToken(std::string("tok-a"));
        VLGlobal::global().setLoginStyle(2);
        VLGlobal::global().setLoginState(VLLoginStateInGame);
    }
};
} // namespace

TEST_F(LoginPageTest, PhoneLoginChecksInOrderThenLogsInToStateFour)
{
    auto page = Open<VLPhoneLoginView>();
    ASSERT_TRUE(page);
    struct Case {
        const char* phone;
        const char* code;
        bool agreed;
        const char* warning;
    };
    for (const Case& c : std::vector<Case>{{"", "", false, "请填写您的手机号"},
                                           {"   ", "1234", true, "请填写您的手机号"},
                                           {"138", "123", false, "请正确填写您的验证码！"},
                                           {"138", "验证码", true, "请正确填写您的验证码！"},
                                           {"138", "1234", false, "请仔细阅读并同意相关协议"}}) {
        SCOPED_TRACE(c.warning);
        UITestDriver::clearText(*page->phoneTextField);
        UITestDriver::clearText(*page->codeTextField);
        UITestDriver::typeText(*page->phoneTextField, c.phone);
        UITestDriver::typeText(*page->codeTextField, c.code);
        page->selectButton->selected = c.agreed;
        ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
        EXPECT_EQ(LastHUD(), c.warning);
        Tick(5); // the warning goes and stops covering the page
    }
    EXPECT_TRUE(server.actions("v1/Login/mobileOneLogin").empty());

    // A valid form: exactly the login's parameters, then post-login to state 4.
    server.answer("v1/Login/mobileOneLogin", LoginData());
    UITestDriver::clearText(*page->phoneTextField);
    UITestDriver::clearText(*page->codeTextField);
    UITestDriver::typeText(*page->phoneTextField, " 13800001111");
    UITestDriver::typeText(*page->codeTextField, "1234");
    page->selectButton->selected = false;
    ASSERT_TRUE(UITestDriver::tap(*page->selectButton));
    EXPECT_TRUE(page->selectButton->selected);
    ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
    EXPECT_EQ(LastHUD(), "登录中...");
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateRequesting);
    ASSERT_TRUE(RunUntil([&] { return VLGlobal::global().loginState() == VLLoginStateInGame; }));
    auto sent = server.actions("v1/Login/mobileOneLogin");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(sent[0].encrypted);
    std::map<std::string, std::string> expected{{"mobile", " 13800001111"}, {"smsCode", "1234"}, {"deviceType", "iOS"},
                                                {"gameId", "9"},            {"imei", ""},         {"cpsName", "cps001"},
                                                {"appId", "a1"}};
    EXPECT_EQ(sent[0].params, expected);
    ASSERT_EQ(entered.size(), 1u);
    EXPECT_EQ(entered[0], Entered("1700000000", "alt1", "s-alt1"));
    EXPECT_EQ(VLGlobal::global().loginStyle(), 2);
    EXPECT_EQ(VLGlobal::global().loginToken(), "tok-new");
    ASSERT_TRUE(VeloraSDK::defaultService().hasSuspensionWindow());
    EXPECT_FALSE(VeloraSDK::defaultService().suspensionWindow().hidden);
    EXPECT_TRUE(Answered("v1/RealName/setTime", 1)); // the online-time upload
}

TEST_F(LoginPageTest, PhoneLoginRegisterAnswersAndAgreementLinks)
{
    auto page = Open<VLPhoneLoginView>();
    ASSERT_TRUE(page);
    UITestDriver::typeText(*page->phoneTextField, "13800001111");
    UITestDriver::typeText(*page->codeTextField, "1234");
    page->selectButton->selected = true;

    server.answer("v1/Login/mobileOneLogin", Value{{"register", 1}, {"mobile", "13800001111"}, {"regToken", "rt"}});
    ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
    ASSERT_TRUE(RunUntil([&] { return std::dynamic_pointer_cast<VLMobileRegisterView>(Container()->topView()) != nullptr; }));
    auto reg = std::dynamic_pointer_cast<VLMobileRegisterView>(Container()->topView());
    EXPECT_EQ(reg->mobile, "13800001111");
    EXPECT_EQ(reg->regToken, "rt");
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateRequesting);
    Container()->popViewAnimated(false);

    for (auto [data, code] : std::vector<std::pair<Value, int>>{{Value{{"register", "0"}}, 200}, {Value::object(), 500}}) {
        server.answer("v1/Login/mobileOneLogin", data, code);
        std::size_t n = server.actions("v1/Login/mobileOneLogin").size();
        ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
        ASSERT_TRUE(Answered("v1/Login/mobileOneLogin", n + 1));
        EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateSignedOut);
        EXPECT_EQ(Container()->topView(), page);
        EXPECT_EQ(page->codeTextField->text, "1234"); // fields kept
        Tick(5);
    }

    // Agreement links push the server's pages; links without a scheme are the platform's.
    EXPECT_TRUE(page->textViewShouldInteractWithURL("plain"));
    const std::vector<std::pair<std::string, std::string>> links{
        {"《第三方信息共享清单》", "v1/Agreement/index?type=thirdInfo"},
        {"《儿童隐私保护协议》", "v1/Agreement/index?type=childPrivacy"},
        {"《用户隐私协议》", "v1/Agreement/index?type=userPrivacy"}};
    for (const auto& [url, path] : links) {
        ASSERT_TRUE(UITestDriver::tapLink(*page->textView, url));
        EXPECT_TRUE(page->textView->openedURLs.empty()); // the page answers, not the platform
        auto web = std::dynamic_pointer_cast<VLBackWebView>(Container()->topView());
        ASSERT_TRUE(web) << url;
        ASSERT_FALSE(web->webView().webView().loads().empty());
        const std::string& loaded = web->webView().webView().loads().back();
        EXPECT_NE(loaded.find(path.substr(path.find('=') + 1)), std::string::npos) << loaded;
        EXPECT_NE(loaded.find("gameId"), std::string::npos) << loaded;
        Container()->popViewAnimated(false);
    }

    ASSERT_TRUE(UITestDriver::tap(*page->phoneLoginButton));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLAccountLoginView>(Container()->topView()));
}

TEST_F(LoginPageTest, SmsRequestOneAtATimeAndCountdownTitles)
{
    auto page = Open<VLPhoneLoginView>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(UITestDriver::tap(*page->codeButton));
    EXPECT_EQ(LastHUD(), "请填写您的手机号");
    EXPECT_TRUE(server.actions("v1/Toolbox/send").empty());
    Tick(5);

    server.answer("v1/Toolbox/send", Value::object(), 200, "发送成功");
    UITestDriver::typeText(*page->phoneTextField, "13800001111");
    ASSERT_TRUE(UITestDriver::tap(*page->codeButton));
    ASSERT_TRUE(UITestDriver::tap(*page->codeButton)); // still taps, but sends nothing more
    ASSERT_TRUE(Answered("v1/Toolbox/send", 1));
    auto sent = server.actions("v1/Toolbox/send");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params["mobile"], "13800001111");
    EXPECT_EQ(sent[0].params["event"], "login");
    EXPECT_EQ(LastHUD(), "发送成功");

    auto& button = *page->codeButton;
    for (int left = 59; left >= 0; --left) {
        char title[16];
        std::snprintf(title, sizeof title, "%.2d秒", left);
        ASSERT_TRUE(button.selected) << left;
        EXPECT_FALSE(button.userInteractionEnabled);
        EXPECT_EQ(button.titleForState(UIControlStateSelected), std::string(title));
        Tick(1);
    }
    EXPECT_FALSE(button.selected);
    EXPECT_TRUE(button.userInteractionEnabled);
    EXPECT_EQ(button.currentTitle(), "获取验证码");

    // Restarting while it runs restarts the one countdown.
    button.startCountdown();
    loop.RunUntilIdle();
    Tick(10);
    EXPECT_EQ(button.titleForState(UIControlStateSelected), "49秒");
    button.startCountdown();
    loop.RunUntilIdle();
    EXPECT_EQ(button.titleForState(UIControlStateSelected), "59秒");
    Tick(55);
    EXPECT_TRUE(button.selected); // the first count would have ended here
    EXPECT_EQ(button.titleForState(UIControlStateSelected), "04秒");
    Tick(5);
    EXPECT_FALSE(button.selected);

    // Never set: idle at the first tick. Longer than a minute: modulo 60.
    VLCodeButton* b = page->codeButton.get();
    b->setTimeOut(0);
    b->startCountdown();
    loop.RunUntilIdle();
    EXPECT_FALSE(b->selected);
    b->setTimeOut(90);
    b->startCountdown();
    loop.RunUntilIdle();
    EXPECT_EQ(b->titleForState(UIControlStateSelected), "29秒");
}

TEST_F(LoginPageTest, AutomaticLoginSendsStoredTokenAfterTwoSeconds)
{
    // The 73 loading frames (PNG headers are enough for the image reader).
    auto frames = home / "App.app" / "VLSDKResource.bundle" / "loading";
    std::filesystem::create_directories(frames);
    const unsigned char png[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                   0,    0,   0,   4,   0,    0,    0,    4};
    for (int i = 0; i <= 72; ++i)
        WriteFileAtomically((frames / ("loading_" + std::to_string(i) + ".png")).string(),
                            std::string(reinterpret_cast<const char*>(png), 24));
    StoreLogin();
    server.answer("v1/Login/autoLogin", LoginData());
    auto page = Open<VLAutoLoginView>();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->accountLabel->text, "13800001111");
    auto& loading = *page->loadingImageView;
    ASSERT_EQ(loading.animationImages.size(), 73u);
    EXPECT_EQ(loading.animationDuration, 0.8);
    double t0 = clock.Now();
    EXPECT_EQ(loading.animationFrameAt(t0), 0);
    EXPECT_EQ(loading.animationFrameAt(t0 + 0.4), 36);
    EXPECT_EQ(loading.animationFrameAt(t0 + 0.8 * 5 + 0.799), 72); // loops without end
    EXPECT_EQ(loading.animationFrameAt(t0 + 0.8 * 6 + 0.01), 0);
    Tick(1.9);
    EXPECT_TRUE(server.actions("v1/Login/autoLogin").empty());
    Tick(0.1);
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateRequesting);
    ASSERT_TRUE(RunUntil([&] { return !entered.empty(); }));
    auto sent = server.actions("v1/Login/autoLogin");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].params["autoToken"], "tok-a");
    EXPECT_EQ(sent[0].params["gameId"], "9");
    EXPECT_EQ(entered[0], Entered("1700000000", "alt1", "s-alt1"));
    EXPECT_EQ(VLGlobal::global().loginStyle(), 2);
    EXPECT_EQ(VLGlobal::global().loginAccount(), "player1");
}

TEST_F(LoginPageTest, AutomaticLoginRefusalOrSwitchLeadsToPhonePageAndLateSuccessIsDropped)
{
    // Refused: warning, phone page, switch flag set.
    StoreLogin();
    server.answer("v1/Login/autoLogin", Value::object(), 500, "token expired");
    ASSERT_TRUE(Open<VLAutoLoginView>());
    Tick(2);
    ASSERT_TRUE(RunUntil([&] { return std::dynamic_pointer_cast<VLPhoneLoginView>(Container()->rootView()) != nullptr; }));
    EXPECT_TRUE(Container()->isSwitchAccount);
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateSignedOut);
    EXPECT_EQ(LastHUD(), "token expired");

    // Switched within the 2 s: the request still goes out; its success is dropped.
    VeloraSDK::resetForTesting();
    StoreLogin();
    server.answer("v1/Login/autoLogin", LoginData());
    auto page = Open<VLAutoLoginView>();
    ASSERT_TRUE(page);
    ASSERT_TRUE(UITestDriver::tap(*page->switchButton));
    auto phone = std::dynamic_pointer_cast<VLPhoneLoginView>(Container()->rootView());
    ASSERT_TRUE(phone);
    EXPECT_TRUE(Container()->isSwitchAccount);
    page.reset();
    std::size_t n = server.actions("v1/Login/autoLogin").size();
    Tick(2);
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateRequesting);
    ASSERT_TRUE(Answered("v1/Login/autoLogin", n + 1));
    EXPECT_TRUE(entered.empty());
    EXPECT_EQ(Container()->rootView(), phone);

    // A completed login ends the switch: a later automatic login in the same
    // run is taken.
    VLLoginHelper::processWithUserInfo(LoginData(), "x", 2);
    ASSERT_TRUE(RunUntil([&] { return entered.size() == 1; }));
    EXPECT_FALSE(Container()->isSwitchAccount);
    Container()->setRootView(std::make_shared<VLAutoLoginView>(), false);
    Tick(2);
    ASSERT_TRUE(RunUntil([&] { return entered.size() == 2; }));
}

TEST_F(LoginPageTest, PagesUseScaledLengthsOnBothScreenSizes)
{
    StoreLogin();
    auto autoPage = Open<VLAutoLoginView>();
    ASSERT_TRUE(autoPage);
    autoPage->setFrame({{0, 0}, {375, 500}});
    autoPage->layoutSubviews();
    EXPECT_EQ(autoPage->logoImageView->frame(), (CGRect{{157.5, 40}, {60, 60}}));
    EXPECT_EQ(autoPage->switchButton->frame().origin.x, 50);
    EXPECT_EQ(autoPage->switchButton->frame().size.width, 275);

    for (auto [side, left, inset, textHeight, mask] :
         std::vector<std::tuple<double, double, double, double, unsigned>>{{375, 50, 50, 50, 2}, {414, 56, 55, 56, 2}, {414, 56, 55, 45, 24}}) {
        SCOPED_TRACE(side);
        VLConfigure::setOrientationMask(mask);
        UIScreen::mainScreen().configure({side, 896}, 2);
        VLPhoneLoginView phone;
        phone.setFrame({{0, 0}, {side, 600}});
        phone.layoutSubviews();
        EXPECT_EQ(phone.phoneTextField->frame().origin.x, left);
        EXPECT_EQ(side - phone.phoneTextField->frame().maxX(), inset);
        EXPECT_EQ(phone.codeTextField->frame().minY(), phone.phoneTextField->frame().maxY());
        EXPECT_EQ(phone.textView->frame().size.height, textHeight);
        EXPECT_NEAR(phone.registerButton->frame().midX(), side / 2, 0.01);
        EXPECT_EQ(phone.line1->frame().size.width, 1);
    }
}

TEST_F(LoginPageTest, AccountLoginRemembersPasswordOnlyOnSuccessAndLogsNoSecret)
{
    std::vector<std::string> logs;
    VLLogManager::setLogEnable(true);
    VLLogManager::setLogSink([&](const std::string& line) { logs.push_back(line); });
    auto phone = Open<VLPhoneLoginView>();
    ASSERT_TRUE(phone);
    ASSERT_TRUE(UITestDriver::tap(*phone->phoneLoginButton));
    auto page = std::dynamic_pointer_cast<VLAccountLoginView>(Container()->topView());
    ASSERT_TRUE(page);
    page->setFrame(phone->frame());
    page->layoutSubviews();

    struct Case {
        const char* account;
        const char* password;
        bool agreed;
        const char* warning;
    };
    for (const Case& c : std::vector<Case>{{"", "", false, "请填写您的账号！"},
                                           {"acc", "", true, "请填写您的密码！"},
                                           {"acc", " ", false, "请仔细阅读并同意相关协议"}}) {
        SCOPED_TRACE(c.warning);
        page->accountTextField->text = c.account;
        page->passWordTextField->text = c.password;
        page->selectButton->selected = c.agreed;
        ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
        EXPECT_EQ(LastHUD(), c.warning);
        Tick(5);
    }
    EXPECT_TRUE(server.actions("v1/Login/accountLogin").empty());

    // Refused: nothing remembered.
    VLKeychainHelper::setPassword("old-pass", "acc");
    server.answer("v1/Login/accountLogin", Value::object(), 500, "密码错误");
    page->accountTextField->text = "acc";
    page->passWordTextField->text = "wrong-pass";
    page->selectButton->selected = true;
    ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
    ASSERT_TRUE(Answered("v1/Login/accountLogin", 1));
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateSignedOut);
    EXPECT_EQ(VLKeychainHelper::passwordForAccount("acc"), "old-pass");
    Tick(5);

    // Success: exactly the login's parameters, the newer password replaces the older.
    server.answer("v1/Login/accountLogin", LoginData());
    page->passWordTextField->text = "new-pass";
    ASSERT_TRUE(UITestDriver::tap(*page->loginButton));
    ASSERT_TRUE(RunUntil([&] { return entered.size() == 1; }));
    auto sent = server.actions("v1/Login/accountLogin");
    ASSERT_EQ(sent.size(), 2u);
    std::map<std::string, std::string> expected{{"userName", "acc"}, {"passWord", "new-pass"}, {"deviceType", "iOS"},
                                                {"gameId", "9"},     {"imei", ""},             {"cpsName", "cps001"},
                                                {"appId", "a1"}};
    EXPECT_EQ(sent[1].params, expected);
    EXPECT_EQ(VLKeychainHelper::passwordForAccount("acc"), "new-pass");
    EXPECT_EQ(VLKeychainHelper::accountsForPassword(), std::vector<std::string>{"acc"});
    EXPECT_EQ(VLGlobal::global().loginStyle(), 1);
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateInGame);

    // Filling from a remembered account.
    page->passwordMenuViewDidSelectedAccount(page->menuView(), "acc");
    EXPECT_EQ(page->passWordTextField->text, "new-pass");
    // The eye shows the password exactly while selected.
    page->secureButtonEvent();
    EXPECT_FALSE(page->passWordTextField->secureTextEntry);
    page->secureButtonEvent();
    EXPECT_TRUE(page->passWordTextField->secureTextEntry);

    for (const auto& line : logs)
        for (const char* secret : {"new-pass", "wrong-pass", "tok-new", "sig-1"})
            EXPECT_EQ(line.find(secret), std::string::npos) << line;
}

TEST_F(LoginPageTest, AccountPageAloneGoesBackToAPhonePageRoot)
{
    ASSERT_TRUE(Open<VLPhoneLoginView>());
    for (bool viaLink : {false, true}) {
        Container()->setRootView(std::make_shared<VLAccountLoginView>(), false);
        ASSERT_EQ(Container()->views().size(), 1u);
        auto page = std::dynamic_pointer_cast<VLAccountLoginView>(Container()->rootView());
        if (viaLink)
            page->phoneLoginButtonEvent();
        else
            page->backEvent();
        ASSERT_EQ(Container()->views().size(), 1u);
        EXPECT_TRUE(std::dynamic_pointer_cast<VLPhoneLoginView>(Container()->rootView()));
    }
    // Pushed over the phone page: back pops to it.
    auto phone = Container()->rootView();
    Container()->pushView(std::make_shared<VLAccountLoginView>(), false);
    std::dynamic_pointer_cast<VLAccountLoginView>(Container()->topView())->backEvent();
    Drain();
    EXPECT_EQ(Container()->topView(), phone);
}

TEST_F(LoginPageTest, RememberedAccountsMenuListsFillsClosesAndDeletesAfterConfirmation)
{
    ASSERT_TRUE(Open<VLPhoneLoginView>());
    VLKeychainHelper::setPassword("p1", "acc1");
    VLKeychainHelper::setPassword("p2", "acc2");
    Container()->pushView(std::make_shared<VLAccountLoginView>(), false);
    auto page = std::dynamic_pointer_cast<VLAccountLoginView>(Container()->topView());
    ASSERT_TRUE(page);
    page->layoutSubviews();
    EXPECT_FALSE(page->hasMenuView());

    // The arrow opens the menu with every remembered account.
    ASSERT_TRUE(UITestDriver::tap(*page->arrowButton));
    auto& menu = page->menuView();
    EXPECT_FALSE(menu.hidden);
    EXPECT_TRUE(page->arrowButton->selected);
    auto listed = menu.accounts();
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, (std::vector<std::string>{"acc1", "acc2"}));
    ASSERT_EQ(menu.cells().size(), 2u);
    EXPECT_EQ(menu.frame().origin.y, page->accountTextField->frame().minY());
    EXPECT_EQ(menu.cells()[0]->frame().size.height, VLScaledLength(50));
    // One blurred background, behind everything, rebuilt on each layout.
    menu.layoutSubviews();
    ASSERT_TRUE(menu.effectView);
    EXPECT_EQ(menu.subviews().front(), menu.effectView);
    EXPECT_EQ(menu.effectView->blurStyle(), 11);
    EXPECT_EQ(std::count_if(menu.subviews().begin(), menu.subviews().end(),
                            [](auto& v) { return dynamic_cast<UIVisualEffectView*>(v.get()) != nullptr; }),
              1);

    // A row closes the menu, then fills both fields; the arrow is closed again.
    std::string first = menu.accounts()[0];
    ASSERT_TRUE(UITestDriver::tap(*menu.cells()[0]->textLabel));
    EXPECT_TRUE(menu.hidden);
    EXPECT_FALSE(page->arrowButton->selected);
    EXPECT_EQ(page->accountTextField->text, first);
    EXPECT_EQ(page->passWordTextField->text, first == "acc1" ? "p1" : "p2");

    // Delete: cancel keeps the row and the item; confirm forgets both.
    ASSERT_TRUE(UITestDriver::tap(*page->arrowButton));
    ASSERT_FALSE(menu.hidden);
    ASSERT_TRUE(UITestDriver::tap(*menu.cells()[0]->deleteButton));
    auto popups = PopupController::presented();
    ASSERT_EQ(popups.size(), 1u);
    EXPECT_TRUE(UITestDriver::findLabel(popups[0]->contentView(), "清除账号" + first));
    ASSERT_TRUE(UITestDriver::tap(*UITestDriver::findButton(popups[0]->contentView(), "取消")));
    EXPECT_TRUE(PopupController::presented().empty());
    EXPECT_EQ(menu.accounts().size(), 2u);
    EXPECT_TRUE(VLKeychainHelper::passwordForAccount(first));

    ASSERT_TRUE(UITestDriver::tap(*menu.cells()[0]->deleteButton));
    popups = PopupController::presented();
    ASSERT_EQ(popups.size(), 1u);
    ASSERT_TRUE(UITestDriver::tap(*UITestDriver::findButton(popups[0]->contentView(), "删除")));
    EXPECT_TRUE(PopupController::presented().empty());
    EXPECT_EQ(menu.accounts().size(), 1u);
    EXPECT_EQ(menu.cells().size(), 1u);
    EXPECT_FALSE(menu.hidden); // stays open
    EXPECT_FALSE(VLKeychainHelper::passwordForAccount(first));

    // The close button closes; the next arrow tap lists without the deleted one.
    ASSERT_TRUE(UITestDriver::tap(*menu.closeButton));
    EXPECT_TRUE(menu.hidden);
    EXPECT_FALSE(page->arrowButton->selected);
    ASSERT_TRUE(UITestDriver::tap(*page->arrowButton));
    EXPECT_EQ(menu.accounts().size(), 1u);
}
