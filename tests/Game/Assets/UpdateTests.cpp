// The update flow end to end against a local server: manifest rules, the
// key-15 conversation with its 1 MiB consent threshold, the marker, entering
// the game, resuming a cut-off update, and corrupt downloads that are retried
// and reported instead of becoming bundle files.
#include <gtest/gtest.h>

#include <filesystem>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/UpdateManager.h"

using namespace game;
using namespace assettest;

namespace {

// The start-up screen's side of the key-15 conversation.
class ScreenListener : public ModuleListener {
public:
    std::vector<int32_t> kinds;
    std::vector<std::string> sizes;
    int32_t answerToAsk = 0; // kind sent back when asked (0: none)
    ScreenListener() { ModuleMessenger::Instance()->AddListener(StartupModule::kKey, this); }
    ~ScreenListener() override { ModuleMessenger::Instance()->RemoveListener(StartupModule::kKey, this); }
    int32_t OnModuleMessage(GameModuleBase*, int32_t kind, const std::shared_ptr<void>& data) override
    {
        if (kind == UpdateManager::kStartUpdate || kind == UpdateManager::kStartLater || kind == UpdateManager::kSkipLater)
            return 0; // our own answers
        kinds.push_back(kind);
        if (data)
            sizes.push_back(*std::static_pointer_cast<std::string>(data));
        if (kind == UpdateManager::kAskUpdate && answerToAsk != 0)
            Answer(answerToAsk);
        return 0;
    }
    static void Answer(int32_t kind)
    {
        ModuleMessenger::Instance()->Dispatch(GameModule::Get<StartupModule>(), kind, nullptr);
    }
};

struct UpdateFixture : AppFixture {
    std::unique_ptr<FileServer> server = std::make_unique<FileServer>();
    MessageBox box{"default", {10, 20, 0}};
    ScreenListener screen;
    BundleManifest serverManifest;
    BundleManifest builtinManifest;
    int entered = 0;
    int sceneLoads = 0;

    UpdateFixture()
    {
        UpdateManager::connectToServer = [this] { ++entered; };
        UpdateManager::loadLoginScene = [this] { ++sceneLoads; };
    }
    // A bundle on the server (and optionally built in).
    void Bundle(const std::string& key, const std::string& file, const std::string& body, bool builtin = false,
                Served served = {})
    {
        BundleInfo info{file, {}, static_cast<int64_t>(body.size()), false, Sha256Hex(body)};
        serverManifest.emplace_back(key, info);
        if (builtin)
            builtinManifest.emplace_back(key, info);
        served.body = served.body.empty() ? body : served.body;
        server->Put("/Windows/" + file, served);
    }
    void Publish()
    {
        server->Put("/Windows/Windows.manifest", Nrbf::WriteManifest(serverManifest));
        WriteFile(streaming + "/Windows/Windows.manifest", Nrbf::WriteManifest(builtinManifest));
    }
    UpdateManager& Run()
    {
        UpdateManager& update = UpdateManager::Create();
        UpdateManager::SetServerUrl(server->BaseUrl());
        update.StartCheck();
        return update;
    }
    bool Finished() const { return !screen.kinds.empty() && screen.kinds.back() == UpdateManager::kFinished; }
    bool Settled() const { return Finished() || box.panelActive || (!screen.kinds.empty() && screen.kinds.back() == UpdateManager::kAskUpdate); }
    std::string Local(const std::string& file) const { return AssetPaths::downloadFolder + file; }
};

} // namespace

TEST(UpdateManager, NothingChangedEntersTheGameWithoutDownloads)
{
    UpdateFixture f;
    f.Bundle("ui", "ui.b", "ui data", true);
    f.Publish();
    f.Run();
    ASSERT_TRUE(PumpUntil([&] { return f.Settled(); }));
    EXPECT_EQ(f.screen.kinds, (std::vector<int32_t>{UpdateManager::kCheckBegins, UpdateManager::kFinished}));
    EXPECT_EQ(f.entered, 1);
    EXPECT_EQ(f.server->Requests(), (std::vector<std::string>{"/Windows/Windows.manifest"}));
    EXPECT_FALSE(BundleManager::Instance()->GetBundleInfo("ui")->downloaded);
    EXPECT_TRUE(std::filesystem::exists(f.Local(UpdateManager::kMarkerName)));
}

TEST(UpdateManager, ChangedFilesAreFetchedAndMarkedByTheManifestRules)
{
    UpdateFixture f;
    f.Bundle("ui", "ui.b", "built in", true);
    f.Bundle("maps", "maps.b", "new maps");
    f.Bundle("heroes", "heroes.ondemand", "on demand");
    f.Bundle("have", "have.b", "already here");
    WriteFile(f.persistent + "/Windows/have.b", "already here");
    f.Publish();
    int progressCalls = 0;
    UpdateManager& update = f.Run();
    update.onProgress = [&](int64_t, int64_t total, int32_t source, float) {
        ++progressCalls;
        EXPECT_EQ(source, 1);
        EXPECT_EQ(total, 8);
    };
    ASSERT_TRUE(PumpUntil([&] { return f.Settled(); }));
    ASSERT_TRUE(f.Finished()) << f.box.label;
    EXPECT_EQ(ReadFile(f.Local("maps.b")), "new maps");
    EXPECT_FALSE(std::filesystem::exists(f.Local("heroes.ondemand")));
    EXPECT_EQ(f.server->Count("/Windows/have.b"), 0);
    EXPECT_EQ(progressCalls, 1);
    BundleManager& bundles = *BundleManager::Instance();
    EXPECT_TRUE(bundles.GetBundleInfo("maps")->downloaded);
    EXPECT_TRUE(bundles.GetBundleInfo("heroes")->downloaded);
    EXPECT_FALSE(bundles.GetBundleInfo("ui")->downloaded);
    EXPECT_EQ(f.entered, 1);
    EXPECT_EQ(update.fileCount, 0); // reset at the end
    EXPECT_EQ(AppEnvironment::Current().backgroundLoadingPriority, 2);
}

TEST(UpdateManager, OneMebibyteOrMoreAsksThePlayerFirst)
{
    for (const int64_t size : {int64_t{1} << 20, (int64_t{1} << 20) - 1})
    {
        UpdateFixture f;
        f.Bundle("big", "big.b", std::string(static_cast<size_t>(size), 'z'));
        f.Publish();
        f.Run();
        ASSERT_TRUE(PumpUntil([&] { return f.Settled(); }));
        if (size == int64_t{1} << 20)
        {
            ASSERT_EQ(f.screen.kinds.back(), UpdateManager::kAskUpdate);
            EXPECT_EQ(f.screen.sizes, (std::vector<std::string>{"1.00"}));
            EXPECT_EQ(f.server->Count("/Windows/big.b"), 0);
            ScreenListener::Answer(UpdateManager::kStartUpdate);
            ASSERT_TRUE(PumpUntil([&] { return f.Finished(); }));
        }
        else
            EXPECT_TRUE(f.Finished());
        EXPECT_TRUE(std::filesystem::exists(f.Local("big.b")));
        EXPECT_EQ(f.entered, 1);
    }
}

TEST(UpdateManager, ACutOffUpdateResumesWithOnlyTheMissingFiles)
{
    UpdateFixture f;
    HttpDefaults::Update([](HttpDefaults& d) { d.stallSeconds = 2; });
    f.Bundle("one", "one.b", std::string(3000, '1'));
    f.Bundle("two", "two.b", std::string(3000, '2'), false, Served{"", Mode::Stall});
    f.Publish();
    f.Run();
    ASSERT_TRUE(PumpUntil([&] { return std::filesystem::exists(f.Local("one.b")) && f.server->Count("/Windows/two.b") >= 1; }));
    f.server->Stop(); // the server goes away in the middle of two.b
    ASSERT_TRUE(PumpUntil([&] { return f.Settled(); }, 30));
    EXPECT_FALSE(f.Finished());
    EXPECT_TRUE(f.box.panelActive);
    EXPECT_EQ(f.box.label, UpdateManager::kUpdateFailedText);
    EXPECT_FALSE(std::filesystem::exists(f.Local("two.b")));
    EXPECT_EQ(f.entered, 0);

    // Next run: a fresh client process against the server back up.
    UpdateManager::Destroy();
    BundleManager::Destroy();
    DownloadQueue::Destroy();
    f.box.panelActive = false;
    f.screen.kinds.clear();
    f.server = std::make_unique<FileServer>();
    f.serverManifest.clear();
    f.Bundle("one", "one.b", std::string(3000, '1'));
    f.Bundle("two", "two.b", std::string(3000, '2'));
    f.Publish();
    f.Run();
    ASSERT_TRUE(PumpUntil([&] { return f.Settled(); }));
    ASSERT_TRUE(f.Finished());
    EXPECT_EQ(f.server->Count("/Windows/one.b"), 0);
    EXPECT_EQ(f.server->Count("/Windows/two.b"), 1);
    EXPECT_EQ(ReadFile(f.Local("two.b")), std::string(3000, '2'));
}

TEST(UpdateManager, CorruptDownloadsAreRetriedThenReportedAndNeverBecomeTheFile)
{
    const std::pair<const char*, Served> cases[] = {
        {"wrong size", Served{std::string(100, 'w')}},
        {"error body", Served{"<html>maintenance</html>", Mode::Status, 503}},
        {"truncated", Served{"", Mode::Truncate}},
    };
    for (const auto& [what, served] : cases)
    {
        UpdateFixture f;
        f.Bundle("data", "data.b", std::string(2000, 'd'), false, served);
        f.Publish();
        f.Run();
        ASSERT_TRUE(PumpUntil([&] { return f.Settled(); })) << what;
        EXPECT_FALSE(f.Finished()) << what;
        EXPECT_TRUE(f.box.panelActive) << what;
        EXPECT_EQ(f.box.label, UpdateManager::kUpdateFailedText) << what;
        EXPECT_EQ(f.server->Count("/Windows/data.b"), UpdateManager::kMaxTransfers) << what;
        EXPECT_FALSE(std::filesystem::exists(f.Local("data.b"))) << what;
        EXPECT_EQ(f.entered, 0) << what;

        // Retry once the server is mended: the check runs again and completes.
        f.server->Put("/Windows/data.b", std::string(2000, 'd'));
        f.box.OnConfirm();
        ASSERT_TRUE(PumpUntil([&] { return f.Finished(); })) << what;
        EXPECT_EQ(f.entered, 1);
    }
}

TEST(UpdateManager, ManifestFailuresOfferRetryOrQuit)
{
    UpdateFixture f;
    int quits = 0;
    AppEnvironment::Current().quit = [&] { ++quits; };
    f.Run();
    ASSERT_TRUE(PumpUntil([&] { return f.box.panelActive; }));
    EXPECT_EQ(f.box.label, UpdateManager::kManifestFailedText);
    EXPECT_TRUE(f.box.cancelButtonActive);
    f.box.OnCancel();
    EXPECT_EQ(quits, 1);

    f.server->Put("/Windows/Windows.manifest", "not a manifest");
    UpdateManager::Instance()->StartCheck();
    ASSERT_TRUE(PumpUntil([&] { return f.box.panelActive; }));
    EXPECT_TRUE(f.Logged("unreadable"));

    f.Bundle("ui", "ui.b", "x", true);
    f.Publish();
    f.box.OnConfirm();
    ASSERT_TRUE(PumpUntil([&] { return f.Finished(); }));
}

TEST(UpdateManager, DownloadBundlesForAMap)
{
    UpdateFixture f;
    f.Bundle("map1", "map1.b", "m1");
    f.Bundle("map2", "map2.b", "m2", false, Served{"x", Mode::Status, 500});
    f.Publish();
    UpdateManager& update = f.Run();
    ASSERT_TRUE(PumpUntil([&] { return f.Settled(); }));
    ASSERT_TRUE(f.box.panelActive); // map2 failed in the update phase
    f.box.panelActive = false;

    // Everything already present: completion at once, priority untouched.
    AppEnvironment::Current().backgroundLoadingPriority = 3;
    std::optional<bool> result;
    update.DownloadBundles({"MAP1"}, nullptr, [&](bool ok) { result = ok; });
    ASSERT_TRUE(result.has_value());
    EXPECT_TRUE(*result);
    EXPECT_EQ(AppEnvironment::Current().backgroundLoadingPriority, 3);

    const int before = f.server->Count("/Windows/map2.b");
    result.reset();
    int progress = 0;
    update.DownloadBundles({"map2", "unknown"}, [&](int64_t, int64_t, int32_t source, float) { progress += source; },
                           [&](bool ok) { result = ok; });
    ASSERT_TRUE(PumpUntil([&] { return result.has_value(); }));
    EXPECT_FALSE(*result); // failures are reported as failures
    EXPECT_EQ(f.server->Count("/Windows/map2.b") - before, 4);
    EXPECT_EQ(progress, 2);
    EXPECT_EQ(AppEnvironment::Current().backgroundLoadingPriority, 2);
}

TEST(UpdateManager, NoDownloadStartUsesTheBuiltinManifest)
{
    {
        UpdateFixture f;
        ResourceManager::noDownload = true;
        f.Bundle("ui", "ui.b", "x", true);
        f.Publish();
        UpdateManager::Create();
        ASSERT_TRUE(PumpUntil([&] { return f.Finished(); }));
        EXPECT_EQ(f.sceneLoads, 1);
        EXPECT_EQ(f.entered, 0);
        EXPECT_NE(BundleManager::Instance()->GetBundleInfo("ui"), nullptr);
        EXPECT_TRUE(f.server->Requests().empty());
    }
    {
        UpdateFixture f;
        ResourceManager::noDownload = true;
        int quits = 0;
        AppEnvironment::Current().quit = [&] { ++quits; };
        UpdateManager::Create();
        ASSERT_TRUE(PumpUntil([&] { return f.box.panelActive; }));
        EXPECT_FALSE(f.box.cancelButtonActive);
        EXPECT_EQ(f.box.label.rfind(UpdateManager::kBuiltinFailedText, 0), 0u);
        f.box.OnConfirm();
        EXPECT_EQ(quits, 1);
    }
}

TEST(UpdateManager, ShouldDownloadRules)
{
    AppFixture app;
    UpdateManager& update = UpdateManager::Create();
    EXPECT_TRUE(update.ShouldDownload("ondemand_x", std::vector<std::string>{}));
    SdkSettings::Instance()->resourceMode = SdkSettings::kOnDemandResourceMode;
    const std::vector<std::string> prefixes = {"ondemand_hero", "ONDEMAND_MAP"};
    EXPECT_FALSE(update.ShouldDownload("optional_x", std::nullopt));
    EXPECT_TRUE(update.ShouldDownload("ui", std::vector<std::string>{}));
    EXPECT_TRUE(update.ShouldDownload("ondemand_x", std::nullopt));
    EXPECT_FALSE(update.ShouldDownload("ondemand_x", std::vector<std::string>{}));
    EXPECT_TRUE(update.ShouldDownload("OnDemand_Hero_1", prefixes));
    EXPECT_TRUE(update.ShouldDownload("ondemand_map_2", prefixes));
    EXPECT_FALSE(update.ShouldDownload("ondemand_pet", prefixes));
    EXPECT_EQ(UpdateManager::SizeText(3 << 19), "1.50");
}
