#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <unistd.h>
#include <string>
#include <vector>

#include "Game/Core/EventCenter.h"
#include "Game/Script/GameAssets.h"
#include "Game/Script/LuaCalls.h"
#include "Game/Script/LuaRelay.h"
#include "Game/Script/LuaManager.h"
#include "Platform/ScriptRuntime/ClassDecl.h"

namespace {

using namespace game;

TEST(LuaCalls, ByteListsAndCounts)
{
    LuaCalls::ByteList list = LuaCalls::NewByteList();
    LuaCalls::AppendInt(LuaCalls::AppendInt(list, 1), -2);
    EXPECT_EQ(LuaCalls::ToArray(list), (std::vector<uint8_t>{1, 0, 0, 0, 0xFE, 0xFF, 0xFF, 0xFF}));
    std::vector<int> ten(10);
    EXPECT_EQ(LuaCalls::CountDiv(ten, 4), 2);
    EXPECT_EQ(LuaCalls::CountDiv(ten, -4), -2);
    EXPECT_EQ(LuaCalls::CountDiv(ten, 0), 0);
    EXPECT_EQ(LuaCalls::Count(ten), 10);
}

TEST(LuaCalls, TryInvokeRunsFinallyLastAndSwallowsOnlyTheBodysError)
{
    std::vector<std::string> order;
    auto step = [&](const char* name) { return [&order, name] { order.push_back(name); }; };
    LuaCalls::TryInvoke(nullptr, step("error"), step("finally"));
    EXPECT_EQ(order, (std::vector<std::string>{"finally"}));
    order.clear();
    LuaCalls::TryInvoke([] { throw std::runtime_error("body"); }, nullptr, step("finally"));
    EXPECT_EQ(order, (std::vector<std::string>{"finally"}));
    order.clear();
    EXPECT_THROW(LuaCalls::TryInvoke([] { throw 1; },
                                     [&] {
                                         order.push_back("error");
                                         throw std::logic_error("handler");
                                     },
                                     step("finally")),
                 std::logic_error);
    EXPECT_EQ(order, (std::vector<std::string>{"error", "finally"}));
}

TEST(LuaCalls, QuestionsAnswerDefaultsUntilTheScriptsDefineThem)
{
    auto root = std::filesystem::temp_directory_path() / ("lua_calls_" + std::to_string(::getpid()));
    std::filesystem::create_directories(root / "Lua");
    std::ofstream(root / "Lua" / "main.lua") << "-- empty entry\n";
    GameAssets::Set(std::make_shared<FolderGameAssets>((root / "none").string(), root.string()));
    LuaManager& lua = *LuaManager::Instance();
    lua.Init(nullptr);
    platform::LuaValue actor(7);
    EXPECT_EQ(LuaCalls::CallWithInt(3), 0);
    EXPECT_EQ(LuaCalls::CallWithIntForText(3), "");
    EXPECT_FALSE(LuaCalls::CallWithObject(actor));
    EXPECT_TRUE(LuaCalls::CallWithObjectOrTrue(actor));

    lua.Env()->DoString(R"(
        LuaQueries = { AskInt = function(self, n) return n * 2 end, AskText = function(self, n) return "t" .. n end }
        LuaChecks = { Check = function(self, o) return o == 7 end, CheckOrTrue = function(self, o) return false end }
    )");
    EXPECT_EQ(LuaCalls::CallWithInt(3), 6);
    EXPECT_EQ(LuaCalls::CallWithIntForText(3), "t3");
    EXPECT_TRUE(LuaCalls::CallWithObject(actor));
    EXPECT_FALSE(LuaCalls::CallWithObjectOrTrue(actor));

    std::vector<int64_t> got;
    EventCenter::Instance()->AddListener(
        LuaCalls::kValueEvent,
        EventCallback<platform::LuaValue>(nullptr, nullptr, [&](platform::LuaValue v) { got.push_back(v.AsInteger()); }));
    LuaCalls::BroadcastValue(platform::LuaValue(5));
    EXPECT_EQ(got, (std::vector<int64_t>{5}));
    EventCenter::Instance()->Clear();

    // A received value is handed on to the scripts' relay function with its tag.
    lua.Env()->DoString(R"(
        GameFunctions = GameFunctions or {}
        function GameFunctions.OnRelay(tag, value, c, d) relayed = tag .. ":" .. tostring(value) .. tostring(c) end
    )");
    LuaRelay::Forward(int64_t(42));
    EXPECT_EQ(lua.Env()->Global().Get<std::string>("relayed"), std::string(LuaRelay::kTag) + ":42nil");

    lua.Dispose();
    EXPECT_THROW(LuaRelay::Forward(int64_t(1)), std::exception) << "no environment after Dispose";
    EXPECT_EQ(LuaCalls::CallWithInt(3), 0); // the cache was cleared with the environment
    GameAssets::Set(nullptr);
    std::filesystem::remove_all(root);
}

} // namespace

namespace {

struct GameTypeProbe : scriptruntime::Object {
    int32_t value;
};

} // namespace

QUELT_SCRIPT_CLASS(GameTypeProbe, "Assembly-CSharp.dll", "Probe", "GameTypeProbe")
{
    decl.Field<&GameTypeProbe::value>("value");
}

namespace {

TEST(LuaCalls, GetGameTypeFindsOnlyTheGamesOwnTypes)
{
    scriptruntime::CreateRootDomain("types");
    EXPECT_EQ(game::LuaCalls::GetGameType("Probe.GameTypeProbe"), scriptruntime::ClassOf<GameTypeProbe>::Get());
    EXPECT_EQ(game::LuaCalls::GetGameType("System.String"), nullptr);
    EXPECT_EQ(game::LuaCalls::GetGameType("Probe.Missing"), nullptr);
    EXPECT_EQ(game::LuaCalls::GetGameType(""), nullptr);
    scriptruntime::Shutdown();
}

} // namespace
