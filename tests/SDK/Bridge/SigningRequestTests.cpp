// The channel request layer: signature, body encoding, secret and package
// id, and every answer case against a loopback server.
#include "BridgeTestSupport.h"

#include "LoopbackServer.h"
#include "SDK/Bridge/KivuSDK/KivuSDKSecurity/KivuSDKSecurityUtil.h"

using platform::Value;
using testsupport::CannedResponse;
using testsupport::LoopbackServer;
using testsupport::RecordedRequest;

namespace {

const std::string kSecret = "s3cr3t&=";

class SigningTest : public BridgeTest {
protected:
    void SetUp() override
    {
        BridgeTest::SetUp();
        WriteTable(bridgetest::DefaultTable());
        KivuSDKUtils::getSharedInstance().KivuSDKSetNewParamsUtils("pkg-1", "app-1", kSecret);
    }
};

TEST_F(SigningTest, SignatureMatchesOpenSSLOverATableOfDictionaries)
{
    const std::vector<std::pair<Value, std::string>> cases = {
        {{{"b", "x"}, {"a10", "y"}, {"a2", "z"}}, "a2=z&a10=y&b=x"},
        {{{"key", "v"}, {"Key", "V"}, {"KEY", "W"}}, "KEY=W&Key=V&key=v"},
        {{{"amp", "a&b=c d"}, {"utf", "中文"}}, "amp=a&b=c d&utf=中文"},
        {{{"n", 5}, {"f", 1.5}, {"t", true}, {"o", {{"k", 1}}}}, "f=1.5&n=5&o={\"k\":1}&t=1"},
        {{{"x9", "1"}, {"x09", "2"}, {"x10", "3"}, {"x", "4"}}, "x=4&x09=2&x9=1&x10=3"},
        {Value::object(), ""},
    };
    for (const auto& [params, expectedText] : cases) {
        std::string text = KivuSDKSecurityUtil::SignedText(params, kSecret);
        EXPECT_EQ(text, expectedText + kSecret);
        std::string sign = KivuSDKSecurityUtil::getKivuSDKSign(params);
        EXPECT_EQ(sign, bridgetest::OpenSSLMd5(expectedText + kSecret)) << params.dump();
        EXPECT_EQ(sign.size(), 32u);
    }
    // The console shows digests only, never the signed text or the secret.
    for (const auto& line : ConsoleLines())
        EXPECT_EQ(line.find(kSecret), std::string::npos) << line;
}

TEST_F(SigningTest, BodyEscapesAndUnsignedFieldsLeaveTheSignature)
{
    Value params = Value::object();
    params["a b"] = "x&y=z";
    params["list[0].v"] = "[1]";
    params["obj"] = Value{{"k", "v w"}};
    params["pct"] = "50%";
    params["utf"] = "é";
    EXPECT_EQ(KivuSDKUtils::encodeKivuSDKHttpParams(params),
              "a%20b=x%26y%3Dz&list[0].v=%5B1%5D&obj=%7B%22k%22%3A%22v%20w%22%7D&pct=50%25&utf=%C3%A9");
    EXPECT_EQ(KivuSDKUtils::encodeKivuSDKHttpParams(Value::object()), "");

    Value signedOnly = params;
    std::string before = KivuSDKSecurityUtil::getKivuSDKSign(signedOnly);
    KivuSDKUtils::SignKivuSDKParams(params, Value{{"later", "unsigned"}});
    EXPECT_EQ(params["sign"], before);
    EXPECT_EQ(params["later"], "unsigned");
}

TEST_F(SigningTest, SecretAndPackageIdFromTheFacadeOrInfoPlistOrAToast)
{
    auto& utils = KivuSDKUtils::getSharedInstance();
    EXPECT_EQ(utils.getKivuSDKSecret(), kSecret);
    utils.ResetForTesting();
    WriteInfo({{"KivuSDKParams", {{"KivuSDK_AppSecret", "plist-secret"}, {"KivuSDK_GamePackageId", 77}}}});
    EXPECT_EQ(utils.getKivuSDKSecret(), "plist-secret");
    EXPECT_EQ(utils.getKivuSDKInfoPlist_PackageId(), "77");
    utils.KivuSDKSetPackageIdUtils("set-later");
    EXPECT_EQ(utils.getKivuSDKInfoPlist_PackageId(), "set-later");

    // No secret anywhere: a toast over the current view; the signature still comes.
    utils.ResetForTesting();
    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Test"}}}}}});
    platform::UIWindow window(platform::CGRectMake(0, 0, 375, 667));
    auto root = std::make_shared<platform::UIViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    EXPECT_EQ(utils.getKivuSDKSecret(), std::nullopt);
    EXPECT_EQ(KivuSDKSecurityUtil::getKivuSDKSign(Value::object()), bridgetest::OpenSSLMd5(""));
    loop.RunUntilIdle();
    loop.RunUntilIdle();
    auto hud = utils.processKivuSDK();
    ASSERT_TRUE(hud);
    EXPECT_EQ(hud->label().text, "missing app secret");
    EXPECT_EQ(hud->superview(), &root->view());
}

TEST(SecurityUtilTest, Base64Sha256AndUrlEscapes)
{
    EXPECT_EQ(KivuSDKSecurityUtil::encodeBase64KivuSDKString("中文 text"), "5Lit5paHIHRleHQ=");
    EXPECT_EQ(KivuSDKSecurityUtil::decodeBase64KivuSDKString("5Lit5paHIHRleHQ="), "中文 text");
    EXPECT_EQ(KivuSDKSecurityUtil::decodeBase64KivuSDKString("5Lit5paHIHRleHQ"), std::nullopt); // padding required
    EXPECT_EQ(KivuSDKSecurityUtil::decodeBase64KivuSDKString("//79"), std::nullopt);            // not UTF-8
    EXPECT_EQ(KivuSDKSecurityUtil::decodeBase64KivuSDKString("ab=c"), std::nullopt);
    EXPECT_EQ(KivuSDKSecurityUtil::getSha256KivuSDKString("中文"),
              "72726d8818f693066ceb69afa364218b692e62ea92b385782363780f47529c21");
    EXPECT_EQ(KivuSDKSecurityUtil::getSha256KivuSDKString(""),
              "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(KivuSDKSecurityUtil::UrlKivuSDKEncode("a b&c"), "a%20b%26c");
    EXPECT_EQ(KivuSDKSecurityUtil::UrlKivuSDKEncode("!*'();:@&=+$,/?%#[]~é"),
              "%21%2A%27%28%29%3B%3A%40%26%3D%2B%24%2C%2F%3F%25%23%5B%5D~%C3%A9");
    KivuSDKSecurityUtil util;
    EXPECT_EQ(util.URLKivuSDKDecodedString("a%20b%26c%C3%A9"), "a b&cé");
    EXPECT_EQ(util.URLKivuSDKDecodedString("bad%2"), std::nullopt);
    EXPECT_EQ(util.URLKivuSDKDecodedString("bad%zz"), std::nullopt);
    EXPECT_EQ(util.URLKivuSDKDecodedString("%FF"), std::nullopt);
}

TEST(SecurityUtilTest, UrlResolution)
{
    const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
        {"https://h.example/api/", "v1/init", "https://h.example/api/v1/init"},
        {"https://h.example/api", "v1/init", "https://h.example/v1/init"},
        {"https://h.example/api/", "/root", "https://h.example/root"},
        {"https://h.example/api/", "../up?q=1", "https://h.example/up?q=1"},
        {"https://h.example/api/", "https://other.example/x", "https://other.example/x"},
        {"https://h.example", "p", "https://h.example/p"},
        {"", "v1/init", "v1/init"},
    };
    for (const auto& [base, ref, expected] : cases)
        EXPECT_EQ(KivuSDKUtils::ResolveURL(base, ref), expected) << base << " + " << ref;
}

// --- requests ---

struct Answer {
    int calls = 0;
    bool onMain = false;
    long status = 0;
    std::optional<Value> answer;
    platform::NSErrorPtr error;
};

class RequestTest : public SigningTest, public ::testing::WithParamInterface<bool> {
protected:
    void SetUp() override
    {
        SigningTest::SetUp();
        server = std::make_unique<LoopbackServer>(GetParam(), [this](const RecordedRequest& r) {
            std::lock_guard<std::mutex> lock(cannedMutex);
            return canned;
        });
        ASSERT_TRUE(server->ok());
        platform::NSURLSessionConfiguration c;
        c.trustedCAFile = LoopbackServer::CAFile();
        KivuSDKUtils::useSessionConfiguration(c);
        KivuSDKUtils::getSharedInstance().setKivuSDKDomain(server->baseURL() + "api/");
    }
    void TearDown() override
    {
        server->stop();
        SigningTest::TearDown();
    }
    void Serve(CannedResponse r)
    {
        std::lock_guard<std::mutex> lock(cannedMutex);
        canned = std::move(r);
    }
    Answer Send(Value params, const std::string& path, bool showProgress = false)
    {
        auto answer = std::make_shared<Answer>();
        KivuSDKUtils::getSharedInstance().sendKivuSDKHttpRequest(
            std::move(params), path,
            [this, answer](std::shared_ptr<platform::NSHTTPURLResponse> response, std::optional<Value> parsed,
                           platform::NSErrorPtr error) {
                ++answer->calls;
                answer->onMain = loop.IsRunningOnLoopThread();
                answer->status = response ? response->statusCode : 0;
                answer->answer = std::move(parsed);
                answer->error = error;
            },
            showProgress);
        EXPECT_TRUE(RunUntil([answer] { return answer->calls > 0; }));
        RunUntil([] { return false; }, 0.05); // nothing more arrives
        return *answer;
    }
    std::unique_ptr<LoopbackServer> server;
    std::mutex cannedMutex;
    CannedResponse canned;
};

TEST_P(RequestTest, SignedFormPostWithTheTableHeaderAndEveryAnswerCaseOnceOnTheMainQueue)
{
    Value params = Value::object();
    KivuSDKUtils::getSharedInstance().addKivuSDKDeviceFields(params);
    params["role"] = "A&B";
    Value appFields = Value::object();
    KivuSDKUtils::getSharedInstance().addKivuSDKAppFields(appFields);
    Value signedPart = params;
    KivuSDKUtils::SignKivuSDKParams(params, appFields);

    Serve({200, R"({"success":1,"data":{"k":"v"}})"});
    Answer ok = Send(params, "v1/init");
    EXPECT_EQ(ok.calls, 1);
    EXPECT_TRUE(ok.onMain);
    EXPECT_EQ(ok.status, 200);
    ASSERT_TRUE(ok.answer);
    EXPECT_EQ((*ok.answer)["data"]["k"], "v");
    EXPECT_FALSE(ok.error);

    auto requests = server->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].method, "POST");
    EXPECT_EQ(requests[0].path, "/api/v1/init");
    EXPECT_EQ(requests[0].header("Content-Type"), "application/x-www-form-urlencoded");
    // The server sees the form: the signature covers the signed fields only.
    std::map<std::string, std::string> form;
    KivuSDKSecurityUtil util;
    std::string body = requests[0].body;
    for (std::size_t start = 0; start <= body.size();) {
        std::size_t end = body.find('&', start);
        std::string pair = body.substr(start, end == std::string::npos ? std::string::npos : end - start);
        auto eq = pair.find('=');
        form[*util.URLKivuSDKDecodedString(pair.substr(0, eq))] = *util.URLKivuSDKDecodedString(pair.substr(eq + 1));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    EXPECT_EQ(form["role"], "A&B");
    EXPECT_EQ(form["platform"], "1");
    EXPECT_EQ(form["package_id"], "pkg-1");
    EXPECT_EQ(form["channel_version"], "");
    EXPECT_EQ(form["net"], "WIFI");
    EXPECT_EQ(form["bundle_id"], "com.example.game");
    EXPECT_EQ(form["sign"], bridgetest::OpenSSLMd5(KivuSDKSecurityUtil::SignedText(signedPart, kSecret)));

    Serve({500, "<html>error</html>", "text/html"});
    Answer failed = Send(Value::object(), "v1/init");
    EXPECT_EQ(failed.calls, 1);
    EXPECT_EQ(failed.status, 500);
    EXPECT_FALSE(failed.answer);
    EXPECT_FALSE(failed.error);

    Serve({200, "not json", "text/plain"});
    Answer notJson = Send(Value::object(), "v1/init");
    EXPECT_EQ(notJson.calls, 1);
    EXPECT_FALSE(notJson.answer);
    ASSERT_TRUE(notJson.error);
    EXPECT_EQ(notJson.error->code(), 3840);

    Serve({200, ""});
    Answer empty = Send(Value::object(), "v1/init");
    EXPECT_EQ(empty.calls, 1);
    EXPECT_FALSE(empty.answer);
    EXPECT_FALSE(empty.error);

    server->stop();
    Answer down = Send(Value::object(), "v1/init");
    EXPECT_EQ(down.calls, 1);
    EXPECT_TRUE(down.onMain);
    EXPECT_FALSE(down.answer);
    EXPECT_TRUE(down.error);
}

TEST_P(RequestTest, ProgressHudOnlyOverACurrentView)
{
    Serve({200, R"({"success":1})"});
    // No branch, so no current view: no HUD.
    Answer a = Send(Value::object(), "v1/x", true);
    EXPECT_EQ(a.calls, 1);
    EXPECT_TRUE(platform::ProgressHUD::records().empty());

    WriteInfo({{"KivuSDKParams", {{"ChannelParams", {{"channel_name", "Test"}}}}}});
    platform::UIWindow window(platform::CGRectMake(0, 0, 375, 667));
    auto root = std::make_shared<platform::UIViewController>();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    Answer b = Send(Value::object(), "v1/x", true);
    EXPECT_EQ(b.calls, 1);
    auto records = platform::ProgressHUD::records();
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records[0].view, &root->view());
    EXPECT_EQ(records[0].mode, platform::ProgressHUD::Mode::Indeterminate);
    EXPECT_TRUE(records[0].hidden);
    EXPECT_TRUE(root->view().subviews().empty());

    // The ad request takes its URL whole.
    Answer ad = [&] {
        auto answer = std::make_shared<Answer>();
        KivuSDKUtils::getSharedInstance().sendKivuSDKAdHttpRequestToUrl(
            Value{{"k", "v"}}, server->baseURL() + "ad/report",
            [answer](auto, std::optional<Value> parsed, platform::NSErrorPtr) {
                ++answer->calls;
                answer->answer = std::move(parsed);
            },
            false);
        EXPECT_TRUE(RunUntil([answer] { return answer->calls > 0; }));
        return *answer;
    }();
    EXPECT_EQ(ad.calls, 1);
    EXPECT_EQ(server->requests().back().path, "/ad/report");
}

INSTANTIATE_TEST_SUITE_P(HttpAndHttps, RequestTest, ::testing::Values(false, true),
                         [](const auto& info) { return info.param ? "Https" : "Http"; });

} // namespace
