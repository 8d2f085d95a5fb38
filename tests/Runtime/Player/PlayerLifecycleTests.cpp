#include <gtest/gtest.h>

#include <cstdarg>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "Runtime/Allocator/RuntimeInitializeAndCleanup.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectModelStartup.h"
#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Player/PlayerLifecycle.h"
#include "Runtime/Player/PlayerState.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/PreloadManager/PreloadManager.h"
#include "Runtime/Profiler/ProfilerManager.h"
#include "Runtime/Profiler/TimeSinceStartup.h"
#include "Runtime/SceneManager/RuntimeSceneManager.h"
#include "Runtime/SceneManager/SceneOperations.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

using namespace PlayerLifecycle;

namespace
{
std::vector<std::string> g_Console;
bool CaptureConsole(int, const char* format, va_list args)
{
    char buffer[1024];
    vsnprintf(buffer, sizeof(buffer), format, args);
    g_Console.push_back(buffer);
    return true;
}

std::vector<std::string> g_Order;
void StartLate(void*) { g_Order.push_back("start 5"); }
void StopLate(void*) { g_Order.push_back("stop 5"); }
void StartEarly(void*) { g_Order.push_back("start -3"); }
void StopEarly(void*) { g_Order.push_back("stop -3"); }
RuntimeInitializeAndCleanupHandle s_Late(&StartLate, &StopLate, 5);
RuntimeInitializeAndCleanupHandle s_Early(&StartEarly, &StopEarly, -3);

void Collect(bool, bool) {}

std::vector<std::string> g_Steps;
void OnBeforeFirstSceneLoad() { g_Steps.push_back("before first scene"); }
void OnBeforePlayerShutdown() { g_Steps.push_back("before shutdown"); }

class PlayerLifecycleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        g_Console.clear();
        SetConsoleHook(&CaptureConsole);
        InitializeObjectModel();
        ResetEngineStepHooks();
        ResetEngineStartupStateForTests();
        EngineStepHooks& h = GetEngineStepHooks();
        for (auto& step : h.core)
            step = nullptr;
        SetUnloadUnusedAssetsFunctionForTests(&Collect);
        char pattern[] = "/tmp/quelt-player-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        folder = pattern;
    }
    void TearDown() override
    {
        std::filesystem::remove_all(folder);
        SetUnloadUnusedAssetsFunctionForTests(nullptr);
        ResetEngineStepHooks();
        ResetEngineStartupStateForTests();
        for (int slot = 0; slot < kManagerCount; ++slot)
            if (Object* m = GetManagerPtrFromContext(slot))
            {
                SetManagerInContext(slot, nullptr);
                Object::Delete(m);
            }
        CleanupObjectModel();
        SetConsoleHook(nullptr);
    }
    std::string folder;
};
} // namespace

TEST(PlayerRuntime, StaticsStartByOrderAndStopInReverseOnce)
{
    g_Order.clear();
    StartEngineRuntime();
    StartEngineRuntime();
    EXPECT_TRUE(IsEngineRuntimeStarted());
    EXPECT_TRUE(FileSystemExists());
    EXPECT_NE(GetProfilerManagerPtr(), nullptr);    // order -200
    EXPECT_NE(GetSceneManager(), nullptr);
    StopEngineRuntime();
    StopEngineRuntime();
    EXPECT_EQ(g_Order, (std::vector<std::string>{ "start -3", "start 5", "stop 5", "stop -3" }));
    EXPECT_EQ(GetProfilerManagerPtr(), nullptr);
    EXPECT_EQ(GetSceneManager(), nullptr);
    EXPECT_FALSE(FileSystemExists());
    EXPECT_EQ(GetPlayerDataFolder(), "");
}

TEST_F(PlayerLifecycleTest, MissingOrUnreadableGlobalManagersFailWithTheirConsoleLine)
{
    // A directory of that name counts as missing. The data archive is mounted
    // before the check; one that cannot be read is reported and not fatal.
    std::filesystem::create_directory(folder + "/globalgamemanagers");
    FILE* archive = fopen((folder + "/data.quelt3d").c_str(), "wb");
    fputs("QueltFS", archive);
    fclose(archive);
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder, folder + "/.."));
    ASSERT_GE(g_Console.size(), 2u);
    EXPECT_EQ(g_Console[g_Console.size() - 2], "Failed to install Player data archive: " + folder + "/data.quelt3d!\n");
    EXPECT_EQ(g_Console.back(), "No GlobalGameManagers file was found at " + folder + ", quitting player!\n");
    std::filesystem::remove(folder + "/data.quelt3d");

    std::filesystem::remove(folder + "/globalgamemanagers");
    FILE* f = fopen((folder + "/globalgamemanagers").c_str(), "wb");
    fputs("not a serialized file", f);
    fclose(f);
    EXPECT_FALSE(PlayerInitEngineNoGraphics(folder, folder + "/.."));
    EXPECT_EQ(g_Console.back(), "PlayerInitEngineNoGraphics settings: Failed to load PlayerSettings (internal index "
                                "#0).\r\nMost likely data file is corrupted, or built with mismatching\r\neditor and "
                                "platform support versions.\n");
}

namespace
{
class OldGpu : public GfxDeviceNull
{
public:
    std::string GetUnsupportedGpuReason() const override { return "OpenGL ES 3.0 is required"; }
};
} // namespace

TEST_F(PlayerLifecycleTest, GraphicsStartFailsWithItsConsoleLines)
{
    ASSERT_FALSE(PlayerInitEngineNoGraphics(folder, folder + "/.."));    // sets the data folder
    SetGfxDevice(new OldGpu());
    EXPECT_FALSE(PlayerInitEngineGraphics());
    EXPECT_EQ(g_Console.back(), "PlayerInitEngineGraphics: GPU not supported; OpenGL ES 3.0 is required\n");

    // A supported GPU goes on to the manager assets, which this folder lacks.
    SetGfxDevice(new GfxDeviceNull());
    g_Console.clear();
    EXPECT_FALSE(PlayerInitEngineGraphics());
    ASSERT_FALSE(g_Console.empty());
    EXPECT_EQ(g_Console.back(), "PlayerInitEngineGraphics: PreloadData is missing. It should always be there.\n");
    DestroyGfxDevice();
}

TEST_F(PlayerLifecycleTest, FirstSceneLoadsAsLevel0AndCleanupCanBeCancelled)
{
    BuildSettings* settings = Object::Produce<BuildSettings>();
    settings->scenes = { core::string("Assets/Scenes/Start.scene") };
    settings->levelNames = { core::string("level0") };
    SetManagerInContext(kBuildSettings, settings);
    CreateSceneManager();

    g_Steps.clear();
    GetGlobalCallbacks().BeforeFirstSceneLoad.Register(&OnBeforeFirstSceneLoad);
    GetGlobalCallbacks().BeforePlayerShutdown.Register(&OnBeforePlayerShutdown);
    LoadSceneOperation* op = PlayerLoadFirstScene(true);
    GetGlobalCallbacks().BeforeFirstSceneLoad.Unregister(&OnBeforeFirstSceneLoad);
    ASSERT_NE(op, nullptr);
    EXPECT_EQ(g_Steps, std::vector<std::string>{ "before first scene" });
    EXPECT_EQ(op->GetScene()->GetSharedAssetsFile(), "sharedassets0.assets");
    EXPECT_EQ(op->GetDebugName(), "level0");
    op->SetAllowSceneActivation(false);
    for (int i = 0; i < 50; ++i)
        GetPreloadManager().UpdatePreloading();
    EXPECT_LE(op->GetProgress(), 0.9f);
    EXPECT_FALSE(op->IsDone());
    op->SetAllowSceneActivation(true);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    EXPECT_TRUE(op->IsDone());
    EXPECT_EQ(GetSceneManager()->GetActiveScene()->GetPath(), "Assets/Scenes/Start.scene");
    op->Release();

    SetManagerInContext(kPlayerSettings, Object::Produce<PlayerSettings>());
    SetWantsToQuitHandler([] { return false; });
    EXPECT_FALSE(PlayerCleanup(false));
    EXPECT_EQ(GetPlayerPause(), 0);
    GetGlobalCallbacks().BeforePlayerShutdown.Unregister(&OnBeforePlayerShutdown);
    EXPECT_EQ(g_Steps.size(), 1u) << "a cancelled quit shuts nothing down";
    SetWantsToQuitHandler(nullptr);
    DestroyPreloadManager();
    DestroySceneManager();
}

// The world plays from the first scene's load on, on clocks restarted at that
// moment, and stops when the player shuts down.
TEST_F(PlayerLifecycleTest, FirstSceneStartsAPlayingWorldOnRestartedClocksUntilShutdown)
{
    static double now = 50.0;
    SetTimeSinceStartupClock([] { return now; });
    platform::NSUserDefaults::SetStandardPath(folder + "/standard.plist");
    BuildSettings* settings = Object::Produce<BuildSettings>();
    settings->scenes = { core::string("Assets/Scenes/Start.scene") };
    SetManagerInContext(kBuildSettings, settings);
    SetManagerInContext(kPlayerSettings, Object::Produce<PlayerSettings>());
    TimeManager* time = Object::Produce<TimeManager>();
    time->Reset();
    SetManagerInContext(kTimeManager, time);
    CreateSceneManager();

    // Frames counted before the first scene (as a loading screen could run them).
    EXPECT_FALSE(IsWorldPlaying());
    EXPECT_EQ(time->GetDeltaTime(), 0.0f) << "clocks made for a world that does not play";
    for (int frame = 0; frame < 3; ++frame)
    {
        now += 0.5;
        time->Update();
    }
    EXPECT_EQ(time->GetFrameCount(), 3);
    EXPECT_DOUBLE_EQ(time->GetRealtimeSinceStartup(), 1.5);

    now += 1.0;
    LoadSceneOperation* op = PlayerLoadFirstScene(true);
    ASSERT_NE(op, nullptr);
    EXPECT_TRUE(IsWorldPlaying());
    EXPECT_EQ(time->GetFrameCount(), 0);
    EXPECT_EQ(time->GetRenderedFrameCount(), 0);
    EXPECT_EQ(time->GetRealtimeSinceStartup(), 0.0);
    EXPECT_EQ(time->GetCurTime(), 0.0);
    EXPECT_EQ(time->GetDeltaTime(), 0.02f);
    GetPreloadManager().WaitForAllAsyncOperationsToComplete();
    op->Release();
    now += 0.25;
    time->Update();
    EXPECT_EQ(time->GetFrameCount(), 1);
    EXPECT_DOUBLE_EQ(time->GetRealtimeSinceStartup(), 0.25);

    EXPECT_TRUE(PlayerCleanup(true));
    EXPECT_FALSE(IsWorldPlaying());
    SetTimeSinceStartupClock(nullptr);
}
