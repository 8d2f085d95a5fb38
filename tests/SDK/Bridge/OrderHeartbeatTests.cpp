// Orders and the payment gate, order status, update and review queries, the
// heartbeat loop on the manual clock, role and H5 data, server status and
// the reward-ad requests against the test aggregation server.
#include "ServerTestSupport.h"

using aggtest::AggregationServer;
using platform::Value;
using namespace servertest;

namespace {

const Value kOrder = {{"KivuSDK_IOS_CP_ORDERID", "cp-1"}, {"KivuSDK_IOS_PRODUCT_PRICE", "6"},
                      {"KivuSDK_IOS_PRODUCT_NAME", "Gems & more"}, {"KivuSDK_IOS_PRODUCT_ID", "gem.6"},
                      {"KivuSDK_IOS_GOODS_NUM", "1"}, {"KivuSDK_IOS_PRODUCT_DESC", "60 gems"},
                      {"KivuSDK_IOS_ROLE_ID", "r1"}, {"KivuSDK_IOS_ROLE_NAME", "Hero"},
                      {"KivuSDK_IOS_ROLE_LEVEL", "9"}, {"KivuSDK_IOS_SERVER_ID", "s1"},
                      {"KivuSDK_IOS_SERVER_NAME", "One"}};

Value Fail(const std::string& code, const std::string& msg) { return {{"code", code}, {"msg", msg}}; }

class OrderTest : public ServerTest {
protected:
    void ScriptOrder(const std::string& orderAnswer)
    {
        server->answer("api/pay/route", AggregationServer::Json(R"({"success":1,"data":{"route":2,"route_name":"web"}})"));
        server->answer("api/order/create", AggregationServer::Json(orderAnswer));
        server->answer("api/pay/product", AggregationServer::Json(R"({"success":1,"data":"com.game.gem6"})"));
    }
    Value Order() { return Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKCreateOder(kOrder, cb); }); }
    const std::string kOrderOk = R"({"success":1,"code":0,"data":{"order_id":"o-1","pay_url":"https://pay.example/o-1"}})";
    const Value kResult = {{"code", "0"},
                           {"msg", "order ok"},
                           {"order_id", "o-1"},
                           {"AibbeKivuSDKCar", 2},
                           {"AibbeKivuSDKBBS", "web"},
                           {"product_id", "com.game.gem6"},
                           {"BusForKivuSDKMiss", "https://pay.example/o-1"}};
};

TEST_F(OrderTest, OrderThroughPayRouteOrderAndProductId)
{
    SetLoggedInUser("u1");
    KivuSDKUtils::getSharedInstance().setKivuSDKChannelUserid("cu-1");
    ScriptOrder(kOrderOk);
    EXPECT_EQ(Order(), kResult);
    auto order = server->requestsTo("api/order/create");
    ASSERT_EQ(order.size(), 1u);
    EXPECT_EQ(order[0].field("product_name"), "Gems & more");
    EXPECT_EQ(order[0].field("extends"), ""); // no extra data
    EXPECT_EQ(order[0].field("user_id"), "u1");
    EXPECT_EQ(order[0].field("channel_userid"), "cu-1");
    auto product = server->requestsTo("api/pay/product")[0];
    EXPECT_EQ(product.names(), (std::vector<std::string>{"bundle_id", "package_id", "product_ref", "sdk_version", "sign"}));
    EXPECT_EQ(product.field("product_ref"), "gem.6");
    EXPECT_EQ(server->requestsTo("api/pay/route")[0].field("os_version"), "2.4.1");
    for (const auto& r : server->requests())
        EXPECT_TRUE(r.signatureOk) << r.path;

    // Before any login the user fields are left out.
    KivuSDKUtils::getSharedInstance().ResetForTesting();
    KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils("pkg-1", "app-1", kSecret);
    KivuSDKUtils::getSharedInstance().setKivuSDKDomain(server->domain(0));
    server->clear();
    EXPECT_EQ(Order(), kResult);
    for (const char* path : {"api/pay/route", "api/order/create"}) {
        EXPECT_FALSE(server->requestsTo(path)[0].has("user_id")) << path;
        EXPECT_FALSE(server->requestsTo(path)[0].has("channel_userid")) << path;
    }
}

TEST_F(OrderTest, FailureCodesOfEachStep)
{
    struct Row {
        std::string path;
        testsupport::CannedResponse answer;
        Value expected;
    };
    const std::vector<Row> rows = {
        {"api/pay/route", AggregationServer::Json("x"), Fail("-1", "network timeout")},
        {"api/pay/route", {500, "<html/>", "text/html"}, Fail("-1000", "no data")},
        {"api/pay/route", AggregationServer::Json(R"({"success":0,"message":"no route"})"), Fail("-1", "no route")},
        {"api/order/create", AggregationServer::Json("x"), Fail("-2", "network timeout")},
        {"api/order/create", {500, "<html/>", "text/html"}, Fail("-1000", "no data")},
        {"api/order/create", AggregationServer::Json(R"({"success":0,"code":40012,"message":"limit"})"),
         Value{{"code", 40012}, {"msg", "limit"}}},
        {"api/pay/product", AggregationServer::Json("x"), Fail("-3", "network timeout")},
        {"api/pay/product", {500, "<html/>", "text/html"}, Fail("-1000", "no data")},
        {"api/pay/product", AggregationServer::Json(R"({"success":0,"message":"unknown product"})"),
         Fail("-3", "unknown product")},
    };
    for (const auto& row : rows) {
        ScriptOrder(kOrderOk);
        server->answer(row.path, row.answer);
        EXPECT_EQ(Order(), row.expected) << row.path << " " << row.answer.body;
    }
    // An order answer lacking fields still builds a result.
    ScriptOrder(R"({"success":1,"data":{}})");
    Value sparse = Order();
    EXPECT_EQ(sparse["code"], "0");
    EXPECT_EQ(sparse["order_id"], "");
}

TEST_F(OrderTest, PaymentGateTable)
{
    auto code = [](int c) {
        return R"({"success":1,"code":)" + std::to_string(c) +
               R"(,"message":"gate text","data":{"order_id":"o-1","pay_url":"https://pay.example/o-1"}})";
    };
    // 500004: the alert first, its button continues.
    ScriptOrder(code(500004));
    auto calls = std::make_shared<int>(0);
    auto result = std::make_shared<Value>();
    auto start = [&] {
        *calls = 0;
        KivuSDKUtils::getSharedInstance().doKivuSDKCreateOder(kOrder, [calls, result](const Value& v) {
            ++*calls;
            *result = v;
        });
    };
    start();
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_EQ(PresentedAlert()->title, "Anti-addiction");
    EXPECT_EQ(PresentedAlert()->message, "gate text");
    EXPECT_TRUE(server->requestsTo("api/pay/product").empty());
    EXPECT_TRUE(TapAlertButton("OK"));
    ASSERT_TRUE(RunUntil([calls] { return *calls > 0; }));
    EXPECT_EQ(*result, kResult);

    // 500005: real-name button asks for kind 2, then continues.
    ScriptOrder(code(500005));
    start();
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_EQ(PresentedAlert()->title, "Real-name");
    ASSERT_EQ(PresentedAlert()->actions().size(), 2u);
    EXPECT_TRUE(TapAlertButton("Verify"));
    ASSERT_TRUE(RunUntil([calls] { return *calls > 0; }));
    EXPECT_EQ(RealNameRequests(), std::vector<int>{2});
    EXPECT_EQ(*result, kResult);

    // 600004 refused by the branch: answered once with a failure.
    RealNameAnswer() = "cancelled";
    ScriptOrder(code(600004));
    start();
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_TRUE(TapAlertButton("OK"));
    ASSERT_TRUE(RunUntil([calls] { return *calls > 0; }));
    EXPECT_EQ(*result, Fail("-4", "failed"));
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(*calls, 1);

    // 500007: the payment ends; the block is never called.
    ScriptOrder(code(500007));
    server->clear();
    start();
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_TRUE(TapAlertButton("OK"));
    RunUntil([] { return false; }, 0.2);
    EXPECT_EQ(*calls, 0);
    EXPECT_TRUE(server->requestsTo("api/pay/product").empty());

    // Any other code continues at once.
    ScriptOrder(code(123));
    EXPECT_EQ(Order(), kResult);
}

TEST_F(OrderTest, OrderStatusUpdateAndReviewQueries)
{
    auto status = [&](const std::string& orderId) {
        return Await([orderId](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKCheckFunctionSuccess(orderId, cb); });
    };
    auto st = [](const std::string& code, const std::string& message) { return Value{{"code", code}, {"message", message}}; };
    const std::vector<std::pair<testsupport::CannedResponse, Value>> rows = {
        {AggregationServer::Json(R"({"success":1,"data":{"order_status":3}})"), st("0", "success")},
        {AggregationServer::Json(R"({"success":1,"data":{"order_status":0}})"), st("-2", "failed")},
        {AggregationServer::Json(R"({"success":1,"data":{}})"), st("-2", "failed")},
        {AggregationServer::Json(R"({"success":0})"), st("-1", "failed")},
        {{500, "<html/>", "text/html"}, st("-1000", "no data")},
        {AggregationServer::Json("no"), st("-1001", "network timeout")},
    };
    for (const auto& [answer, expected] : rows) {
        server->answer("api/order/query", answer);
        EXPECT_EQ(status("o&1"), expected) << answer.body;
    }
    auto q = server->requestsTo("api/order/query");
    ASSERT_FALSE(q.empty());
    EXPECT_TRUE(q[0].signatureOk); // package id first, then the order id, then the secret
    EXPECT_EQ(q[0].signedText, "package_id=pkg-1&order_id=o&1" + kSecret);

    // Update check.
    auto update = [&] { return Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKCheckUpdate(cb); }); };
    server->answer("api/update", AggregationServer::Json(
                                     R"({"success":1,"message":"m","data":{"update_title":"","update_content":"c","update_type":1}})"));
    EXPECT_EQ(update(), Value({{"code", "0"}, {"message", "m"}, {"content", "c"}, {"title", ""}, {"update_url", ""}, {"type", "1"}}));
    server->answer("api/update", AggregationServer::Json(R"({"success":0,"message":"old"})"));
    EXPECT_EQ(update(), Value({{"code", "-1"}, {"message", "old"}}));
    EXPECT_TRUE(server->requestsTo("api/update")[0].signatureOk);

    // Review status: answers pass through; failures carry success false.
    auto review = [&] {
        return Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKGetReviewStatus("2", "3", "100", cb); });
    };
    server->answer("api/praise", AggregationServer::Json(R"({"success":0,"allow":1})"));
    EXPECT_EQ(review(), Value({{"success", 0}, {"allow", 1}}));
    server->answer("api/praise", {500, "<html/>", "text/html"});
    EXPECT_EQ(review(), Value({{"success", false}, {"message", "no data"}}));
    EXPECT_FALSE(server->requestsTo("api/praise")[0].has("uid"));

    Value empty = "", space = " ", nothing;
    EXPECT_TRUE(KivuSDKUtils::checkKivuSDKIsNull(nullptr));
    EXPECT_TRUE(KivuSDKUtils::checkKivuSDKIsNull(&nothing));
    EXPECT_TRUE(KivuSDKUtils::checkKivuSDKIsNull(&empty));
    EXPECT_FALSE(KivuSDKUtils::checkKivuSDKIsNull(&space));
}

class HeartbeatTest : public ServerTest {
protected:
    void SetUp() override
    {
        ServerTest::SetUp();
        server->answer("api/heart", AggregationServer::Json(R"({"success":1})"));
        server->answer("ad/report", AggregationServer::Json("{}"));
        SetLoggedInUser("u1");
    }
    std::size_t Hearts() { return server->requestsTo("api/heart").size(); }
    // Steps the manual clock and lets background rounds and answers land.
    void Pass(double seconds)
    {
        loop.RunFor(seconds);
        for (int i = 0; i < 3; ++i) {
            if (auto q = KivuSDKUtils::getSharedInstance().heartQueueKivuSDK())
                q->WaitIdle();
            RunUntil([] { return false; }, 0.05);
        }
    }
};

TEST_F(HeartbeatTest, OneLoopAtOnceThenEvery300SecondsPausedAndResumedByTheLifeCycle)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    u.applicationDidBecomeActive(); // before the first start: nothing
    EXPECT_FALSE(u.heartQueueKivuSDK());
    u.sendKivuSDKHeartData();
    auto queue = u.heartQueueKivuSDK();
    ASSERT_TRUE(WaitForRequests("api/heart", 1));
    u.sendKivuSDKHeartData(); // a second start only resumes
    EXPECT_EQ(u.heartQueueKivuSDK(), queue);
    Pass(299);
    EXPECT_EQ(Hearts(), 1u);
    Pass(2);
    EXPECT_EQ(Hearts(), 2u);

    // Resigning active during the sleep: the next heartbeat waits for the return.
    u.applicationWillResignActive();
    Pass(900);
    EXPECT_EQ(Hearts(), 2u);
    u.applicationDidBecomeActive();
    ASSERT_TRUE(WaitForRequests("api/heart", 3));
    Pass(301);
    EXPECT_EQ(Hearts(), 4u);
    EXPECT_TRUE(server->requestsTo("api/playtime").empty()); // an adult or unverified player: no check
    for (const auto& r : server->requestsTo("api/heart"))
        EXPECT_TRUE(r.signatureOk);
}

TEST_F(HeartbeatTest, PlayTimeCheckOnlyForAVerifiedMinorWhenDue)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    u.isKivuSDKShiMing = true;
    u.isKivuSDKChengNian = false;
    u.needSendKivuSDKPlayTime = true;
    server->answer("api/playtime", AggregationServer::Json(R"({"success":1,"data":{"can_play":1}})"));
    u.sendKivuSDKHeartData();
    ASSERT_TRUE(WaitForRequests("api/heart", 1));
    Pass(301);
    ASSERT_TRUE(WaitForRequests("api/playtime", 1));
    auto check = server->requestsTo("api/playtime")[0];
    EXPECT_EQ(check.names(), (std::vector<std::string>{"package_id", "sign", "user_id"}));
    EXPECT_TRUE(check.signatureOk);

    // A may-not-play answer (no can_play at all) shows the notice; its button signs out.
    server->answer("api/playtime", AggregationServer::Json(R"({"success":1,"data":{}})"));
    Pass(300);
    ASSERT_TRUE(WaitForRequests("api/playtime", 2));
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_FALSE(u.needSendKivuSDKPlayTime);
    EXPECT_EQ(PresentedAlert()->title, "");
    EXPECT_TRUE(TapAlertButton("OK"));
    EXPECT_EQ(logoutNotices, 1);
    EXPECT_FALSE(u.isKivuSDKHearting);
    std::size_t hearts = Hearts();
    Pass(900);
    EXPECT_EQ(Hearts(), hearts);
    EXPECT_EQ(server->requestsTo("api/playtime").size(), 2u);

    // Sign-out disarms a check that is due.
    u.sendKivuSDKHeartData();
    u.needSendKivuSDKPlayTime = true;
    ASSERT_TRUE(WaitForRequests("api/heart", hearts + 1));
    server->answer("api/oauth/logout", AggregationServer::Json(R"({"success":1})"));
    Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKLogout(cb); });
    Pass(301);
    EXPECT_EQ(server->requestsTo("api/playtime").size(), 2u);
}

TEST_F(HeartbeatTest, RoleEventsH5DataAndServerStatus)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    Value role = {{"KivuSDK_SERVER_ID", "s1"}, {"KivuSDK_SERVER_NAME", "One"}, {"KivuSDK_ROLE_ID", "r1"},
                  {"KivuSDK_ROLE_NAME", "Hero"}, {"KivuSDK_ROLE_LEVEL", 12}, {"KivuSDK_ROLE_CREATE_TIME", "1700000000"}};
    u.postKivuSDKGameData("KivuSDK_SUBMIT_ROLE_ENTERSERVER", role);
    ASSERT_TRUE(WaitForRequests("api/role/login", 1));
    ASSERT_TRUE(WaitForRequests("ad/report", 1));
    auto all = server->requests();
    ASSERT_EQ(all.size(), 2u);
    // The ad report starts first.
    EXPECT_EQ(aggtest::Base64Decode(server->requestsTo("ad/report")[0].field("data"))
                  .rfind("do=login&is_crack=0&gid=2031&user_name=u1&server_id=s1&role_id=r1&", 0),
              0u);
    auto login = server->requestsTo("api/role/login")[0];
    EXPECT_TRUE(login.signatureOk);
    EXPECT_EQ(login.field("role_level"), "12");
    EXPECT_EQ(login.field("user_id"), "u1");

    // Level-up: its ad report ("0" in the idfa field), then the role data.
    server->clear();
    u.postKivuSDKGameData("KivuSDK_SUBMIT_ROLE_LEVELUP", role);
    ASSERT_TRUE(WaitForRequests("api/role/levelup", 1));
    ASSERT_TRUE(WaitForRequests("ad/report", 1));
    EXPECT_EQ(aggtest::Base64Decode(server->requestsTo("ad/report")[0].field("data")),
              "do=update_level&is_crack=0&gid=2031&user_name=u1&server_id=s1&role_id=r1&level=12&mac=&idfa=0&os=ios"
              "&platform=jh");

    server->clear();
    u.postKivuSDKGameData("KivuSDK_SUBMIT_ROLE_CREATE", role);
    u.postKivuSDKGameData("KivuSDK_SUBMIT_SOMETHING_ELSE", role);
    u.postKivuSDKHFiveData("c1", "1", "2", "3");
    ASSERT_TRUE(WaitForRequests("api/role/create", 1));
    ASSERT_TRUE(WaitForRequests("api/h5", 1));
    RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(server->requests().size(), 2u);
    auto h5 = server->requestsTo("api/h5")[0];
    EXPECT_TRUE(h5.signatureOk);
    EXPECT_FALSE(h5.has("bundle_id"));
    EXPECT_EQ(h5.field("ip"), "");

    auto status = [&] { return Await([](auto cb) { KivuSDKUtils::getSharedInstance().requestKivuSDKServerStatus(cb); }); };
    auto row = [](std::string c, std::string m, std::string s, std::string ch) {
        return Value{{"code", c}, {"msg", m}, {"cp_server", s}, {"channel_id", ch}};
    };
    server->answer("api/cpchannel", AggregationServer::Json(R"({"success":1,"data":{"cp_channel_id":8,"channel_id":"c9"}})"));
    EXPECT_EQ(status(), row("0", "init ok", "8", "c9"));
    server->answer("api/cpchannel", AggregationServer::Json(R"({"success":0,"message":"maintenance"})"));
    EXPECT_EQ(status(), row("-2", "maintenance", "", ""));
    server->answer("api/cpchannel", {500, "<html/>", "text/html"});
    EXPECT_EQ(status(), row("-1000", "no data", "", ""));
    server->answer("api/cpchannel", AggregationServer::Json("<"));
    EXPECT_EQ(status(), row("-2", "network timeout", "", ""));
    auto cp = server->requestsTo("api/cpchannel")[0];
    EXPECT_TRUE(cp.signatureOk);
    EXPECT_EQ(cp.field("os_version"), "2.4.1");
    EXPECT_EQ(cp.field("platform"), "1");
}

TEST_F(HeartbeatTest, RewardAdConfigurationOrderAndActions)
{
    auto& model = KivuSDKRewardAdModel::instance();
    server->answer("api/iv/config", AggregationServer::Json(R"({"success":1,"config":{"juhe_zone_id":123}})"));
    auto got = std::make_shared<int>(0);
    model.getKivuSDKAdConfigs("", [got](const Value&) { ++*got; });
    ASSERT_TRUE(RunUntil([got] { return *got > 0; }));
    EXPECT_EQ(model.ivZoneIdKivuSDK(), "123");
    EXPECT_TRUE(server->requestsTo("api/iv/config")[0].signatureOk);

    KivuSDKAdParams ad;
    ad.cpOidKivuSDK = "cp-9";
    ad.ivZoneIdKivuSDK = "game-zone";
    ad.rewardIdKivuSDK = "gold";
    ad.userIdKivuSDK = "cu-1";
    server->answer("api/iv/order", AggregationServer::Json(R"({"success":1,"data":{"order_id":"ad-1"}})"));
    auto order = std::make_shared<Value>();
    model.createKivuSDKAdOid(ad, [order](const Value& v) { *order = v; });
    ASSERT_TRUE(RunUntil([order] { return !order->is_null(); }));
    auto req = server->requestsTo("api/iv/order")[0];
    EXPECT_TRUE(req.signatureOk);
    EXPECT_EQ(req.field("iv_zone_id"), "123");
    EXPECT_FALSE(req.has("ext_info1"));
    EXPECT_FALSE(req.has("reward_name"));
    EXPECT_EQ(ad.ivZoneIdKivuSDK, "123");

    model.postKivuSDKActions("show_succ", "ad-1", "123");
    ASSERT_TRUE(WaitForRequests("api/iv/report", 1));
    auto report = server->requestsTo("api/iv/report")[0];
    EXPECT_TRUE(report.signatureOk);
    EXPECT_EQ(report.signedText, "juhe_order_id=ad-1&package_id=pkg-1&type=show_succ&zone_id=123" + kSecret);

    // A transport failure: no callback, zone unchanged.
    server->stopDomain(0);
    model.getKivuSDKAdConfigs("z", [got](const Value&) { ++*got; });
    RunUntil([] { return false; }, 0.3);
    EXPECT_EQ(*got, 1);
    EXPECT_EQ(model.ivZoneIdKivuSDK(), "123");

    // No proxy class in this build: logged on every call.
    EXPECT_EQ(KivuSDKRewardAdProxy::instance(), nullptr);
    EXPECT_TRUE(ConsoleHas("KivuSDK KivuSDKRewardAdProxy_ not exist"));
}

} // namespace
