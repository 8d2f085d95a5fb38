// Login, sign-out, payment and role reports from ZTCallNative through the
// channel proxy, the facade and the portal branch to the Velora SDK entry
// and the test aggregation server, and back to the scripts.
#include "FacadeTestSupport.h"

#include "Platform/RunLoop/NotificationCenter.h"
#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"
#include "SDK/Bridge/SdkDataManager.h"

using aggtest::AggregationServer;
using platform::Value;
using namespace facadetest;

namespace {

TEST_F(FacadeTest, LoginAnswersTheScriptsWithExactlyTheTenMembers)
{
    StartUp();
    std::string text = LogIn();
    Value answer = Value::parse(text, nullptr, false);
    Value expected = {{"IsSuccess", true},       {"Uid", "u1"},          {"Token", "at-1"},
                      {"game_id", "app-1"},      {"channel_id", "5"},    {"game_channel_id", ""},
                      {"pfid", ""},              {"channel", "ios_jh39"}, {"productCode", "u1@app-1"},
                      {"game_secret", kPlainSecret}};
    EXPECT_EQ(answer, expected);
    // The channel dictionary reached the aggregation login.
    auto token = server->requestsTo("api/oauth/access_token");
    ASSERT_EQ(token.size(), 1u);
    EXPECT_EQ(Value::parse(token[0].field("channel_extends")),
              Value({{"channel_uid", "ann"}, {"channel_username", "ann"}, {"channel_token", "sig-1"},
                     {"channel_deviceid", "1700000000"}}));
    EXPECT_EQ(SdkDataManager::Instance().SdkUid(), Value("u1"));
    // The descrambled secret and the token stay out of the console.
    for (const auto& line : ConsoleLines()) {
        EXPECT_EQ(line.find(kPlainSecret), std::string::npos) << line;
        EXPECT_EQ(line.find("at-1"), std::string::npos) << line;
    }
    EXPECT_TRUE(WaitForRequests("api/notice", 1));

    // A later login in the SDK (after its own sign-out) answers Login again, unasked.
    velora->login("1700000100", "bob", "sig-2");
    ASSERT_TRUE(WaitForAnswers("Login", 2));
    EXPECT_TRUE(WaitForRequests("api/notice", 2));
}

TEST_F(FacadeTest, RefusedAggregationLoginAnswersFalseAndShowsNotices)
{
    StartUp();
    ScriptLogin();
    server->answer("api/oauth/access_token", AggregationServer::Json(R"({"success":0,"code":400001,"message":"denied"})"));
    server->answer("api/notice",
                   AggregationServer::Json(R"({"success":1,"data":{"title":"Maintenance","content":"Tonight"}})"));
    Call("Login");
    ASSERT_TRUE(RunUntil([&] { return velora->login != nullptr; }));
    velora->login("1", "ann", "sig");
    ASSERT_TRUE(WaitForAnswers("Login", 1));
    EXPECT_EQ(AnswersTo("Login")[0], "false");
    ASSERT_TRUE(RunUntil([&] { return Find<KivuSDKNoticeView>() != nullptr; }));
}

TEST_F(FacadeTest, DescramblingTheSecret)
{
    EXPECT_EQ(SdkProxy_Kivu::decodeGameKey(Scramble("abcdefghijklmnopqrstuvwxyz")), "abcdefghijklmnopqrstuvwxyz");
    EXPECT_EQ(SdkProxy_Kivu::decodeGameKey(""), "");
    EXPECT_EQ(SdkProxy_Kivu::decodeGameKey("not base64!"), "");
    EXPECT_EQ(SdkProxy_Kivu::decodeGameKey(Scramble(std::string("\xff\xfe", 2))), "fallback");
    // Bytes 10 and 11 both use the key's first byte, then the cycle starts again.
    std::string raw;
    for (int i = 0; i < 13; ++i)
        raw += static_cast<char>('A' ^ kScrambleKey[i < 10 ? i : i == 10 ? 0 : i - 11]);
    EXPECT_EQ(SdkProxy_Kivu::decodeGameKey(KivuSDKSecurityUtil::encodeBase64KivuSDKData(raw)), std::string(13, 'A'));
}

TEST_F(FacadeTest, PayDictionaryFromThePaymentJson)
{
    struct Case {
        const char* price;
        const char* expected;
    } cases[] = {{"600", "6"}, {"650", "6"}, {"99", "0"}, {"-150", "-1"}, {"\"1200\"", "12"}, {"\"x\"", "0"},
                 {"null", "0"}};
    for (const auto& c : cases) {
        Value pay = SdkProxy_Kivu::BuildPayDictionary(std::string(R"({"Title":"Gems","ProductId":"gem.6","OrderId":"cp-1","Des":"60 gems","Price":)") +
                                                      c.price + "}");
        EXPECT_EQ(pay["KivuSDK_IOS_PRODUCT_PRICE"], c.expected) << c.price;
    }
    // Before any report the role and server entries are the empty text; after one, the reported values.
    Value pay = SdkProxy_Kivu::BuildPayDictionary(R"({"Title":"Gems","ProductId":"gem.6","OrderId":"cp-1","Des":"d","Price":600})");
    EXPECT_EQ(pay, Value({{"KivuSDK_IOS_PRODUCT_NAME", "Gems"}, {"KivuSDK_IOS_PRODUCT_ID", "gem.6"},
                          {"KivuSDK_IOS_CP_ORDERID", "cp-1"}, {"KivuSDK_IOS_PRODUCT_DESC", "d"},
                          {"KivuSDK_IOS_PRODUCT_PRICE", "6"}, {"KivuSDK_IOS_GOODS_NUM", "1"},
                          {"KivuSDK_IOS_EXTRA", "0"}, {"KivuSDK_IOS_ROLE_ID", ""}, {"KivuSDK_IOS_ROLE_NAME", ""},
                          {"KivuSDK_IOS_ROLE_LEVEL", ""}, {"KivuSDK_IOS_SERVER_ID", ""},
                          {"KivuSDK_IOS_SERVER_NAME", ""}}));
    EXPECT_EQ(SdkProxy_Kivu::BuildPayDictionary("not json")["KivuSDK_IOS_PRODUCT_PRICE"], "0");
}

class FacadePayTest : public FacadeTest {
protected:
    void ScriptOrder(int route)
    {
        server->answer("api/pay/route",
                       AggregationServer::Json(R"({"success":1,"data":{"route":)" + std::to_string(route) +
                                               R"(,"route_name":"r"}})"));
        server->answer("api/order/create",
                       AggregationServer::Json(
                           R"({"success":1,"code":0,"data":{"order_id":"o-1","pay_url":"https://pay.example/o-1?a=%20b"}})"));
        server->answer("api/pay/product", AggregationServer::Json(R"({"success":1,"data":"com.game.gem6"})"));
    }
    const std::string kPayment = R"({"Title":"Gems","ProductId":"gem.6","OrderId":"cp-1","Des":"60 gems","Price":600})";
};

TEST_F(FacadePayTest, ChannelRouteOpensTheVeloraPayPageWithTheOrderAttached)
{
    StartUp();
    LogIn();
    Call("SelectServer", R"({"ServerId":"s1","ServerName":"One"})");
    Call("SelectRole", R"({"RoleId":"r1","RoleName":"Hero","RoleLevel":9})");
    ScriptOrder(1);
    Call("Pay", kPayment);
    ASSERT_TRUE(RunUntil([&] { return velora->pay != nullptr; }));
    EXPECT_EQ(velora->last("loadPayPage")->args,
              (std::vector<std::string>{"r1", "s1", "Gems", "Gems", "6", "o-1"}));
    velora->pay(1, "ok", "V-1");
    RunUntil([] { return false; }, 0.1);
    EXPECT_TRUE(ConsoleHas(" result = " + Value({{"code", "0"}, {"msg", "支付成功"}}).dump()));
    velora->pay(0, "no", "V-1");
    EXPECT_TRUE(ConsoleHas("result = " + Value({{"code", "-2"}, {"msg", "支付失败"}}).dump()));
    EXPECT_TRUE(AnswersTo("Pay").empty());
}

TEST_F(FacadePayTest, WebRouteOpensThePayPageAndReportsAfterTheStatusQuery)
{
    StartUp();
    LogIn();
    ScriptOrder(2);
    server->answer("api/order/query", AggregationServer::Json(R"({"success":1,"data":{"order_status":1}})"));
    Call("Pay", kPayment);
    ASSERT_TRUE(RunUntil([&] { return Find<GoToKivuSDKLoopUp>() != nullptr; }));
    auto page = Find<GoToKivuSDKLoopUp>();
    EXPECT_EQ(velora->count("loadPayPage"), 0);
    ASSERT_EQ(page->myViewKivuSDK->loads().size(), 1u);
    EXPECT_EQ(page->myViewKivuSDK->loads()[0], "https://pay.example/o-1?a=%20b");
    EXPECT_EQ(page->iapInfoKivuSDK, "o-1");
    EXPECT_EQ(page->iapParamKivuSDK["KivuSDK_IOS_PRODUCT_ID"], "com.game.gem6");
    EXPECT_FALSE(page->javaScriptCanOpenWindowsAutomatically);

    // Navigation: web pages load, other schemes are cancelled, payment apps go to the system.
    auto& app = platform::UIApplication::sharedApplication();
    EXPECT_TRUE(page->myViewKivuSDK->injectNavigation("https://pay.example/step2"));
    EXPECT_FALSE(page->myViewKivuSDK->injectNavigation("ftp://pay.example/x"));
    app.registerOpenableScheme("weixin");
    EXPECT_FALSE(page->myViewKivuSDK->injectNavigation("weixin://pay?x=1"));
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(app.openedURLs().back(), "weixin://pay?x=1");
    EXPECT_FALSE(page->myViewKivuSDK->injectNavigation("alipays://platformapi"));
    RunUntil([] { return false; }, 0.05);
    ASSERT_TRUE(TapDialogButton(KivuSDKAlterDialog::kSureTag));
    EXPECT_EQ(app.openedURLs().back(), GoToKivuSDKLoopUp::settings().alipayDownload);
    page->webViewWebContentProcessDidTerminate();
    EXPECT_EQ(page->myViewKivuSDK->reloadCount(), 1);

    // The page's script closes it: the page goes at once, the result follows the status answer.
    EXPECT_TRUE(page->myViewKivuSDK->injectScriptMessage("closeJHWebView", "done"));
    EXPECT_FALSE(page->superview());
    ASSERT_TRUE(RunUntil([&] { return ConsoleHas(" result = " + Value({{"code", "0"}, {"msg", "paid"}}).dump()); }));
    auto query = server->requestsTo("api/order/query");
    ASSERT_EQ(query.size(), 1u);
    EXPECT_EQ(query[0].field("order_id"), "o-1");
    EXPECT_TRUE(AnswersTo("Pay").empty());
}

TEST_F(FacadePayTest, FourthPrefixOpensOnlyWhenAnApplicationClaimsIt)
{
    auto& s = GoToKivuSDKLoopUp::settings();
    auto saved = s;
    s.fourthDigest = GoToKivuSDKLoopUp::MyMd5("upwrp");
    auto page = GoToKivuSDKLoopUp::initKivuSDKLoopUpWithSize({{"path", "javascript:alert(1)"}}, "o-2", nullptr);
    EXPECT_TRUE(page->myViewKivuSDK->loads().empty()); // no web address: nothing loads
    auto& app = platform::UIApplication::sharedApplication();
    std::size_t opened = app.openedURLs().size();
    EXPECT_FALSE(page->myViewKivuSDK->injectNavigation("upwrp://pay"));
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(app.openedURLs().size(), opened);
    app.registerOpenableScheme("upwrp");
    EXPECT_FALSE(page->myViewKivuSDK->injectNavigation("upwrp://pay"));
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(app.openedURLs().back(), "upwrp://pay");
    s = saved;
    EXPECT_EQ(KivuSDKEscapeQueryAddress("https://a.example/p?q=a b&x=%41%zz"), "https://a.example/p?q=a%20b&x=%41%25zz");
}

TEST_F(FacadePayTest, OrderNotCreatedFailsWithToast)
{
    StartUp();
    LogIn();
    server->answer("api/pay/route", AggregationServer::Json(R"({"success":0,"message":"no route"})"));
    Call("Pay", kPayment);
    ASSERT_TRUE(RunUntil([&] { return ConsoleHas("result = " + Value({{"code", "-1"}, {"msg", "order failed"}}).dump()); }));
    EXPECT_EQ(velora->count("loadPayPage"), 0);
}

TEST_F(FacadeTest, SignOutReachesTheScriptsAsAnUnaskedEventAndTheIconReturns)
{
    ScriptStart("", R"({"success":1,"data":{"pos_x":0,"pos_y":0,"enable_aat_first":false}})");
    Call("SdkInit");
    ASSERT_TRUE(WaitForAnswers("SdkInit", 1));
    LogIn();
    auto icon = AgeTipsModelKivuSDK::instance().ageTipsIconKivuSDK;
    ASSERT_TRUE(icon && icon->superview());

    // SelectRole hides the icon and reports to the branch and the server; LevelUp does not hide it.
    Call("SelectServer", R"({"ServerId":"s1","ServerName":"One"})");
    Call("SelectRole", R"({"RoleId":"r1","RoleName":"Hero","RoleLevel":9})");
    EXPECT_FALSE(icon->superview());
    EXPECT_EQ(velora->last("uploadRoleInfo")->args, (std::vector<std::string>{"r1", "Hero", "9", "s1", "One", ""}));
    EXPECT_TRUE(WaitForRequests("api/role/login", 1));

    server->answer("api/oauth/logout", AggregationServer::Json(R"({"success":1})"));
    Call("Logout");
    ASSERT_TRUE(WaitForAnswers("SdkLogoutEvent", 1));
    EXPECT_EQ(AnswersTo("SdkLogoutEvent"), std::vector<std::string>{"true"});
    EXPECT_TRUE(AnswersTo("Logout").empty());
    EXPECT_EQ(server->requestsTo("api/oauth/logout").size(), 1u);
    ASSERT_TRUE(RunUntil([&] { return icon->superview() != nullptr; }));

    // The anti-addiction notice ends the same way, and no heartbeat follows.
    LogIn();
    ASSERT_TRUE(WaitForRequests("api/heart", 1));
    std::size_t hearts = server->requestsTo("api/heart").size();
    platform::NotificationCenter::Default().Post(std::string("KivuSDK_FCM_LOGOUT"));
    ASSERT_TRUE(WaitForAnswers("SdkLogoutEvent", 2));
    EXPECT_FALSE(KivuSDKUtils::getSharedInstance().isKivuSDKHearting);
    clock.Advance(600);
    RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(server->requestsTo("api/heart").size(), hearts);
}

TEST_F(FacadeTest, PortalBranchRefusesRealNameRegistrationAtOnce)
{
    KivuSDKBranch* branch = KivuSDKBranch::getSharedInstance();
    ASSERT_TRUE(dynamic_cast<KivuSDKBranch_Tavra*>(branch));
    int calls = 0;
    Value answer;
    branch->doKivuSDKChannelRealNameRegister(4, [&](const Value& v) {
        ++calls;
        answer = v;
    });
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(answer, Value("failed"));
    EXPECT_EQ(branch->getKivuSDKChannelSdkVersion(), "3.7.0");
    platform::UIApplication& app = platform::UIApplication::sharedApplication();
    EXPECT_EQ(branch->applicationSupportedInterfaceOrientationsForWindow(app, nullptr), 26u);
    // A role report without some keys stores "(null)" for them.
    branch->doKivuSDKChannelSendGameData("KivuSDK_SUBMIT_ROLE_CREATE", {{"KivuSDK_ROLE_ID", 7}});
    EXPECT_EQ(velora->last("uploadRoleInfo")->args,
              (std::vector<std::string>{"7", "(null)", "(null)", "(null)", "(null)", ""}));
}

TEST_F(FacadeTest, LifeCycleReachesTheFacadeAndTheBranch)
{
    auto proxy = ZTSdkProxyFactory::SdkProxy();
    ASSERT_TRUE(std::dynamic_pointer_cast<SdkProxy_Kivu>(proxy));
    platform::UIApplication& app = platform::UIApplication::sharedApplication();
    EXPECT_TRUE(proxy->applicationDidFinishLaunchingWithOptions(app, Value::object()));
    EXPECT_TRUE(proxy->applicationOpenURLOptions(app, "game://paid", Value::object()));
    EXPECT_EQ(velora->last("applicationOpenURLOptions")->args, std::vector<std::string>{"game://paid"});
}

} // namespace
