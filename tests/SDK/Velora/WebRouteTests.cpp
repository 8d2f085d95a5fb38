#include "VeloraTestSupport.h"

#include "Platform/UIKit/UIAnimation.h"
#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Velora/Core/VLRouteHelper.h"
#include "SDK/Velora/Core/VeloraSDK.h"
#include "SDK/Velora/Login/VLUserController.h"
#include "SDK/Velora/UI/VLAlertView.h"
#include "SDK/Velora/UI/VLInterfaceHelper.h"
#include "SDK/Velora/UI/VLWebView.h"

using namespace platform;

namespace {
class WebRouteTest : public VeloraTest {
protected:
    void SetUp() override
    {
        VeloraTest::SetUp();
        VLSettings s;
        s.baseURL = "https://sdk.example.test/sdk/";
        s.boxPrivilegePage = "PrivilegeVC";
        s.boxMonthCardPage = "MonthCardVC";
        VLSettings::set(s);
        VLConfigure::setGameId(std::string("77"));
        host.makeKeyAndVisible();
    }
    void TearDown() override
    {
        for (auto& p : PopupController::presented())
            p->dismiss();
        UITestDriver::drain();
        VeloraTest::TearDown();
    }
    UIButton* Button(const std::string& title)
    {
        auto shown = PopupController::presented();
        return shown.empty() ? nullptr : UITestDriver::findButton(shown.back()->contentView(), title);
    }
    UIWindow host;
};
} // namespace

TEST_F(WebRouteTest, RouteAddressesTakeTheBoxFormsEncoded)
{
    UIApplication& app = UIApplication::sharedApplication();
    app.registerOpenableScheme("BoxTavra");
    VLRouteHelper::jumpRouteCoulmn(3, "GiftVC", Value{{"gid", "77"}}, false);
    ASSERT_EQ(app.openedURLs().size(), 1u);
    EXPECT_EQ(app.openedURLs()[0],
              "BoxTavra://callBoxApp?coulmn=3&vcname=GiftVC&gameId=77&gameScheme=velorasdk.callscheme77"
              "&params=%7B%22gid%22:%2277%22%7D&needLogin=0");
    VLRouteHelper::jumpRouteCoulmn(4, "X Y", std::nullopt, true);
    EXPECT_EQ(app.openedURLs()[1], "BoxTavra://callBoxApp?coulmn=4&vcname=X%20Y&gameId=77"
                                   "&gameScheme=velorasdk.callscheme77&needLogin=1");

    // Month card: member and non-member go to column 4, different pages.
    auto user = std::make_shared<VLUserInfo>();
    VLGlobal::global().setUserInfo(user);
    VLRouteHelper::jumpMonthCardPage();
    ASSERT_TRUE(Button("立即开通"));
    UITestDriver::tap(*Button("立即开通"));
    EXPECT_NE(app.openedURLs().back().find("coulmn=4&vcname=MonthCardVC"), std::string::npos);
    EXPECT_TRUE(PopupController::presented().empty());
}

TEST_F(WebRouteTest, MissingBoxOffersDownloadOfWebAddressesOnly)
{
    UIApplication& app = UIApplication::sharedApplication();
    EXPECT_TRUE(VLRouteHelper::isInstallGameBoxWithAlertMessage("m") == false);
    ASSERT_TRUE(Button("暂不下载"));
    UITestDriver::tap(*Button("暂不下载"));
    EXPECT_TRUE(PopupController::presented().empty());
    VLRouteHelper::jumpRouteCoulmn(1, "A");
    EXPECT_TRUE(UITestDriver::findLabel(PopupController::presented().back()->contentView(),
                                        "由于检测到你未下载Tavra手游盒子，请先下载盒子"));
    EXPECT_TRUE(app.openedURLs().empty());

    for (auto [url, opens] : std::vector<std::pair<std::string, bool>>{
             {"https://dl.example.test/box.ipa", true}, {"http://x.test/a", true},
             {"file:///etc/passwd", false}, {"BoxTavra://evil", false}, {"javascript:alert(1)", false}, {"", false}}) {
        SCOPED_TRACE(url);
        EXPECT_EQ(VLRouteHelper::isWebAddress(url), opens);
    }
}

TEST_F(WebRouteTest, MessengerNumbersAndKeysAreEscaped)
{
    UIApplication& app = UIApplication::sharedApplication();
    EXPECT_FALSE(VLQQHelper::joinGroup("123", "k"));
    EXPECT_TRUE(app.openedURLs().empty());
    EXPECT_EQ(ProgressHUD::records().back().text, "请先安装QQ客户端");
    app.registerOpenableScheme("mqq");
    app.registerOpenableScheme("mqqapi");
    EXPECT_TRUE(VLQQHelper::joinGroup("123", "a&uin=9#x"));
    EXPECT_EQ(app.openedURLs().back(), "mqqapi://card/show_pslcard?src_type=internal&version=1&uin=123"
                                       "&key=a%26uin%3D9%23x&card_type=group&source=external&jump_from=webapi");
    EXPECT_TRUE(VLQQHelper::joinQQConversationWithNumber("42"));
    EXPECT_EQ(app.openedURLs().back(), "mqq://im/chat?chat_type=wpa&uin=42&version=1&src_type=web");
}

TEST_F(WebRouteTest, WebPageLoadsShowsAfterFinishAndStaysOnTheServer)
{
    auto page = VLBackWebView::initWithURL("https://sdk.example.test/sdk/v1/Agreement/index?type=userPrivacy&gameId=77");
    page->setFrame({{0, 0}, {360, 375}});
    page->layoutSubviews();
    VLWebView& web = page->webView();
    UIWebView& content = web.webView();
    EXPECT_EQ(content.configuration.applicationNameForUserAgent, "Tavra手游");
    EXPECT_FALSE(content.configuration.javaScriptCanOpenWindowsAutomatically);
    EXPECT_EQ(content.configuration.userScripts.size(), 2u);
    EXPECT_EQ(content.configuration.scriptMessageHandlerNames, std::vector<std::string>{"jsToOcNoPrams"});
    EXPECT_TRUE(content.injectScriptMessage("jsToOcNoPrams", Value("x")));
    EXPECT_EQ(content.loads().size(), 1u);
    EXPECT_TRUE(content.hidden);
    EXPECT_TRUE(web.indicatorView().animating);
    EXPECT_DOUBLE_EQ(web.frame().origin.y, VLScaledLength(20) + VLScaledLength(30) + VLScaledLength(20));

    content.scrollContentOffset = {0, 50};
    content.injectNavigationFinished();
    ASSERT_EQ(content.scripts().size(), 2u);
    EXPECT_EQ(content.scripts()[0], "document.getElementsByTagName('body')[0].style.webkitTextFillColor= '#FAAF3B'");
    UITestDriver::advance(0.19);
    EXPECT_TRUE(content.hidden);
    UITestDriver::advance(0.01);
    EXPECT_FALSE(content.hidden);
    EXPECT_FALSE(web.indicatorView().animating);
    EXPECT_EQ(content.scrollContentOffset, (CGPoint{0, 0}));

    // Links: the server's pages open here, new-window ones too; other hosts never.
    EXPECT_TRUE(content.injectNavigationAction({"https://sdk.example.test/sdk/a", true}));
    EXPECT_TRUE(content.injectNavigationAction({"https://SDK.example.test:443/sdk/b", false}));
    EXPECT_EQ(content.currentURL(), "https://SDK.example.test:443/sdk/b");
    EXPECT_FALSE(content.injectNavigationAction({"https://evil.test/x", true}));
    EXPECT_FALSE(content.injectNavigationAction({"https://sdk.example.test.evil.test/", false}));
    EXPECT_FALSE(content.injectNavigationAction({"https://evil.test@other.test/", true}));

    // Titles: the document's title unless one was set.
    content.injectTitle("Doc");
    EXPECT_EQ(page->titleLabel().text, "Doc");
    page->setTitle("群聊创建说明");
    content.injectTitle("Other");
    EXPECT_EQ(page->titleLabel().text, "群聊创建说明");
}

TEST_F(WebRouteTest, PanelsAnswerThroughAlertsAndBackPopsOrAsksDelegate)
{
    auto page = VLBackWebView::initWithURL("https://sdk.example.test/sdk/x");
    UIWebView& content = page->webView().webView();
    bool alerted = false;
    content.injectAlertPanel("hello", [&] { alerted = true; });
    EXPECT_FALSE(alerted); // blocks until "确定"
    ASSERT_TRUE(Button("确定"));
    UITestDriver::tap(*Button("确定"));
    EXPECT_TRUE(alerted);
    std::optional<bool> answer;
    content.injectConfirmPanel("sure?", [&](bool yes) { answer = yes; });
    UITestDriver::tap(*Button("取消"));
    EXPECT_EQ(answer, false);
    content.injectConfirmPanel("sure?", [&](bool yes) { answer = yes; });
    UITestDriver::tap(*Button("确定"));
    EXPECT_EQ(answer, true);

    // Back with a delegate: the delegate decides; without, the container pops.
    struct Delegate : VLBackWebViewDelegate {
        int taps = 0;
        void webViewDidTapBack(VLBackWebView&) override { ++taps; }
    };
    auto delegate = std::make_shared<Delegate>();
    page->delegate = delegate;
    page->backEvent();
    EXPECT_EQ(delegate->taps, 1);
    delegate.reset(); // gone: the back button pops the page
    UIWindow& window = VeloraSDK::defaultService().interfaceWindow();
    auto container = std::make_shared<VLUserController>();
    window.setRootViewController(container);
    window.hidden = false;
    container->setRootView(std::make_shared<VLBaseView>(), false);
    container->pushView(page, true);
    page->layoutIfNeeded(); // the layout pass after the push
    ASSERT_TRUE(UITestDriver::tap(page->backButton()));
    EXPECT_EQ(container->views().size(), 1u);
    window.setRootViewController(nullptr);
    VeloraSDK::resetForTesting();

    auto overlay = VLButtonWebView::initWithURL("https://sdk.example.test/sdk/v1/Agreement/html?type=groupCreateRule");
    host.addSubview(overlay);
    overlay->backEvent();
    EXPECT_EQ(overlay->superview(), &host);
    UITestDriver::advance(0.33);
    EXPECT_EQ(overlay->superview(), nullptr);

    VLSafariViewController safari("https://portal.example.test/trade");
    safari.view();
    EXPECT_EQ(safari.supportedInterfaceOrientations(), 2u);
    EXPECT_EQ(safari.dismissButtonStyle, 1);
}
