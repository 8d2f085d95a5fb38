#include "PlatformDependent/iPhonePlayer/LibEntryPoint.h"

#include "PlatformDependent/iPhonePlayer/AssetCatalogFileSystem.h"
#include "PlatformDependent/iPhonePlayer/Base/PlatformBase.h"
#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "PlatformDependent/iPhonePlayer/iPhoneInputImpl.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"
#include "PlatformDependent/iPhonePlayer/SystemLog.h"

#include "Platform/UIKit/UIWindow.h"
#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/EngineStartup.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/Utilities/Argv.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <syslog.h>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <stdexcept>

bool g_HostGyroscopeEnabled = false;
bool g_HostPreciseStylusLocations = false;
const char* g_QueltAppControllerClassName = "QueltAppController";

namespace
{
HostStartupState g_State;
bool g_OSVersion[kHostOSVersionCount] = {};
HostExitFunction g_Exit = nullptr;
std::shared_ptr<FirstSceneOperation> g_FirstSceneOperation;

const char* const kVersionTexts[kHostOSVersionCount] = {
    "8.1", "8.2", "8.3", "9.0", "9.1", "10.0", "10.1", "10.2", "10.3", "11.0", "11.1", "11.2"};

void PrintFailure(const char* text)
{
    ConsolePrintf("   %s\n", text);
    HostExit(1);
}

// A start-up stage failed once the engine runtime was up: the engine shuts
// down in order, so nothing it loaded is left behind, then the process ends
// with 1.
void ShutdownAfterFailure(const char* text)
{
    ConsolePrintf("   %s\n", text);
    HostShutdown();
    HostExit(1);
}

// The first scene's files could not be read (the scene load has said which):
// with no content to run, the engine shuts down and the process ends with 1.
void FirstSceneFailure()
{
    ShutdownAfterFailure("first scene load failed");
}

// Console lines also go to the system log, and are then printed to standard
// output as usual, so a terminal shows each line once.
bool ConsoleHookToSystemLog(int, const char* format, va_list args)
{
    SystemLogWrite(LOG_USER | LOG_NOTICE, format, args);
    return true;
}

void WarnIfNotMainThread()
{
    if (!CurrentThreadIsMainThread())
    {
        std::printf("Warning: Calling QueltPause functions should be done on the main thread!");
        std::fflush(stdout);
    }
}
} // namespace

HostStartupState& GetHostStartupState() { return g_State; }

int HostCompareVersions(const std::string& a, const std::string& b)
{
    std::size_t i = 0, j = 0;
    while (i < a.size() || j < b.size())
    {
        unsigned long x = 0, y = 0;
        while (i < a.size() && a[i] >= '0' && a[i] <= '9')
            x = x * 10 + static_cast<unsigned long>(a[i++] - '0');
        while (j < b.size() && b[j] >= '0' && b[j] <= '9')
            y = y * 10 + static_cast<unsigned long>(b[j++] - '0');
        if (x != y)
            return x < y ? -1 : 1;
        if (i < a.size()) ++i;
        if (j < b.size()) ++j;
    }
    return 0;
}

void HostSetOSVersionFlags(const std::string& systemVersion)
{
    for (int v = 0; v < kHostOSVersionCount; ++v)
        g_OSVersion[v] = HostCompareVersions(systemVersion, kVersionTexts[v]) != -1;
}

bool HostOSVersionAtLeast(HostOSVersion version)
{
    return version >= 0 && version < kHostOSVersionCount && g_OSVersion[version];
}

void HostNSLog(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(stderr, format, args);
    va_end(args);
    std::fputc('\n', stderr);
    std::fflush(stderr);
}

bool HostIsBeingTraced()
{
    // The kernel's process record: a non-zero tracer pid means a debugger.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("TracerPid:", 0) == 0)
            return std::atoi(line.c_str() + 10) != 0;
    return false;
}

void HostPreparePlatform()
{
    InstallUncaughtExceptionLogger();
    HostSetOSVersionFlags(platform::UIDevice::currentDevice().systemVersion);
    // The methods older systems lack (frame rate of the display link, the
    // screen's maximum rate, safe-area insets) are always present here.
    if (!HostIsBeingTraced())
        SetConsoleHook(ConsoleHookToSystemLog);
}

const char* HostEngineBranch() { return "main"; }
const char* HostEngineVersion() { return "4027.1.16f2"; }

void HostStartRuntime(int argc, const char* argv[])
{
    HostNSLog("Built from '%s' branch, Version '%s', Build type '%s', Scripting Backend '%s'", HostEngineBranch(),
              HostEngineVersion(), "Release", "qaot");
    RegisterSettingsBundleDefaults();
    const char* bundle = HostBundlePath();
    const char* const* args = argc > 1 ? argv + 1 : nullptr;
    const int count = argc > 1 ? argc - 1 : 0;
    if (!BootConfig::GetGlobalConfig().InitFromFile(args, count, "%s/%s/%s", bundle ? bundle : "", "Data", "boot.config"))
    {
        DebugStringToFile("no boot config - using default values", "PlatformDependent/iPhonePlayer/LibEntryPoint", 167,
                          kScriptingWarning);
        BootConfig::InitFromArgs(args, count);
    }
    SetupArgv(argc, argv);
    EngineEarlyStart();
}

void HostStartScriptRuntime()
{
    const char* bundle = HostBundlePath();
    const std::string managed = std::string(bundle ? bundle : "") + "/Data/Managed";
    if (!InitializeScriptRuntime(managed))
        PrintFailure("QAOT initialization failed");
}

void HostStartEngine(const char* bundlePath)
{
    const std::string bundle = bundlePath ? bundlePath : "";
    const std::string data = bundle.empty() ? std::string("Data") : bundle + "/Data";
    HostStartScriptRuntime();

    g_State.assetCatalogHandler = new AssetCatalogFileSystemHandler("res:");
    if (FileSystemExists())
        GetFileSystem().Mount(g_State.assetCatalogHandler);

    if (!PlayerInitEngineNoGraphics(data, bundle))
        ShutdownAfterFailure("engine initialization failed");
    // Loading the global managers may have refused the player's data (build
    // settings of an engine too old): shut down in order and exit with the
    // requested status instead of running on unusable data.
    int quitStatus = 0;
    if (IsEngineQuitRequested(&quitStatus))
    {
        HostShutdown();
        HostExit(quitStatus);
    }

    ScreenManagerIPhone& screen = GetScreenManager();
    screen.ApplyAllowedOrientations();
    // Without player settings the settings' default applies: auto-rotation.
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    const int orientation = settings ? settings->defaultScreenOrientation : 4;
    if (orientation == 4)
        screen.RequestOrientation(5);
    else
        screen.SetOrientationValue(orientation);
}

void HostStartGraphics()
{
    if (!CreateGfxDevice())
        ShutdownAfterFailure("gfx device intialization failed");
    GetScreenManager().GetLowerResBlitTexture();
    if (!PlayerInitEngineGraphics())
        ShutdownAfterFailure("gfx intialization failed");
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings || !settings->disableOldInputManagerSupport)
        StartMotionSensors();
    HostInputStart();
}

void HostLoadFirstScene()
{
    HostPublishDisplays();
    if (!IsSplashScreenEnabled() || GetXRDisplayDevice())
    {
        std::shared_ptr<FirstSceneOperation> loaded = StartFirstSceneLoad(false);
        if (loaded && loaded->failed)
            FirstSceneFailure();
        g_State.firstSceneLoaded = true;
    }
    else
    {
        g_FirstSceneOperation = StartFirstSceneLoad(true);
        if (g_FirstSceneOperation)
        {
            g_FirstSceneOperation->allowSceneActivation = false;
            // The splash sequence runs while the scene loads; frames switch
            // its activation on (otherwise no frame ever would).
            SetSplashScreenRunning(true);
        }
        else
            g_State.firstSceneLoaded = true;
    }
    if (IsGfxDevice())
        GetGfxDevice().RestartFrameStats();
}

void HostRunFrame(bool batchMode)
{
    FrameBatchMode() = batchMode;
    RenderThisFrame() = !batchMode;
    HostEngineHooks& hooks = GetHostEngineHooks();

    if (g_State.firstSceneLoaded)
        hooks.playerLoop();
    else if (IsSplashScreenRunning() && g_FirstSceneOperation)
    {
        if (!g_FirstSceneOperation->allowSceneActivation)
        {
            g_FirstSceneOperation->allowSceneActivation = true;
            PauseSplashScreenClock(true);
        }
        // The load is done when its operation says so, however many frames
        // that takes; a failure found late still ends the run.
        hooks.preloadUpdate();
        if (g_FirstSceneOperation->done)
        {
            if (g_FirstSceneOperation->failed)
                FirstSceneFailure();
            g_FirstSceneOperation.reset();
            g_State.firstSceneLoaded = true;
            SetSplashScreenRunning(false);
            PauseSplashScreenClock(false);
            hooks.playerLoop();
        }
        else
            RenderLoadingFrame(true);
    }
    else
    {
        hooks.preloadUpdate();
        RenderLoadingFrame(true);
    }

    const InputManager* input = GetInputManagerIfExists();
    if (input && input->m_ShouldQuit)
    {
        HostShutdown();
        HostQuit();
    }
    else if (input && input->m_QuitRequested)
    {
        HostShutdown();
        HostStopDisplayLink();
    }
}

void HostShutdown()
{
    if (g_State.assetCatalogHandler)
    {
        if (FileSystemExists())
            GetFileSystem().Unmount(g_State.assetCatalogHandler);
        delete g_State.assetCatalogHandler;
        g_State.assetCatalogHandler = nullptr;
    }
    EngineCleanup(true);
    PlayerPrefsSync();
    DisplayManagerReleaseAllResources();
    ReleaseGfxDevice();
    EngineFinalCleanup();
}

void HostSetFocus(bool focused)
{
    ChangePlayerFocus(focused);
    GetScreenManager().SetApplicationHasFocus(focused); // a cursor lock holds only with focus
    if (!focused)
        HostInputReset();
}

void HostLowMemory() { EngineLowMemory(); }

void QueltPause(bool pause)
{
    WarnIfNotMainThread();
    if (!g_State.pauseMessagePending)
        SendMessageToEveryone("OnApplicationPause", pause);
    g_State.pauseMessagePending = false;
    ChangePlayerPauseState(pause ? 2 : 0);
    PlayerPrefsSync();
}

bool HostIsPaused() { return GetPlayerPause() == 2; }

void HostWillPause()
{
    WarnIfNotMainThread();
    if (HostIsPaused())
        return;
    if (!IsPlatformEventLatched(kLatchApplicationResumed))
    {
        LatchPlatformEvent(kLatchApplicationPaused);
        g_State.pauseMessagePending = true;
    }
}

void HostWillResume()
{
    WarnIfNotMainThread();
    if (!HostIsPaused())
        return;
    if (!IsPlatformEventLatched(kLatchApplicationPaused))
    {
        LatchPlatformEvent(kLatchApplicationResumed);
        g_State.pauseMessagePending = true;
    }
}

void HostSetExitFunction(HostExitFunction function) { g_Exit = function; }

void HostExit(int status)
{
    std::fflush(stdout);
    if (g_Exit)
        g_Exit(status);
    std::exit(status);
}

void HostResetStartupStateForTesting()
{
    if (g_State.assetCatalogHandler)
    {
        if (FileSystemExists())
            GetFileSystem().Unmount(g_State.assetCatalogHandler);
        delete g_State.assetCatalogHandler;
    }
    g_State = HostStartupState();
    g_FirstSceneOperation.reset();
}
