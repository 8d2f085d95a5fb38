// Calls into Lua by name: LuaManager.CallFunction with its function cache
// against the bare Lua API (lua_getfield on the function table + lua_pcall)
// on the same environment and function, four arguments, one result.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "bench/BenchRatio.h"
#include "Game/Script/GameAssets.h"
#include "Game/Script/LuaManager.h"

namespace {

game::LuaManager& StartedHost()
{
    static game::LuaManager* host = [] {
        const auto root = std::filesystem::temp_directory_path() / "bench_game_script";
        std::filesystem::create_directories(root / "Lua");
        std::ofstream(root / "Lua" / "main.lua")
            << "GameFunctions = { Add = function(a, b, c, d) return a + b end }\n";
        game::GameAssets::Set(std::make_shared<game::FolderGameAssets>((root / "bundles").string(), root.string()));
        game::LuaManager::Instance()->Init(nullptr);
        return game::LuaManager::Instance();
    }();
    return *host;
}

void BM_CallFunctionCached(benchmark::State& state)
{
    game::LuaManager& lua = StartedHost();
    const platform::LuaValue a(1), b(2), c, d;
    for (auto _ : state)
    {
        auto result = lua.CallFunction("Add", a, b, c, d);
        benchmark::DoNotOptimize(result);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_CallFunctionCached);

void BM_LuaGetFieldPCall_Reference(benchmark::State& state)
{
    lua_State* L = StartedHost().Env()->State();
    lua_getglobal(L, game::LuaManager::kFunctionTable);
    const int table = lua_gettop(L);
    for (auto _ : state)
    {
        lua_getfield(L, table, "Add");
        lua_pushinteger(L, 1);
        lua_pushinteger(L, 2);
        lua_pushnil(L);
        lua_pushnil(L);
        if (lua_pcall(L, 4, LUA_MULTRET, 0) != LUA_OK)
            state.SkipWithError("pcall failed");
        benchmark::DoNotOptimize(lua_tointeger(L, -1));
        lua_settop(L, table);
    }
    lua_settop(L, table - 1);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuaGetFieldPCall_Reference);

} // namespace

// The cached call goes through the binding kit's value lists (its arguments
// and its results are each one list per call); it may cost up to four bare
// calls, and never a lookup in the Lua table after the first.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_CallFunctionCached", "BM_LuaGetFieldPCall_Reference", 4.0})
