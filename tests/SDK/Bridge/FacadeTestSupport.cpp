#include "FacadeTestSupport.h"

#include "Platform/RunLoop/NotificationCenter.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"
#include "SDK/Bridge/ZTQueltBridgeManager.h"

using aggtest::AggregationServer;
using platform::Value;

namespace facadetest {

std::string Scramble(const std::string& plain, const std::string& key)
{
    std::string cycle = key + key.substr(0, 1);
    std::string out = plain;
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<char>(out[i] ^ cycle[i % cycle.size()]);
    return KivuSDKSecurityUtil::encodeBase64KivuSDKData(out);
}

} // namespace facadetest

using namespace facadetest;

void FacadeTest::SetUp()
{
    ServerTest::SetUp();
    Value table = servertest::ServerTable(*server);
    const std::vector<std::pair<const char*, const char*>> entries = {
        {"KivuSDKiosversion", "ios_version"},       {"KivuSDKprivacyinfo", "privacyinfo"},
        {"KivuSDKageapproprivatetips", "agetips"},  {"KivuSDKNetWorkFailed", "No network"},
        {"KivuSDKNetWorkTimeout", "Timed out"},     {"KivuSDKNetWorkProblem", "Network problem"},
        {"KivuSDKChannelInitFail", "channel init failed"}, {"KivuSDKChannelLogoutFail", "channel logout failed"},
        {"KivuSDKCreateOrderFailed", "order failed"}, {"KivuSDKPaySuccess", "paid"}, {"KivuSDKPayFail", "not paid"},
        {"KivuSDKGameCenter", "Pay"},               {"KivuSDKclose", "Later"}, {"KivuSDKUpdateNow", "Update"},
        {"KivuSDKenablestatus", "enable_status"},   {"KivuSDK2privacyversion", "privacy_version"},
        {"KivuSDKprivacycontent", "privacy_content"}, {"KivuSDKagreementurl", "agreement_url"},
        {"KivuSDKpolicyurl", "policy_url"},         {"KivuSDKPrivacyStatus", "privacy_status"},
        {"KivuSDKAgree2", "agreed"},                {"KivuSDKRefuse", "refused"},
        {"KivuSDKPrivacyVersion", "accepted_version"}, {"KivuSDKSMYTK", "Terms"},
        {"KivuSDKUserAgent", "《用户协议》"},        {"KivuSDKPrivacyPolicy", "《隐私政策》"},
        {"KivuSDKyhxyScheme", "yhxy://"},           {"KivuSDKyszcScheme", "yszc://"},
        {"KivuSDKsRefuse", "Refuse"},               {"KivuSDKsAgree", "Agree"},
        {"KivuSDKsSmtkMessage", "Leave the game?"}, {"KivuSDKsExitGame", "Exit"}, {"KivuSDKBack", "Back"},
        {"KivuSDKicon", "icon"},                    {"KivuSDKcontent_url", "content_url"},
        {"KivuSDKpos_x", "pos_x"},                  {"KivuSDKpos_y", "pos_y"},
        {"KivuSDKenable_aat_first", "enable_aat_first"}, {"KivuSDKagetips.plist", "AgeTips.plist"},
        {"KivuSDKiknown", "I know"},                {"KivuSDKApiActivity", "api/activity"},
    };
    for (const auto& [k, v] : entries)
        table[k] = v;
    WriteTable(table);
    WriteInfo({{"CFBundleShortVersionString", "2.4.1"},
               {"CFBundleVersion", "241"},
               {"CFBundleIdentifier", "com.example.game"},
               {"CFBundleDisplayName", "Game"},
               {"KivuSDKSettings", {{"GameKeyScramble", kScrambleKey}, {"GameKeyFallback", "fallback"}}},
               {"KivuSDKParams",
                {{"ChannelParams", {{"channel_name", "Tavra"}, {"Tavra_appid", "app-7"}, {"Tavra_gameid", "game-9"}}},
                 {"KivuSDK_landscape", true},
                 {"KivuSDK_GamePackageId", "pkg-1"},
                 {"KivuSDK_GameAppId", "app-1"},
                 {"KivuSDK_AppSecret", Scramble(kPlainSecret)}}}});
    KivuSDKBranch::ResetForTesting();
    KivuSDK::ResetForTesting();
    velora = std::make_shared<RecordingVelora>();
    VeloraSDKEntry::SetShared(velora);
    SetKivuSDKTerminateHandlerForTesting([this](int status) { exits.push_back(status); });
    // The request layer reads the facade's secret; the signing secret of the server stays the test's.
    KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils("pkg-1", "app-1", servertest::kSecret);
    g_ZTSdkProxyClassName = "SdkProxy_Kivu";
    ZTSdkProxyFactory::ResetForTesting();
    // Launch, as the application controller runs it: the proxy is made and hears the launch.
    auto proxy = ZTSdkProxyFactory::SdkProxy();
    ASSERT_TRUE(proxy);
    proxy->applicationDidFinishLaunchingWithOptions(platform::UIApplication::sharedApplication(), Value::object());
    bridgetest::ClearMessages();
}

void FacadeTest::TearDown()
{
    if (HasFailure()) {
        auto lines = ConsoleLines();
        for (std::size_t i = lines.size() > 60 ? lines.size() - 60 : 0; i < lines.size(); ++i)
            std::fprintf(stderr, "console: %s\n", lines[i].c_str());
    }
    RunUntil([] { return false; }, 0.05);
    KivuSDK::ResetForTesting();
    VeloraSDKEntry::SetShared(nullptr);
    SetKivuSDKTerminateHandlerForTesting(nullptr);
    ZTSdkProxyFactory::ResetForTesting();
    g_ZTSdkProxyClassName = "ZTBaseSdkProxy";
    ServerTest::TearDown();
}

void FacadeTest::Call(const std::string& name, const std::string& data) { ZTCallNative(name.c_str(), data.c_str()); }

std::vector<Answer> FacadeTest::Answers()
{
    std::vector<Answer> out;
    for (const auto& m : bridgetest::Messages()) {
        if (m.object != "ZTNativeBridgeManager" || m.method != "OnNativeCall")
            continue;
        Value v = Value::parse(m.text, nullptr, false);
        if (v.is_object())
            out.push_back({v.value("funcName", ""), v.value("strData", "")});
    }
    return out;
}

std::vector<std::string> FacadeTest::AnswersTo(const std::string& funcName)
{
    std::vector<std::string> out;
    for (const auto& a : Answers())
        if (a.funcName == funcName)
            out.push_back(a.strData);
    return out;
}

bool FacadeTest::WaitForAnswers(const std::string& funcName, std::size_t n, double seconds)
{
    return RunUntil([&] { return AnswersTo(funcName).size() >= n; }, seconds);
}

std::string FacadeTest::InitAnswer(const std::string& privacy, const std::string& ageTips, const std::string& channel)
{
    std::string body = R"({"success":1)";
    if (!privacy.empty())
        body += R"(,"privacyinfo":)" + privacy;
    if (!ageTips.empty())
        body += R"(,"agetips":)" + ageTips;
    if (!channel.empty())
        body += R"(,"cpchannelinfo":)" + channel;
    return body + "}";
}

void FacadeTest::ScriptStart(const std::string& privacy, const std::string& ageTips)
{
    server->answer("api/sdkinit",
                   AggregationServer::Json(InitAnswer(
                       privacy, ageTips, R"({"success":1,"data":{"cp_channel_id":"cp-77","channel_id":"ch-5"}})")));
    server->answer("api/active", AggregationServer::Json(R"({"success":1})"));
    server->answer("api/update", AggregationServer::Json(R"({"success":0})"));
    server->answer("ad/report", AggregationServer::Json("{}"));
    server->answer("asa", AggregationServer::Json("{}"));
}

void FacadeTest::ScriptLogin()
{
    server->answer("api/oauth/access_token",
                   AggregationServer::Json(R"({"success":1,"data":{"user_id":"u1","access_token":"at-1","is_insert":0}})"));
    server->answer("api/auth_info", AggregationServer::Json(R"({"success":1,"data":{"age_fit":true}})"));
    server->answer("api/user/info",
                   AggregationServer::Json(
                       R"({"success":1,"data":{"id":"u1","user_name":"ann","nick_name":"Ann","channel_uid":"cu-1","channel_id":5,"channel_name":"Portal"}})"));
    server->answer("api/allow_login", AggregationServer::Json(R"({"success":1,"data":{"allow_login":1}})"));
    server->answer("api/heart", AggregationServer::Json(R"({"success":1})"));
    server->answer("api/notice", AggregationServer::Json(R"({"success":0})"));
    server->answer("api/praise", AggregationServer::Json(R"({"success":0})"));
}

void FacadeTest::StartUp()
{
    ScriptStart();
    Call("SdkInit");
    ASSERT_TRUE(WaitForAnswers("SdkInit", 1));
    ASSERT_EQ(AnswersTo("SdkInit")[0], "true");
}

std::string FacadeTest::LogIn()
{
    ScriptLogin();
    std::size_t before = AnswersTo("Login").size();
    Call("Login");
    EXPECT_TRUE(RunUntil([&] { return velora->login != nullptr; }));
    if (!velora->login)
        return {};
    velora->login("1700000000", "ann", "sig-1");
    EXPECT_TRUE(WaitForAnswers("Login", before + 1));
    auto answers = AnswersTo("Login");
    return answers.size() > before ? answers[before] : std::string();
}
