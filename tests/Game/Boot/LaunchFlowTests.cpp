// The launch flow against a local launch service and version file.
#include "BootTestSupport.h"
#include "LocalServer.h"

#include <chrono>
#include <deque>

#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/UpdateManager.h"
#include "Game/Boot/LaunchFlow.h"
#include "Game/Core/GenericUtil.h"

#include <fstream>

namespace {

using namespace game;

class Launch : public boottest::BootFixture {
protected:
    void SetUp() override
    {
        BootFixture::SetUp();
        SdkSettings::Instance()->ResetToDefaults();
        SdkSettings::Instance()->launchServiceUrl = web.Url("/launch");
        AssetPaths::serverUrl.clear();
        AssetPaths::platformFolder = "Windows";
        ResourceManager::noDownload = false;
        ResourceManager::noLaunchFlow = false;
        web.server.Get("/launch", [this](const httplib::Request& r, httplib::Response& s) {
            web.Record(r);
            while (hold.load())
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            std::string answer;
            {
                std::lock_guard<std::mutex> lock(web.mutex);
                if (!answers.empty())
                {
                    answer = answers.front();
                    answers.pop_front();
                }
            }
            s.set_content(answer, "application/json");
        });
        web.server.Get("/res/Windows/version.txt", [this](const httplib::Request& r, httplib::Response& s) {
            web.Record(r);
            s.status = 500; // the probe goes on whatever it brings
        });
    }
    void TearDown() override
    {
        hold = false;
        BootFixture::TearDown();
    }
    void Answer(const std::string& text)
    {
        std::lock_guard<std::mutex> lock(web.mutex);
        answers.push_back(text);
    }
    bool NextSceneLoaded() const { return !SceneLoader::Instance().loaded.empty(); }

    boottest::LocalServer web;
    std::deque<std::string> answers;
    std::atomic<bool> hold{false};
};

TEST_F(Launch, EmptyAnswersAreAskedFourTimesThenRetryReachesTheNextScene)
{
    LaunchFlow flow;
    for (int i = 0; i < 4; ++i)
        Answer("");
    flow.Start();
    ASSERT_TRUE(FramesUntil([&] { return Box()->panelActive; }));
    EXPECT_EQ(flow.launchAttempts, 4);
    EXPECT_EQ(web.count.load(), 4);
    EXPECT_EQ(Box()->label, LaunchFlow::kRetryText);
    EXPECT_TRUE(Logged(LaunchFlow::kEmptyAnswersLog));
    EXPECT_FALSE(NextSceneLoaded());

    Answer(R"({"serverUrl": ")" + web.Url("/res") + R"("})");
    Box()->OnConfirm();
    ASSERT_TRUE(FramesUntil([&] { return NextSceneLoaded(); }));
    EXPECT_EQ(flow.launchAttempts, 1);
    EXPECT_EQ(AssetPaths::serverUrl, web.Url("/res") + "/");
    EXPECT_EQ(SceneLoader::Instance().loaded, (std::vector<std::string>{NextSceneController::kSceneName}));
    EXPECT_EQ(web.Requests().back().rfind("/res/Windows/version.txt", 0), 0u);
    EXPECT_EQ(quits, 0);
}

TEST_F(Launch, AnUnansweredRequestOffersRetryOrQuitAfterFifteenSeconds)
{
    hold = true;
    LaunchFlow flow;
    flow.Start();
    // Waiting for the request to reach the server takes no game time, so the
    // time-out below is counted from the start however slow the machine is.
    for (int i = 0; i < 3000 && web.count.load() != 1; ++i)
    {
        Frame(0.0);
        usleep(1000);
    }
    ASSERT_EQ(web.count.load(), 1);
    // Game time: 14.9 s brings nothing, past 15 s the box.
    for (int i = 0; i < 149; ++i)
        Frame(0.1);
    EXPECT_FALSE(Box()->panelActive);
    Frame(0.2);
    Frame(0.0);
    ASSERT_TRUE(Box()->panelActive);
    Box()->OnCancel();
    EXPECT_EQ(quits, 1);
    // The late answer is still handled.
    Answer(R"({"serverUrl": ")" + web.Url("/res") + R"("})");
    hold = false;
    ASSERT_TRUE(FramesUntil([&] { return NextSceneLoaded(); }));
}

TEST_F(Launch, AStoreAnswerOpensOnlyWebAddressesAndStops)
{
    struct Case {
        const char* url;
        bool opens;
    };
    for (const Case& c : {Case{"https://store.example/app", true}, Case{"javascript:alert(1)", false},
                          Case{"file:///etc/passwd", false}})
    {
        opened.clear();
        SceneLoader::Instance().loaded.clear();
        LaunchFlow flow;
        Answer(std::string(R"({"storeUrl": ")") + c.url + R"(", "serverUrl": "http://127.0.0.1:1/x"})");
        flow.Start();
        ASSERT_TRUE(FramesUntil([&] { return !flow.requestInFlight; }));
        for (int i = 0; i < 20; ++i)
            Frame(1.0);
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u) << c.url;
        EXPECT_TRUE(AssetPaths::serverUrl.empty()) << c.url;
        EXPECT_FALSE(NextSceneLoaded()) << c.url;
        EXPECT_FALSE(Box()->panelActive) << "the timeout routine was stopped";
    }
}

TEST_F(Launch, StartUpSwitchesLeaveItIdle)
{
    for (bool* flag : {&ResourceManager::noDownload, &ResourceManager::noLaunchFlow})
    {
        *flag = true;
        LaunchFlow flow;
        flow.Start();
        for (int i = 0; i < 30; ++i)
            Frame();
        EXPECT_EQ(web.count.load(), 0);
        EXPECT_FALSE(NextSceneLoaded());
        *flag = false;
    }
    // The built-in address skips the launch service.
    LaunchFlow flow;
    flow.useBuiltinServerUrl = true;
    flow.builtinServerUrl = web.Url("/res/");
    flow.Start();
    ASSERT_TRUE(FramesUntil([&] { return NextSceneLoaded(); }));
    EXPECT_EQ(web.Requests().size(), 1u);
}

struct StartupKinds : ModuleListener {
    std::vector<std::pair<int32_t, std::string>> seen;
    int32_t OnModuleMessage(GameModuleBase*, int32_t kind, const std::shared_ptr<void>& data) override
    {
        seen.emplace_back(kind, data ? *std::static_pointer_cast<std::string>(data) : std::string());
        return 0;
    }
};

TEST_F(Launch, FileDownloadRetriesThenSavesOrAsksToQuit)
{
    std::atomic<int> served{0};
    web.server.Get("/files/data.bin", [&](const httplib::Request&, httplib::Response& s) {
        if (served++ < 2)
        {
            s.status = 500;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        s.set_content("payload", "application/octet-stream");
    });
    StartupKinds kinds;
    ModuleMessenger::Instance()->AddListener(StartupModule::kKey, &kinds);
    LaunchFlow flow;
    const std::string folder = (root / "saved").string() + "/";
    flow.DownloadFile(web.Url("/files/"), folder, "data.bin");
    ASSERT_TRUE(FramesUntil([&] { return !kinds.seen.empty() && kinds.seen.back().first == 9; }));
    EXPECT_EQ(flow.downloadAttempts, 2);
    EXPECT_FALSE(flow.currentDownload);
    std::ifstream saved(folder + "data.bin");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(saved), {}), "payload");
    bool progressSeen = false;
    for (const auto& [kind, text] : kinds.seen)
        if (kind == 5)
            progressSeen = progressSeen || text.rfind(LaunchFlow::kProgressPrefix, 0) == 0;
    EXPECT_TRUE(progressSeen);

    // Attempts are never reset: the next failure asks at once after one more try.
    flow.DownloadFile(web.Url("/files/"), folder, "missing.bin");
    ASSERT_TRUE(FramesUntil([&] { return Box()->panelActive; }));
    EXPECT_EQ(flow.downloadAttempts, 4);
    EXPECT_EQ(Box()->label.rfind(LaunchFlow::kDownloadFailedText, 0), 0u);
    Box()->OnConfirm();
    EXPECT_EQ(quits, 1);

    flow.DownloadFile(web.Url("/files/"), folder, "../escape.bin");
    EXPECT_FALSE(flow.currentDownload);
    EXPECT_TRUE(Logged("leaves its folder"));
    ModuleMessenger::Instance()->RemoveListener(StartupModule::kKey, &kinds);
}

} // namespace
