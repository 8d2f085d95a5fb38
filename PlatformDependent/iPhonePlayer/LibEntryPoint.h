#pragma once
// The host's engine entry points: plain functions through which the
// application controller brings the engine up in three stages (runtime,
// engine without graphics, graphics), loads the first scene, runs one engine
// frame per display-link tick, pauses and resumes the player, and shuts the
// engine down or quits. Main thread only.
#include <string>

class AssetCatalogFileSystemHandler;

// Process-wide start-up state.
struct HostStartupState
{
    AssetCatalogFileSystemHandler* assetCatalogHandler = nullptr;
    bool firstSceneLoaded = false;
    bool pauseMessagePending = false;
    bool inputResetDone = false;
};
HostStartupState& GetHostStartupState();

// Operating-system version flags (set once by the platform preparation).
enum HostOSVersion
{
    kHostOS_8_1, kHostOS_8_2, kHostOS_8_3, kHostOS_9_0, kHostOS_9_1, kHostOS_10_0, kHostOS_10_1, kHostOS_10_2,
    kHostOS_10_3, kHostOS_11_0, kHostOS_11_1, kHostOS_11_2, kHostOSVersionCount
};
bool HostOSVersionAtLeast(HostOSVersion version);
// Numeric comparison of dotted version texts: -1, 0 or 1.
int HostCompareVersions(const std::string& a, const std::string& b);
void HostSetOSVersionFlags(const std::string& systemVersion);

// Host feature flags.
extern bool g_HostGyroscopeEnabled;
extern bool g_HostPreciseStylusLocations;

// The application-delegate class name handed to the application at start.
extern const char* g_QueltAppControllerClassName;

// Platform preparation run by the process entry before anything else.
void HostPreparePlatform();
// Whether a debugger traces this process (no console hook then).
bool HostIsBeingTraced();
// Text of the system log the console hook writes to (NSLog).
void HostNSLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

void HostStartRuntime(int argc, const char* argv[]);
void HostStartEngine(const char* bundlePath);
void HostStartScriptRuntime();
void HostStartGraphics();
void HostLoadFirstScene();
void HostRunFrame(bool batchMode);
void HostSetFocus(bool focused);
void HostLowMemory();
void QueltPause(bool pause);
bool HostIsPaused();
void HostWillPause();
void HostWillResume();
void HostShutdown();
// Implemented by the application controller.
void HostQuit();
void HostStopDisplayLink();

// Ends the process with a status (exit); tests replace it to observe exits.
using HostExitFunction = void (*)(int status);
void HostSetExitFunction(HostExitFunction function);
[[noreturn]] void HostExit(int status);

// Banner texts.
const char* HostEngineBranch();
const char* HostEngineVersion();
// Resets the start-up state (tests).
void HostResetStartupStateForTesting();
