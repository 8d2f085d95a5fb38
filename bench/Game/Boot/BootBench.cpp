// Start-up's per-frame costs.
// - LuaScriptComponent.Update (the scripts' update function every frame)
//   against a bare lua_getglobal + lua_getfield + lua_pcall of the same
//   function on the same environment.
// - The launch flow against a slow local launch service (the answer comes
//   after 200 ms, the version file after 100 ms): every frame of the launch
//   is timed; the worst frame is reported against the median frame, so a
//   blocking step in the frame shows as a large ratio.
#include <benchmark/benchmark.h>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>
#include <vector>

#include "bench/BenchRatio.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/CoroutineHost.h"
#include "Game/Assets/SdkSettings.h"
#include "Game/Boot/LaunchFlow.h"
#include "Game/Boot/StartupServices.h"
#include "Game/Core/GameLog.h"
#include "Game/Script/GameAssets.h"
#include "Game/Script/LuaManager.h"

namespace {

game::LuaManager& StartedHost()
{
    static game::LuaManager* host = [] {
        const auto root = std::filesystem::temp_directory_path() / "bench_game_boot";
        std::filesystem::create_directories(root / "Lua");
        std::ofstream(root / "Lua" / "main.lua")
            << "GameLoop = { frames = 0, Update = function(self) self.frames = self.frames + 1 end }\n";
        game::GameAssets::Set(std::make_shared<game::FolderGameAssets>((root / "bundles").string(), root.string()));
        game::LuaManager::Instance()->Init(nullptr);
        return game::LuaManager::Instance();
    }();
    return *host;
}

void BM_LuaScriptComponentUpdate(benchmark::State& state)
{
    game::LuaScriptComponent* component = StartedHost().ScriptComponent();
    if (component == nullptr)
    {
        state.SkipWithError("no script component");
        return;
    }
    for (auto _ : state)
        component->Update();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuaScriptComponentUpdate);

void BM_LuaPCallUpdate_Reference(benchmark::State& state)
{
    lua_State* L = StartedHost().Env()->State();
    const int top = lua_gettop(L);
    for (auto _ : state)
    {
        lua_getglobal(L, game::LuaScriptComponent::kTableName);
        lua_getfield(L, -1, game::LuaScriptComponent::kUpdateName);
        lua_pushvalue(L, -2);
        if (lua_pcall(L, 1, 0, 0) != LUA_OK)
            state.SkipWithError("pcall failed");
        lua_settop(L, top);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LuaPCallUpdate_Reference);

// One launch against the slow server; the frame times in seconds.
std::vector<double> LaunchFrames()
{
    static httplib::Server server;
    static int port = [] {
        server.Get("/launch", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
            r.set_content("{\"serverUrl\": \"http://127.0.0.1:" + std::to_string(port) + "/res\"}",
                          "application/json");
        });
        server.Get("/res/Windows/version.txt", [](const httplib::Request&, httplib::Response& r) {
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            r.set_content("1", "text/plain");
        });
        const int bound = server.bind_to_any_port("127.0.0.1");
        std::thread([] { server.listen_after_bind(); }).detach();
        while (!server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        game::GameLog::SetSink([](game::LogLevel, const std::string&) {});
        return bound;
    }();
    game::SdkSettings::Instance()->launchServiceUrl = "http://127.0.0.1:" + std::to_string(port) + "/launch";
    game::AssetPaths::platformFolder = "Windows";
    game::SceneLoader& scenes = game::SceneLoader::Instance();
    scenes.loaded.clear();
    scenes.loading = false;
    std::vector<double> frames;
    game::LaunchFlow flow;
    auto frame = [&](auto&& body) {
        const auto start = std::chrono::steady_clock::now();
        body();
        frames.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    };
    frame([&] { flow.Start(); });
    while (scenes.loaded.empty() && frames.size() < 100000)
    {
        frame([] {
            game::CoroutineHost::Instance().Tick();
            game::StartupClock::Advance(1.0 / 60);
        });
        std::this_thread::sleep_for(std::chrono::microseconds(500)); // the rest of a frame
    }
    return frames;
}

void StartupFrame(benchmark::State& state, bool worst)
{
    for (auto _ : state)
    {
        std::vector<double> frames = LaunchFrames();
        std::sort(frames.begin(), frames.end());
        const double value = worst ? frames.back() : frames[frames.size() / 2];
        state.SetIterationTime(value);
        state.counters["frames"] = double(frames.size());
    }
}
void BM_StartupWorstFrame(benchmark::State& state) { StartupFrame(state, true); }
void BM_StartupMedianFrame(benchmark::State& state) { StartupFrame(state, false); }
BENCHMARK(BM_StartupWorstFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_StartupMedianFrame)->UseManualTime()->Iterations(5)->Unit(benchmark::kMicrosecond);

} // namespace

// The component's update goes through the binding kit's call (a value list
// per call): at most three bare calls. The median launch frame is nearly
// empty (a few microseconds), so the worst frame (the one that starts the
// launch: settings read, request set up) may cost up to 1000 of them, about
// 2 ms; a frame that waited on the slow server would cost 100 ms or more,
// tens of thousands of median frames.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_LuaScriptComponentUpdate", "BM_LuaPCallUpdate_Reference", 3.0},
                             {"BM_StartupWorstFrame/iterations:5/manual_time",
                              "BM_StartupMedianFrame/iterations:5/manual_time", 1000.0, true})
