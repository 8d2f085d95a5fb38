// Login (access token, real-name query, user record, permission, age gate),
// inside login and sign-out against the test aggregation server.
#include "ServerTestSupport.h"

#include "SDK/Bridge/KivuSDK/KivuSDKAlterDialog.h"

using aggtest::AggregationServer;
using platform::Value;
using namespace servertest;

namespace {

const Value kSignIn = {{"channel_uid", "cu-1"},
                       {"channel_username", "Ann \"A\""},
                       {"channel_token", "ct\\1"},
                       {"channel_deviceid", "dev"}};
const char* kTokenOk = R"({"success":1,"data":{"user_id":"u1","access_token":"at-1","is_insert":0}})";
const char* kUserOk =
    R"({"success":1,"data":{"id":"u1","user_name":"ann","nick_name":"Ann","channel_uid":"cu-1","channel_id":5,"channel_name":"Portal"}})";
const char* kAllowOk = R"({"success":1,"data":{"allow_login":1}})";
const char* kAdult = R"({"success":1,"data":{"age_fit":true}})";

class LoginTest : public ServerTest {
protected:
    void ScriptAdultLogin()
    {
        server->answer("api/oauth/access_token", AggregationServer::Json(kTokenOk));
        server->answer("api/auth_info", AggregationServer::Json(kAdult));
        server->answer("api/user/info", AggregationServer::Json(kUserOk));
        server->answer("api/allow_login", AggregationServer::Json(kAllowOk));
        server->answer("api/heart", AggregationServer::Json(R"({"success":1})"));
        server->answer("ad/report", AggregationServer::Json("{}"));
    }
    Value Login() { return Await([](auto cb) { KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(kSignIn, cb); }); }
    Value Fail(const std::string& code, const std::string& msg) { return {{"code", code}, {"msg", msg}}; }
    bool DialogShowing()
    {
        for (const auto& sub : window->subviews())
            if (std::dynamic_pointer_cast<KivuSDKAlterDialog>(sub))
                return true;
        return false;
    }
    std::string DialogTitle()
    {
        for (const auto& sub : window->subviews())
            if (auto d = std::dynamic_pointer_cast<KivuSDKAlterDialog>(sub))
                return d->titleLbInDialogViewKivuSDK ? d->titleLbInDialogViewKivuSDK->text : std::string();
        return {};
    }
};

TEST_F(LoginTest, AdultLoginAnswersTheStoredResultAndStartsTheHeartbeat)
{
    ScriptAdultLogin();
    Value result = Login();
    Value expected = {{"code", "0"},          {"msg", "login ok"},       {"sdk_userid", "u1"},
                      {"sdk_token", "at-1"},  {"sdk_username", "ann"},   {"sdk_nickname", "Ann"},
                      {"channel_userid", "cu-1"}, {"channel_id", 5},     {"channel_name", "Portal"}};
    EXPECT_EQ(result, expected);
    auto& u = KivuSDKUtils::getSharedInstance();
    EXPECT_EQ(u.KivuSDKUserInfoDic(), expected);
    EXPECT_EQ(u.KivuSDKUserId(), "u1");
    EXPECT_EQ(u.KivuSDKToken(), "at-1");
    EXPECT_EQ(u.KivuSDKChannelUserid(), "cu-1");
    EXPECT_TRUE(u.isKivuSDKShiMing);
    EXPECT_TRUE(u.isKivuSDKChengNian);
    EXPECT_TRUE(WaitForRequests("api/heart", 1));

    // Every request signed as the server expects; the chain in order.
    std::vector<std::string> paths;
    for (const auto& r : server->requests()) {
        EXPECT_TRUE(r.signatureOk) << r.path;
        paths.push_back(r.path);
    }
    EXPECT_EQ(std::vector<std::string>(paths.begin(), paths.begin() + 4),
              (std::vector<std::string>{"api/oauth/access_token", "api/auth_info", "api/user/info", "api/allow_login"}));
    auto token = server->requestsTo("api/oauth/access_token")[0];
    Value extends = Value::parse(token.field("channel_extends"), nullptr, false);
    EXPECT_EQ(extends, Value(kSignIn));
    EXPECT_EQ(token.field("channel_extends").rfind("{\"channel_uid\":", 0), 0u); // members in order
    EXPECT_EQ(server->requestsTo("api/user/info")[0].field("access_token"), "at-1");
    EXPECT_EQ(server->requestsTo("api/allow_login")[0].field("user_id"), "u1");
    EXPECT_EQ(server->requestsTo("api/allow_login")[0].field("os_version"), "2.4.1");
    // Neither the secret nor a signed text reaches the console.
    for (const auto& line : ConsoleLines()) {
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
        EXPECT_EQ(line.find("device_name="), std::string::npos) << line;
    }
    auto heart = server->requestsTo("api/heart")[0];
    EXPECT_EQ(heart.names(), (std::vector<std::string>{"bundle_id", "package_id", "sdk_version", "sign", "user_id"}));
}

TEST_F(LoginTest, EveryFailureRowGivesItsCodeAndMessage)
{
    struct Row {
        std::string path;
        testsupport::CannedResponse answer;
        Value expected;
    };
    const std::vector<Row> rows = {
        {"api/oauth/access_token", {500, "<html>x</html>", "text/html"}, Fail("-1000", "no data")},
        {"api/oauth/access_token", AggregationServer::Json("not json"), Fail("-2", "network timeout")},
        {"api/oauth/access_token", AggregationServer::Json(R"({"success":0,"code":"400001","message":"bad"})"),
         Fail("400001", "bad")},
        {"api/user/info", AggregationServer::Json("oops"), Fail("-3", "network timeout")},
        {"api/user/info", {502, "<html/>", "text/html"}, Fail("-1000", "no data")},
        {"api/user/info", AggregationServer::Json(R"({"success":0,"message":"gone"})"), Fail("-3", "gone")},
        {"api/allow_login", AggregationServer::Json("{"), Fail("-4", "network timeout")},
        {"api/allow_login", {503, "<html/>", "text/html"}, Fail("-1000", "no data")},
        {"api/allow_login", AggregationServer::Json(R"({"success":0,"code":7001,"message":"closed"})"),
         Fail("7001", "closed")},
    };
    for (const auto& row : rows) {
        ScriptAdultLogin();
        server->answer(row.path, row.answer);
        EXPECT_EQ(Login(), row.expected) << row.path << " " << row.answer.body;
    }
    // A refused login writes no login result and starts no heartbeat.
    EXPECT_FALSE(KivuSDKUtils::getSharedInstance().KivuSDKUserInfoDic());
    EXPECT_FALSE(KivuSDKUtils::getSharedInstance().heartQueueKivuSDK());

    // Transport failure: nothing else is sent.
    server->clear();
    server->stopDomain(0);
    EXPECT_EQ(Login(), Fail("-2", "network timeout"));
    EXPECT_TRUE(server->requests().empty());
}

TEST_F(LoginTest, ToastForCode500107AndRefusalDialogAfterTheAnswer)
{
    ScriptAdultLogin();
    server->answer("api/oauth/access_token",
                   AggregationServer::Json(R"({"success":0,"code":500107,"message":"device banned"})"));
    EXPECT_EQ(Login(), Fail("500107", "device banned"));
    auto hud = KivuSDKUtils::getSharedInstance().processKivuSDK();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label().text, "device banned");
    EXPECT_EQ(hud->superview(), &root->view());

    ScriptAdultLogin();
    server->answer("api/allow_login", AggregationServer::Json(R"({"success":1,"data":{"allow_login":0,"message":"full"}})"));
    auto answered = std::make_shared<bool>(false);
    auto dialogBeforeAnswer = std::make_shared<bool>(false);
    KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(kSignIn, [&, answered, dialogBeforeAnswer](const Value& v) {
        *answered = true;
        *dialogBeforeAnswer = DialogShowing();
        EXPECT_EQ(v, Fail("-4", "full"));
    });
    ASSERT_TRUE(RunUntil([answered] { return *answered; }));
    EXPECT_FALSE(*dialogBeforeAnswer);
    EXPECT_TRUE(RunUntil([&] { return DialogShowing(); }));
    EXPECT_EQ(DialogTitle(), "Warning");
    EXPECT_TRUE(TapDialogButton());
    EXPECT_FALSE(DialogShowing());
}

TEST_F(LoginTest, RealNameOutcomes)
{
    // No binding: the branch is asked for registration of kind 1 and the login is answered once.
    ScriptAdultLogin();
    server->answer("api/auth_info", AggregationServer::Json(R"({"success":1,"data":{"binded":false}})"));
    EXPECT_EQ(Login(), Fail("-5", "Real-name"));
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(RealNameRequests(), std::vector<int>{1});
    EXPECT_TRUE(server->requestsTo("api/user/info").empty());

    // A failed query counts as a verified adult.
    server->clear();
    ScriptAdultLogin();
    server->answer("api/auth_info", {500, "<html/>", "text/html"});
    EXPECT_EQ(Login()["code"], "0");
    auto& u = KivuSDKUtils::getSharedInstance();
    EXPECT_TRUE(u.isKivuSDKChengNian);
    EXPECT_TRUE(u.isKivuSDKShiMing);

    // Without age_fit: not an adult, but no age gate.
    server->answer("api/auth_info", AggregationServer::Json(R"({"success":1,"data":{"binded":true}})"));
    EXPECT_EQ(Login()["code"], "0");
    EXPECT_FALSE(u.isKivuSDKChengNian);
    EXPECT_FALSE(DialogShowing());
}

TEST_F(LoginTest, MinorGoesThroughTheAgeGateAndPlayTimeCheck)
{
    ScriptAdultLogin();
    server->answer("api/auth_info",
                   AggregationServer::Json(R"({"success":1,"data":{"age_fit":false,"message1":"You are under age"}})"));
    server->answer("api/playtime", AggregationServer::Json(R"({"success":1,"data":{"can_play":1}})"));
    auto calls = std::make_shared<int>(0);
    auto result = std::make_shared<Value>();
    KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(kSignIn, [calls, result](const Value& v) {
        ++*calls;
        *result = v;
    });
    ASSERT_TRUE(RunUntil([&] { return DialogShowing(); }));
    EXPECT_EQ(DialogTitle(), "Minor notice");
    EXPECT_EQ(*calls, 0);
    EXPECT_TRUE(TapDialogButton());
    ASSERT_TRUE(RunUntil([calls] { return *calls > 0; }));
    EXPECT_EQ((*result)["code"], "0");
    auto check = server->requestsTo("api/playtime");
    ASSERT_EQ(check.size(), 1u);
    EXPECT_EQ(check[0].field("type"), "query");
    EXPECT_EQ(check[0].field("user_id"), "u1");
    EXPECT_TRUE(check[0].signatureOk);
    EXPECT_TRUE(KivuSDKUtils::getSharedInstance().needSendKivuSDKPlayTime);
    EXPECT_TRUE(WaitForRequests("api/heart", 1));

    // May not play: the notice's button stops the heartbeat and posts the sign-out notice; no answer.
    *calls = 0;
    server->answer("api/playtime",
                   AggregationServer::Json(R"({"success":1,"data":{"can_play":0,"title":"Time","notice_message":"Rest"}})"));
    KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(kSignIn, [calls](const Value&) { ++*calls; });
    ASSERT_TRUE(RunUntil([&] { return DialogShowing(); }));
    EXPECT_TRUE(TapDialogButton());
    ASSERT_TRUE(RunUntil([&] { return PresentedAlert() != nullptr; }));
    EXPECT_EQ(PresentedAlert()->title, "Time");
    EXPECT_EQ(PresentedAlert()->message, "Rest");
    EXPECT_TRUE(TapAlertButton("OK"));
    RunUntil([] { return false; }, 0.05);
    EXPECT_EQ(logoutNotices, 1);
    EXPECT_FALSE(KivuSDKUtils::getSharedInstance().isKivuSDKHearting);
    EXPECT_FALSE(KivuSDKUtils::getSharedInstance().needSendKivuSDKPlayTime);
    EXPECT_EQ(*calls, 0);

    // A play-time check that fails still answers the login once.
    server->answer("api/playtime", {500, "<html/>", "text/html"});
    Value failed = Await([&](auto cb) {
        KivuSDKUtils::getSharedInstance().getKivuSDKLoginInfo(kSignIn, cb);
        EXPECT_TRUE(RunUntil([&] { return DialogShowing(); }));
        TapDialogButton();
    });
    EXPECT_EQ(failed, Fail("-2", "network timeout"));
}

TEST_F(LoginTest, InsideLoginUsesTheStoredLoginAndCountsTheLogin)
{
    ScriptAdultLogin();
    ASSERT_EQ(Login()["code"], "0");
    server->clear();
    server->answer("api/active", AggregationServer::Json(R"({"success":1})"));
    server->answer("api/notice", AggregationServer::Json(R"({"success":1,"data":{"title":"News","content":"Hello"}})"));
    server->answer("api/oauth/real_access_token",
                   AggregationServer::Json(R"({"success":1,"data":{"user_id":"u2","access_token":"at-2","is_insert":1}})"));
    Value inside = Await([](auto cb) { KivuSDKUtils::getSharedInstance().doInsideKivuSDKLoginUtils(cb); });
    EXPECT_EQ(inside, Value({{"code", "0"},
                             {"msg", "login ok"},
                             {"sdk_userid", "u2"},
                             {"sdk_token", "at-2"},
                             {"sdk_username", "ann"},
                             {"sdk_nickname", "Ann"},
                             {"channel_userid", "cu-1"},
                             {"channel_id", 5},
                             {"channel_name", "Portal"}}));
    auto& u = KivuSDKUtils::getSharedInstance();
    EXPECT_EQ(u.KivuSDKUserId(), "u2");
    EXPECT_EQ(u.KivuSDKUserName(), "Ann");
    EXPECT_EQ(KivuSDKReviewModel::instance().getKivuSDKLoginTimes(), "1");
    auto real = server->requestsTo("api/oauth/real_access_token");
    ASSERT_EQ(real.size(), 1u);
    EXPECT_TRUE(real[0].signatureOk);
    EXPECT_EQ(real[0].field("access_token"), "at-1");
    EXPECT_EQ(real[0].field("package_id"), "31");
    EXPECT_EQ(real[0].field("target_package_id"), "pkg-1");
    EXPECT_EQ(real[0].field("channel_username"), "cu-1");
    EXPECT_EQ(real[0].field("sdk_userid"), "u1");
    EXPECT_TRUE(real[0].has("channel_extends"));
    EXPECT_TRUE(WaitForRequests("api/active", 1));
    EXPECT_TRUE(WaitForRequests("ad/report", 2)); // install report and registration report
    // The notice with a title is shown on the branch's current view.
    ASSERT_TRUE(WaitForRequests("api/notice", 1));
    EXPECT_TRUE(RunUntil([&] {
        for (const auto& sub : root->view().subviews())
            if (std::dynamic_pointer_cast<KivuSDKNoticeView>(sub))
                return true;
        return false;
    }));

    // Without any earlier login the credential fields stay out of the request.
    u.ResetForTesting();
    KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils("pkg-1", "app-1", kSecret);
    u.setKivuSDKDomain(server->domain(0));
    server->clear();
    server->answer("api/oauth/real_access_token", AggregationServer::Json(R"({"success":0,"code":"9","message":"no"})"));
    EXPECT_EQ(Await([](auto cb) { KivuSDKUtils::getSharedInstance().doInsideKivuSDKLoginUtils(cb); }), Fail("9", "no"));
    real = server->requestsTo("api/oauth/real_access_token");
    ASSERT_EQ(real.size(), 1u);
    for (const char* absent : {"access_token", "channel_userid", "channel_username", "sdk_userid"})
        EXPECT_FALSE(real[0].has(absent)) << absent;
}

TEST_F(LoginTest, SignOutCodesStopTheHeartbeatAndForgetTheCredentials)
{
    ScriptAdultLogin();
    ASSERT_EQ(Login()["code"], "0");
    auto& u = KivuSDKUtils::getSharedInstance();
    u.needSendKivuSDKPlayTime = true;
    server->answer("api/oauth/logout", AggregationServer::Json(R"({"success":1})"));
    EXPECT_EQ(Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKLogout(cb); }), Fail("0", "logout ok"));
    EXPECT_FALSE(u.isKivuSDKHearting);
    EXPECT_FALSE(u.needSendKivuSDKPlayTime);
    EXPECT_FALSE(u.KivuSDKUserId());
    EXPECT_FALSE(u.KivuSDKToken());
    EXPECT_FALSE(u.KivuSDKChannelUserid());
    auto out = server->requestsTo("api/oauth/logout");
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0].field("sdk_userid"), "u1");
    EXPECT_TRUE(out[0].signatureOk);

    // A second sign-out has no user: the field is left out; refusals and failures.
    server->answer("api/oauth/logout", AggregationServer::Json(R"({"success":0,"message":"nope"})"));
    EXPECT_EQ(Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKLogout(cb); }), Fail("-2", "nope"));
    EXPECT_FALSE(server->requestsTo("api/oauth/logout")[1].has("sdk_userid"));
    server->answer("api/oauth/logout", AggregationServer::Json(R"({"success":0})"));
    EXPECT_EQ(Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKLogout(cb); }), Fail("-2", ""));
    server->answer("api/oauth/logout", {500, "<html/>", "text/html"});
    EXPECT_EQ(Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKLogout(cb); }), Fail("-1000", "no data"));
    server->stopDomain(0);
    EXPECT_EQ(Await([](auto cb) { KivuSDKUtils::getSharedInstance().doKivuSDKLogout(cb); }),
              Fail("-2", "network timeout"));
}

} // namespace
