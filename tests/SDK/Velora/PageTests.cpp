#include "VeloraTestSupport.h"

#include "Platform/ChatKit/ChatKit.h"
#include "Platform/UIKit/UIAnimation.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLLoginPages.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLAlertView.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLUserCentre.h"
#include "SDK/Velora/UI/VLWebView.h"

using namespace platform;

namespace {
// A page that writes its life-cycle calls into a shared log.
class LogPage : public VLBaseView {
public:
    LogPage(std::string name, std::vector<std::string>& log) : m_Name(std::move(name)), m_Log(log) {}
    void viewWillAppear() override { m_Log.push_back(m_Name + ".willAppear"); }
    void viewDidAppear() override { m_Log.push_back(m_Name + ".didAppear"); }
    void viewWillDisAppear() override { m_Log.push_back(m_Name + ".willDisAppear"); }

private:
    std::string m_Name;
    std::vector<std::string>& m_Log;
};

class PageTest : public VeloraTest {
protected:
    void SetUp() override
    {
        VeloraTest::SetUp();
        VeloraSDK::resetForTesting();
        ChatKit::shared().reset();
        UIViewAnimationRecords().clear();
        VLSetTerminateHandler([this](int status) { terminated = status; });
        DeviceExtras().orientation = 1;
    }
    void TearDown() override
    {
        for (auto& p : PopupController::presented())
            p->dismiss();
        VeloraSDK::resetForTesting();
        VLSetTerminateHandler(nullptr);
        VeloraTest::TearDown();
    }

    // The container the SDK entry puts in its interface window, as the player
    // reaches it: registration, agreement already accepted, the login opened.
    std::shared_ptr<VLUserController> OpenLogin(unsigned mask)
    {
        VeloraSDK::registerAppId(std::string("app"), std::string(""), mask);
        VLUserDefault::vl_setObject(Value("1"), std::string(VLAgreementKey));
        VeloraSDK::loadInterfaceWithloginCallBack([this](auto& t, auto& u, auto& s) { logins.push_back(t + "|" + u + "|" + s); });
        EXPECT_TRUE(RunUntil([] { return VLInterfaceHelper::userController() != nullptr; }));
        return VLInterfaceHelper::userController();
    }

    void ExpectInvariant(VLInterfaceController& c)
    {
        for (auto& p : c.views()) {
            EXPECT_EQ(p->superview(), &c.view());
            EXPECT_EQ(p->hidden, p != c.views().back());
        }
    }

    std::vector<std::string> log;
    std::vector<std::string> logins;
    int terminated = -1;
};
} // namespace

TEST_F(PageTest, StackOperationsKeepLifeCycleOrdersAndOneVisibleTop)
{
    UIScreen::mainScreen().configure({375, 812}, 3);
    auto c = OpenLogin(2);
    auto a = std::make_shared<LogPage>("A", log);
    auto b = std::make_shared<LogPage>("B", log);
    c->setRootView(a, false);
    EXPECT_EQ(log, (std::vector<std::string>{"A.willAppear", "A.didAppear"}));
    log.clear();
    c->pushView(b, true);
    EXPECT_EQ(log, (std::vector<std::string>{"A.willDisAppear", "B.willAppear", "B.didAppear"}));
    EXPECT_EQ(b->frame(), a->frame()); // the pushed page takes the frame below it
    ASSERT_FALSE(c->view().layer().transitions().empty());
    auto t = c->view().layer().transitions().back().second;
    EXPECT_EQ(t.type, kCATransitionPush);
    EXPECT_EQ(t.subtype, kCATransitionFromRight); // page on the left
    EXPECT_DOUBLE_EQ(t.duration, 0.4);
    ExpectInvariant(*c);
    log.clear();
    c->popViewAnimated(false);
    EXPECT_EQ(log, (std::vector<std::string>{"B.willDisAppear", "A.willAppear", "A.didAppear"}));
    ExpectInvariant(*c);

    // Several at once: only the last gets appearance calls.
    auto x = std::make_shared<LogPage>("X", log), y = std::make_shared<LogPage>("Y", log),
         z = std::make_shared<LogPage>("Z", log);
    log.clear();
    c->pushViews({x, y, z}, false);
    // X and Y get no appearance calls; Y, already hidden, is covered by Z's push.
    EXPECT_EQ(log, (std::vector<std::string>{"A.willDisAppear", "Y.willDisAppear", "Z.willAppear", "Z.didAppear"}));
    EXPECT_EQ(c->views().size(), 4u);
    ExpectInvariant(*c);
    log.clear();
    c->popViewAnimated(false);
    EXPECT_EQ(log, (std::vector<std::string>{"Z.willDisAppear", "Y.willAppear", "Y.didAppear"}));
    c->pushView(z, false);
    log.clear();
    c->popToView(x, false);
    EXPECT_EQ(log, (std::vector<std::string>{"Z.willDisAppear", "X.willAppear", "X.didAppear"}));
    EXPECT_EQ(c->topView(), x);
    EXPECT_EQ(y->superview(), nullptr);
    c->popToView(std::make_shared<LogPage>("W", log), false); // not in the stack: nothing
    EXPECT_EQ(c->topView(), x);
    c->pushViews({y, z}, false);
    c->popToRootViewAnimated(false);
    EXPECT_EQ(c->views(), (std::vector<VLBaseViewPtr>{a}));
    for (auto& sub : c->view().subviews())
        EXPECT_TRUE(sub == a || dynamic_cast<VLBaseView*>(sub.get()) == nullptr);
    c->setRootView(nullptr, true); // ignored
    EXPECT_EQ(c->rootView(), a);
    ExpectInvariant(*c);
}

TEST_F(PageTest, LayoutFollowsOrientationSideAndPageType)
{
    UIScreen::mainScreen().configure({812, 375}, 3);
    UIScreen::mainScreen().safeAreaInsets = {0, 44, 21, 44};
    auto c = OpenLogin(24);
    EXPECT_EQ(c->orientation, 3); // mask 24 starts in landscape, notch left
    auto page = std::make_shared<VLBaseView>();
    c->setRootView(page, false);
    double S20 = VLScaledLength(20);
    EXPECT_DOUBLE_EQ(page->frame().origin.x, VLInterfaceHelper::vl_isIPhoneXSeries() ? 44 : 0);
    EXPECT_DOUBLE_EQ(c->arrowButton().frame().origin.x, c->serviceButton().frame().origin.x +
                                                            c->serviceButton().frame().size.width + S20);
    // The service button follows the server switch; the arrow keeps its place.
    for (bool on : {true, false}) {
        VLFeatureSettingHelper::defaultFeature().setFeature(VLFeature::fromJSON(Value{{"service", on}}));
        c->resetSubviews();
        EXPECT_EQ(c->serviceButton().hidden, !on);
        EXPECT_DOUBLE_EQ(c->arrowButton().frame().origin.x, c->serviceButton().frame().origin.x +
                                                                c->serviceButton().frame().size.width + S20);
    }
    EXPECT_TRUE(c->topToolView().hidden);

    // Notice page: the close button shows and the arrow follows it.
    auto notice = std::make_shared<VLNoticeView>();
    c->pushView(notice, false);
    EXPECT_EQ(c->pageType, 2);
    EXPECT_FALSE(c->closeButton().hidden);
    EXPECT_DOUBLE_EQ(c->arrowButton().frame().origin.x,
                     c->closeButton().frame().origin.x + c->closeButton().frame().size.width + S20);
    c->popViewAnimated(false);
    c->pushView(std::make_shared<VLServicePageView>(), false);
    EXPECT_EQ(c->pageType, 1);
    EXPECT_TRUE(c->serviceButton().hidden);
    c->popViewAnimated(false);

    // Notch on the right, page on the right: flush with the safe area.
    c->orientation = 4;
    ASSERT_TRUE(UITestDriver::tap(c->arrowButton()));
    EXPECT_EQ(c->direction, 1);
    EXPECT_FALSE(VLUserDefault::vl_boolForKey(std::string(VLUserInterfaceHabitKey)));
    double right = VLInterfaceHelper::vl_isIPhoneXSeries() ? 44 : 0;
    EXPECT_DOUBLE_EQ(page->frame().origin.x + page->frame().size.width, 812 - right);
    EXPECT_NE(c->arrowButton().currentImage()->source().find("arrow_right"), std::string::npos);
    EXPECT_EQ(UIViewAnimationRecords().back().kind, "crossDissolve");
    EXPECT_DOUBLE_EQ(UIViewAnimationRecords().back().duration, 0.6);

    // The side survives a restart: a new container reads it back.
    Restart();
    auto again = std::make_shared<VLUserController>();
    again->view();
    EXPECT_EQ(again->direction, 1);
}

TEST_F(PageTest, PortraitPagesDockToTheBottomWithToolBar)
{
    UIScreen::mainScreen().configure({375, 812}, 3);
    UIScreen::mainScreen().safeAreaInsets = {44, 0, 34, 0};
    auto c = OpenLogin(2);
    auto root = std::make_shared<VLBaseView>();
    c->setRootView(root, false);
    double b = VLInterfaceHelper::vl_isIPhoneXSeries() ? 34 : 0;
    EXPECT_DOUBLE_EQ(root->frame().origin.y, 812 - VLInterfaceHelper::vl_interfaceVerticalHeight() - b);
    EXPECT_FALSE(c->topToolView().hidden);
    EXPECT_DOUBLE_EQ(c->topToolView().frame().origin.y, root->frame().origin.y - VLScaledLength(40));
    auto pushed = std::make_shared<VLBaseView>();
    c->pushView(pushed, false);
    EXPECT_EQ(pushed->frame(), root->frame());
}

TEST_F(PageTest, KeyboardMovesTheViewByTheExactOffset)
{
    UIScreen::mainScreen().configure({375, 667}, 2);
    auto c = OpenLogin(2);
    auto page = std::make_shared<VLBaseView>();
    c->setRootView(page, false);
    auto field = std::make_shared<UITextField>();
    page->addSubview(field);
    // The field's bottom edge lies 20 points below the keyboard's top (667 - 300).
    double pageTop = page->frame().origin.y;
    field->setFrame({{10, 367 + 20 - 40 - pageTop}, {100, 40}});
    field->becomeFirstResponder();
    UIKeyboard::willShow({{0, 367}, {375, 300}}, 0.25, 7);
    EXPECT_TRUE(c->keyboardShow);
    EXPECT_DOUBLE_EQ(c->view().transform.ty, -20);
    EXPECT_DOUBLE_EQ(UIViewAnimationRecords().back().duration, 0.25);
    // A tap beside the page while the keyboard shows only closes it.
    VLGlobal::global().setLoginState(VLLoginStateInGame);
    auto* window = VLInterfaceHelper::vl_interfaceWindow();
    ASSERT_TRUE(window);
    UITestDriver::tapAt(*window, {370, 5});
    EXPECT_FALSE(field->isFirstResponder());
    EXPECT_FALSE(window->hidden);
    UIKeyboard::willHide({{0, 667}, {375, 300}}, 0, 7);
    EXPECT_TRUE(c->view().transform.isIdentity());

    // A field entirely above the keyboard does not move the view; one below
    // the screen moves it by the keyboard's height.
    field->setFrame({{10, 0}, {100, 40}});
    field->becomeFirstResponder();
    UIKeyboard::willShow({{0, 367}, {375, 300}}, 0, 7);
    EXPECT_TRUE(c->view().transform.isIdentity());
    UIKeyboard::willHide({{0, 667}, {375, 300}}, 0, 7);
    field->setFrame({{10, 700 - pageTop}, {100, 40}});
    UIKeyboard::willShow({{0, 367}, {375, 300}}, 0, 7);
    EXPECT_DOUBLE_EQ(c->view().transform.ty, -300);
    UIKeyboard::willHide({{0, 667}, {375, 300}}, 0, 7);

    // While the interface window is hidden nothing changes.
    window->hidden = true;
    UIKeyboard::willShow({{0, 367}, {375, 300}}, 0, 7);
    EXPECT_FALSE(c->keyboardShow);
    EXPECT_TRUE(c->view().transform.isIdentity());
}

TEST_F(PageTest, BackgroundTapClosesOnlyWhenLoggedInAndPageAllows)
{
    auto c = OpenLogin(2);
    auto* window = VLInterfaceHelper::vl_interfaceWindow();
    ASSERT_TRUE(window);
    c->setRootView(std::make_shared<VLMainPageView>(), false);
    for (auto state : {VLLoginStateSignedOut, VLLoginStateRequesting, VLLoginStateLoggedIn}) {
        VLGlobal::global().setLoginState(state);
        UITestDriver::tapAt(*window, {370, 5});
        EXPECT_FALSE(window->hidden);
    }
    VLGlobal::global().setLoginState(VLLoginStateInGame);
    c->pushView(std::make_shared<VLPayPageView>(), false);
    UITestDriver::tapAt(*window, {370, 5});
    EXPECT_FALSE(window->hidden);
    c->popViewAnimated(false);
    VeloraSDK::defaultService().suspensionWindow().hidden = true;
    UITestDriver::tapAt(*window, {370, 5});
    EXPECT_TRUE(window->hidden);
    EXPECT_FALSE(VeloraSDK::defaultService().suspensionWindow().hidden);
    EXPECT_EQ(c->views().size(), 1u); // the stack stays
}

TEST_F(PageTest, LoginOpensAgreementFirstAndRefusalTerminates)
{
    VeloraSDK::registerAppId(std::string("app"), std::nullopt, 2);
    EXPECT_TRUE(ChatKit::shared().isSetUp());
    EXPECT_EQ(ChatKit::shared().avatarType, 1);
    VeloraSDK::loadInterfaceWithloginCallBack(nullptr);
    UIWindow& window = VeloraSDK::defaultService().interfaceWindow();
    auto agreement = std::dynamic_pointer_cast<VLAgreementController>(window.rootViewController());
    ASSERT_TRUE(agreement);
    EXPECT_FALSE(window.hidden);
    UITestDriver::drain();
    EXPECT_FALSE(VLInterfaceHelper::userController()); // nothing else until accepted

    ASSERT_TRUE(UITestDriver::tap(*UITestDriver::findButton(agreement->view(), "不同意")));
    EXPECT_EQ(terminated, -1);
    UITestDriver::advance(0.6);
    EXPECT_EQ(terminated, 1); // through the application's terminate path

    // Shown again (a new start): accepting stores the choice and opens the login.
    VeloraSDK::showAgreementAlertView();
    agreement = std::dynamic_pointer_cast<VLAgreementController>(window.rootViewController());
    window.alpha = 1;
    ASSERT_TRUE(UITestDriver::tap(*UITestDriver::findButton(agreement->view(), "同意")));
    EXPECT_EQ(VLUserDefault::vl_objectForKey(std::string(VLAgreementKey)), Value("1"));
    ASSERT_TRUE(RunUntil([] { return VLInterfaceHelper::userController() != nullptr; }));
    auto c = VLInterfaceHelper::userController();
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhoneLoginView>(c->rootView()));
}

TEST_F(PageTest, SignOutSwitchAndUserStatusFollowTheirSteps)
{
    auto c = OpenLogin(2);
    std::vector<std::pair<std::int64_t, std::string>> signouts;
    VeloraSDK::signoutWithCallBack([&](std::int64_t code, const std::string& m) { signouts.push_back({code, m}); });
    auto user = std::make_shared<VLUserInfo>();
    user->accountUserName = "alt1";
    VLGlobal::global().setUserInfo(user);
    VLGlobal::global().setLoginToken(std::string("tok"));
    VLGlobal::global().setLoginState(VLLoginStateInGame);

    // The ball's timer: a sign-out cancels it, so no firing reads the session.
    VLNotification::postNotificationName(VLNotification_suspensionWindow_create);
    ASSERT_TRUE(VeloraSDK::defaultService().hasSuspensionWindow());
    auto timer = VeloraSDK::defaultService().suspensionWindow().timer;
    ASSERT_TRUE(timer);
    ASSERT_TRUE(RunUntil([&] { return timer->firings() >= 1; }));

    // Network status 1: HUD, the session stays.
    ChatKit::shared().injectUserStatus(1);
    UITestDriver::advance(2);
    EXPECT_TRUE(signouts.empty());
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateInGame);
    ChatKit::shared().injectUserStatus(5);
    UITestDriver::advance(2);
    EXPECT_TRUE(signouts.empty());

    ChatKit::shared().injectUserStatus(0);
    EXPECT_TRUE(signouts.empty());
    UITestDriver::advance(1);
    ASSERT_EQ(signouts.size(), 1u);
    EXPECT_EQ(signouts[0], (std::pair<std::int64_t, std::string>{-1, "账号注销"}));
    EXPECT_TRUE(timer->cancelled());
    EXPECT_FALSE(VeloraSDK::defaultService().hasSuspensionWindow());
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateSignedOut);
    EXPECT_FALSE(VLGlobal::global().loginToken());
    EXPECT_FALSE(VLGlobal::global().userInfo());
    EXPECT_TRUE(std::dynamic_pointer_cast<VLPhoneLoginView>(c->rootView()));
    EXPECT_EQ(ChatKit::shared().logoutCount(), 1);

    // Default-account switch: state 3, automatic-login page, token kept.
    VLGlobal::global().setLoginToken(std::string("tok2"));
    c->isSwitchAccount = true;
    VLNotification::postNotificationName(VLNotification_defaultAccount_switch);
    EXPECT_EQ(VLGlobal::global().loginState(), VLLoginStateLoggedIn);
    EXPECT_FALSE(c->isSwitchAccount);
    EXPECT_EQ(VLGlobal::global().loginToken(), std::optional<std::string>("tok2"));
    EXPECT_TRUE(std::dynamic_pointer_cast<VLAutoLoginView>(c->rootView()));
    EXPECT_EQ(signouts.size(), 2u);

    // The pay page: pushed, windows switched.
    VeloraSDK::defaultService().suspensionWindow().hidden = false;
    VeloraSDK::loadPayPageWithRoleId(std::string("r"), std::string("s"), std::string("p"), std::string("d"),
                                     std::string("6"), std::string("o1"), nullptr);
    auto pay = std::dynamic_pointer_cast<VLPayPageView>(c->topView());
    ASSERT_TRUE(pay);
    EXPECT_EQ(pay->payInfo->serviceId, std::optional<std::string>("s"));
    EXPECT_TRUE(VeloraSDK::defaultService().suspensionWindow().hidden);
}

TEST_F(PageTest, AlertCardsSizeByTheirContent)
{
    UIScreen::mainScreen().configure({375, 667}, 3);
    const double S15 = VLScaledLength(15), S49 = VLScaledLength(49);
    {
        VLAlertView card(std::string("标题"), std::nullopt, 0);
        EXPECT_DOUBLE_EQ(card.contentSize.width, VLScaledLength(200));
        EXPECT_DOUBLE_EQ(card.frame().size.height, card.titleLabel()->frame().origin.y +
                                                       card.titleLabel()->frame().size.height + S15);
        EXPECT_FALSE(card.messageLabel());
    }
    {
        VLAlertView card(std::nullopt, std::string("消息"), std::string("输入"), 280);
        EXPECT_DOUBLE_EQ(card.messageLabel()->frame().origin.y, S15);
        double messageBottom = card.messageLabel()->frame().origin.y + card.messageLabel()->frame().size.height;
        EXPECT_DOUBLE_EQ(card.inputTextField()->frame().origin.y, messageBottom + 2 * S15);
    }
    {
        VLAlertView card(std::nullopt, std::nullopt, 280);
        EXPECT_EQ(card.frame().size, (CGSize{0, 0}));
        auto one = VLAlertButton::buttonWithTitle("a", nullptr), two = VLAlertButton::buttonWithTitle("b", nullptr);
        card.addAction(one);
        card.addAction(two);
        EXPECT_DOUBLE_EQ(two->frame().origin.y, one->frame().origin.y + S49);
        EXPECT_DOUBLE_EQ(card.frame().size.height, two->frame().origin.y + S49);
        card.addAction(two); // the last one again keeps its frame
        EXPECT_DOUBLE_EQ(two->frame().origin.y, S49);
        auto l = VLAlertButton::buttonWithTitle("l", nullptr), r = VLAlertButton::buttonWithTitle("r", nullptr);
        card.adjoinWithLeftAction(l, r);
        EXPECT_FALSE(one->superview());
        EXPECT_DOUBLE_EQ(l->frame().size.width, 140);
        EXPECT_DOUBLE_EQ(r->frame().origin.x, 140);
        EXPECT_FALSE(r->verticalLineHidden);
        auto other = std::make_shared<UIView>();
        card.addSubview(other);
        card.clearActions({l, other});
        EXPECT_FALSE(l->superview());
        EXPECT_EQ(other->superview(), &card);
        one->layoutSubviews();
        EXPECT_DOUBLE_EQ(one->horizontalLine().frame.size.height, 1.0 / 3);
    }
}

TEST_F(PageTest, AlertHelperButtonsDismissAsTheHelperSays)
{
    UIWindow host;
    host.makeKeyAndVisible();
    int confirms = 0;
    auto popup = VLAlertHelper::alertWithTitle(std::string("提示"), std::string("m"), std::string("取消"), "确定",
                                               nullptr, [&](PopupController&) { ++confirms; });
    EXPECT_EQ(popup->presentationStyle, 5);
    popup->showInView(host);
    UIView& card = popup->contentView();
    EXPECT_DOUBLE_EQ(card.frame().size.width, VLScaledLength(280));
    ASSERT_TRUE(UITestDriver::tap(*UITestDriver::findButton(card, "确定")));
    EXPECT_EQ(confirms, 1);
    EXPECT_TRUE(popup->isPresenting()); // the confirm handler closes it itself
    ASSERT_TRUE(UITestDriver::tap(*UITestDriver::findButton(card, "取消")));
    EXPECT_FALSE(popup->isPresenting());

    auto single = VLAlertHelper::alertWithTitle(std::string("t"), std::nullopt, "好", nullptr);
    auto* button = UITestDriver::findButton(single->contentView(), "好");
    ASSERT_TRUE(button);
    EXPECT_DOUBLE_EQ(button->frame().size.width, VLScaledLength(280));
    single->showInView(host);
    ASSERT_TRUE(single->maskView());
    UITestDriver::tapAt(host, {1, 1}); // the backdrop dismisses
    EXPECT_FALSE(single->isPresenting());
}

TEST_F(PageTest, AgreementLinkIsLaidOverTheAlertAndTurnedAwayWithoutPopping)
{
    VLSettings s;
    s.baseURL = "https://sdk.example.test/sdk/";
    VLSettings::set(s);
    // No registration: its game-record request would leave for the test host.
    VLConfigure::setGameId(std::string("9"));
    VLConfigure::setOrientationMask(2);
    VeloraSDK::loadInterfaceWithloginCallBack(nullptr);
    auto agreement = std::dynamic_pointer_cast<VLAgreementController>(
        VeloraSDK::defaultService().interfaceWindow().rootViewController());
    ASSERT_TRUE(agreement);
    agreement->linkTapped("child");
    auto page = std::dynamic_pointer_cast<VLBackWebView>(agreement->documentView());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->webView().webView().loads().back(),
              "https://sdk.example.test/sdk/v1/Agreement/index?type=childPrivacy&gameId=9");
    EXPECT_EQ(agreement->view().layer().transitions().back().second.subtype, kCATransitionFromRight);
    page->layoutIfNeeded();
    ASSERT_TRUE(UITestDriver::tap(page->backButton()));
    EXPECT_FALSE(agreement->documentView());
    EXPECT_EQ(agreement->view().layer().transitions().back().second.type, "oglFlip");
    EXPECT_EQ(agreement->view().layer().transitions().back().second.subtype, kCATransitionFromLeft);
    EXPECT_EQ(VeloraSDK::defaultService().interfaceWindow().rootViewController(), agreement);
}

TEST_F(PageTest, RotationOpenURLAndKeyboardBarAndPopupFollowingKeyboard)
{
    UIScreen::mainScreen().configure({812, 375}, 3);
    DeviceExtras().orientation = 1;
    auto c = OpenLogin(24);
    EXPECT_EQ(c->orientation, 3); // mask 24 overrides what the device reports
    DeviceExtras().orientation = 4;
    c->viewWillTransitionToSize({812, 375});
    EXPECT_EQ(c->orientation, 4);
    EXPECT_DOUBLE_EQ(UIViewAnimationRecords().back().duration, 0.4);
    EXPECT_EQ(VeloraSDK::supportedInterfaceOrientationMask(), 24u);
    EXPECT_EQ(c->supportedInterfaceOrientations(), 24u);

    VeloraSDK::application(UIApplication::sharedApplication(), "wxpay://result?ok=1");
    EXPECT_EQ(VLPayPlug::payPlug().lastURL, "wxpay://result?ok=1");

    VLBaseInputAccessoryView bar({{0, 0}, {375, 44}});
    bar.setText("ab", "cd ab");
    EXPECT_EQ(bar.label().text, "ab  cd ab");
    EXPECT_EQ(bar.emphasisLocation, 0u);
    EXPECT_EQ(bar.emphasisLength, 2u);

    UIWindow host({{0, 0}, {375, 667}});
    host.makeKeyAndVisible();
    auto card = std::make_shared<UIView>(CGRect{{0, 0}, {200, 100}});
    auto popup = PopupController::popupControllerWithView(card, {});
    popup->followKeyboard = true;
    popup->showInView(host);
    EXPECT_DOUBLE_EQ(card->frame().origin.y, (667 - 100) / 2.0);
    UIKeyboard::willShow({{0, 367}, {375, 300}}, 0.25, 7);
    EXPECT_DOUBLE_EQ(card->frame().origin.y + 100, 367); // rests on the keyboard
    UIKeyboard::willHide({{0, 667}, {375, 300}}, 0.25, 7);
    EXPECT_DOUBLE_EQ(card->frame().origin.y, (667 - 100) / 2.0);
    popup->dismiss();
    EXPECT_FALSE(card->superview());
}
