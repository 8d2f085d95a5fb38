// The application delegate's forwarding and the small web view.
#include "BridgeTestSupport.h"

#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Bridge/ZTQueltAppController.h"

using platform::Value;

namespace {

std::vector<std::string>* g_Events = nullptr;
void Event(const std::string& e)
{
    if (g_Events)
        g_Events->push_back(e);
}

// Stands in for the engine's controller: records what it handles.
class RecordingEngineController : public platform::UIApplicationLifecycleDelegate {
public:
    using App = platform::UIApplication;
    bool applicationWillFinishLaunchingWithOptions(App&, const Value&) override { Event("engine willFinish"); return false; }
    bool applicationDidFinishLaunchingWithOptions(App&, const Value&) override
    {
        Event("engine didFinish badge=" + std::to_string(platform::ApplicationExtras().applicationIconBadgeNumber));
        return false;
    }
    void applicationDidReceiveLocalNotification(App&, const Value&) override { Event("engine local"); }
    bool applicationOpenURLOptions(App&, const std::string& url, const Value&) override { Event("engine openURL " + url); return false; }
    bool applicationOpenURL(App&, const std::string& url) override { Event("engine handleOpenURL " + url); return false; }
    void applicationDidEnterBackground(App&) override { Event("engine background"); }
    void applicationWillEnterForeground(App&) override { Event("engine foreground"); }
    void applicationDidBecomeActive(App&) override { Event("engine active"); }
    void applicationWillResignActive(App&) override { Event("engine resign"); }
    void applicationDidReceiveMemoryWarning(App&) override { Event("engine memory"); }
    void applicationWillTerminate(App&) override { Event("engine terminate"); }
    unsigned applicationSupportedInterfaceOrientationsForWindow(App&, platform::UIWindow*) override { Event("engine orientation"); return 2; }
};

class ForwardedProxy : public ZTBaseSdkProxy {
public:
    using App = platform::UIApplication;
    ForwardedProxy() { Event("proxy created"); }
    bool applicationWillFinishLaunchingWithOptions(App&, const Value&) override { Event("proxy willFinish"); return false; }
    bool applicationDidFinishLaunchingWithOptions(App&, const Value&) override
    {
        Event("proxy didFinish badge=" + std::to_string(platform::ApplicationExtras().applicationIconBadgeNumber));
        return false;
    }
    void applicationDidReceiveLocalNotification(App&, const Value&) override { Event("proxy local"); }
    bool applicationOpenURLOptions(App&, const std::string& url, const Value&) override { Event("proxy openURL " + url); return false; }
    bool applicationHandleOpenURL(App&, const std::string& url) override { Event("proxy handleOpenURL " + url); return false; }
    bool applicationOpenURLSourceApplication(App&, const std::string& url, const std::string& source, const Value&) override
    {
        Event("proxy openURL " + url + " from " + source);
        return false;
    }
    void applicationDidEnterBackground(App&) override { Event("proxy background"); }
    void applicationWillEnterForeground(App&) override { Event("proxy foreground"); }
    void applicationDidBecomeActive(App&) override { Event("proxy active"); }
    void applicationWillResignActive(App&) override { Event("proxy resign"); }
    void applicationDidReceiveMemoryWarning(App&) override { Event("proxy memory"); }
    void applicationWillTerminate(App&) override { Event("proxy terminate"); }
    unsigned applicationSupportedInterfaceOrientationsForWindow(App&, platform::UIWindow*) override { Event("proxy orientation"); return 24; }
};
QUELT_REGISTER_CLASS(ZTBaseSdkProxy, ForwardedProxy);

class AppControllerTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        saved = g_ZTSdkProxyClassName;
        g_ZTSdkProxyClassName = "ForwardedProxy";
        g_Events = &events;
    }
    void TearDown() override
    {
        g_Events = nullptr;
        g_ZTSdkProxyClassName = saved;
        BridgeTest::TearDown();
    }
    const char* saved = nullptr;
    std::vector<std::string> events;
};

TEST_F(AppControllerTest, EngineFirstThenTheProxyInLaunchOrderWithTheBadgeReset)
{
    ZTQueltAppControllerT<RecordingEngineController> controller;
    auto& app = platform::UIApplication::sharedApplication();
    platform::ApplicationExtras().applicationIconBadgeNumber = 7;
    EXPECT_TRUE(controller.applicationWillFinishLaunchingWithOptions(app, Value::object()));
    EXPECT_TRUE(controller.applicationDidFinishLaunchingWithOptions(app, Value::object()));
    controller.applicationDidReceiveLocalNotification(app, Value::object());
    controller.applicationWillResignActive(app);
    controller.applicationDidEnterBackground(app);
    controller.applicationWillEnterForeground(app);
    controller.applicationDidBecomeActive(app);
    controller.applicationDidReceiveMemoryWarning(app);
    controller.applicationWillTerminate(app);
    EXPECT_EQ(events, (std::vector<std::string>{
                          "engine willFinish", "proxy created", "proxy willFinish", "engine didFinish badge=7",
                          "proxy didFinish badge=0", "engine local", "proxy local", "engine resign", "proxy resign",
                          "engine background", "proxy background", "engine foreground", "proxy foreground",
                          "engine active", "proxy active", "engine memory", "proxy memory", "engine terminate",
                          "proxy terminate"}));
    EXPECT_EQ(platform::ApplicationExtras().applicationIconBadgeNumber, 0);
}

TEST_F(AppControllerTest, UrlsAndOrientationReachTheProxyOnly)
{
    ZTQueltAppControllerT<RecordingEngineController> controller;
    auto& app = platform::UIApplication::sharedApplication();
    EXPECT_TRUE(controller.applicationOpenURLOptions(app, "game://a", Value::object()));
    EXPECT_TRUE(controller.applicationOpenURL(app, "game://b"));
    EXPECT_TRUE(controller.applicationOpenURLSourceApplication(app, "game://c", "com.other", Value()));
    EXPECT_EQ(controller.applicationSupportedInterfaceOrientationsForWindow(app, nullptr), 24u);
    EXPECT_EQ(events, (std::vector<std::string>{"proxy created", "proxy openURL game://a", "proxy handleOpenURL game://b",
                                                "proxy openURL game://c from com.other", "proxy orientation"}));
}

TEST_F(AppControllerTest, WithoutAProxyTheControllerStillAnswers)
{
    g_ZTSdkProxyClassName = "NoSuchProxy";
    ZTQueltAppControllerT<RecordingEngineController> controller;
    auto& app = platform::UIApplication::sharedApplication();
    EXPECT_TRUE(controller.applicationWillFinishLaunchingWithOptions(app, Value::object()));
    EXPECT_TRUE(controller.applicationOpenURLOptions(app, "game://a", Value::object()));
    EXPECT_EQ(controller.applicationSupportedInterfaceOrientationsForWindow(app, nullptr), 30u);
    EXPECT_EQ(events, (std::vector<std::string>{"engine willFinish"}));
}

// --- small web view ---

class WebViewTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        window = std::make_shared<platform::UIWindow>(platform::CGRectMake(0, 0, 375, 667));
        root = std::make_shared<platform::UIViewController>();
        window->setRootViewController(root);
        window->makeKeyAndVisible();
        root->view().setFrame(platform::CGRectMake(0, 0, 375, 667));
        bridgetest::SetRootViewController(root.get());
    }
    void TearDown() override
    {
        BridgeTest::TearDown();
        window.reset();
        root.reset();
    }
    std::shared_ptr<platform::UIWindow> window;
    std::shared_ptr<platform::UIViewController> root;
};

TEST_F(WebViewTest, EntryPointsDoNothingBeforeInitAndInitKeepsTheFirstName)
{
    ULiteWebViewShow(0, 0, 0, 0);
    ULiteWebViewLoadUrl("https://example.com/");
    ULiteWebViewCallJS("f", "x");
    ULiteWebViewClose();
    EXPECT_EQ(ULiteWebView::Shared(), nullptr);
    EXPECT_TRUE(root->view().subviews().empty());
    ULiteWebViewInit("WebReceiver");
    ULiteWebViewInit("Other");
    ASSERT_NE(ULiteWebView::Shared(), nullptr);
    EXPECT_EQ(ULiteWebView::Shared()->gameObjectName(), "WebReceiver");
    ULiteWebViewCallJS("f", "x"); // no web view yet: nothing
    ULiteWebViewClose();
    EXPECT_EQ(ULiteWebView::Shared()->webView(), nullptr);
}

TEST_F(WebViewTest, FrameFromPixelInsetsAndScale)
{
    ULiteWebViewInit("WebReceiver");
    struct Case {
        double scale;
        int top, bottom, left, right;
        platform::CGRect expected;
    };
    const std::vector<Case> cases = {
        {2, 0, 0, 0, 0, platform::CGRectMake(0, 0, 375, 667)},
        {2, 100, 0, 0, 0, platform::CGRectMake(0, 50, 375, 617)},
        {2, 10, 30, 20, 41, platform::CGRectMake(10, 5, 375 - 30.5, 667 - 20)},
        {3, 30, 60, 90, 0, platform::CGRectMake(30, 10, 345, 637)},
    };
    for (const auto& c : cases) {
        platform::UIScreen::mainScreen().configure({375, 667}, c.scale);
        ULiteWebViewShow(c.top, c.bottom, c.left, c.right);
        auto* web = ULiteWebView::Shared()->webView();
        ASSERT_NE(web, nullptr);
        EXPECT_FALSE(web->hidden);
        EXPECT_EQ(web->superview(), &root->view());
        EXPECT_EQ(web->frame(), c.expected) << c.top << " " << c.bottom << " " << c.left << " " << c.right;
    }
}

TEST_F(WebViewTest, LoadCloseAndCallJavaScriptWithTheMessageQuoted)
{
    ULiteWebViewInit("WebReceiver");
    ULiteWebViewLoadUrl("https://example.com/page");
    auto* web = ULiteWebView::Shared()->webView();
    ASSERT_NE(web, nullptr);
    EXPECT_TRUE(web->hidden); // a load alone does not show the view
    EXPECT_EQ(web->loads(), (std::vector<std::string>{"https://example.com/page"}));
    EXPECT_EQ(web->reloadCount(), 1);

    ULiteWebViewCallJS("onNative", "say \"hi\"\\ now\nnext\x01 ✓");
    ULiteWebViewCallJS("onNative", "\");alert(1);//");
    ASSERT_EQ(web->scripts().size(), 2u);
    EXPECT_EQ(web->scripts()[0], "onNative(\"say \\\"hi\\\"\\\\ now\\nnext\\u0001 ✓\")");
    EXPECT_EQ(web->scripts()[1], "onNative(\"\\\");alert(1);//\")");

    ULiteWebViewClose();
    EXPECT_EQ(ULiteWebView::Shared()->webView(), nullptr);
    EXPECT_TRUE(root->view().subviews().empty());
    ULiteWebViewShow(0, 0, 0, 0); // a later show makes a new web view
    ASSERT_NE(ULiteWebView::Shared()->webView(), nullptr);
    EXPECT_TRUE(ULiteWebView::Shared()->webView()->loads().empty());
}

TEST_F(WebViewTest, OnlyNavigationsOfTheBridgeSchemeArePageMessages)
{
    ULiteWebViewInit("WebReceiver");
    ULiteWebViewShow(0, 0, 0, 0);
    auto* web = ULiteWebView::Shared()->webView();
    EXPECT_TRUE(web->injectNavigation("ulitewebview://close?x=1"));
    EXPECT_TRUE(web->injectNavigation("ULiteWebView://Upper"));
    EXPECT_TRUE(web->injectNavigation("https://example.com/?next=ulitewebview://steal"));
    EXPECT_TRUE(web->injectNavigation("https://example.com/plain"));
    auto messages = bridgetest::Messages();
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0].object, "WebReceiver");
    EXPECT_EQ(messages[0].method, "OnJsCall");
    EXPECT_EQ(messages[0].text, "close?x=1");
    EXPECT_EQ(messages[1].text, "Upper");
    EXPECT_EQ(web->currentURL(), "https://example.com/plain"); // every navigation proceeds
}

TEST_F(WebViewTest, ShowWebPresentsOnePageLaterAndCloseReleasesIt)
{
    ZTWebViewController::showWeb("https://example.com/a");
    ZTWebViewController::showWeb("https://example.com/b");
    EXPECT_EQ(root->presentedViewController(), nullptr);
    platform::UITestDriver::advance(0.1);
    loop.RunUntilIdle();
    auto page = std::dynamic_pointer_cast<ZTWebViewController>(root->presentedViewController());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, "https://example.com/a");
    page->view();
    ASSERT_TRUE(page->webView);
    EXPECT_EQ(page->webView->loads(), (std::vector<std::string>{"https://example.com/a"}));
    EXPECT_EQ(page->closeButton->frame(), platform::CGRectMake(page->view().bounds().size.width - 60, 20, 40, 40));
    EXPECT_EQ(page->closeButton->currentTitle(), "X");
    EXPECT_FALSE(page->shouldAutorotate());
    EXPECT_EQ(page->supportedInterfaceOrientations(), 24u);

    page->closeButton->sendActionsForControlEvents(platform::UIControlEventTouchUpInside);
    RunUntil([] { return ZTWebViewController::Current() == nullptr; }, 2);
    EXPECT_EQ(ZTWebViewController::Current(), nullptr);
    ZTWebViewController::showWeb("https://example.com/c");
    EXPECT_NE(ZTWebViewController::Current(), nullptr);
}

} // namespace
