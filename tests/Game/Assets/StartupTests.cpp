// The message box, the start-up helpers and the script host's view of the
// pipeline.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/BundleManager.h"
#include "Game/Assets/MessageBox.h"
#include "Game/Assets/PipelineGameAssets.h"
#include "Game/Assets/StartupUtil.h"
#include "Game/Script/ScriptArchive.h"

using namespace game;
using namespace assettest;

TEST(MessageBox, OneAndTwoButtonFormsAndTheirOrder)
{
    AppFixture app;
    EXPECT_EQ(MessageBoxes::Get(), nullptr);
    MessageBoxes::Show(nullptr, "nobody sees this"); // no box: logged, no fault
    MessageBox box("Default text", {120, -40, 0});
    ASSERT_EQ(MessageBoxes::Get(), &box);
    int cancels = 0;
    MessageBoxes::ShowTwo(nullptr, [&] { ++cancels; }, "Retry?");
    EXPECT_TRUE(box.panelActive);
    EXPECT_TRUE(box.cancelButtonActive);
    EXPECT_EQ(box.confirmButtonPosition, (Position3{120, -40, 0}));
    MessageBoxes::Show([&] { MessageBoxes::Show(nullptr, "again"); }, "");
    EXPECT_EQ(box.label, "Default text");
    EXPECT_FALSE(box.cancelButtonActive);
    EXPECT_EQ(box.confirmButtonPosition, (Position3{0, -40, 0}));
    box.OnConfirm(); // the action shows the box again: it stays visible
    EXPECT_TRUE(box.panelActive);
    EXPECT_EQ(box.label, "again");
    box.OnCancel(); // the stored cancel action is still the two-button one
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(box.panelActive);
    MessageBoxes::ShowTwo(nullptr, [&] { MessageBoxes::Show(nullptr, "from cancel"); }, "x");
    EXPECT_EQ(box.confirmButtonPosition, (Position3{120, -40, 0}));
    box.OnCancel(); // hidden right after the cancel action
    EXPECT_FALSE(box.panelActive);
}

TEST(StartupUtil, StopwatchLogAndCanvasMatch)
{
    AppFixture app;
    int64_t now = 1000;
    StopwatchLog& log = StopwatchLog::Instance();
    log.SetClock([&] { return now; });
    log.Begin("fast");
    log.Begin("slow");
    now += 1;
    log.End("fast");
    EXPECT_EQ(app.Errors(), 0);
    log.Begin("slow"); // already running: keeps its start
    now += 1;
    log.End("slow");
    EXPECT_EQ(app.Errors(), 1);
    EXPECT_TRUE(app.Logged("slow"));
    log.End("slow"); // forgotten: nothing
    EXPECT_EQ(app.Errors(), 1);
    log.Restart();
    now += 25;
    log.StopAndLog("boot");
    EXPECT_TRUE(app.Logged("boot took 25 ms"));
    EXPECT_EQ(CanvasAspectMatch(2436, 1125), 1.0f);
    EXPECT_EQ(CanvasAspectMatch(1920, 1080), 0.0f);
    EXPECT_EQ(CanvasAspectMatch(1024, 768), 0.0f);
}

TEST(StartupUtil, PrefabSpawnerSpawnsItsAssetOnlyWhenPresent)
{
    AppFixture app;
    AssetPaths::Init();
    int spawned = 0;
    PrefabSpawner::Start([&](const EngineAssetPtr&) { ++spawned; }); // no such bundle
    EXPECT_EQ(spawned, 0);
    ScriptArchive prefab;
    prefab.Add(PrefabSpawner::kAsset, "root");
    WriteFile(AssetPaths::builtinFolder + "startup.b", prefab.Serialize());
    auto info = std::make_shared<BundleInfo>();
    info->name = "startup.b";
    BundleManager::Create().SetBundleInfos({{PrefabSpawner::kBundle, info}});
    PrefabSpawner::Start([&](const EngineAssetPtr& asset) { spawned += asset->bytes == "root"; });
    EXPECT_EQ(spawned, 1);
}

TEST(PipelineGameAssets, TheScriptBundleLoadsResidentAndSynchronously)
{
    AppFixture app;
    AssetPaths::Init();
    ScriptArchive scripts;
    scripts.Add("main.lua", "print('hi')");
    WriteFile(AssetPaths::builtinFolder + "luascripts.b", scripts.Serialize());
    WriteFile(app.streaming + "/res/Lua/boot.txt", "boot");
    auto info = std::make_shared<BundleInfo>();
    info->name = "luascripts.b";
    BundleManager::Create().SetBundleInfos({{"luascripts", info}});
    PipelineGameAssets assets(app.streaming + "/res");
    std::shared_ptr<AssetBundleHandle> handle;
    assets.LoadBundle("LuaScripts", LoadFlags::kSync | LoadFlags::kResident,
                      [&](std::shared_ptr<AssetBundleHandle> h) { handle = h; });
    ASSERT_NE(handle, nullptr);
    EXPECT_TRUE(handle->Alive());
    EXPECT_TRUE(handle->Contains("main.lua"));
    BundleManager::Instance()->UnloadBundle("luascripts", true); // resident: stays
    EXPECT_TRUE(handle->Alive());
    std::string text;
    assets.LoadAsset("luascripts", "main.lua", GameAssets::kFlagSynchronous,
                     [&](const LoadedAsset* a) { text = a && a->isTextAsset ? a->bytes : "none"; });
    EXPECT_EQ(text, "print('hi')");
    EXPECT_EQ(assets.LoadResourceText("Lua/boot.txt"), "boot");
    EXPECT_EQ(assets.LoadResourceText("../streaming/res/Lua/boot.txt"), std::nullopt);
}
