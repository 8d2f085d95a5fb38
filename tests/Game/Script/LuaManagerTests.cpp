#include <gtest/gtest.h>

#include <string>

#include "Game/Core/EventCenter.h"
#include "Game/Script/GameAssets.h"
#include "Game/Script/LuaCalls.h"
#include "Game/Script/LuaManager.h"
#include "Platform/LuaBinding/LuaException.h"

namespace {

using namespace game;
using platform::LuaValue;

// Starts the script host the way the boot component does, on one of the
// generated bundles; returns whether Init called back before returning.
class ScriptHost : public ::testing::Test {
protected:
    void TearDown() override
    {
        LuaManager::Instance()->Dispose();
        if (assets)
            assets->UnloadAll();
        GameAssets::Set(nullptr);
    }

    bool Start(const std::string& bundleKind)
    {
        if (assets)
            assets->UnloadAll();
        assets = std::make_shared<FolderGameAssets>(std::string(GAME_TEST_BUNDLES) + "/" + bundleKind,
                                                    GAME_TEST_RESOURCES);
        GameAssets::Set(assets);
        bool ready = false;
        LuaManager::Instance()->Init([&] { ready = true; });
        return ready;
    }

    platform::LuaTable Globals() { return LuaManager::Instance()->Env()->Global(); }

    std::shared_ptr<FolderGameAssets> assets;
};

TEST_F(ScriptHost, InitLoadsMaskedAndPlainBundlesAndResourcesBeforeItReturns)
{
    for (const char* kind : {"masked", "plain"})
    {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(Start(kind));
        LuaManager& lua = *LuaManager::Instance();
        EXPECT_EQ(Globals().Get<int64_t>("helperValue"), 42); // the BOM was stripped, or it would not compile
        EXPECT_EQ(Globals().Get<std::string>("jsonText"), "{\"a\":1}");
        EXPECT_EQ(Globals().Get<std::string>("resourceValue"), "from resources");
        EXPECT_EQ(Globals().Get<std::string>("resourceChunk"), "@resmod.lua");
        EXPECT_EQ(assets->BundleLoads(), 1);
        ASSERT_NE(lua.ScriptComponent(), nullptr);
        lua.ScriptComponent()->Update();
        lua.ScriptComponent()->Update();
        // The component binds once, to the first environment; after Dispose a
        // new environment's loop is not driven by it.
        EXPECT_EQ(Globals().Get<platform::LuaTable>("GameLoop").Get<int64_t>("frames"),
                  std::string(kind) == "masked" ? 2 : 0);

        // A second Init keeps the environment and the one component.
        platform::LuaEnvironment* env = lua.Env();
        LuaScriptComponent* component = lua.ScriptComponent();
        bool again = false;
        lua.Init([&] { again = true; });
        EXPECT_TRUE(again);
        EXPECT_EQ(lua.Env(), env);
        EXPECT_EQ(lua.ScriptComponent(), component);
        EXPECT_EQ(lua.ScriptComponentCount(), 1u);
        lua.Dispose();
        EXPECT_EQ(lua.Env(), nullptr);
        component->Update(); // bound to the disposed environment: does nothing
    }
}

TEST_F(ScriptHost, CallFunctionCachesHitsOnly)
{
    ASSERT_TRUE(Start("masked"));
    LuaManager& lua = *LuaManager::Instance();
    auto sum = lua.CallFunction("Add", 2, 3, "c", nullptr);
    ASSERT_TRUE(sum.has_value());
    EXPECT_EQ((*sum)[0].AsInteger(), 5);
    EXPECT_EQ((*sum)[1].AsString(), "c");

    EXPECT_FALSE(lua.CallFunction("Later").has_value());
    lua.Env()->DoString("function GameFunctions.Later() return 'found' end");
    EXPECT_EQ(lua.CallFunction("Later")->at(0).AsString(), "found");
    // Cached: a later change of the table entry does not reach the call.
    lua.Env()->DoString("function GameFunctions.Later() return 'changed' end");
    EXPECT_EQ(lua.CallFunction("Later")->at(0).AsString(), "found");

    lua.Dispose();
    EXPECT_FALSE(lua.SafeCallFunction("Add", 1, 2).has_value());
    EXPECT_THROW(lua.CallFunction("Add", 1, 2), std::logic_error);
}

TEST_F(ScriptHost, CallsByNameAndPath)
{
    ASSERT_TRUE(Start("plain"));
    LuaManager& lua = *LuaManager::Instance();
    lua.Env()->DoString("hits = 0 function Hit(n) hits = hits + (n or 1) end T = { F = Hit } N = 5");
    for (const char* path : {"", "T.F.G", "N.F", "T.Missing", "Nope"})
        lua.CallByPath(path, {});
    EXPECT_EQ(Globals().Get<int64_t>("hits"), 0);
    lua.CallByPath("T.F", {LuaValue(2)});
    lua.CallByPath("Hit", {});
    EXPECT_EQ(Globals().Get<int64_t>("hits"), 3);

    EXPECT_TRUE(lua.CallGlobalOrRun("Hit", "hits = 100", {}));
    EXPECT_EQ(Globals().Get<int64_t>("hits"), 4);
    EXPECT_FALSE(lua.CallGlobalOrRun("Defined", "runs = (runs or 0) + 1", {}));
    EXPECT_TRUE(lua.CallGlobalOrRun("Defined", "function Defined() end", {}));
    EXPECT_EQ(Globals().Get<int64_t>("runs"), 1);
    EXPECT_TRUE(lua.RequireTable("helper", "GameFunctions"));
}

TEST_F(ScriptHost, ModuleNamesAreArgumentsNeverScriptText)
{
    ASSERT_TRUE(Start("plain"));
    LuaManager& lua = *LuaManager::Instance();
    EXPECT_THROW(lua.RequireScript("x\") injected = true --"), platform::LuaException);
    EXPECT_THROW(lua.RequireScript("x' .. (function() injected = true end)() .. '"), platform::LuaException);
    EXPECT_THROW(lua.RequireScript("../../etc/passwd"), platform::LuaException);
    EXPECT_TRUE(Globals().Get<LuaValue>("injected").IsNil());
    auto helper = lua.RequireScript("sub/helper");
    ASSERT_TRUE(helper.has_value());
    EXPECT_EQ((*helper)[0].AsTable().Get<int64_t>("value"), 42);
}

TEST(LuaScriptBundle, UnmaskKeepsPlainDataAndStripsTheByteOrderMark)
{
    LuaScriptBundle bundle;
    const std::string bom = "\xEF\xBB\xBF";
    const std::string markerOnly = bundle.Mask("").substr(0, bundle.Marker().size());
    struct Case {
        std::string data, expected;
    };
    const Case cases[] = {
        {"", ""},
        {bom, ""},
        {bom + "x = 1", "x = 1"},
        {"x = 1", "x = 1"},
        {markerOnly, markerOnly},                 // as long as the marker: plain
        {bundle.Mask("y = 2"), "y = 2"},
        {bundle.Mask(bom + "y = 2"), "y = 2"},
        {bundle.Mask(bom), ""},
        {"QLUAz", "QLUAz"},                      // an unmasked marker is not a masked head
    };
    for (const Case& c : cases)
        EXPECT_EQ(bundle.Unmask(c.data), c.expected);
}

} // namespace

namespace {

TEST(ScriptBindings, ScriptsRegisterAndBroadcastThroughTheEventCenter)
{
    platform::LuaEnvironment env;
    game::EventCenter::Instance()->Clear();
    env.DoString(R"(
        local E = CS.Game.EventCenter
        log = {}
        local function onPlain() log[#log + 1] = "plain" end
        local function onThree(a, b, c) log[#log + 1] = tostring(a) .. b .. tostring(c) end
        E.AddListener("Plain", onPlain)
        E.AddListener3("Three", onThree)
        E.Broadcast("Plain")
        E.Broadcast3("Three", 1, "x", true)
        E.RemoveListener("Plain", onPlain)
        E.Broadcast("Plain")
        mixed = pcall(E.AddListener3, "Three", function() end) and "ok"
        refused = not pcall(E.AddListener, "Three", function() end)
        wrong = select(2, pcall(E.Broadcast, "Three"))
    )",
                 "bindings");
    platform::LuaTable log = env.Global().Get<platform::LuaTable>("log");
    EXPECT_EQ(log.Length(), 2);
    EXPECT_EQ(log.Get<std::string>(1), "plain");
    EXPECT_EQ(log.Get<std::string>(2), "1xtrue");
    EXPECT_EQ(env.Global().Get<std::string>("mixed"), "ok"); // same type, another function: accepted
    EXPECT_TRUE(env.Global().Get<bool>("refused"));
    EXPECT_NE(env.Global().Get<std::string>("wrong").find("Three"), std::string::npos);
    game::EventCenter::Instance()->Clear();
}

} // namespace

namespace {

TEST(ScriptBindings, EventKeysAreReadOnlyTextsEqualToTheirNames)
{
    platform::LuaEnvironment env;
    env.DoString(R"(
        local K = CS.Game.EventKeys
        started = K.GameStarted
        value = K.LuaValueEvent
        written = pcall(function() K.GameStarted = "other" end)
        after = K.GameStarted
    )",
                 "keys");
    EXPECT_EQ(env.Global().Get<std::string>("started"), "GameStarted");
    EXPECT_EQ(env.Global().Get<std::string>("value"), game::LuaCalls::kValueEvent);
    EXPECT_FALSE(env.Global().Get<bool>("written"));
    EXPECT_EQ(env.Global().Get<std::string>("after"), "GameStarted");
}

} // namespace
