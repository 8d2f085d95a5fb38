#include "VeloraTestSupport.h"

#include "LoopbackServer.h"
#include "Platform/Security/AESCrypt.h"
#include "Platform/UIKit/UITestDriver.h"
#include "SDK/Velora/Core/VLAnalytics.h"
#include "SDK/Velora/Core/VLNetworkHelper.h"
#include "SDK/Velora/Core/VLRequestHelper.h"
#include "SDK/Velora/Login/VLKeychainHelper.h"
#include "SDK/Velora/UI/VLHUD.h"

#include <cstdio>
#include <fstream>
#include <mutex>
#include <optional>
#include <thread>

using platform::AESCrypt;
using platform::ProgressHUD;
using platform::Value;
using testsupport::CannedResponse;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;

namespace {
// Test values of the body cipher (the product has none built in).
const std::string kKey = "0123456789abcdef0123456789ABCDEF";
const std::string kIVHex = "a1b2c3d4e5f60718293a4b5c6d7e8f90";

std::string Encrypt(const std::string& plain)
{
    auto sealed = AESCrypt::EncryptCBC(plain, kKey, *AESCrypt::HexDecode(kIVHex));
    std::string b64 = AESCrypt::Base64Encode(*sealed);
    // Sent as a JSON string; slashes escaped the way some servers write them.
    std::string escaped;
    for (char c : b64)
        escaped += c == '/' ? std::string("\\/") : std::string(1, c);
    return "\"" + escaped + "\"";
}

// Decrypts a request body with the openssl command, independently of the SDK.
std::string OpensslDecrypt(const std::string& body, const std::filesystem::path& dir)
{
    auto in = dir / "body.b64";
    std::ofstream(in) << body;
    std::string cmd = "openssl enc -d -aes-256-cbc -K " + AESCrypt::HexEncode(kKey) + " -iv " + kIVHex +
                      " -base64 -A -in '" + in.string() + "' 2>/dev/null";
    std::string out;
    if (FILE* p = popen(cmd.c_str(), "r")) {
        char buf[4096];
        std::size_t n;
        while ((n = fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        pclose(p);
    }
    return out;
}

struct Answer {
    int calls = 0;
    bool success = false;
    std::int32_t code = 0;
    std::string message;
    Value answer, data;
    platform::NSErrorPtr error;
    int failures = 0;
    std::thread::id thread;
};
} // namespace

class VeloraNetworkTest : public VeloraTest {
protected:
    void SetUp() override
    {
        VeloraTest::SetUp();
        server = std::make_unique<LoopbackServer>(true, [this](const RecordedRequest& r) { return Serve(r); });
        ASSERT_TRUE(server->ok());
        VLSettings s;
        s.baseURL = server->baseURL() + "sdk/";
        s.bodyKey = kKey;
        s.bodyIVHex = kIVHex;
        s.requestTimeout = 5;
        VLSettings::set(s);
        platform::NSURLSessionConfiguration c;
        c.trustedCAFile = LoopbackServer::CAFile();
        VLNetwork::useSessionConfiguration(c);
        game = std::make_unique<platform::UIWindow>();
        game->makeKeyAndVisible();
    }
    void TearDown() override
    {
        server->stop();
        game.reset();
        VLNetwork::useSessionConfiguration({});
        VeloraTest::TearDown();
    }

    CannedResponse Serve(const RecordedRequest& r)
    {
        std::lock_guard<std::mutex> lock(replyMutex);
        CannedResponse c = reply;
        if (encryptReply && r.header("encode") == "1")
            c.body = Encrypt(c.body);
        return c;
    }
    void Reply(std::string body, bool encrypt = true, int status = 200, int delayMs = 0)
    {
        std::lock_guard<std::mutex> lock(replyMutex);
        reply = CannedResponse{status, std::move(body)};
        reply.delay = std::chrono::milliseconds(delayMs);
        encryptReply = encrypt;
    }

    // Sends one action and waits for its one callback.
    Answer Send(VLTaskPtr (*action)(const Value&, VLAnswerHandler, VLFailureHandler), const Value& params,
                bool cancel = false)
    {
        auto a = std::make_shared<Answer>();
        auto task = action(
            params,
            [a](bool s, std::int32_t code, const std::string& m, const Value& ans, const Value& data) {
                ++a->calls;
                a->success = s;
                a->code = code;
                a->message = m;
                a->answer = ans;
                a->data = data;
                a->thread = std::this_thread::get_id();
            },
            [a](const platform::NSErrorPtr& e) {
                ++a->calls;
                ++a->failures;
                a->error = e;
                a->thread = std::this_thread::get_id();
            });
        if (cancel && task)
            task->cancel();
        EXPECT_TRUE(RunUntil([&] { return a->calls > 0; }));
        // Give a stray second callback the chance to show up.
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        loop.RunUntilIdle();
        EXPECT_EQ(a->calls, 1);
        return *a;
    }

    std::vector<ProgressHUD::Record> Visible()
    {
        std::vector<ProgressHUD::Record> out;
        for (const auto& r : ProgressHUD::records())
            if (!r.hidden)
                out.push_back(r);
        return out;
    }

    std::unique_ptr<LoopbackServer> server;
    std::unique_ptr<platform::UIWindow> game;
    std::mutex replyMutex;
    CannedResponse reply;
    bool encryptReply = true;
};

TEST_F(VeloraNetworkTest, EncryptedActionCarriesHeadersInOrderAndABodyOpensslDecrypts)
{
    auto req = VLNetwork::requestFor("https://x/", {{"a", 1}}, true);
    ASSERT_TRUE(req);
    std::vector<std::string> names;
    for (const auto& h : req->allHTTPHeaderFields())
        names.push_back(h.first);
    EXPECT_EQ(names, (std::vector<std::string>{"encode", "OS", "model", "Sdk-Version", "Game-Version"}));
    EXPECT_EQ(req->timeoutInterval(), 5);
    auto plain = VLNetwork::requestFor("https://x/", Value(), false);
    EXPECT_EQ(plain->allHTTPHeaderFields().front().first, "OS");
    EXPECT_EQ(plain->HTTPBody(), "");

    Reply(R"({"code":200,"msg":"ok","data":{"auto_token":"new"}})");
    Answer a = Send(&VLNetworkHelper::requestAutoLoginWithParameters,
                    {{"autoToken", "tok/+="}, {"page", 2}, {"name", "张三"}});
    EXPECT_EQ(a.thread, std::this_thread::get_id());
    EXPECT_TRUE(a.success);
    EXPECT_EQ(a.code, 200);
    EXPECT_EQ(a.message, "ok");
    EXPECT_EQ(a.data["auto_token"], "new");
    EXPECT_TRUE(Visible().empty());

    auto got = server->requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].path, "/sdk/v1/Login/autoLogin");
    EXPECT_EQ(got[0].header("encode"), "1");
    EXPECT_EQ(got[0].header("OS"), "iOS16.0");
    EXPECT_EQ(got[0].header("Sdk-Version"), "3.7.0");
    EXPECT_EQ(got[0].header("Game-Version"), "2.4.1");
    EXPECT_FALSE(got[0].header("model").empty());
    Value sent = Value::parse(OpensslDecrypt(got[0].body, home), nullptr, false);
    ASSERT_TRUE(sent.is_object()) << got[0].body;
    EXPECT_EQ(sent["page"], 2); // numbers stay numbers
    EXPECT_EQ(sent["autoToken"], "tok/+=");
    EXPECT_EQ(sent["name"], "张三");

    // Null parameters: the encryption of "{}".
    auto empty = VLNetwork::requestFor("https://x/", Value(), true);
    EXPECT_EQ(OpensslDecrypt(empty->HTTPBody(), home), "{}");
}

TEST_F(VeloraNetworkTest, PlainActionSendsEscapedFormPairs)
{
    Reply(R"({"code":200,"data":[1,2]})", false);
    Answer a = Send(&VLNetworkHelper::requestNoticeWithParameters, {{"gameId", "a&b=c d"}, {"page", 2}});
    EXPECT_TRUE(a.success);
    EXPECT_EQ(a.data, Value({1, 2}));
    auto got = server->requests();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].header("encode"), "");
    EXPECT_EQ(got[0].body, "gameId=a%26b%3Dc%20d&page=2&");
}

TEST_F(VeloraNetworkTest, EveryAnswerRowEndsInOneCallbackWithTheRightHud)
{
    struct Row {
        const char* body;
        bool encrypt;
        int status;
        bool success;
        int code;
        const char* message;
        const char* data;     // expected data as JSON
        const char* hud;      // visible HUD text, or "" for none
        const char* icon;     // substring of the HUD's icon
    };
    const Row rows[] = {
        {R"({"code":"200","msg":"ok"})", true, 200, true, 200, "ok", "{}", "", ""},
        {R"({"code":200})", true, 200, true, 200, "未获取到提示信息", "{}", "", ""},
        {R"({"code":200,"data":null})", true, 200, true, 200, "未获取到提示信息", "{}", "", ""},
        {R"({"code":200,"msg":"fine"})", true, 500, true, 200, "fine", "{}", "", ""}, // status is not looked at
        {R"({"code":null,"msg":"x"})", true, 200, false, 201, "x", "{}", "x", "warning"},
        {R"({"msg":"m"})", true, 200, false, 201, "m", "{}", "m", "warning"},
        {R"({"code":500,"msg":null})", true, 200, false, 500, "未获取到提示信息", "{}", "未获取到提示信息", "warning"},
        {R"({"code":"403abc","msg":7,"data":{"k":1}})", true, 200, false, 403, "7", R"({"k":1})", "7", "warning"},
        {"[1,2]", true, 200, false, 201, "返回数据不符合json格式", "{}", "返回数据不符合json格式", "error"},
        {"null", false, 200, false, 201, "返回数据不符合json格式", "{}", "返回数据不符合json格式", "error"},
        {"5", false, 200, false, 201, "返回数据不符合json格式", "{}", "返回数据不符合json格式", "error"},
        // Encrypted answers that are no Base64 text, do not decrypt, or decrypt to no JSON.
        {R"({"code":200})", false, 200, false, 201, "返回数据不符合json格式", "{}", "返回数据不符合json格式", "error"},
        {R"("@@@@")", false, 200, false, 201, "返回数据不符合json格式", "{}", "返回数据不符合json格式", "error"},
        {"not json inside", true, 200, false, 201, "返回数据不符合json格式", "{}", "返回数据不符合json格式", "error"},
    };
    // An answer nested absurdly deep, or holding a NUL byte (whatever follows
    // it included), is refused as unreadable, without a crash.
    for (const std::string& body :
         {std::string(100000, '[') + std::string(100000, ']'), std::string("{\"code\":200}\0[[[", 16)}) {
        ProgressHUD::clearRecords();
        Reply(body, false);
        Answer plain = Send(&VLNetworkHelper::requestServiceWithParameters, {});
        EXPECT_EQ(plain.failures, 1);
        Reply(body, true);
        Answer sealed = Send(&VLNetworkHelper::requestGameLoginWithParameters, {});
        EXPECT_EQ(sealed.code, 201);
    }
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        ProgressHUD::clearRecords();
        vl_showLoading("", nullptr); // a page's loading HUD
        {
            std::lock_guard<std::mutex> lock(replyMutex);
            reply = CannedResponse{r.status, r.body};
            encryptReply = r.encrypt;
        }
        Answer a = Send(&VLNetworkHelper::requestGameLoginWithParameters, {{"userId", "1"}});
        EXPECT_EQ(a.failures, 0);
        EXPECT_EQ(a.success, r.success);
        EXPECT_EQ(a.code, r.code);
        EXPECT_EQ(a.message, r.message);
        EXPECT_EQ(a.data, Value::parse(r.data));
        auto visible = Visible();
        if (*r.hud == 0) {
            ASSERT_EQ(visible.size(), 1u); // success leaves the page's loading HUD to the page
            EXPECT_EQ(visible[0].mode, ProgressHUD::Mode::Indeterminate);
        } else {
            ASSERT_EQ(visible.size(), 1u);
            EXPECT_EQ(visible[0].text, r.hud);
            EXPECT_EQ(visible[0].view, game.get());
        }
        vl_hide();
    }
}

TEST_F(VeloraNetworkTest, TransportFailuresShowRequestFailedExceptCancel)
{
    // Not JSON at all, and an empty body: the JSON reader's error.
    for (const char* body : {"oops", ""}) {
        ProgressHUD::clearRecords();
        Reply(body, false);
        Answer a = Send(&VLNetworkHelper::requestServiceWithParameters, {{"cpsName", "c"}});
        ASSERT_EQ(a.failures, 1);
        EXPECT_EQ(a.error->domain(), platform::NSCocoaErrorDomain);
        ASSERT_EQ(Visible().size(), 1u);
        EXPECT_EQ(Visible()[0].text, "请求失败！");
    }

    // No data within the time-out.
    VLSettings s = VLSettings::current();
    s.requestTimeout = 0.4;
    VLSettings::set(s);
    ProgressHUD::clearRecords();
    Reply(R"({"code":200})", true, 200, 3000);
    Answer slow = Send(&VLNetworkHelper::requestGameLoginWithParameters, {});
    ASSERT_EQ(slow.failures, 1);
    EXPECT_EQ(slow.error->code(), platform::NSURLErrorTimedOut);
    EXPECT_EQ(Visible().at(0).text, "请求失败！");

    // Cancelled by the caller: the failure handler still runs, without a HUD.
    ProgressHUD::clearRecords();
    vl_showLoading("", nullptr);
    Answer cancelled = Send(&VLNetworkHelper::requestGameLoginWithParameters, {}, /*cancel=*/true);
    ASSERT_EQ(cancelled.failures, 1);
    EXPECT_EQ(cancelled.error->code(), platform::NSURLErrorCancelled);
    EXPECT_TRUE(Visible().empty());

    // Null handlers change nothing but the HUD.
    ProgressHUD::clearRecords();
    Reply(R"({"code":1,"msg":"nope"})");
    VLNetworkHelper::requestGameLoginWithParameters({}, nullptr, nullptr);
    EXPECT_TRUE(RunUntil([&] { return !Visible().empty(); }));
    EXPECT_EQ(Visible()[0].text, "nope");
}

TEST_F(VeloraNetworkTest, MissingCipherSettingFailsCleanlyWithoutSending)
{
    VLSettings s = VLSettings::current();
    s.bodyKey = "short";
    VLSettings::set(s);
    Answer a = Send(&VLNetworkHelper::requestGameLoginWithParameters, {});
    ASSERT_EQ(a.failures, 1);
    EXPECT_EQ(a.error->domain(), VLNetworkErrorDomain);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(VeloraNetworkTest, UntrustedServerIsRefused)
{
    platform::NSURLSessionConfiguration c;
    c.trustedCAFile = LoopbackServer::OtherCAFile();
    VLNetwork::useSessionConfiguration(c);
    Answer a = Send(&VLNetworkHelper::requestGameLoginWithParameters, {});
    ASSERT_EQ(a.failures, 1);
    EXPECT_EQ(a.error->code(), platform::NSURLErrorServerCertificateUntrusted);
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(VeloraNetworkTest, FeatureSwitchesAndUpdateInfoFallBackToDefaults)
{
    auto& helper = VLFeatureSettingHelper::defaultFeature();
    std::optional<bool> applied;
    auto fetch = [&] {
        applied.reset();
        helper.startRequestServerFeatureSettingsWithCompletion([&](bool ok) { applied = ok; });
        EXPECT_TRUE(RunUntil([&] { return applied.has_value(); }));
    };
    Reply(R"({"code":200,"data":{"open":{"service":false}}})");
    fetch();
    EXPECT_TRUE(*applied);
    EXPECT_FALSE(helper.feature()->service);
    EXPECT_FALSE(helper.feature()->bindMobile); // absent switches read false
    EXPECT_EQ(Value::parse(OpensslDecrypt(server->requests().back().body, home)), Value({{"gameId", ""}}));

    Reply(R"({"code":200,"data":{}})");
    fetch();
    EXPECT_FALSE(*applied);
    EXPECT_TRUE(helper.feature()->service);
    EXPECT_FALSE(helper.feature()->continuousClick);

    Reply("garbage", false);
    fetch();
    EXPECT_FALSE(*applied);
    EXPECT_TRUE(helper.feature()->altAccountSell);

    std::shared_ptr<VLGameUpdateInfo> info;
    Reply(R"({"code":200,"data":{"status":"1","version":"2.0","downUrl":"https://d","updateInfo":"new"}})", false);
    VLRequestHelper::updateGameInfoHandler([&](auto i) { info = i; });
    ASSERT_EQ(Visible().size(), 1u); // the loading HUD while the check runs
    EXPECT_TRUE(RunUntil([&] { return info != nullptr; }));
    EXPECT_EQ(info->status, 1);
    EXPECT_EQ(info->downUrl, "https://d");
    EXPECT_TRUE(Visible().empty());
    EXPECT_EQ(server->requests().back().path, "/sdk/v1/Login/forceUpdate");

    info.reset();
    ProgressHUD::clearRecords();
    Reply(R"({"code":500,"msg":"维护中"})", false);
    VLRequestHelper::updateGameInfoHandler([&](auto i) { info = i; });
    EXPECT_TRUE(RunUntil([&] { return info != nullptr; }));
    EXPECT_EQ(info->status, 0);
    ASSERT_EQ(Visible().size(), 1u); // the server's message stays readable
    EXPECT_EQ(Visible()[0].text, "维护中");

    info.reset();
    server->stop(); // no server: a failed check reads as no update
    VLRequestHelper::updateGameInfoHandler([&](auto i) { info = i; });
    EXPECT_TRUE(RunUntil([&] { return info != nullptr; }));
    EXPECT_EQ(info->status, 0);
    EXPECT_EQ(Visible().at(0).text, "请求失败！");
}

TEST_F(VeloraNetworkTest, RoleUploadChecksBeforeSending)
{
    std::vector<std::pair<bool, std::string>> results;
    auto handler = [&](bool ok, const std::string& m) { results.emplace_back(ok, m); };
    VLRequestHelper::uploadUserInfoWithRoleId("r", "n", "1", "z", "zn", "", handler);
    VLGlobal::global().setUserInfo(VLUserInfo::fromJSON({{"id", "u1"}}));
    VLRequestHelper::uploadUserInfoWithRoleId("  ", "n", "1", "z", "zn", "", handler);
    VLRequestHelper::uploadUserInfoWithRoleId("r", std::nullopt, "1", "z", "zn", "", handler);
    VLRequestHelper::uploadUserInfoWithRoleId("r", "n", "1", "\t", "zn", "", handler);
    EXPECT_EQ(results, (std::vector<std::pair<bool, std::string>>{
                           {false, "未获取到账号信息"}, {false, "请填写 roleId"}, {false, "请填写 roleName"},
                           {false, "请填写 zoneId"}}));
    EXPECT_TRUE(server->requests().empty());

    VLConfigure::setGameId("g9");
    Reply(R"({"code":200,"msg":"saved"})");
    VLRequestHelper::uploadUserInfoWithRoleId("r1", "Hero", std::nullopt, "z1", std::nullopt, std::nullopt, handler);
    EXPECT_TRUE(RunUntil([&] { return results.size() == 5; }));
    EXPECT_EQ(results.back(), (std::pair<bool, std::string>{true, "saved"}));
    Value sent = Value::parse(OpensslDecrypt(server->requests().back().body, home));
    EXPECT_EQ(sent, Value({{"userId", "u1"}, {"gameId", "g9"}, {"roleId", "r1"}, {"roleName", "Hero"},
                           {"roleLevel", ""}, {"zoneId", "z1"}, {"zoneName", ""}, {"ext", ""}}));
    server->stop();
    VLRequestHelper::uploadUserInfoWithRoleId("r1", "Hero", "2", "z1", "s", "", handler);
    EXPECT_TRUE(RunUntil([&] { return results.size() == 6; }));
    EXPECT_EQ(results.back(), (std::pair<bool, std::string>{false, "请求失败"}));
}

TEST_F(VeloraNetworkTest, OrderStatusMapsToExactMessages)
{
    VLGlobal::global().setUserInfo(VLUserInfo::fromJSON({{"id", "u1"}}));
    struct Row {
        const char* body;
        std::int64_t status;
        const char* message;
    };
    const Row rows[] = {
        {R"({"code":200,"data":{"payStatus":"1"}})", 1, "支付成功"},
        {R"({"code":200,"data":{"payStatus":2}})", 2, "支付失败"},
        {R"({"code":200,"data":{"payStatus":0}})", 0, "订单未支付"},
        {R"({"code":200,"data":{"other":1}})", -1, "订单状态查询，返回数据异常"},
        {R"({"code":200,"data":[1]})", -1, "订单状态查询，返回数据异常"},
        {R"({"code":500,"msg":"x"})", -1, "订单状态查询失败"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.body);
        Reply(r.body);
        std::optional<std::pair<std::int64_t, std::string>> got;
        VLRequestHelper::checkOrderPayStatusWithOrderNumber("T1", [&](auto s, auto& m) { got.emplace(s, m); });
        ASSERT_TRUE(RunUntil([&] { return got.has_value(); }));
        EXPECT_EQ(got->first, r.status);
        EXPECT_EQ(got->second, r.message);
    }
    std::size_t sent = server->requests().size();
    std::optional<std::pair<std::int64_t, std::string>> got;
    VLRequestHelper::checkOrderPayStatusWithOrderNumber("  ", [&](auto s, auto& m) { got.emplace(s, m); });
    EXPECT_EQ(got, (std::pair<std::int64_t, std::string>{-1, "订单号不能为空"}));
    EXPECT_EQ(server->requests().size(), sent);
    EXPECT_EQ(Value::parse(OpensslDecrypt(server->requests().back().body, home)),
              Value({{"userId", "u1"}, {"tradeNo", "T1"}}));
}

TEST_F(VeloraNetworkTest, ReportsCarryThePartKeys)
{
    VLConfigure::setGameId("g1");
    VLConfigure::setAppId("a1");
    VLGlobal::global().setUserInfo(VLUserInfo::fromJSON({{"id", "u1"}, {"username", "alice"}}));
    Reply(R"({"code":200,"data":{"status":"2"}})");

    VLAdEventHelper::sendEventWithType("pay", std::nullopt);
    ASSERT_TRUE(RunUntil([&] { return server->requests().size() == 1; }));
    EXPECT_EQ(Value::parse(OpensslDecrypt(server->requests()[0].body, home)),
              Value({{"idfa", ""}, {"gameId", "g1"}, {"cpsName", "cps001"}, {"deviceType", "iOS"}, {"caid", ""},
                     {"money", ""}, {"event", "pay"}}));

    VLGameOnlieHelper::gameLogin();
    ASSERT_TRUE(RunUntil([&] { return server->requests().size() == 2; }));
    EXPECT_EQ(server->requests()[1].path, "/sdk/v1/RealName/login");
    EXPECT_EQ(Value::parse(OpensslDecrypt(server->requests()[1].body, home)),
              Value({{"userId", "u1"}, {"gameId", "g1"}, {"userType", "0"}}));

    std::vector<std::int32_t> statuses;
    VLGameOnlieHelper::gameUploadOnlineTimeWithHander([&](std::int32_t s) { statuses.push_back(s); });
    loop.RunUntilIdle();
    EXPECT_EQ(server->requests().size(), 2u); // no sub-account entered: nothing sent
    VLGlobal::global().userInfo()->accountUserName = "sub1";
    VLGameOnlieHelper::gameUploadOnlineTimeWithHander([&](std::int32_t s) { statuses.push_back(s); });
    ASSERT_TRUE(RunUntil([&] { return statuses.size() == 1; }));
    EXPECT_EQ(statuses[0], 2);
    EXPECT_EQ(Value::parse(OpensslDecrypt(server->requests()[2].body, home))["altAccount"], "sub1");
    Reply(R"({"code":200,"data":{}})");
    VLGameOnlieHelper::gameUploadOnlineTimeWithHander([&](std::int32_t s) { statuses.push_back(s); });
    ASSERT_TRUE(RunUntil([&] { return server->requests().size() == 4; }));
    EXPECT_TRUE(RunUntil([&] { return loop.PendingCount() == 0; }));
    EXPECT_EQ(statuses.size(), 1u); // no "status": no call

    VLMobClickHelper::sendClickEventPay("", "alipay", "6", std::nullopt, "r", "s");
    VLMobClickHelper::sendClickEventSmallAccount(std::nullopt);
    VLMobClickHelper::sendClickEventRegisterWtihType("普通注册");
    auto events = platform::AnalyticsKit::shared().events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].eventId, "pay");
    EXPECT_EQ(events[0].attributes.count("orderNumber"), 0u);
    EXPECT_EQ(events[0].attributes.at("productName"), "");
    EXPECT_EQ(events[0].attributes.at("userName"), "alice");
    EXPECT_EQ(events[1].eventId, "active");
    EXPECT_EQ(events[1].attributes.at("nickName"), "");
    EXPECT_EQ(events[1].attributes.at("appId"), "a1");
    EXPECT_EQ(events[2].attributes.at("registerType"), "普通注册");
}

TEST_F(VeloraNetworkTest, DeviceIdIsMadeOnceAndActivationReportedAsThePartSays)
{
    Reply(R"({"code":200})");
    auto activations = [&] {
        int n = 0;
        for (const auto& r : server->requests())
            n += r.path == "/sdk/v1/DataStream/report";
        return n;
    };
    // Tracking refused, nothing stored: a fresh UUID and "active".
    VLConfigure::storagedImei();
    ASSERT_TRUE(RunUntil([&] { return activations() == 1; }));
    auto first = VLConfigure::imei();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->size(), 36u);
    // Already stored: kept, "active" again.
    VLConfigure::storagedImei();
    ASSERT_TRUE(RunUntil([&] { return activations() == 2; }));
    EXPECT_EQ(VLConfigure::imei(), first);
    EXPECT_EQ(Value::parse(OpensslDecrypt(server->requests().back().body, home))["idfa"], *first);

    // Nothing stored and tracking authorised: the identifier is stored, no event.
    VLKeychainHelper::deleteImei();
    platform::AdTracking::shared().script(platform::AdTracking::Status::Authorized,
                                          "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    VLConfigure::storagedImei();
    ASSERT_TRUE(RunUntil([&] { return VLConfigure::imei().has_value(); }));
    EXPECT_EQ(VLConfigure::imei(), "6D92078A-8246-4BA4-AE5B-76104861E7DC");
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    loop.RunUntilIdle();
    EXPECT_EQ(activations(), 2);

    // An all-zero identifier counts as none. The completion runs on a
    // background queue while this thread polls: the answer is shared under a lock.
    std::mutex idfaMutex;
    std::optional<std::string> idfa;
    platform::AdTracking::shared().script(platform::AdTracking::Status::Authorized,
                                          "00000000-0000-0000-0000-000000000000");
    VLIMei::getIDFAStringCompletionHandler([&](const std::string& s) {
        std::lock_guard<std::mutex> lock(idfaMutex);
        idfa = s;
    });
    auto answered = [&] {
        std::lock_guard<std::mutex> lock(idfaMutex);
        return idfa;
    };
    EXPECT_TRUE(RunUntil([&] { return answered().has_value(); }));
    EXPECT_EQ(answered(), "");
}

TEST_F(VeloraNetworkTest, LoggedAnswersMaskCredentials)
{
    std::vector<std::string> lines;
    VLLogManager::setLogSink([&](const std::string& l) { lines.push_back(l); });
    VLLogManager::setLogEnable(true);
    Reply(R"({"code":200,"data":{"auto_token":"SECRET-T","userSig":"SECRET-S","id_card":"SECRET-I","username":"bob"}})");
    Answer a = Send(&VLNetworkHelper::requestAutoLoginWithParameters, {{"autoToken", "SECRET-REQ"}});
    EXPECT_TRUE(a.success);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("v1/Login/autoLogin"), std::string::npos);
    EXPECT_NE(lines[0].find("bob"), std::string::npos);
    EXPECT_EQ(lines[0].find("SECRET"), std::string::npos) << lines[0];
}

TEST_F(VeloraNetworkTest, HeadersGoOnTheWireInTheirOrder)
{
    testsupport::RawCaptureServer raw(Encrypt(R"({"code":200})"));
    ASSERT_GT(raw.port(), 0);
    VLSettings s = VLSettings::current();
    s.baseURL = raw.baseURL() + "sdk/";
    VLSettings::set(s);
    Answer a = Send(&VLNetworkHelper::requestGameLoginWithParameters, {{"userId", "1"}});
    EXPECT_TRUE(a.success);
    std::string head = raw.rawRequest();
    ASSERT_NE(head.find("POST /sdk/v1/RealName/login HTTP/1.1\r\n"), std::string::npos) << head;
    std::size_t last = 0;
    for (const char* name : {"\r\nencode: 1\r\n", "\r\nOS: iOS16.0\r\n", "\r\nmodel: ", "\r\nSdk-Version: 3.7.0\r\n",
                             "\r\nGame-Version: 2.4.1\r\n"}) {
        std::size_t at = head.find(name);
        ASSERT_NE(at, std::string::npos) << name << head;
        EXPECT_GT(at, last) << name;
        last = at;
    }
}
