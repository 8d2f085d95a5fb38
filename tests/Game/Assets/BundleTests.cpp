// The bundle and resource managers over bundle files written by the archive
// writer: dependencies, reference counts, sync and async loads, on-demand
// downloads, failures, joined asset requests and the cache's flags.
#include <gtest/gtest.h>

#include <filesystem>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/DownloadQueue.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Assets/UpdateManager.h"
#include "Game/Script/ScriptArchive.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"

using namespace game;
using namespace assettest;

namespace {

std::string Archive(std::map<std::string, std::string> entries)
{
    ScriptArchive archive;
    for (auto& [name, data] : entries)
        archive.Add(name, data);
    return archive.Serialize();
}

struct BundleFixture : AppFixture {
    std::shared_ptr<ArchiveBundleBackend> backend = std::make_shared<ArchiveBundleBackend>();
    BundleManager* bundles = nullptr;
    std::map<std::string, BundleInfoPtr> table;

    BundleFixture()
    {
        BundleBackend::Install(backend);
        AssetPaths::Init();
        bundles = &BundleManager::Create();
    }
    // A built-in bundle file and its record.
    void Builtin(const std::string& key, const std::string& file, std::vector<std::string> deps,
                 std::map<std::string, std::string> entries = {{"asset", "data"}})
    {
        WriteFile(AssetPaths::builtinFolder + file, Archive(entries));
        Record(key, file, std::move(deps));
    }
    void Record(const std::string& key, const std::string& file, std::vector<std::string> deps, int64_t size = 0)
    {
        auto info = std::make_shared<BundleInfo>();
        info->name = file;
        info->dependencies = std::move(deps);
        info->size = size;
        table[key] = info;
        bundles->SetBundleInfos(table);
    }
};

} // namespace

TEST(BundleManager, AsyncRequestsForOneBundleShareOneLoadAndHearInReverseOrder)
{
    BundleFixture f;
    f.Builtin("shared", "shared.b", {});
    f.Builtin("ui", "ui.b", {"shared.b"});
    std::vector<std::string> order;
    LoadedBundlePtr seen[2];
    f.bundles->LoadBundle("ui", [&](const LoadedBundlePtr& b) { order.push_back("first"); seen[0] = b; }, 1);
    f.bundles->LoadBundle("ui", [&](const LoadedBundlePtr& b) { order.push_back("second"); seen[1] = b; }, 1);
    EXPECT_TRUE(order.empty());
    ASSERT_TRUE(PumpUntil([&] { return order.size() == 2; }));
    EXPECT_EQ(order, (std::vector<std::string>{"second", "first"}));
    ASSERT_NE(seen[0], nullptr);
    EXPECT_EQ(seen[0], seen[1]);
    EXPECT_EQ(seen[0]->refCount, 1);
    EXPECT_EQ(f.backend->FileReads(), 2); // ui.b and shared.b once each
    EXPECT_EQ(f.bundles->GetLoadedBundle("shared.b")->refCount, 1);

    // Loaded and ready: answered at once, both files gain a reference.
    LoadedBundlePtr again;
    f.bundles->LoadBundle("ui", [&](const LoadedBundlePtr& b) { again = b; }, 1);
    ASSERT_EQ(again, seen[0]);
    EXPECT_EQ(again->refCount, 2);
    EXPECT_EQ(f.bundles->GetLoadedBundle("shared.b")->refCount, 1); // ready path: the main file only

    f.bundles->UnloadBundle("ui", false);
    EXPECT_NE(f.bundles->GetLoadedBundle("ui.b"), nullptr);
    EXPECT_EQ(f.bundles->GetLoadedBundle("shared.b"), nullptr);
    f.bundles->UnloadBundle("ui", false);
    EXPECT_EQ(f.bundles->GetLoadedBundle("ui.b"), nullptr);
    EXPECT_TRUE(again->bundle->IsUnloaded());
    f.bundles->UnloadBundle("no such key", false);
}

TEST(BundleManager, SyncLoadsAreGrantedOnlyWhenNothingIsInFlight)
{
    BundleFixture f;
    f.Builtin("dep", "dep.b", {});
    f.Builtin("main", "main.b", {"dep.b"});
    f.Builtin("other", "other.b", {"dep.b"});
    LoadedBundlePtr got;
    f.bundles->LoadBundle("main", [&](const LoadedBundlePtr& b) { got = b; }, LoadFlags::kSync);
    ASSERT_NE(got, nullptr); // before the call returned
    EXPECT_EQ(got->refCount, 1);
    EXPECT_EQ(f.bundles->GetLoadedBundle("dep.b")->refCount, 1);

    f.bundles->UnloadBundle("main", false);
    f.bundles->LoadBundle("other", nullptr, 1); // dep.b now loading
    ASSERT_TRUE(f.bundles->loading.count("dep.b"));
    LoadedBundlePtr later;
    f.bundles->LoadBundle("main", [&](const LoadedBundlePtr& b) { later = b; }, LoadFlags::kSync);
    EXPECT_EQ(later, nullptr); // served asynchronously
    ASSERT_TRUE(PumpUntil([&] { return later != nullptr; }));
    EXPECT_NE(later->bundle, nullptr);
}

TEST(BundleManager, ReleaseResidentAndSceneScopedFiles)
{
    BundleFixture f;
    f.Builtin("res", "res.b", {});
    f.Builtin("scene", "scene.b", {});
    f.Builtin("plain", "plain.b", {});
    f.bundles->UnloadSceneBundles(); // nothing scene-scoped: nothing happens
    f.bundles->LoadBundle("res", nullptr, LoadFlags::kSync | LoadFlags::kResident);
    f.bundles->LoadBundle("scene", nullptr, LoadFlags::kSync | LoadFlags::kSceneScoped);
    f.bundles->LoadBundle("plain", nullptr, LoadFlags::kSync);
    f.bundles->ReleaseBundle("res.b", false);
    f.bundles->UnloadBundleNow("res.b", false);
    EXPECT_NE(f.bundles->GetLoadedBundle("res.b"), nullptr);
    f.bundles->UnloadSceneBundles();
    EXPECT_EQ(f.bundles->GetLoadedBundle("scene.b"), nullptr);
    EXPECT_NE(f.bundles->GetLoadedBundle("plain.b"), nullptr);
    f.bundles->AddRef("plain");
    EXPECT_EQ(f.bundles->GetLoadedBundle("plain.b")->refCount, 2);
    {
        BundleHolder holder("PLAIN"); // releases its bundle when destroyed
    }
    EXPECT_EQ(f.bundles->GetLoadedBundle("plain.b")->refCount, 1);
    f.bundles->ForceUnloadBundle("plain", false);
    EXPECT_EQ(f.bundles->GetLoadedBundle("plain.b"), nullptr);
}

TEST(BundleManager, AFailureAnswersWaitersWithNullAndDoesNotLastTheRun)
{
    BundleFixture f;
    f.Record("gone", "gone.b", {});
    bool answered = false;
    LoadedBundlePtr got = std::make_shared<LoadedBundle>();
    f.bundles->LoadBundle("gone", [&](const LoadedBundlePtr& b) { answered = true; got = b; }, 1);
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
    EXPECT_EQ(got, nullptr);
    EXPECT_TRUE(f.bundles->failures.empty()); // nobody waits any more

    bool unknown = false;
    f.bundles->LoadBundle("no record", [&](const LoadedBundlePtr& b) { unknown = b == nullptr; }, 1);
    EXPECT_TRUE(unknown);

    // The file appears (a transient failure): the next request loads it.
    WriteFile(AssetPaths::builtinFolder + "gone.b", Archive({{"a", "b"}}));
    LoadedBundlePtr now;
    f.bundles->LoadBundle("gone", [&](const LoadedBundlePtr& b) { now = b; }, 1);
    ASSERT_TRUE(PumpUntil([&] { return now != nullptr; }));
}

TEST(BundleManager, RecordsWhoseNamesLeaveTheFolderAreRefused)
{
    BundleFixture f;
    f.Record("evil", "../../outside.b", {});
    f.Record("evildep", "fine.b", {"/etc/passwd"});
    f.Record("good", "good.b", {});
    EXPECT_EQ(f.bundles->GetBundleInfo("evil"), nullptr);
    EXPECT_EQ(f.bundles->GetBundleInfo("evildep"), nullptr);
    EXPECT_NE(f.bundles->GetBundleInfo("good"), nullptr);
    EXPECT_GE(f.Errors(), 2);
}

TEST(BundleManager, OnDemandBundlesAreDownloadedFirstEvenWhenAskedSynchronously)
{
    BundleFixture f;
    FileServer server;
    UpdateManager::SetServerUrl(server.BaseUrl());
    const std::string file = Archive({{"hero", "model"}});
    server.Put("/Windows/ondemand_hero.b", file);
    f.Record("ondemand_hero", "ondemand_hero.b", {}, static_cast<int64_t>(file.size()));
    f.table["ondemand_hero"]->downloaded = true;
    LoadedBundlePtr got;
    f.bundles->LoadBundle("ondemand_hero", [&](const LoadedBundlePtr& b) { got = b; }, LoadFlags::kSync);
    EXPECT_EQ(got, nullptr);
    ASSERT_TRUE(PumpUntil([&] { return got != nullptr; }));
    EXPECT_NE(got->bundle->LoadAsset("hero"), nullptr);
    EXPECT_TRUE(std::filesystem::exists(AssetPaths::downloadFolder + "ondemand_hero.b"));

    // A file the server does not have: the waiters receive null.
    f.Record("ondemand_none", "ondemand_none.b", {});
    bool answered = false;
    f.bundles->LoadBundle("ondemand_none", [&](const LoadedBundlePtr& b) { answered = b == nullptr; }, 1);
    ASSERT_TRUE(PumpUntil([&] { return answered; }));
}

TEST(BundleManager, OnDemandNamesAndTheConfigRule)
{
    AppFixture app;
    AssetPaths::bundleSuffix = ".ondemand";
    EXPECT_TRUE(BundleManager::IsOnDemand("x.OnDemand"));
    EXPECT_TRUE(BundleManager::IsOnDemand("ONDEMAND_x"));
    EXPECT_FALSE(BundleManager::IsOnDemand("x.bundle"));
    EXPECT_FALSE(BundleManager::IsOnDemandByConfig("optional_x"));
    SdkSettings::Instance()->resourceMode = SdkSettings::kOnDemandResourceMode;
    EXPECT_TRUE(BundleManager::IsOnDemandByConfig("optional_x"));
    EXPECT_FALSE(BundleManager::IsOnDemandByConfig("x_optional"));
}

namespace {

struct ResourceFixture : BundleFixture {
    ResourceManager* resources = &ResourceManager::Create();
    ResourceFixture()
    {
        Builtin("icons", "icons.b", {},
                {{"atlas", "tex"}, {"atlas#a", "64x32"}, {"atlas#b", "64x32"}, {"logo", "png"}});
        Builtin("ab", "ab.b", {}, {{"c", "from ab"}});
        Builtin("a", "a.b", {}, {{"bc", "from a"}});
    }
};

} // namespace

TEST(ResourceManager, JoinedRequestsGetOneEntryInArrivalOrderWithTheirOwnData)
{
    ResourceFixture f;
    std::vector<std::pair<AssetEntryPtr, int>> answers;
    auto callback = [&](const AssetEntryPtr& entry, const std::any& data) {
        answers.emplace_back(entry, std::any_cast<int>(data));
    };
    f.resources->LoadAsset("ICONS", "logo", callback, 1, 1);
    f.resources->LoadAsset("icons", "logo", callback, 1, 2);
    ASSERT_TRUE(PumpUntil([&] { return answers.size() == 2; }));
    ASSERT_NE(answers[0].first, nullptr);
    EXPECT_EQ(answers[0].first, answers[1].first);
    EXPECT_EQ(answers[0].second, 1);
    EXPECT_EQ(answers[1].second, 2);
    EXPECT_EQ(answers[0].first->asset->bytes, "png");
    EXPECT_EQ(answers[0].first->refCount, 0);
    EXPECT_EQ(f.backend->FileReads(), 1);

    f.resources->LoadAsset("icons", "logo", callback, 1, 3); // cache hit: at once
    ASSERT_EQ(answers.size(), 3u);
    EXPECT_EQ(answers[2].first->refCount, 1);
    f.resources->Release("ICONS", "logo"); // another case finds nothing
    EXPECT_EQ(f.resources->cache.size(), 1u);
    f.resources->Release("icons", "logo");
    EXPECT_TRUE(f.resources->cache.empty());

    bool refused = true;
    f.resources->LoadAsset(nullptr, "x", [&](const AssetEntryPtr&, const std::any&) { refused = false; });
    EXPECT_TRUE(refused);
    EXPECT_TRUE(f.resources->pending.empty());
}

TEST(ResourceManager, PendingKeysKeepBundleAndAssetApart)
{
    ResourceFixture f;
    AssetEntryPtr first, second;
    f.resources->LoadAsset("ab", "c", [&](const AssetEntryPtr& e, const std::any&) { first = e; }, 1);
    f.resources->LoadAsset("a", "bc", [&](const AssetEntryPtr& e, const std::any&) { second = e; }, 1);
    ASSERT_TRUE(PumpUntil([&] { return first && second; }));
    EXPECT_EQ(first->asset->bytes, "from ab");
    EXPECT_EQ(second->asset->bytes, "from a");
}

TEST(ResourceManager, CacheFlagsResidentNoCacheAndClearing)
{
    ResourceFixture f;
    int answers = 0;
    auto count = [&](const AssetEntryPtr& e, const std::any&) { answers += e != nullptr; };
    f.resources->LoadAsset("icons", "logo", count, LoadFlags::kSync | LoadFlags::kResident);
    f.resources->LoadAsset("ab", "c", count, LoadFlags::kSync);
    f.resources->LoadAsset("a", "bc", count, LoadFlags::kSync | LoadFlags::kNoCache);
    EXPECT_EQ(answers, 3);
    EXPECT_EQ(f.resources->cache.size(), 2u);
    f.resources->LoadAsset("a", "bc", count, LoadFlags::kSync | LoadFlags::kNoCache);
    EXPECT_EQ(answers, 4);

    int cleared = 0;
    auto listener = std::make_shared<std::function<void()>>([&] { ++cleared; });
    f.resources->AddClearListener(listener);
    f.resources->AddClearListener(listener);
    f.resources->ClearAll();
    EXPECT_EQ(cleared, 1);
    ASSERT_EQ(f.resources->cache.size(), 1u); // only the resident entry
    EXPECT_EQ(f.resources->cache.begin()->first, (ResourceManager::Key{"icons", "logo"}));
    f.resources->LoadAsset("ab", "c", count, LoadFlags::kSync);
    GetGlobalCallbacks().LowMemory.Invoke(); // the engine's low-memory notification
    EXPECT_EQ(cleared, 2);
    EXPECT_EQ(f.resources->cache.size(), 1u);
    f.resources->RemoveClearListener(listener);
    f.resources->ClearAll();
    EXPECT_EQ(cleared, 2);
    EXPECT_TRUE(f.resources->Remove("icons", "logo"));
    EXPECT_FALSE(f.resources->Remove("icons", "logo"));

    // A missing asset answers null and caches nothing.
    AssetEntryPtr missing = std::make_shared<AssetEntry>();
    f.resources->LoadAsset("ab", "nope", [&](const AssetEntryPtr& e, const std::any&) { missing = e; }, LoadFlags::kSync);
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(f.resources->cache.count({"ab", "nope"}), 0u);
}

TEST(ResourceManager, SpriteSetsFromSubAssetsAndWholeBundles)
{
    ResourceFixture f;
    AssetEntryPtr sub, all, routine;
    f.resources->LoadAsset("icons", "atlas", [&](const AssetEntryPtr& e, const std::any&) { sub = e; },
                           LoadFlags::kSync | LoadFlags::kSubAssetSprites);
    ASSERT_NE(sub, nullptr);
    ASSERT_NE(sub->sprites, nullptr);
    ASSERT_EQ(sub->sprites->Sprites().size(), 2u);
    EXPECT_EQ(sub->sprites->Sprites()[0].first, "b"); // filled from the last element
    EXPECT_NE(sub->sprites->Get("a"), nullptr);
    EXPECT_EQ(sub->sprites->Get("atlas"), nullptr);
    EXPECT_EQ(sub->sprites->FirstTexturePixels(), 64 * 32);
    EXPECT_EQ(sub->sprites->FirstTexture()->textureName, "atlas");

    f.resources->LoadAsset("icons", "", [&](const AssetEntryPtr& e, const std::any&) { all = e; },
                           LoadFlags::kSync | LoadFlags::kAllSprites);
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->sprites->Sprites().size(), 2u);

    // The routine keeps non-sprite objects as empty slots under their names.
    f.resources->cache.clear();
    f.resources->LoadAsset("icons", "atlas", [&](const AssetEntryPtr& e, const std::any&) { routine = e; },
                           LoadFlags::kRoutine | LoadFlags::kSubAssetSprites);
    ASSERT_TRUE(PumpUntil([&] { return routine != nullptr; }));
    EXPECT_EQ(routine->sprites->Sprites().size(), 3u);
    EXPECT_EQ(routine->sprites->Get("atlas"), nullptr);
    EXPECT_NE(routine->sprites->Get("a"), nullptr);
    EXPECT_TRUE(SpriteSet().FirstTexturePixels() == 0);
}
