// The application controller driven through the application stand-in:
// launch, activation, frames on the stepped clock, resign, background,
// foreground, terminate, with the console lines; start-up failures; quit.
#include "HostTestFixture.h"

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"

#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/RunLoop/NotificationCenter.h"
#include "Platform/Metal/Metal.h"
#include "Platform/UIKit/UIApplicationMain.h"
#include "Platform/UIKit/UIScreenExtras.h"
#include "Runtime/Input/TimeManager.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"

#include <functional>

using platform::UIApplicationDriver;

namespace
{
// Launches the controller and starts the engine: become active, then the
// scheduled start runs on the next pass of the main queue.
void LaunchAndStart(platform::RunLoop& loop)
{
    ASSERT_NE(UIApplicationDriver::CreateDelegate(g_QueltAppControllerClassName), nullptr);
    UIApplicationDriver::Launch();
    UIApplicationDriver::BecomeActive();
    loop.RunUntilIdle();
}
} // namespace

TEST_F(HostTest, LifeCycleRunsFramesPausesAndTerminatesWithItsConsoleLines)
{
    GetBuildSettings().m_GraphicsAPIs.clear(); // nothing to render with on purpose: OpenGL ES 2 is tried
    testing::internal::CaptureStdout();
    LaunchAndStart(*m_Loop);
    QueltAppController* controller = GetAppController();
    ASSERT_NE(controller, nullptr);
    EXPECT_TRUE(GetAppControllerState().engineReady);
    ASSERT_NE(controller->queltDisplayLink(), nullptr);
    EXPECT_EQ(controller->queltDisplayLink()->PreferredFramesPerSecond(), 30); // no target frame rate: 30

    // Start-up order: runtime parts inside launch, graphics and scene in startQuelt.
    const auto& log = HostEngineLog();
    auto at = [&](const std::string& s) { return std::find(log.begin(), log.end(), s) - log.begin(); };
    EXPECT_LT(at("PlayerInitEngineNoGraphics " + m_Bundle + "/Data"), at("CreateGfxDevice"));
    EXPECT_LT(at("CreateGfxDevice"), at("PlayerInitEngineGraphics"));
    EXPECT_LT(at("PlayerInitEngineGraphics"), at("StartFirstSceneLoad sync"));
    EXPECT_TRUE(LogHas("ChangePlayerFocus 1"));

    m_Loop->RunFor(1.0); // 30 display-link ticks at 30 frames per second
    const int frames = CountLog("PlayerLoop");
    EXPECT_GE(frames, 29);
    EXPECT_LE(frames, 31);

    // Resign: focus lost, one more frame delivers the pause message once, player paused.
    UIApplicationDriver::ResignActive();
    EXPECT_TRUE(LogHas("ChangePlayerFocus 0"));
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 1"), 1);
    EXPECT_EQ(CountLog("PlayerLoop"), frames + 1);
    EXPECT_TRUE(HostIsPaused());
    m_Loop->RunUntilIdle();
    ASSERT_NE(controller->snapshotView(), nullptr);
    m_Loop->RunFor(0.5); // resigned: every tick is skipped
    EXPECT_EQ(CountLog("PlayerLoop"), frames + 1);

    UIApplicationDriver::EnterBackground();
    UIApplicationDriver::EnterForeground();
    UIApplicationDriver::BecomeActive();
    m_Loop->RunUntilIdle();
    EXPECT_EQ(controller->snapshotView(), nullptr);
    EXPECT_FALSE(HostIsPaused());
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 0"), 0); // latched for the next frame
    m_Loop->RunFor(0.1);
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 0"), 1);

    UIApplicationDriver::ReceiveMemoryWarning();
    EXPECT_TRUE(LogHas("EngineLowMemory"));
    UIApplicationDriver::Terminate();
    EXPECT_TRUE(LogHas("EngineCleanup"));
    EXPECT_TRUE(LogHas("EngineFinalCleanup"));
    const std::string out = testing::internal::GetCapturedStdout();
    for (const char* line : {"-> applicationDidFinishLaunching()\n", "-> applicationDidBecomeActive()\n",
                             "-> applicationWillResignActive()\n", "-> applicationDidEnterBackground()\n",
                             "-> applicationWillEnterForeground()\n", "WARNING -> applicationDidReceiveMemoryWarning()\n",
                             "-> applicationWillTerminate()\n"})
        EXPECT_NE(out.find(line), std::string::npos) << line;
}

TEST_F(HostTest, CustomBackgroundBehaviourAndScriptPauseAreLeftAlone)
{
    GetPlayerSettings().iosUseCustomAppBackgroundBehavior = true;
    LaunchAndStart(*m_Loop);
    m_Loop->RunFor(0.1);
    UIApplicationDriver::ResignActive();
    m_Loop->RunUntilIdle();
    EXPECT_FALSE(HostIsPaused());
    EXPECT_EQ(GetAppController()->snapshotView(), nullptr);
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 1"), 0);
    EXPECT_TRUE(LogHas("ChangePlayerFocus 0"));

    // A player paused by scripts before the resign stays paused on becoming active.
    GetPlayerSettings().iosUseCustomAppBackgroundBehavior = false;
    UIApplicationDriver::BecomeActive();
    QueltPause(true);
    UIApplicationDriver::ResignActive();
    UIApplicationDriver::BecomeActive();
    m_Loop->RunUntilIdle();
    EXPECT_TRUE(HostIsPaused());
}

TEST_F(HostTest, StartIsScheduledOnceAndRunsOnce)
{
    ASSERT_NE(UIApplicationDriver::CreateDelegate("QueltAppController"), nullptr);
    UIApplicationDriver::Launch();
    UIApplicationDriver::BecomeActive();
    UIApplicationDriver::BecomeActive();
    EXPECT_FALSE(GetAppControllerState().engineReady); // not inside the callback
    m_Loop->RunUntilIdle();
    EXPECT_EQ(CountLog("CreateGfxDevice"), 1);
    testing::internal::CaptureStderr();
    GetAppController()->startQuelt();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("called after Quelt has been initialized"), std::string::npos);
    EXPECT_EQ(CountLog("CreateGfxDevice"), 1);
}

TEST_F(HostTest, StartUpFailuresPrintTheirLineAndExitWithStatusOne)
{
    struct Case
    {
        std::function<void(HostEngineHooks&)> breakIt;
        const char* line;
        bool shutsDown; // the engine was started: it shuts down before the exit
    };
    const Case cases[] = {
        {[](HostEngineHooks& h) { h.initializeScriptRuntime = [](const std::string&) { return false; }; },
         "   QAOT initialization failed\n", false},
        {[](HostEngineHooks& h) { h.playerInitEngineNoGraphics = [](const std::string&, const std::string&) { return false; }; },
         "   engine initialization failed\n", true},
        {[](HostEngineHooks& h) { h.createGfxDevice = [] { return false; }; }, "   gfx device intialization failed\n", true},
        {[](HostEngineHooks& h) { h.playerInitEngineGraphics = [] { return false; }; }, "   gfx intialization failed\n", true},
    };
    for (const Case& c : cases)
    {
        ResetHostEngineHooks();
        c.breakIt(GetHostEngineHooks());
        testing::internal::CaptureStdout();
        int status = -1;
        try
        {
            HostStartEngine(m_Bundle.c_str());
            HostStartGraphics();
        }
        catch (const HostExitCalled& e)
        {
            status = e.status;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        EXPECT_EQ(status, 1) << c.line;
        EXPECT_NE(out.find(c.line), std::string::npos) << out;
        EXPECT_EQ(LogHas("EngineCleanup") && LogHas("EngineFinalCleanup"), c.shutsDown) << c.line;
        HostEngineLog().clear();
        HostResetStartupStateForTesting();
    }
}

TEST_F(HostTest, RefusedPlayerDataShutsTheEngineDownAndExitsWithItsStatus)
{
    // Loading the global managers refuses the data (old build settings).
    GetHostEngineHooks().playerInitEngineNoGraphics = [](const std::string&, const std::string&) {
        HostEngineLogAppend("PlayerInitEngineNoGraphics");
        RequestEngineQuit(1);
        return true;
    };
    int status = -1;
    try
    {
        HostStartEngine(m_Bundle.c_str());
    }
    catch (const HostExitCalled& e)
    {
        status = e.status;
    }
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(LogHas("EngineCleanup"));
    EXPECT_TRUE(LogHas("EngineFinalCleanup"));
    EXPECT_FALSE(LogHas("CreateGfxDevice"));
}

TEST_F(HostTest, WithoutGlobalManagersTheHostRunsOnTheSettingsDefaults)
{
    for (int slot : {kPlayerSettings, kBuildSettings, kInputManager})
    {
        Object* manager = GetManagerPtrFromContext(slot);
        SetManagerInContext(slot, nullptr);
        Object::Delete(manager);
    }
    LaunchAndStart(*m_Loop);
    EXPECT_TRUE(GetAppControllerState().engineReady);
    EXPECT_EQ(GetScreenManager().GetAllowedAutorotateMask() & 0xF, 0xF); // every orientation allowed
    m_Loop->RunFor(0.1);
    EXPECT_GT(CountLog("PlayerLoop"), 0);
    HostKeyEvent(97, true);
    EXPECT_EQ(GetGUIEventManager().GetEventCount(), 1u);
    int list[3];
    EXPECT_EQ(HostGraphicsAPIList(3, list), 1);
    EXPECT_EQ(list[0], apiOpenGLES2);
}

TEST_F(HostTest, AllowedAutorotationComesFromThePlayerSettings)
{
    PlayerSettings& ps = GetPlayerSettings();
    ps.allowedAutorotateToPortrait = false;
    ps.allowedAutorotateToPortraitUpsideDown = false;
    ps.allowedAutorotateToLandscapeRight = true; // screen bit 3
    ps.allowedAutorotateToLandscapeLeft = false;
    GetScreenManager().ApplyAllowedOrientations();
    EXPECT_EQ(GetScreenManager().GetAllowedAutorotateMask() & 0xF, 0x8);
}

TEST_F(HostTest, QuitRequestShutsDownThenCallsTheHandlerOrExitsWithZero)
{
    LaunchAndStart(*m_Loop);
    int handled = 0;
    GetAppController()->quitHandler = [&] { ++handled; };
    GetInputManager().m_QuitRequested = GetInputManager().m_ShouldQuit = true; // as Application.Quit sets them
    m_Loop->RunFor(0.05);
    EXPECT_EQ(handled, 1);
    EXPECT_TRUE(LogHas("EngineFinalCleanup"));
    EXPECT_TRUE(GetAppControllerState().resigned); // later ticks are skipped
    const int frames = CountLog("PlayerLoop");
    m_Loop->RunFor(0.2);
    EXPECT_EQ(CountLog("PlayerLoop"), frames);

    GetAppController()->quitHandler = nullptr;
    int status = -1;
    try
    {
        HostQuit();
    }
    catch (const HostExitCalled& e)
    {
        status = e.status;
    }
    EXPECT_EQ(status, 0);
}

TEST_F(HostTest, UnloadRequestStopsTheDisplayLink)
{
    LaunchAndStart(*m_Loop);
    GetInputManager().m_QuitRequested = true; // as Application.Unload sets it
    m_Loop->RunFor(0.05);
    EXPECT_EQ(GetAppController()->queltDisplayLink(), nullptr);
    EXPECT_TRUE(LogHas("EngineCleanup"));
}

// Behind the splash screen the host waits for the load operation itself,
// however many frames it takes, and a load that fails late still takes the
// first-scene failure path.
TEST_F(HostTest, SplashScreenWaitsForTheLoadOperationAndItsOutcome)
{
    struct Case
    {
        const char* name;
        bool failed;
    };
    for (const Case c : {Case{"loaded", false}, Case{"failed late", true}})
    {
        SCOPED_TRACE(c.name);
        HostResetStartupStateForTesting();
        ResetHostEngineHooks();
        HostEngineLog().clear();
        GetPlayerSettings().GetSplashScreen().m_ShowQueltSplashScreen = true;
        auto operation = std::make_shared<FirstSceneOperation>();
        GetHostEngineHooks().startFirstSceneLoad = [operation](bool async) {
            EXPECT_TRUE(async);
            return operation;
        };
        HostLoadFirstScene();
        EXPECT_FALSE(operation->allowSceneActivation) << "held while the splash screen starts";
        for (int frame = 1; frame <= 5; ++frame)
            HostRunFrame(false);
        EXPECT_TRUE(operation->allowSceneActivation);
        EXPECT_EQ(CountLog("PreloadUpdate"), 5);
        EXPECT_EQ(CountLog("RenderLoadingFrame"), 5);
        EXPECT_EQ(CountLog("PlayerLoop"), 0);
        EXPECT_FALSE(GetHostStartupState().firstSceneLoaded);
        EXPECT_EQ(CountLog("PauseSplashScreenClock 1"), 1);

        operation->done = true;
        operation->failed = c.failed;
        int status = -1;
        testing::internal::CaptureStdout();
        try
        {
            HostRunFrame(false); // the frame in which the load completes
        }
        catch (const HostExitCalled& e)
        {
            status = e.status;
        }
        const std::string out = testing::internal::GetCapturedStdout();
        if (c.failed)
        {
            EXPECT_EQ(status, 1);
            EXPECT_NE(out.find("   first scene load failed\n"), std::string::npos) << out;
            EXPECT_TRUE(LogHas("EngineCleanup")) << "the engine shuts down before the process ends";
            EXPECT_EQ(CountLog("PlayerLoop"), 0);
        }
        else
        {
            EXPECT_EQ(status, -1);
            EXPECT_TRUE(GetHostStartupState().firstSceneLoaded);
            EXPECT_FALSE(IsSplashScreenRunning());
            EXPECT_EQ(CountLog("PlayerLoop"), 1);
            EXPECT_EQ(CountLog("RenderLoadingFrame"), 5);
            EXPECT_EQ(CountLog("PauseSplashScreenClock 0"), 1);
        }
    }
}

TEST_F(HostTest, PauseEntryPointsFollowTheirLatchRules)
{
    QueltPause(true);
    QueltPause(true);
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 1"), 2);
    EXPECT_EQ(GetPlayerPause(), 2);
    // A resume latched while paused is delivered once, by the next frame's events step.
    HostWillResume();
    HostWillResume();
    QueltPause(false);
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 0"), 0);
    DeliverPlatformEvents();
    DeliverPlatformEvents();
    EXPECT_EQ(CountLog("SendMessageToEveryone OnApplicationPause 0"), 1);
}

TEST_F(HostTest, RuntimeStartPrintsTheBannerAndFallsBackWithoutBootConfig)
{
    const char* argv[] = {"QueltPlayer", "-bundle", m_Bundle.c_str()};
    testing::internal::CaptureStderr();
    testing::internal::CaptureStdout();
    HostStartRuntime(3, argv);
    const std::string out = testing::internal::GetCapturedStdout();
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Built from 'main' branch, Version '4027.1.16f2', Build type 'Release', Scripting Backend 'qaot'"),
              std::string::npos);
    EXPECT_NE((out + err).find("no boot config - using default values"), std::string::npos);
}

TEST_F(HostTest, OpenURLBuildsItsDictionaryAndStoresTheAbsoluteURL)
{
    LaunchAndStart(*m_Loop);
    platform::Value seen;
    const auto id = platform::NotificationCenter::Default().AddObserver("kQueltOnOpenURL", nullptr, [&](const platform::Notification& n) {
        seen = std::any_cast<platform::Value>(n.userInfo.at("userInfo"));
    });
    EXPECT_TRUE(UIApplicationDriver::OpenURL("quelt://open?x=1"));
    EXPECT_EQ(seen, platform::Value({{"url", "quelt://open?x=1"}}));
    EXPECT_STREQ(GetPlayerSettings().GetAbsoluteURL().c_str(), "quelt://open?x=1");
    platform::NotificationCenter::Default().RemoveObserver(id);
}

TEST_F(HostTest, RenderingAPIIsChosenFromTheFirstThreeBuildEntries)
{
    struct Case
    {
        std::vector<int> build;
        std::vector<int> list;
    };
    const Case cases[] = {
        {{16, 11}, {4, 3}}, {{1, 2}, {2}}, {{8, 5, 11, 16}, {2, 3}}, {{}, {2}},
    };
    for (const Case& c : cases)
    {
        GetBuildSettings().m_GraphicsAPIs.assign(c.build.begin(), c.build.end());
        int list[3];
        const int n = HostGraphicsAPIList(3, list);
        EXPECT_EQ(std::vector<int>(list, list + n), c.list);
    }

    // Metal entry on a machine without Metal: the next entry that works is taken.
    GetBuildSettings().m_GraphicsAPIs = {16, 11};
    QueltAppController a;
    a.selectRenderingAPI();
    EXPECT_NE(HostRenderingAPI(), apiMetal);
    HostResetRenderingStateForTesting();
    platform::MetalStandInSetDeviceAvailable(true);
    a.selectRenderingAPI();
    EXPECT_EQ(HostRenderingAPI(), apiMetal);
}

TEST_F(HostTest, FrameRateIsTheSmallerOfScreenMaximumAndTarget)
{
    platform::ScreenProperties(platform::UIScreen::mainScreen()).maximumFramesPerSecond = 120;
    LaunchAndStart(*m_Loop);
    SetTargetFrameRate(60);
    EXPECT_EQ(GetAppController()->queltDisplayLink()->PreferredFramesPerSecond(), 60);
    EXPECT_FALSE(HostRunLoopInputAllowed());
    SetTargetFrameRate(240);
    EXPECT_EQ(GetAppController()->queltDisplayLink()->PreferredFramesPerSecond(), 120);
    SetTargetFrameRate(0);
    EXPECT_EQ(GetAppController()->queltDisplayLink()->PreferredFramesPerSecond(), 30);
}
