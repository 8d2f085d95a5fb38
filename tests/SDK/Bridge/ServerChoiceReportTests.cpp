// Server choice, the stored init answer, the activation and ad reports, the
// search-ads attribution, the device fingerprint and the review bookkeeping,
// against the test aggregation server.
#include "ServerTestSupport.h"

#include "Platform/AdServices/AAAttribution.h"
#include "Platform/CoreTelephony/CTTelephonyNetworkInfo.h"
#include "Platform/StoreKit/SKStoreReviewController.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

#include <fstream>

using aggtest::AggregationServer;
using platform::Value;
using namespace servertest;

namespace {

std::string OpenSSLSha256(const std::string& text)
{
    auto path = std::filesystem::temp_directory_path() / ("quelt-sha-" + platform::NSUUIDString());
    {
        std::ofstream f(path, std::ios::binary);
        f << text;
    }
    auto out = bridgetest::RunCommand("openssl dgst -sha256 -r '" + path.string() + "'");
    std::filesystem::remove(path);
    return out ? out->substr(0, out->find(' ')) : std::string();
}

struct InitOutcome {
    int calls = 0;
    bool onMain = false;
    std::string domain;
    std::optional<Value> answer;
};

class ServerChoiceTest : public ServerTest {
protected:
    InitOutcome RunInit()
    {
        auto out = std::make_shared<InitOutcome>();
        KivuSDKUtils::getSharedInstance().initKivuSDKRealYM([this, out](const std::string& d, std::optional<Value> a) {
            ++out->calls;
            out->onMain = loop.IsRunningOnLoopThread();
            out->domain = d;
            out->answer = std::move(a);
        });
        EXPECT_TRUE(RunUntil([out] { return out->calls > 0; }, 30));
        RunUntil([] { return false; }, 0.05);
        return *out;
    }
    std::string Candidate(const std::string& appId, int i)
    {
        return "http://u" + appId + "@127.0.0.1:" + server->domain(i).substr(std::string("http://127.0.0.1:").size());
    }
    std::string ExpectedBody(const std::string& firstOpen, const std::string& packageId)
    {
        auto& u = KivuSDKUtils::getSharedInstance();
        std::string raw = "is_first_open=" + firstOpen + "&package_id=" + packageId + "&sdk_version=" + u.getKivuSDKVersion() +
                          "&os_version=2.4.1";
        return raw + "&sign=" + bridgetest::OpenSSLMd5(raw + kSecret);
    }
};

TEST_F(ServerChoiceTest, CandidatesInOrderByteExactBodyAndTheCheckOffTheMainQueue)
{
    // First candidate: a 5xx with HTML, held back for a moment; second: a JSON object.
    server->answer("api/sdkinit", {500, "<html>busy</html>", "text/html", std::chrono::milliseconds(300)}, 0);
    server->answer("api/sdkinit", AggregationServer::Json(R"({"success":1,"cpchannelinfo":{"data":{"cp_channel_id":77}}})"), 1);
    bool mainRan = false;
    platform::DispatchMainAfter(0.0, [&] { mainRan = true; });
    EXPECT_EQ(KivuSDKUtils::getSharedInstance().getKivuSDKCpChannelId(), "1");

    InitOutcome out = RunInit();
    EXPECT_TRUE(mainRan); // the main queue kept running while the check waited
    EXPECT_EQ(out.calls, 1);
    EXPECT_TRUE(out.onMain);
    EXPECT_EQ(out.domain, Candidate("", 1));
    ASSERT_TRUE(out.answer);
    EXPECT_EQ(KivuSDKUtils::getSharedInstance().KivuSDKDomain(), Candidate("", 1));
    EXPECT_EQ(KivuSDKUtils::getSharedInstance().getKivuSDKCpChannelId(), "77");
    EXPECT_EQ(KivuSDKInitController::instance().getKivuSDKValueByKey("KivuSDKInitInfo"), out.answer);

    auto reqs = server->requestsTo("api/sdkinit");
    ASSERT_EQ(reqs.size(), 2u);
    EXPECT_EQ(reqs[0].domain, 0);
    EXPECT_EQ(reqs[1].domain, 1);
    // A fresh installation: the first attempt writes the entry, so the second sends "0".
    EXPECT_EQ(reqs[0].body, ExpectedBody("1", "pkg-1"));
    EXPECT_EQ(reqs[1].body, ExpectedBody("0", "pkg-1"));
    EXPECT_TRUE(reqs[0].signatureOk);
    EXPECT_TRUE(reqs[1].signatureOk);
    EXPECT_EQ(YMModelKivuSDK::instance().getKivuSDKValueByKey("install_status"), Value("installed"));
}

TEST_F(ServerChoiceTest, AppIdCandidatesFailuresAndEscapedValues)
{
    // App id 123: S1 123 S2 first; a 200 that is no JSON fails without trying S1 123 S3.
    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Server"}}}, {"KivuSDK_GameAppId", 123}}}});
    server->answer("api/sdkinit", {200, "not json", "text/plain"}, 0);
    server->answer("api/sdkinit", AggregationServer::Json(R"({"success":1})"), 1);
    InitOutcome out = RunInit();
    EXPECT_EQ(out.domain, "failed");
    EXPECT_FALSE(out.answer);
    auto reqs = server->requestsTo("api/sdkinit");
    ASSERT_EQ(reqs.size(), 1u);
    // After a full failure later requests keep the app id in the address.
    EXPECT_EQ(KivuSDKUtils::getSharedInstance().KivuSDKDomain(), Candidate("123", 0));

    // JSON that is no object, an empty 200, both 5xx / refused: each a failure.
    const std::vector<std::pair<testsupport::CannedResponse, std::size_t>> rows = {
        {AggregationServer::Json("[1,2]"), 1}, {AggregationServer::Json(""), 1}, {{503, "<html/>", "text/html"}, 2}};
    for (const auto& [answer, tried] : rows) {
        server->clear();
        server->answer("api/sdkinit", answer, 0);
        server->answer("api/sdkinit", {502, "<html/>", "text/html"}, 1);
        InitOutcome o = RunInit();
        EXPECT_EQ(o.domain, "failed") << answer.body;
        EXPECT_EQ(server->requestsTo("api/sdkinit").size(), tried) << answer.body;
    }

    // App id "0" counts as none; values holding "&", "=" and "%" are escaped in
    // the body while the signed text keeps them raw.
    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Server"}}}, {"KivuSDK_GameAppId", "0"}}}});
    KivuSDKUtils::getSharedInstance().KivuSDKSetPackageIdUtils("a&b=c%d");
    server->clear();
    server->answer("api/sdkinit", AggregationServer::Json(R"({"success":1})"), 0);
    InitOutcome ok = RunInit();
    EXPECT_EQ(ok.domain, Candidate("", 0));
    reqs = server->requestsTo("api/sdkinit");
    ASSERT_EQ(reqs.size(), 1u);
    EXPECT_NE(reqs[0].body.find("package_id=a%26b%3Dc%25d&"), std::string::npos) << reqs[0].body;
    EXPECT_EQ(reqs[0].field("package_id"), "a&b=c%d");
    EXPECT_EQ(reqs[0].field("is_first_open"), "0");
    EXPECT_TRUE(reqs[0].signatureOk);
}

TEST_F(ServerChoiceTest, InitInfoIsReplacedWholeAndNeverLostToAFailedWrite)
{
    auto& store = KivuSDKInitController::instance();
    EXPECT_FALSE(store.getKivuSDKValueByKey("KivuSDKInitInfo"));
    ASSERT_TRUE(store.saveKivuSDKInitInfo({{"first", 1}}));
    ASSERT_TRUE(store.saveKivuSDKInitInfo({{"second", 2}}));
    auto file = platform::PropertyListFromFile(KivuSDKInitController::Path());
    ASSERT_TRUE(file);
    EXPECT_EQ(*file, Value({{"KivuSDKInitInfo", {{"second", 2}}}}));
    // An answer holding a null cannot be a property list: the old file stays.
    EXPECT_FALSE(store.saveKivuSDKInitInfo({{"third", nullptr}}));
    EXPECT_EQ(store.getKivuSDKValueByKey("KivuSDKInitInfo"), Value({{"second", 2}}));
}

TEST_F(ServerChoiceTest, ActivationRepeatsUntilAcknowledgedAndSendsTheInstallReport)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    platform::AAAttribution::scriptToken("tok-1");
    server->answer("asa", AggregationServer::Json(R"({"attribution":true})"));
    server->answer("ad/report", AggregationServer::Json("{}"));
    server->answer("api/active", AggregationServer::Json(R"({"success":0})"));
    server->then("api/active", AggregationServer::Json(R"({"success":"1"})"));
    server->then("api/active", AggregationServer::Json(R"({"success":1})"));

    u.postKivuSDKActiveData();
    ASSERT_TRUE(WaitForRequests("api/active", 1));
    ASSERT_TRUE(WaitForRequests("ad/report", 1));
    RunUntil([] { return false; }, 0.1);
    EXPECT_FALSE(u.checkKivuSDKInstalled());
    u.postKivuSDKActiveData();
    ASSERT_TRUE(WaitForRequests("api/active", 2));
    ASSERT_TRUE(WaitForRequests("ad/report", 2));
    EXPECT_TRUE(RunUntil([&] { return u.checkKivuSDKInstalled(); }));
    ClearConsole();
    u.postKivuSDKActiveData();
    EXPECT_TRUE(ConsoleHas("KivuSDK already postKivuSDKActiveData"));
    RunUntil([] { return false; }, 0.1);
    EXPECT_EQ(server->requestsTo("api/active").size(), 2u);
    EXPECT_EQ(server->requestsTo("ad/report").size(), 2u);

    // Success as a number counts the same.
    std::filesystem::remove(home / "Documents" / "pkg-1.plist");
    ASSERT_FALSE(u.checkKivuSDKInstalled());
    u.postKivuSDKActiveData();
    ASSERT_TRUE(WaitForRequests("api/active", 3));
    EXPECT_TRUE(RunUntil([&] { return u.checkKivuSDKInstalled(); }));

    for (const auto& r : server->requests())
        EXPECT_TRUE(r.signatureOk || r.path == "asa") << r.path;
    auto asa = server->requestsTo("asa");
    ASSERT_EQ(asa.size(), 3u);
    EXPECT_EQ(asa[0].body, "tok-1");
    EXPECT_EQ(asa[0].contentType, "text/plain");

    auto report = server->requestsTo("ad/report")[0];
    std::string query = aggtest::Base64Decode(report.field("data"));
    const std::string idfv = u.getKivuSDKIdfv().value_or("");
    // Tracking is not authorised, so the fingerprint stays out.
    EXPECT_EQ(query, "do=active&is_crack=0&gid=2031&machine_info=&net_isp=" + u.getKivuSDKNetIsp() +
                         "&os_ver=16.0&netconn_type=WIFI&machine_version=" + u.getKivuSDKDeviceModel() +
                         "&mac=&idfa=" + u.getKivuSDKIdfa() + "&idfv=" + idfv +
                         "&os=ios&adid=0&apple_token=tok-1&apple_data={\"attribution\":true}");
    EXPECT_EQ(report.field("sign"), OpenSSLSha256(report.field("data") + kAdSecret));
    // The first-open time was recorded for the review prompt.
    EXPECT_NE(KivuSDKReviewModel::instance().getKivuSDKAppFirstOpenTime(), std::nullopt);
}

TEST_F(ServerChoiceTest, AdReportsEscapeValuesAndCarryTheFingerprintOnlyWhenTracked)
{
    auto& u = KivuSDKUtils::getSharedInstance();
    server->answer("ad/report", AggregationServer::Json("{}"));
    u.doKivuSDKNewAdRoleLevelUp("u1", "r1", "s1", "7");
    u.doKivuSDKNewAdRoleLogin("u1", "r1", "s1");
    u.doKivuSDKNewAdRegister("A&B=C%");
    ASSERT_TRUE(WaitForRequests("ad/report", 3));
    RunUntil([] { return false; }, 0.05);
    std::vector<std::string> queries;
    for (const auto& r : server->requestsTo("ad/report")) {
        EXPECT_TRUE(r.signatureOk);
        queries.push_back(aggtest::Base64Decode(r.field("data")));
    }
    std::sort(queries.begin(), queries.end());
    ASSERT_EQ(queries.size(), 3u);
    EXPECT_EQ(queries[0].rfind("do=login&is_crack=0&gid=2031&user_name=u1&server_id=s1&role_id=r1&net_isp=", 0), 0u);
    EXPECT_EQ(queries[1].rfind("do=reg&is_crack=0&gid=2031&machine_info=&user_name=A%26B%3DC%25&server_id=0&", 0), 0u)
        << queries[1];
    EXPECT_EQ(queries[2], "do=update_level&is_crack=0&gid=2031&user_name=u1&server_id=s1&role_id=r1&level=7&mac=&idfa=0"
                          "&os=ios&platform=jh");

    // Authorised tracking: the registration carries the fingerprint JSON.
    platform::AdTracking::shared().script(platform::AdTracking::Status::Authorized, "1234-5678");
    server->clear();
    u.doKivuSDKNewAdRegister("p");
    ASSERT_TRUE(WaitForRequests("ad/report", 1));
    std::string q = aggtest::Base64Decode(server->requestsTo("ad/report")[0].field("data"));
    auto start = q.find("machine_info=") + 13;
    Value fp = Value::parse(q.substr(start, q.find("&user_name=") - start), nullptr, false);
    ASSERT_TRUE(fp.is_object()) << q;
    EXPECT_EQ(fp["systemVersion"], "16.0");

    // The ad game id: 31 + 2000, a missing entry 2000.
    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Server"}}}}}});
    EXPECT_EQ(u.getKivuSDKADGid(), "2000");
}

TEST_F(ServerChoiceTest, SearchAdsPathsByOsVersion)
{
    auto run = [&] {
        auto got = std::make_shared<std::optional<Value>>();
        KivuSDKAsaModel::instance().getAsaKivuSDKData([got](const Value& v) { *got = v; });
        RunUntil([got] { return got->has_value(); }, 5);
        return *got;
    };
    platform::AAAttribution::scriptToken("tok");
    server->answer("asa", {404, "<html/>", "text/html"});
    platform::UIDevice::currentDevice().systemVersion = "14.3";
    EXPECT_EQ(run(), Value({{"apple_token", "tok"}, {"apple_data", ""}}));
    platform::AAAttribution::scriptToken(std::nullopt);
    EXPECT_EQ(run(), Value({{"apple_token", ""}, {"apple_data", ""}}));

    platform::UIDevice::currentDevice().systemVersion = "14.2";
    platform::ADClient::sharedClient().script({true, Value{{"Version3.1", {{"iad-attribution", "true"}}}}, 0});
    EXPECT_EQ(run(), Value({{"apple_token", ""}, {"apple_data", R"({"Version3.1":{"iad-attribution":"true"}})"}}));
    platform::ADClient::sharedClient().script({true, std::nullopt, 1});
    EXPECT_EQ(run(), Value({{"apple_token", ""}, {"apple_data", ""}}));
    platform::ADClient::sharedClient().script({false, std::nullopt, 0});
    auto got = std::make_shared<bool>(false);
    KivuSDKAsaModel::instance().getAsaKivuSDKData([got](const Value&) { *got = true; });
    RunUntil([] { return false; }, 0.1);
    EXPECT_FALSE(*got);
    platform::ADClient::sharedClient().script({});
}

TEST_F(ServerChoiceTest, FingerprintKeysCarrierTableAndHalfSecondCap)
{
    using platform::CTCarrier;
    using platform::CTTelephonyNetworkInfo;
    auto& tools = KivuSDKIdfbTools::instance();
    const std::vector<std::pair<CTTelephonyNetworkInfo::Script, std::string>> rows = {
        {{true, {{"0000000100000001", CTCarrier{"x", "460", "11"}}}, std::nullopt}, "中国电信"},
        {{true, {{"0000000100000001", CTCarrier{"x", "460", "99"}}}, std::nullopt}, "unknown"},
        {{true, {{"0000000100000001", CTCarrier{"x", "460", "00"}}}, std::nullopt}, "中国移动"},
        {{true, {{"a", CTCarrier{"First", "310", std::nullopt}}, {"b", CTCarrier{"Second", "460", "20"}}}, std::nullopt},
         "中国铁通"},
        {{true, {{"a", CTCarrier{"Carrier Co", "310", "260"}}}, std::nullopt}, "Carrier Co"},
        {{false, {}, CTCarrier{"Old", "460", "01"}}, "中国联通"},
        {{true, {}, std::nullopt}, "unknown"},
    };
    for (const auto& [script, expected] : rows) {
        CTTelephonyNetworkInfo::script(script);
        EXPECT_EQ(tools.carrierKivuSDKInfo(), expected);
    }
    // A carrier name holding quotes and backslashes still gives one valid JSON text.
    CTTelephonyNetworkInfo::script({true, {{"a", CTCarrier{"Co \"Q\" \\", "310", "260"}}}, std::nullopt});
    Value quoted = Value::parse(tools.getKivuSDKIdfbInfo(), nullptr, false);
    ASSERT_TRUE(quoted.is_object());
    EXPECT_EQ(quoted["carrierInfo"], "Co \"Q\" \\");
    CTTelephonyNetworkInfo::script({});

    platform::DeviceExtras().name = "Ann's \"phone\"\\";
    Value fp = Value::parse(tools.getKivuSDKIdfbInfo(), nullptr, false);
    ASSERT_TRUE(fp.is_object());
    EXPECT_EQ(fp["deviceName"], bridgetest::OpenSSLMd5("Ann's \"phone\"\\"));
    std::string text = tools.getKivuSDKIdfbInfo();
    EXPECT_EQ(text.rfind("{\"bootTimeInSec\":\"", 0), 0u) << text;
    EXPECT_LT(text.find("\"countryCode\""), text.find("\"language\""));
    EXPECT_LT(text.find("\"model\""), text.find("\"timeZone\""));
    platform::DeviceExtras().name = "";
    fp = Value::parse(tools.getKivuSDKIdfbInfo(), nullptr, false);
    EXPECT_FALSE(fp.contains("deviceName"));
    EXPECT_EQ(fp["carrierInfo"], "unknown");

    // A slow telephony service: half a second on the main queue's clock ends the wait.
    CTTelephonyNetworkInfo::script({true, {{"a", CTCarrier{"Slow", "460", "03"}}}, std::nullopt,
                                    std::chrono::milliseconds(1500)});
    std::optional<std::string> slow = std::string("unset");
    std::atomic<bool> done{false};
    std::thread worker([&] {
        slow = tools.carrierKivuSDKInfo();
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    clock.Advance(0.5);
    worker.join();
    EXPECT_EQ(slow, std::nullopt);
    CTTelephonyNetworkInfo::script({});
}

TEST_F(ServerChoiceTest, ReviewBookkeepingAndServerDecidedPromptFiveSecondsLater)
{
    auto& review = KivuSDKReviewModel::instance();
    EXPECT_EQ(review.getKivuSDKLoginTimes(), "0");
    review.addKivuSDKLoginTimes();
    auto first = review.getKivuSDKAppFirstOpenTime();
    review.addKivuSDKLoginTimes();
    EXPECT_EQ(review.getKivuSDKLoginTimes(), "2");
    EXPECT_EQ(review.getKivuSDKAppFirstOpenTime(), first);
    EXPECT_TRUE(std::filesystem::exists(home / "Documents" / "KivuSDK_review_pkg-1.plist"));

    // Writes from several threads are serialised: no count is lost.
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 10; ++i)
                review.addKivuSDKLoginTimes();
        });
    for (auto& t : threads)
        t.join();
    EXPECT_EQ(review.getKivuSDKLoginTimes(), "42");

    SetLoggedInUser("u9");
    server->answer("api/praise", AggregationServer::Json(R"({"success":1,"allow":1})"));
    review.showKivuSDKReview("1");
    loop.RunFor(4.9);
    platform::DispatchQueue::Global().WaitIdle();
    RunUntil([] { return false; }, 0.1);
    EXPECT_TRUE(server->requestsTo("api/praise").empty());
    loop.RunFor(0.2);
    ASSERT_TRUE(WaitForRequests("api/praise", 1));
    EXPECT_TRUE(RunUntil([] { return platform::SKStoreReviewController::requestCount() == 1; }));
    auto r = server->requestsTo("api/praise")[0];
    EXPECT_TRUE(r.signatureOk);
    EXPECT_EQ(r.field("login_num"), "42");
    EXPECT_EQ(r.field("first_active_time"), *first);
    EXPECT_EQ(r.field("type"), "1");
    EXPECT_EQ(r.field("uid"), "u9");

    // The server's allow flag decides; a refusal shows nothing.
    server->answer("api/praise", AggregationServer::Json(R"({"success":1,"allow":0})"));
    review.showKivuSDKReview("2");
    loop.RunFor(5.1);
    ASSERT_TRUE(WaitForRequests("api/praise", 2));
    RunUntil([] { return false; }, 0.2);
    EXPECT_EQ(platform::SKStoreReviewController::requestCount(), 1);
}

TEST_F(ServerChoiceTest, NotchTestAndInsetByOrientation)
{
    platform::UIScreen::mainScreen().safeAreaInsets = {44, 10, 34, 20};
    platform::UIWindow notch(platform::UIScreen::mainScreen().bounds());
    struct Row {
        std::string model, version;
        int orientation;
        bool notch;
        double inset;
    };
    const std::vector<Row> rows = {
        {"iPhone", "16.0", 1, true, 34}, {"iPhone", "16.0", 2, true, 44}, {"iPhone", "16.0", 3, true, 10},
        {"iPhone", "16.0", 4, true, 20}, {"iPhone", "16.0", 0, true, 34}, {"iPad", "16.0", 1, false, 34},
        {"iPhone", "10.3", 1, false, 0},
    };
    for (const auto& r : rows) {
        platform::UIDevice::currentDevice().model = r.model;
        platform::UIDevice::currentDevice().systemVersion = r.version;
        platform::DeviceExtras().orientation = r.orientation;
        EXPECT_EQ(KivuSDKDeviceInfo::isIPhoneNotchScreenKivuSDK(), r.notch) << r.model << r.version << r.orientation;
        EXPECT_EQ(KivuSDKDeviceInfo::getIPhoneNotchScreenHeightKivuSDK(), r.inset) << r.model << r.orientation;
    }
    platform::UIScreen::mainScreen().safeAreaInsets = {0, 0, 0, 0};
    platform::UIDevice::currentDevice().model = "iPhone";
    platform::DeviceExtras().orientation = 1;
    EXPECT_FALSE(KivuSDKDeviceInfo::isIPhoneNotchScreenKivuSDK());
}

} // namespace
