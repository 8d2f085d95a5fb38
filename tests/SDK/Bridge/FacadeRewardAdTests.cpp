// The facade's reward ads: set-up, showing an ad through its order and zone
// configuration, and the proxy's events passed on and reported.
#include "FacadeTestSupport.h"

#include "SDK/Bridge/KivuSDK/KivuSDKServer.h"

using aggtest::AggregationServer;
using platform::Value;

namespace {

struct AdRecord {
    std::vector<Value> inits;
    std::vector<KivuSDKAdParams> shows;
};
AdRecord& Record()
{
    static AdRecord r;
    return r;
}

class KivuSDKRewardAdProxy_Rec : public KivuSDKRewardAdProxy {
public:
    void doKivuSDKRewardAdProxyInit(const Value& config) override { Record().inits.push_back(config); }
    void showKivuSDKProxyAdVideo(const KivuSDKAdParams& params) override { Record().shows.push_back(params); }
};
QUELT_REGISTER_CLASS(KivuSDKRewardAdProxy, KivuSDKRewardAdProxy_Rec);

class GameAds : public KivuSDKRewardAdDelegate {
public:
    void KivuSDKRewardAdDidLoad() override { events.push_back("DidLoad"); }
    void KivuSDKRewardAdDidRewardUserWithReward(const Value& reward) override { events.push_back("Reward " + reward.dump()); }
    std::vector<std::string> events;
};

class FacadeRewardAdTest : public FacadeTest {
protected:
    void SetUp() override
    {
        FacadeTest::SetUp();
        Record() = {};
        Value info = platform::NSBundle::mainBundle().infoDictionary();
        info["KivuSDKParams"]["ProxyParams"] = {{"proxy_name", "Rec"}};
        WriteInfo(info);
        KivuSDKRewardAdProxy::ResetForTesting();
    }
};

TEST_F(FacadeRewardAdTest, SetUpShowAndEvents)
{
    auto& facade = KivuSDK::getSharedInstance();
    server->answer("api/iv/config", AggregationServer::Json(R"({"success":1,"config":{"juhe_zone_id":123,"k":"v"}})"));
    facade.doKivuSDKRewardAdInit();
    ASSERT_TRUE(RunUntil([] { return !Record().inits.empty(); }));
    EXPECT_EQ(Record().inits[0], Value({{"juhe_zone_id", 123}, {"k", "v"}}));
    KivuSDKRewardAdProxy* proxy = KivuSDKRewardAdProxy::instance();
    ASSERT_TRUE(proxy);
    EXPECT_EQ(proxy->delegate().get(), static_cast<KivuSDKRewardAdProxyDelegate*>(&facade));

    // An order that fails stops before the zone's configuration.
    std::size_t configs = server->requestsTo("api/iv/config").size();
    server->answer("api/iv/order", AggregationServer::Json(R"({"success":0})"));
    facade.showKivuSDKRewardAdVideo("cp-9", "zone", "ext", "5", "gold", "Gold", "r1", "Hero", "s1", "One");
    ASSERT_TRUE(RunUntil([&] { return ConsoleHas("KivuSDK failed ------"); }));
    RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(server->requestsTo("api/iv/config").size(), configs);

    server->answer("api/iv/order", AggregationServer::Json(R"({"success":1,"data":{"order_id":"ad-1"}})"));
    facade.showKivuSDKRewardAdVideo("cp-9", "zone", "ext", "5", "gold", "Gold", "r1", "Hero", "s1", "One");
    ASSERT_TRUE(RunUntil([] { return !Record().shows.empty(); }));
    const KivuSDKAdParams& shown = Record().shows[0];
    EXPECT_EQ(shown.adOidKivuSDK, "ad-1");
    EXPECT_EQ(shown.cpOidKivuSDK, "cp-9");
    EXPECT_EQ(shown.rewardNameKivuSDK, "Gold");
    EXPECT_EQ(shown.adconfigsKivuSDK, Value({{"juhe_zone_id", 123}, {"k", "v"}}));

    // Events with no game delegate are dropped, the reported ones still reach the server.
    server->answer("api/iv/report", AggregationServer::Json(R"({"success":1})"));
    proxy->delegate()->KivuSDKRewardAdProxyDidLoad();
    ASSERT_TRUE(WaitForRequests("api/iv/report", 1));
    EXPECT_EQ(server->requestsTo("api/iv/report")[0].field("type"), "request_succ");
    EXPECT_EQ(server->requestsTo("api/iv/report")[0].field("juhe_order_id"), "ad-1");
    auto game = std::make_shared<GameAds>();
    facade.rewardAdKivuSDKDelegate = game;
    proxy->delegate()->KivuSDKRewardAdProxyDidLoad();
    proxy->delegate()->KivuSDKRewardAdProxyDidRewardUserWithReward(Value("10 gold"));
    proxy->delegate()->KivuSDKRewardAdProxySkip(); // not overridden by the game: nothing
    EXPECT_EQ(game->events, (std::vector<std::string>{"DidLoad", "Reward \"10 gold\""}));
    ASSERT_TRUE(WaitForRequests("api/iv/report", 2));
}

TEST_F(FacadeRewardAdTest, ActivationConfigurationCallsBackOnlyWithAnAnswer)
{
    auto& facade = KivuSDK::getSharedInstance();
    server->answer("api/activity", AggregationServer::Json(R"({"success":1,"on":true})"));
    auto got = std::make_shared<std::vector<Value>>();
    facade.getKivuSDKActiveConfiguration([got](const Value& v) { got->push_back(v); });
    ASSERT_TRUE(RunUntil([got] { return !got->empty(); }));
    EXPECT_EQ((*got)[0], Value({{"success", 1}, {"on", true}}));
    auto req = server->requestsTo("api/activity");
    ASSERT_EQ(req.size(), 1u);
    EXPECT_EQ(req[0].field("platform"), "1");
    EXPECT_EQ(req[0].field("package_id"), "pkg-1");
    EXPECT_TRUE(req[0].has("imei"));
    server->stopDomain(0);
    facade.getKivuSDKActiveConfiguration([got](const Value& v) { got->push_back(v); });
    RunUntil([] { return false; }, 0.5);
    EXPECT_EQ(got->size(), 1u);
}

} // namespace
