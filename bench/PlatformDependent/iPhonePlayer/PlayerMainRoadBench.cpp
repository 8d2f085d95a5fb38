// The player's main road on the generated sample bundle:
//  - BM_ProcessStartToFirstUpdate: from spawning the player with -batchmode
//    until its script component prints its first Update, against
//    BM_ProcessSpawnAndReap_Reference (spawning /bin/true and reaping it);
//  - BM_IdleSampleSceneFrame: one player-loop frame of the loaded sample scene
//    in batch mode, in this process, against BM_EmptySlotLoop_Reference (one
//    pass over as many empty functions as the player loop has slots).
#include "bench/BenchRatio.h"

#include "Platform/Foundation/NSBundle.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Player/PlayerHostHooks.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
// Generates a bundle whose script component never asks to quit.
std::string IdleBundle()
{
    static const std::string bundle = [] {
        const std::filesystem::path root =
            std::filesystem::temp_directory_path() / ("quelt_bench_mainroad_" + std::to_string(getpid()));
        std::filesystem::create_directories(root);
        const std::filesystem::path description = root / "idle.json";
        std::ofstream(description) << R"({
          "scene": "Assets/Scenes/Idle.quelt",
          "scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],
          "gameObjects": [
            { "name": "Main Camera", "tag": "MainCamera", "position": [0, 1, -10], "components": [ { "type": "Camera" } ] },
            { "name": "Game", "components": [
              { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "quitAfterFrames": 0 } } ] },
            { "name": "Marker", "parent": "Game", "position": [1, 0, 0] } ] })";
        const std::string out = (root / "Bundle").string();
        const std::string command =
            std::string(QUELT_SAMPLE_BUNDLE_TOOL) + " '" + out + "' '" + description.string() + "' >/dev/null 2>&1";
        if (std::system(command.c_str()) != 0)
            std::abort();
        return out;
    }();
    return bundle;
}

pid_t Spawn(const char* path, const std::vector<std::string>& args, int outFd)
{
    const pid_t pid = fork();
    if (pid == 0)
    {
        dup2(outFd, 1);
        dup2(outFd, 2);
        std::vector<char*> argv;
        std::string program = path;
        argv.push_back(program.data());
        std::vector<std::string> copy = args;
        for (std::string& a : copy)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(path, argv.data());
        _exit(127);
    }
    return pid;
}

void BM_ProcessStartToFirstUpdate(benchmark::State& state)
{
    const std::string bundle = IdleBundle();
    setenv("HOME", bundle.c_str(), 1);
    for (auto _ : state)
    {
        int fds[2];
        if (pipe(fds) != 0)
        {
            state.SkipWithError("pipe failed");
            break;
        }
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = Spawn(QUELT_PLAYER_PATH, {"-bundle", bundle, "-batchmode"}, fds[1]);
        close(fds[1]);
        std::string seen;
        char buffer[4096];
        bool found = false;
        for (ssize_t n; !found && (n = read(fds[0], buffer, sizeof(buffer))) > 0;)
        {
            seen.append(buffer, size_t(n));
            found = seen.find("SampleComponent.Update 1") != std::string::npos;
        }
        const auto end = std::chrono::steady_clock::now();
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        close(fds[0]);
        if (!found)
        {
            state.SkipWithError("the player printed no Update");
            break;
        }
        state.SetIterationTime(std::chrono::duration<double>(end - start).count());
    }
}
BENCHMARK(BM_ProcessStartToFirstUpdate)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

void BM_ProcessSpawnAndReap_Reference(benchmark::State& state)
{
    for (auto _ : state)
    {
        const auto start = std::chrono::steady_clock::now();
        const pid_t pid = Spawn("/bin/true", {}, 1);
        waitpid(pid, nullptr, 0);
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
}
BENCHMARK(BM_ProcessSpawnAndReap_Reference)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(10);

// The engine started in this process the way the player starts it, in batch
// mode, with the idle sample scene loaded; its console output is dropped so
// that the frames measure the engine, not the terminal.
bool StartEngineInProcess()
{
    static const bool started = [] {
        const std::string bundle = IdleBundle();
        platform::NSBundle::SetMainBundlePath(bundle);
        InstallPlayerHostMessageHooks();
        InstallPlayerHostStartHooks();
        const char* argv[] = {"bench_player_mainroad", "-batchmode", nullptr};
        HostStartRuntime(2, argv);
        SetConsoleHook([](int, const char*, va_list) { return false; });
        HostStartEngine(bundle.c_str());
        HostStartGraphics();
        HostLoadFirstScene();
        return true;
    }();
    return started;
}

void BM_IdleSampleSceneFrame(benchmark::State& state)
{
    StartEngineInProcess();
    for (auto _ : state)
        PlayerLoop();
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_IdleSampleSceneFrame);

void EmptySlot()
{
    benchmark::ClobberMemory();
}

void BM_EmptySlotLoop_Reference(benchmark::State& state)
{
    // Called through pointers the compiler cannot see through, as the loop's slots are.
    void (*volatile slots[kPlayerLoopSystemCount])();
    for (auto& s : slots)
        s = &EmptySlot;
    for (auto _ : state)
        for (auto& s : slots)
            s();
    state.counters["frames_per_second"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_EmptySlotLoop_Reference);
} // namespace

// The process runs are compared by their wall-clock times (the work happens in
// the child), the frames by CPU time.
QUELT_BENCH_MAIN_WITH_RATIOS({"BM_ProcessStartToFirstUpdate/iterations:10/manual_time",
                              "BM_ProcessSpawnAndReap_Reference/iterations:10/manual_time", 0, true},
                             {"BM_IdleSampleSceneFrame", "BM_EmptySlotLoop_Reference", 0})
