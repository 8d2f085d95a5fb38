// The client's transport settings: TLS verification stays on (a server whose
// certificate the trust anchors do not vouch for is refused and leaves no
// file), the download settings empty Expect: and bypass proxies, and the
// blocking helper sends its body with its length.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/HttpHelpers.h"
#include "Game/Assets/UpdateManager.h"
#include "LoopbackServer.h"

using namespace game;
using namespace assettest;
using testsupport::CannedResponse;
using testsupport::LoopbackServer;

namespace {

DownloadRequestPtr Fetch(const std::string& name)
{
    auto request = std::make_shared<DownloadRequest>();
    request->name = name;
    DownloadQueue::Instance().Enqueue(request, false);
    return request;
}

} // namespace

TEST(Transport, SecureDownloadsVerifyTheServer)
{
    AppFixture app;
    LoopbackServer server(true, [](const testsupport::RecordedRequest&) {
        return CannedResponse{200, "secure bundle", "application/octet-stream"};
    });
    ASSERT_TRUE(server.ok());
    AssetPaths::Init();
    UpdateManager::SetServerUrl(server.baseURL());
    EXPECT_EQ(DownloadTask::timeoutSeconds, 20000);

    HttpDefaults::Update([](HttpDefaults& d) { d.caFile = LoopbackServer::OtherCAFile(); });
    auto refused = Fetch("a.bundle");
    ASSERT_TRUE(PumpUntil([&] { return refused->attempts == 1; }));
    ASSERT_NE(refused->error, nullptr);
    EXPECT_FALSE(std::filesystem::exists(AssetPaths::downloadFolder + "a.bundle"));

    HttpDefaults::Update([](HttpDefaults& d) { d.caFile = LoopbackServer::CAFile(); });
    auto trusted = Fetch("a.bundle");
    ASSERT_TRUE(PumpUntil([&] { return trusted->attempts == 1; }));
    EXPECT_EQ(trusted->error, nullptr);
    EXPECT_EQ(ReadFile(AssetPaths::downloadFolder + "a.bundle"), "secure bundle");
    HttpDefaults::Update([](HttpDefaults& d) { d.caFile.clear(); });
}

TEST(Transport, DownloadSettingsEmptyExpectAndBypassProxies)
{
    AppFixture app;
    LoopbackServer server(false, [](const testsupport::RecordedRequest& r) {
        return CannedResponse{200, "echo:" + r.body, "text/plain"};
    });
    ASSERT_TRUE(server.ok());
    DownloadSettings::Apply();
    ::setenv("http_proxy", "http://127.0.0.1:1", 1);
    ::setenv("HTTP_PROXY", "http://127.0.0.1:1", 1);
    const std::string body(4096, 'p'); // large enough for libcurl to ask for 100-continue
    std::string error;
    const std::string answer = HttpHelper::Request(server.baseURL() + "post", body, HttpHelper::MethodPost, error);
    ::unsetenv("http_proxy");
    ::unsetenv("HTTP_PROXY");
    EXPECT_EQ(error, "");
    EXPECT_EQ(answer, "echo:" + body);
    const auto requests = server.requests();
    ASSERT_EQ(requests.size(), 1u);
    const auto& request = requests[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.header("Expect"), "");
    EXPECT_EQ(request.header("Content-Length"), "4096");
    EXPECT_EQ(request.header("Content-Type"), HttpHelper::kContentType);

    EXPECT_EQ(HttpHelper::Request(server.baseURL() + "post", "", HttpHelper::MethodPost, error), "echo:");
    EXPECT_EQ(server.requests()[1].header("Content-Length"), "0");
}
