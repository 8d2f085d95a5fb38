// The bundle and resource managers over the engine's own asset bundles:
// files written with the engine's serialized-file and archive writers, opened
// and read by the engine (synchronously and across frames), dependencies
// resolved across bundles, reference counts and unloading with and without
// the loaded objects; broken files fail cleanly.
#include <gtest/gtest.h>

#include <any>
#include <filesystem>
#include <string>
#include <vector>

#include "../AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/Engine/EngineBundleBackend.h"
#include "Game/Assets/ResourceManager.h"
#include "Game/Assets/UpdateManager.h"
#include "Runtime/AssetBundles/AssetBundleManager.h"
#include "Runtime/AssetBundles/BundleTestSupport.h"
#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/PreloadManager/PreloadManager.h"

using namespace game;

namespace {

struct Answer {
    bool called = false;
    AssetEntryPtr entry;
};

class EngineBundles : public BundleTest {
protected:
    void SetUp() override
    {
        BundleTest::SetUp();
        EngineBundleBackend::InstallAsCurrent();
        AssetPaths::Init();
        bundles = &BundleManager::Create();
        resources = &ResourceManager::Create();
        // The player's frame: the engine's preload step, then the pipeline's routines.
        CoroutineHost::Instance().AddUpdate([] { GetPreloadManager().UpdatePreloading(); });
    }

    void TearDown() override
    {
        ResourceManager::Destroy();
        BundleManager::Destroy();
        CoroutineHost::Instance().Clear();
        BundleTest::TearDown();
    }

    // A built-in bundle file "<key>.ab" written by the engine's writers, and its record.
    void Builtin(const std::string& key, const BundleDesc& desc, std::vector<std::string> deps = {})
    {
        const std::vector<uint8_t> bytes = BuildBundle(desc);
        WriteBuiltin(key + ".ab", std::string(bytes.begin(), bytes.end()));
        Record(key, std::move(deps));
    }
    void WriteBuiltin(const std::string& file, const std::string& bytes) { assettest::WriteFile(AssetPaths::builtinFolder + file, bytes); }
    void Record(const std::string& key, std::vector<std::string> deps, const std::string& file = "")
    {
        auto info = std::make_shared<BundleInfo>();
        info->name = file.empty() ? key + ".ab" : file;
        info->dependencies = std::move(deps);
        table[key] = info;
        bundles->SetBundleInfos(table);
    }

    // Asks the resource manager as game code does; the answer lands in the returned slot.
    std::shared_ptr<Answer> Ask(const char* bundle, const std::string& asset, int32_t flags)
    {
        auto answer = std::make_shared<Answer>();
        resources->LoadAsset(
            bundle, asset,
            [answer](const AssetEntryPtr& entry, const std::any&) {
                answer->called = true;
                answer->entry = entry;
            },
            flags);
        return answer;
    }
    static bool Wait(const std::shared_ptr<Answer>& answer)
    {
        return assettest::PumpUntil([&] { return answer->called; });
    }
    int32_t RefCount(const std::string& file) const
    {
        LoadedBundlePtr loaded = bundles->GetLoadedBundle(file);
        return loaded ? loaded->refCount : -1;
    }
    int32_t IdOf(const std::string& cab, int64_t localId)
    {
        return m_PM->GetInstanceIDForFileAndLocalID(core::string(("archive:/" + cab + "/" + cab).c_str()), localId);
    }

    // "coats" needs an object of "cloth": its coat's preload slice names it.
    void ClothAndCoats()
    {
        BundleDesc cloth;
        cloth.cab = "CAB-cloth";
        cloth.name = "cloth";
        cloth.assets = {{"assets/cloth/wool.txt", "soft", {}}};
        Builtin("cloth", cloth);
        BundleDesc coats;
        coats.cab = "CAB-coats";
        coats.name = "coats";
        coats.dependencies = {"cloth"};
        coats.assets = {{"assets/coats/coat.txt", "warm", {}, {{"CAB-cloth", 2}}},
                        {"assets/coats/coat.txt", "lining", {}},
                        {"assets/coats/hat.txt", "wide", {}}};
        Builtin("coats", coats, {"cloth.ab"});
    }

    assettest::AppFixture app;
    BundleManager* bundles = nullptr;
    ResourceManager* resources = nullptr;
    std::map<std::string, BundleInfoPtr> table;
};

TEST_F(EngineBundles, AsyncLoadsOpenBundlesAcrossFramesCountReferencesAndUnload)
{
    ClothAndCoats();
    const int32_t woolId = IdOf("CAB-cloth", 2);

    // Two requests for one asset: one bundle read per file, answered on later frames.
    auto first = Ask("Coats", "coat", LoadFlags::kDefault);
    auto joined = Ask("coats", "coat", LoadFlags::kDefault);
    EXPECT_FALSE(first->called);
    EXPECT_EQ(bundles->loading.size(), 2u);
    ASSERT_TRUE(Wait(first));
    ASSERT_TRUE(joined->called);
    ASSERT_NE(first->entry, nullptr);
    EXPECT_EQ(first->entry, joined->entry);
    const EngineAssetPtr coat = first->entry->asset;
    EXPECT_EQ(coat->className, "TextAsset");
    EXPECT_EQ(coat->name, "coat.txt");
    EXPECT_EQ(coat->bytes, "warm");
    ASSERT_NE(Object::FindLoadedObject(coat->instanceID), nullptr);
    // The engine brought in what the coat needs from the bundle it depends on.
    EXPECT_NE(Object::FindLoadedObject(woolId), nullptr);
    EXPECT_EQ(RefCount("coats.ab"), 1);
    EXPECT_EQ(RefCount("cloth.ab"), 1);
    EXPECT_NE(GetAssetBundleManager().FindBundleByName(core::string("coats")), nullptr);

    // The routine path: the bundle is ready, the asset comes from the engine's request.
    auto wool = Ask("cloth", "wool", LoadFlags::kRoutine);
    EXPECT_FALSE(wool->called);
    ASSERT_TRUE(Wait(wool));
    ASSERT_NE(wool->entry, nullptr);
    EXPECT_EQ(wool->entry->asset->bytes, "soft");
    EXPECT_EQ(wool->entry->asset->instanceID, woolId);
    EXPECT_EQ(RefCount("cloth.ab"), 2);
    // A name the bundle lacks (one more reference on the bundle) answers null and is logged; nothing is cached.
    auto missing = Ask("cloth", "silk", LoadFlags::kRoutine);
    ASSERT_TRUE(Wait(missing));
    EXPECT_EQ(missing->entry, nullptr);
    EXPECT_TRUE(app.Logged("has no asset silk"));
    EXPECT_EQ(resources->cache.count({"cloth", "silk"}), 0u);

    EXPECT_EQ(RefCount("cloth.ab"), 3);

    // Unloading "coats" without its objects: the file closes, the coat stays; "cloth" loses one reference.
    bundles->UnloadBundle("coats", false);
    EXPECT_EQ(bundles->GetLoadedBundle("coats.ab"), nullptr);
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName(core::string("coats")), nullptr);
    EXPECT_NE(Object::FindLoadedObject(coat->instanceID), nullptr);
    EXPECT_EQ(RefCount("cloth.ab"), 2);
    // The last release of "cloth" with its objects destroys the wool.
    const EngineBundlePtr clothBundle = bundles->GetLoadedBundle("cloth.ab")->bundle;
    bundles->UnloadBundle("cloth", true);
    EXPECT_FALSE(clothBundle->IsUnloaded());
    EXPECT_NE(Object::FindLoadedObject(woolId), nullptr);
    bundles->UnloadBundle("cloth", true);
    EXPECT_TRUE(clothBundle->IsUnloaded());
    EXPECT_EQ(Object::FindLoadedObject(woolId), nullptr);
    EXPECT_EQ(clothBundle->LoadAsset("wool"), nullptr);
    Object::DestroyByInstanceID(coat->instanceID, false);
    EXPECT_EQ(app.Errors(), 1);
}

TEST_F(EngineBundles, SynchronousLoadsAndTypedLoadsOfTheEngineBundle)
{
    ClothAndCoats();
    auto coat = Ask("coats", "assets/coats/coat.txt", LoadFlags::kSync);
    ASSERT_TRUE(coat->called); // before the call returned
    ASSERT_NE(coat->entry, nullptr);
    EXPECT_EQ(coat->entry->asset->bytes, "warm");
    EXPECT_EQ(RefCount("coats.ab"), 1);
    EXPECT_EQ(RefCount("cloth.ab"), 1);
    EXPECT_TRUE(bundles->loading.empty());

    EngineBundle& engine = *bundles->GetLoadedBundle("coats.ab")->bundle;
    auto texts = [](const std::vector<EngineAssetPtr>& assets) {
        std::vector<std::string> out;
        for (const auto& a : assets)
            out.push_back(a->bytes);
        return out;
    };
    // With sub-assets, by class, and every asset for an empty name.
    EXPECT_EQ(texts(engine.LoadAssetWithSubAssetsOfType("coat", "TextAsset")), (std::vector<std::string>{"warm", "lining"}));
    EXPECT_EQ(texts(engine.LoadAssetWithSubAssets("")), (std::vector<std::string>{"warm", "lining", "wide"}));
    // A class the bundle holds none of, and an unknown class: nothing (the unknown one logged).
    EXPECT_EQ(engine.LoadAssetOfType("hat", "Sprite"), nullptr);
    EXPECT_TRUE(engine.LoadAssetWithSubAssetsOfType("hat", "Texture2D").empty());
    EXPECT_EQ(engine.LoadAssetOfType("hat", "NoSuchClass"), nullptr);
    EXPECT_TRUE(app.Logged("no engine class NoSuchClass"));
    // The engine's asynchronous request for every asset of a name.
    AssetLoadRequestPtr request = engine.LoadAssetWithSubAssetsAsync("coat", "Object");
    EXPECT_FALSE(request->isDone);
    ASSERT_TRUE(assettest::PumpUntil([&] { return request->isDone; }));
    EXPECT_EQ(texts(request->allAssets), (std::vector<std::string>{"warm", "lining"}));

    // A second synchronous request is a cache hit; the bundle's unload goes by its counts.
    auto again = Ask("coats", "assets/coats/coat.txt", LoadFlags::kSync);
    EXPECT_EQ(again->entry, coat->entry);
    EXPECT_EQ(coat->entry->refCount, 1);
    bundles->ForceUnloadBundle("coats", true);
    EXPECT_EQ(bundles->GetLoadedBundle("coats.ab"), nullptr);
    EXPECT_EQ(bundles->GetLoadedBundle("cloth.ab"), nullptr);
    EXPECT_EQ(Object::FindLoadedObject(coat->entry->asset->instanceID), nullptr);
}

TEST_F(EngineBundles, BrokenMissingAndCutFilesFailWithoutHarm)
{
    ClothAndCoats();
    BundleDesc cut;
    cut.cab = "CAB-cut";
    cut.name = "cut";
    cut.assets = {{"assets/cut.txt", "half", {}}};
    const std::vector<uint8_t> whole = BuildBundle(cut);
    WriteBuiltin("cut.ab", std::string(whole.begin(), whole.begin() + whole.size() / 2));
    Record("cut", {});
    WriteBuiltin("junk.ab", "not a bundle at all");
    Record("junk", {});
    Record("gone", {}); // no file
    BundleDesc orphan;
    orphan.cab = "CAB-orphan";
    orphan.name = "orphan";
    orphan.assets = {{"assets/orphan.txt", "alone", {}}};
    Builtin("orphan", orphan, {"gone.ab"}); // depends on the missing file

    for (const char* key : {"cut", "junk", "gone", "orphan"})
    {
        SCOPED_TRACE(key);
        auto answer = Ask(key, "anything", LoadFlags::kDefault);
        ASSERT_TRUE(Wait(answer));
        EXPECT_EQ(answer->entry, nullptr);
    }
    // Nothing of the broken files stays loaded or loading, in the pipeline or in the engine.
    for (const char* file : {"cut.ab", "junk.ab", "gone.ab"})
        EXPECT_EQ(bundles->GetLoadedBundle(file), nullptr) << file;
    EXPECT_TRUE(bundles->loading.empty());
    EXPECT_EQ(GetAssetBundleManager().FindBundleByName(core::string("cut")), nullptr);
    EXPECT_TRUE(resources->cache.empty());
    // A synchronous read of a broken file gives an entry without bundle: answered null.
    auto sync = Ask("junk", "anything", LoadFlags::kSync);
    ASSERT_TRUE(sync->called);
    EXPECT_EQ(sync->entry, nullptr);
    EXPECT_TRUE(resources->pending.empty());

    // The working bundles still load after the failures.
    auto coat = Ask("coats", "hat", LoadFlags::kRoutine);
    ASSERT_TRUE(Wait(coat));
    ASSERT_NE(coat->entry, nullptr);
    EXPECT_EQ(coat->entry->asset->bytes, "wide");
}

TEST_F(EngineBundles, AnOnDemandBundleIsDownloadedThenOpenedByTheEngine)
{
    assettest::FileServer server;
    UpdateManager::SetServerUrl(server.BaseUrl());
    BundleDesc desc;
    desc.cab = "CAB-hero";
    desc.name = "hero";
    desc.assets = {{"assets/hero/face.txt", "smile", {}}};
    const std::vector<uint8_t> bytes = BuildBundle(desc);
    server.Put("/Windows/ondemand_hero.ab", std::string(bytes.begin(), bytes.end()));
    Record("hero", {}, "ondemand_hero.ab");
    table["hero"]->size = static_cast<int64_t>(bytes.size());
    table["hero"]->downloaded = true;

    // Asked synchronously, served once the file is downloaded and opened.
    auto face = Ask("hero", "face", LoadFlags::kSync);
    EXPECT_FALSE(face->called);
    ASSERT_TRUE(Wait(face));
    ASSERT_NE(face->entry, nullptr);
    EXPECT_EQ(face->entry->asset->bytes, "smile");
    EXPECT_TRUE(std::filesystem::exists(AssetPaths::downloadFolder + "ondemand_hero.ab"));
    EXPECT_EQ(RefCount("ondemand_hero.ab"), 1);
    EXPECT_EQ(server.Count("/Windows/ondemand_hero.ab"), 1);
}

TEST_F(EngineBundles, RequestsOnAnUnloadedBundleAnswerEmptyOnALaterFrame)
{
    ClothAndCoats();
    EngineBundlePtr bundle = EngineBundleBackend().LoadFromFile(AssetPaths::builtinFolder + "cloth.ab");
    ASSERT_NE(bundle, nullptr);
    AssetLoadRequestPtr before = bundle->LoadAssetAsync("wool", "Object");
    ASSERT_TRUE(assettest::PumpUntil([&] { return before->isDone; }));
    ASSERT_NE(before->asset, nullptr);
    const int32_t woolId = before->asset->instanceID;
    bundle->Unload(true);
    EXPECT_TRUE(bundle->IsUnloaded());
    EXPECT_EQ(Object::FindLoadedObject(woolId), nullptr);
    for (bool single : {true, false})
    {
        AssetLoadRequestPtr late = single ? bundle->LoadAssetAsync("wool", "Object") : bundle->LoadAssetWithSubAssetsAsync("wool", "Object");
        EXPECT_FALSE(late->isDone);
        ASSERT_TRUE(assettest::PumpUntil([&] { return late->isDone; }));
        EXPECT_EQ(late->asset, nullptr);
        EXPECT_TRUE(late->allAssets.empty());
    }
    EXPECT_EQ(bundle->LoadAsset("wool"), nullptr);
    bundle->Unload(false); // a second unload changes nothing

    // Unloading while the engine still loads an asset of the bundle: the load
    // finishes first (no deadlock with the loading thread), its object goes
    // with the bundle and the request answers empty.
    for (int round = 0; round < 20; ++round)
    {
        EngineBundlePtr open = EngineBundleBackend().LoadFromFile(AssetPaths::builtinFolder + "cloth.ab");
        ASSERT_NE(open, nullptr);
        AssetLoadRequestPtr inFlight = open->LoadAssetAsync("wool", "Object");
        open->Unload(true);
        ASSERT_TRUE(assettest::PumpUntil([&] { return inFlight->isDone; }));
        EXPECT_EQ(inFlight->asset, nullptr);
    }
    // The file opens again after the unload.
    EngineBundlePtr again = EngineBundleBackend().LoadFromFile(AssetPaths::builtinFolder + "cloth.ab");
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->LoadAsset("wool")->bytes, "soft");
    again->Unload(true);
}

} // namespace
