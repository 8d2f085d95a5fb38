// The download queue and its tasks against a local server: joined requests,
// the per-frame start bound, background requests held behind foreground
// ones, pre-download retries, time-outs by scheme, and bodies that become
// files only when complete and correct.
#include <gtest/gtest.h>

#include <filesystem>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/HttpEngine.h"
#include "Game/Assets/UpdateManager.h"

using namespace game;
using namespace assettest;

namespace {

struct QueueFixture : AppFixture {
    FileServer server;
    QueueFixture()
    {
        AssetPaths::Init();
        UpdateManager::SetServerUrl(server.BaseUrl());
    }
    std::string Remote(const std::string& name) const { return "/" + AssetPaths::platformFolder + "/" + name; }
    std::string Local(const std::string& name) const { return AssetPaths::downloadFolder + name; }

    DownloadRequestPtr Request(const std::string& name, std::vector<std::string>* order = nullptr,
                               const std::string& tag = "")
    {
        auto request = std::make_shared<DownloadRequest>();
        request->name = name;
        request->onFinished = [order, tag](const DownloadErrorPtr&, uint64_t) {
            if (order)
                order->push_back(tag);
        };
        return request;
    }
};

} // namespace

TEST(DownloadQueue, JoinedRequestsShareOneTransferAndTheLaterJoinerHearsFirst)
{
    QueueFixture f;
    const std::string body(5000, 'x');
    f.server.Put(f.Remote("a.bundle"), body);
    std::vector<std::string> order;
    auto first = f.Request("a.bundle", &order, "first");
    auto second = f.Request("a.bundle", &order, "second");
    DownloadQueue& queue = DownloadQueue::Instance();
    queue.Enqueue(first, false);
    queue.Enqueue(second, false);
    EXPECT_TRUE(queue.IsQueued("a.bundle"));
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    EXPECT_FALSE(queue.IsQueued("a.bundle"));
    EXPECT_EQ(f.server.Count(f.Remote("a.bundle")), 1);
    EXPECT_EQ(ReadFile(f.Local("a.bundle")), body);
    for (const auto& r : {first, second})
    {
        EXPECT_EQ(r->error, nullptr);
        EXPECT_EQ(r->downloadedBytes, body.size());
        EXPECT_EQ(r->attempts, 1);
    }
}

TEST(DownloadQueue, StartsAtMostOneForegroundTransferPerFrameAndHoldsBackgroundOnes)
{
    QueueFixture f;
    DownloadQueue& queue = DownloadQueue::Instance();
    int finished = 0;
    for (int i = 0; i < 3; ++i)
    {
        f.server.Put(f.Remote("f" + std::to_string(i)), "data");
        auto r = f.Request("f" + std::to_string(i));
        r->onFinished = [&](const DownloadErrorPtr&, uint64_t) { ++finished; };
        queue.Enqueue(r, false);
    }
    f.server.Put(f.Remote("b0"), "data");
    bool backgroundDone = false;
    auto background = f.Request("b0");
    background->onFinished = [&](const DownloadErrorPtr&, uint64_t) { backgroundDone = true; };
    queue.Enqueue(background, true);

    CoroutineHost::Instance().Tick();
    EXPECT_EQ(queue.foregroundQueue.size(), 2u);
    EXPECT_TRUE(DownloadQueue::foregroundBusy);
    EXPECT_EQ(queue.backgroundQueue.size(), 1u); // held: a foreground transfer has started
    CoroutineHost::Instance().Tick();
    EXPECT_EQ(queue.foregroundQueue.size(), 1u);
    EXPECT_EQ(queue.backgroundQueue.size(), 1u);
    // The background request starts only once the foreground queue has
    // drained and a finished foreground transfer has cleared the busy flag
    // (foreground transfers may still be running then).
    ASSERT_TRUE(PumpUntil([&] {
        if (!queue.backgroundQueue.empty())
            return false;
        EXPECT_TRUE(queue.foregroundQueue.empty());
        EXPECT_GE(finished, 1);
        return true;
    }));
    ASSERT_TRUE(PumpUntil([&] { return backgroundDone && finished == 3; }));
    EXPECT_FALSE(DownloadQueue::foregroundBusy);
}

TEST(DownloadQueue, PreDownloadSkipsPresentFilesAndGivesUpAfterFiveAttempts)
{
    QueueFixture f;
    DownloadQueue& queue = DownloadQueue::Instance();
    WriteFile(f.Local("have.bundle"), "x");
    EXPECT_TRUE(queue.PreDownload("have.bundle"));
    EXPECT_TRUE(queue.preDownloadQueue.empty());

    f.server.Put(f.Remote("broken.bundle"), Served{"oops", Mode::Status, 503});
    EXPECT_FALSE(queue.PreDownload("broken.bundle"));
    ASSERT_TRUE(PumpUntil([&] { return f.server.Count(f.Remote("broken.bundle")) == 5 && !queue.IsQueued("broken.bundle") && queue.preDownloadQueue.empty(); }));
    PumpFrames(30);
    EXPECT_EQ(f.server.Count(f.Remote("broken.bundle")), 5);
    EXPECT_FALSE(std::filesystem::exists(f.Local("broken.bundle")));

    f.server.Put(f.Remote("late.bundle"), Served{"fine", Mode::Normal, 200, 2});
    EXPECT_FALSE(queue.PreDownload("late.bundle"));
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(f.Local("late.bundle")); }));
    EXPECT_EQ(f.server.Count(f.Remote("late.bundle")), 3);
}

TEST(DownloadTask, TimeOutFollowsTheServerScheme)
{
    AppFixture app;
    const std::pair<const char*, int> cases[] = {
        {"https://cdn.example/", 20000}, {"HTTPS://cdn.example/", 20000}, {"http://cdn.example/", 10000}};
    EXPECT_EQ(DownloadTask::timeoutSeconds, 5000);
    for (const auto& [url, seconds] : cases)
    {
        UpdateManager::SetServerUrl(url);
        EXPECT_EQ(DownloadTask::timeoutSeconds, seconds) << url;
        EXPECT_EQ(AssetPaths::serverUrl, url);
    }
}

TEST(DownloadTask, BadBodiesNeverBecomeTheFileAndAreReportedAsFailures)
{
    QueueFixture f;
    HttpDefaults::Update([](HttpDefaults& d) { d.stallSeconds = 1; });
    const std::string body(40000, 'b');
    struct Case {
        const char* name;
        Served served;
        int64_t expectedSize;
        std::string sha;
        bool notFound;
    };
    const Case cases[] = {
        {"missing.bundle", Served{}, -1, "", true},                   // not on the server
        {"error.bundle", Served{"<html>busy</html>", Mode::Status, 500}, -1, "", false},
        {"cut.bundle", Served{body, Mode::Truncate}, -1, "", false},  // connection closed early
        {"stall.bundle", Served{body, Mode::Stall}, -1, "", false},   // stops sending
        {"short.bundle", Served{body}, 50000, "", false},             // not the size the manifest says
        {"forged.bundle", Served{body}, 40000, Sha256Hex("other"), false},
        {"local.bundle", Served{"file:///etc/hostname", Mode::Redirect}, -1, "", false}, // never another scheme
    };
    std::map<std::string, DownloadRequestPtr> requests;
    for (const Case& c : cases)
    {
        if (std::string(c.name) != "missing.bundle")
            f.server.Put(f.Remote(c.name), c.served);
        auto r = f.Request(c.name);
        r->expectedSize = c.expectedSize;
        r->sha256 = c.sha;
        requests[c.name] = r;
        DownloadQueue::Instance().Enqueue(r, false);
    }
    ASSERT_TRUE(PumpUntil([&] { return DownloadQueue::Instance().requestsByName.empty(); }, 20));
    for (const Case& c : cases)
    {
        const DownloadRequestPtr& r = requests[c.name];
        ASSERT_NE(r->error, nullptr) << c.name;
        EXPECT_EQ(r->error->notFound, c.notFound) << c.name;
        EXPECT_EQ(r->attempts, 1) << c.name;
        EXPECT_EQ(r->downloadedBytes, 0u) << c.name;
        EXPECT_FALSE(std::filesystem::exists(f.Local(c.name))) << c.name;
        EXPECT_FALSE(std::filesystem::exists(f.Local(c.name) + ".part")) << c.name;
    }
    EXPECT_GE(f.Errors(), 7);
    EXPECT_TRUE(DownloadQueue::Instance().foregroundWorkers[0]->isIdle);
}

TEST(DownloadTask, CorrectBodiesBecomeTheFileWhateverTheirPace)
{
    QueueFixture f;
    const std::string body(30000, 'q');
    f.server.Put(f.Remote("drip.bundle"), Served{body, Mode::Drip});
    f.server.Put(f.Remote("chunked.bundle"), Served{body, Mode::Chunked});
    f.server.Put(f.Remote("dir/checked.bundle"), body);
    f.server.Put(f.Remote("moved.bundle"), Served{f.Remote("dir/checked.bundle"), Mode::Redirect});
    auto moved = f.Request("moved.bundle");
    DownloadQueue::Instance().Enqueue(moved, false);
    auto drip = f.Request("drip.bundle");
    auto chunked = f.Request("chunked.bundle");
    auto checked = f.Request("dir/checked.bundle");
    checked->expectedSize = static_cast<int64_t>(body.size());
    checked->sha256 = Sha256Hex(body);
    for (const auto& r : {drip, chunked, checked})
        DownloadQueue::Instance().Enqueue(r, false);
    ASSERT_TRUE(PumpUntil([&] { return DownloadQueue::Instance().requestsByName.empty(); }));
    for (const auto& r : {drip, chunked, checked, moved})
    {
        EXPECT_EQ(r->error, nullptr) << r->name << ": " << (r->error ? r->error->message : "");
        EXPECT_EQ(r->downloadedBytes, body.size());
        EXPECT_EQ(ReadFile(f.Local(r->name)), body);
    }
}

TEST(DownloadQueue, NamesThatLeaveTheDownloadFolderAreRefused)
{
    QueueFixture f;
    auto r = f.Request("../escape.bundle");
    bool done = false;
    r->onFinished = [&](const DownloadErrorPtr& error, uint64_t) { done = error != nullptr; };
    DownloadQueue::Instance().Enqueue(r, false);
    ASSERT_TRUE(PumpUntil([&] { return done; }));
    EXPECT_TRUE(f.server.Requests().empty());
    EXPECT_FALSE(std::filesystem::exists(f.persistent + "/escape.bundle"));
}
