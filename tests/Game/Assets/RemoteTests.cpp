// The remote file store, the HTTP helper, the file downloader and the web
// loader against a local server.
#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/HttpHelpers.h"
#include "Game/Assets/Nrbf.h"
#include "Game/Assets/RemoteFileStore.h"
#include "Game/Script/ScriptArchive.h"

using namespace game;
using namespace assettest;

namespace {

struct StoreFixture : AppFixture {
    FileServer server;
    RemoteFileStore& store = *RemoteFileStore::Instance();
    StoreFixture() { store.Reset(); }
    ~StoreFixture() { store.Reset(); }
    bool Init()
    {
        bool done = false;
        store.Init(server.BaseUrl(), [&] { done = true; });
        return PumpUntil([&] { return done; });
    }
    std::vector<uint8_t> Bytes(const std::string& text) { return {text.begin(), text.end()}; }
};

} // namespace

TEST(RemoteFileStore, ServesDownloadedAndLocalCopiesBeforeLoadFileReturns)
{
    StoreFixture f;
    f.server.Put("/windows/remote/index.bytes",
                 Nrbf::WriteStringMap({{"item.csv", "item_v2.csv"}, {"npc.csv", "npc_v1.csv"},
                                       {"chunk.csv", "chunk_v1.csv"}, {"gone.csv", "gone_v1.csv"}}));
    f.server.Put("/windows/remote/item_v2.csv", "\xEF\xBB\xBFid,name\n");
    f.server.Put("/windows/remote/chunk.csv", "x");
    f.server.Put("/windows/remote/chunk_v1.csv", Served{std::string(50000, 'c'), Mode::Chunked});
    WriteFile(f.persistent + "/remote/npc_v1.csv", "\xEF\xBB\xBFlocal");
    ASSERT_TRUE(f.Init());
    EXPECT_EQ(f.store.index.size(), 4u);

    std::shared_ptr<const std::vector<uint8_t>> got;
    bool answered = false;
    f.store.LoadFile("item.csv", [&](const auto& bytes) { answered = true; got = bytes; });
    ASSERT_TRUE(answered); // before LoadFile returned
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, f.Bytes("id,name\n")); // the byte-order mark is stripped from downloads
    EXPECT_EQ(ReadFile(f.persistent + "/remote/item_v2.csv"), "id,name\n");

    f.store.LoadFile("npc.csv", [&](const auto& bytes) { got = bytes; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(*got, f.Bytes("\xEF\xBB\xBFlocal")); // local copies are served unchanged
    f.store.LoadFile("chunk.csv", [&](const auto& bytes) { got = bytes; });
    ASSERT_NE(got, nullptr);
    EXPECT_EQ(got->size(), 50000u);

    f.store.LoadFile("gone.csv", [&](const auto& bytes) { got = bytes; }); // not on the server
    EXPECT_EQ(got, nullptr);
    EXPECT_FALSE(std::filesystem::exists(f.persistent + "/remote/gone_v1.csv"));
    got = std::make_shared<std::vector<uint8_t>>();
    f.store.LoadFile("unknown.csv", [&](const auto& bytes) { got = bytes; });
    EXPECT_EQ(got, nullptr);

    AssetEntryPtr entry;
    f.store.LoadTextAsset("item.csv", [&](const AssetEntryPtr& e, const std::any&) { entry = e; }, {});
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->asset->bytes, "id,name\n");
    EXPECT_EQ(f.server.Count("/windows/remote/item_v2.csv"), 1); // the second time from disk
}

TEST(RemoteFileStore, BadOrMissingIndexesStillComplete)
{
    StoreFixture f;
    bool done = false;
    f.store.Init("", [&] { done = true; });
    EXPECT_TRUE(done);
    std::shared_ptr<const std::vector<uint8_t>> got = std::make_shared<std::vector<uint8_t>>();
    f.store.LoadFile("a", [&](const auto& bytes) { got = bytes; });
    EXPECT_EQ(got, nullptr);

    ASSERT_TRUE(f.Init()); // 404
    EXPECT_TRUE(f.store.index.empty());
    f.server.Put("/windows/remote/index.bytes", "garbage");
    ASSERT_TRUE(f.Init());
    EXPECT_TRUE(f.store.index.empty());
    f.server.Put("/windows/remote/index.bytes", Nrbf::WriteStringMap({{"a", "../../escape"}, {"b", "b_v1"}}));
    ASSERT_TRUE(f.Init());
    EXPECT_EQ(f.store.index.count("a"), 0u); // a version name that leaves the folder
    EXPECT_EQ(f.store.index.count("b"), 1u);
    AppEnvironment::Current().platform = 8;
    EXPECT_EQ(RemoteFileStore::PlatformFolder(), "ios");
    AppEnvironment::Current().platform = 7;
    EXPECT_EQ(RemoteFileStore::PlatformFolder(), "windows");
    EXPECT_TRUE(f.Logged("no file folder"));
}

TEST(HttpHelper, BlockingRequestsAndAsynchronousSends)
{
    AppFixture app;
    FileServer server;
    server.Put("/list", "\xEF\xBB\xBF[1,2]");
    server.Put("/secret", Served{"denied", Mode::Status, 403});
    std::string error = "stale";
    EXPECT_EQ(HttpHelper::Request(server.BaseUrl() + "list", "", HttpHelper::MethodGet, error), "\xEF\xBB\xBF[1,2]");
    EXPECT_EQ(error, "");
    EXPECT_EQ(HttpHelper::Request(server.BaseUrl() + "secret", "{}", HttpHelper::MethodGet, error), "");
    EXPECT_FALSE(error.empty());
    EXPECT_EQ(HttpHelper::Request("not a url", "", HttpHelper::MethodPost, error), "");
    EXPECT_FALSE(error.empty());

    std::mutex mutex;
    std::vector<std::string> texts;
    HttpHelper helper([&](const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        texts.push_back(text);
    });
    helper.Send(server.BaseUrl() + "list?token=SECRET", HttpHelper::MethodGet);
    helper.Send(server.BaseUrl() + "secret", HttpHelper::MethodGet);
    helper.Send("nonsense", HttpHelper::MethodGet);
    ASSERT_TRUE(PumpUntil([&] {
        std::lock_guard<std::mutex> lock(mutex);
        return !texts.empty() && server.Count("/secret") == 2;
    }));
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    std::lock_guard<std::mutex> lock(mutex);
    EXPECT_EQ(texts, (std::vector<std::string>{"[1,2]"})); // the failure never calls back
    EXPECT_FALSE(app.Logged("SECRET"));
    EXPECT_FALSE(app.Logged("[1,2]"));
    EXPECT_TRUE(app.Logged("nonsense | GET"));
}

TEST(FileDownloader, CompletesOnceAndASecondDownloadCancelsTheFirst)
{
    AppFixture app;
    FileServer server;
    server.Put("/big", Served{std::string(40000, 'g'), Mode::Drip});
    server.Put("/small", "small");
    FileDownloader downloader;
    EXPECT_TRUE(downloader.IsIdle());
    downloader.Cancel();
    std::vector<std::string> outcomes;
    int64_t lastReceived = 0;
    downloader.Download(server.BaseUrl() + "big", app.persistent + "/dl/big", [&](const std::string* e) {
        outcomes.push_back(e ? "big failed" : "big");
    }, [&](int64_t received, int64_t) { lastReceived = received; });
    EXPECT_FALSE(downloader.IsIdle());
    downloader.Download(server.BaseUrl() + "small", app.persistent + "/dl/small",
                        [&](const std::string* e) { outcomes.push_back(e ? "small failed" : "small"); },
                        [&](int64_t received, int64_t) { lastReceived = received; });
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    PumpFrames(50);
    EXPECT_EQ(outcomes, (std::vector<std::string>{"small"}));
    EXPECT_TRUE(downloader.IsIdle());
    EXPECT_EQ(ReadFile(app.persistent + "/dl/small"), "small");
    EXPECT_EQ(lastReceived, 5);
    EXPECT_FALSE(std::filesystem::exists(app.persistent + "/dl/big"));

    outcomes.clear();
    downloader.Download(server.BaseUrl() + "missing", app.persistent + "/dl/missing",
                        [&](const std::string* e) { outcomes.push_back(e ? "failed" : "ok"); }, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes, (std::vector<std::string>{"failed"}));
    EXPECT_FALSE(std::filesystem::exists(app.persistent + "/dl/missing"));

    FileWriter::WriteAll(app.persistent + "/no/such/folder/file", "x"); // logs, never raises
    EXPECT_TRUE(app.Logged("FileWriter"));
}

TEST(WebLoader, AnswersByItsTable)
{
    AppFixture app;
    FileServer server;
    ScriptArchive archive;
    archive.Add("hello", "world");
    server.Put("/text", "hi");
    server.Put("/bundle", archive.Serialize());
    server.Put("/image", "png bytes");
    server.Put("/broken", Served{"no", Mode::Status, 500});
    WebLoader& web = *WebLoader::Instance();
    std::vector<std::string> events;
    web.GetText(server.BaseUrl() + "text", [&](const std::string& t) { events.push_back("text " + t); });
    web.GetText(server.BaseUrl() + "broken", [&](const std::string&) { events.push_back("broken text"); });
    web.DownloadFile("http://127.0.0.1:1/none", app.persistent + "/x", [&] { events.push_back("file"); });
    web.GetTexture(server.BaseUrl() + "missing", [&](const EngineAssetPtr& t) { events.push_back(t ? "texture" : "no texture"); });
    web.GetTexture(server.BaseUrl() + "image", [&](const EngineAssetPtr& t) { events.push_back(t ? "texture " + t->bytes : "none"); });
    web.GetAssetBundle(server.BaseUrl() + "bundle", [&](const EngineBundlePtr& b) {
        events.push_back(b && b->LoadAsset("hello") ? "bundle" : "no bundle");
    });
    web.GetAudioClip(server.BaseUrl() + "broken", 13, [&](const EngineAssetPtr&) { events.push_back("clip"); });
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 5; }));
    PumpFrames(20);
    std::sort(events.begin(), events.end());
    EXPECT_EQ(events, (std::vector<std::string>{"bundle", "file", "no texture", "text hi", "texture png bytes"}));
}
