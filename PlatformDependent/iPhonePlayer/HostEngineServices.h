#pragma once
// What the host layer needs of engine subsystems that are not built yet
// (quality settings, the screen manager's base,
// cameras) in the least form the host relies on, under the names the engine
// uses, plus the engine's start-up and frame steps as replaceable hooks. The
// real subsystems take these names over when they land; until then the hooks
// keep the host's start-up, frame and shutdown order observable
// (HostEngineLog).
//
// Player and build settings and the legacy input manager are the engine's own
// global managers (manager slots 0, 10 and 1). They exist only once the global
// managers are loaded, so the host reaches them through GetPlayerSettingsPtr,
// GetBuildSettingsPtr and GetInputManagerIfExists and falls back to the
// settings' defaults while they are missing.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/RenderSurface.h"
#include "Runtime/Input/InputEvent.h"
#include "Runtime/Input/InputManager.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Misc/PlayerSettings.h"

// Stores the application's absolute URL in the player settings (which also
// hands it to the script side's deep-link callback while the script manager
// exists); nothing happens without player settings.
void SetPlayerSettingsAbsoluteURL(const std::string& url);

struct QualitySettings
{
    int antiAliasing = 0; // 0, 2, 4 or 8
    float resolutionScalingFixedDPIFactor = 1.0f;
};
QualitySettings& GetQualitySettings();

// First gamut of the player settings' list that the device accepts: 0, or 3
// when wide colour is supported.
int GetActiveColorGamut();

// Cameras, as far as display surfaces need them (a stand-in of its own
// name: the engine's Camera component carries no render targets yet).
class HostCamera
{
public:
    HostCamera();
    ~HostCamera();
    HostCamera(const HostCamera&) = delete;
    HostCamera& operator=(const HostCamera&) = delete;
    RenderSurfaceBase* targetColor = nullptr;
    RenderSurfaceBase* targetDepth = nullptr;
    bool hasTargetTexture = false;
    // Null: render to the device's current back buffer again.
    void SetTargetTexture(void* renderTexture);
    static std::vector<HostCamera*> FindAll();
};

// Engine start-up, frame and shutdown steps the host calls. Each hook has a
// least behaviour (recorded in HostEngineLog); tests and the engine replace
// them.
//
// The first scene's load as the host polls it: the preload update refreshes
// it from the engine's operation, and the host acts only on what the
// operation says.
struct FirstSceneOperation
{
    bool allowSceneActivation = true;
    bool done = false;
    // Done, but the first scene's files could not be read: the player has no
    // content to run.
    bool failed = false;
};

struct HostEngineHooks
{
    std::function<void()> engineEarlyStart;
    std::function<bool(const std::string& managedFolder)> initializeScriptRuntime;
    std::function<bool(const std::string& dataFolder, const std::string& bundlePath)> playerInitEngineNoGraphics;
    std::function<bool()> createGfxDevice;
    std::function<bool()> playerInitEngineGraphics;
    std::function<std::shared_ptr<FirstSceneOperation>(bool async)> startFirstSceneLoad;
    std::function<void()> preloadUpdate;
    std::function<void()> renderLoadingFrame;
    std::function<void()> playerLoop;
    std::function<void(bool forced)> engineCleanup;
    std::function<void()> releaseGfxDevice;
    std::function<void()> engineFinalCleanup;
    std::function<void(const char* message, bool value)> sendMessageToEveryone;
    std::function<void(bool focused)> changePlayerFocus;
    std::function<void()> engineLowMemory;
    std::function<void(int state)> changePlayerPause;
    std::function<void()> displaysChanged; // script side's display list rebuild and callback
};
// The hooks with their least behaviour installed.
HostEngineHooks& GetHostEngineHooks();
void ResetHostEngineHooks();

// What the least behaviours did, one line per step ("PlayerLoop",
// "SendMessageToEveryone OnApplicationPause 1", ...).
std::vector<std::string>& HostEngineLog();
void HostEngineLogAppend(std::string line);

// The engine's start-up, frame and shutdown steps under their own names;
// each runs its hook.
void EngineEarlyStart();
bool InitializeScriptRuntime(const std::string& managedFolder);
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath);
bool CreateGfxDevice();
bool PlayerInitEngineGraphics();
std::shared_ptr<FirstSceneOperation> StartFirstSceneLoad(bool async);
void RenderLoadingFrame(bool wait);
void EngineCleanup(bool forced);
void ReleaseGfxDevice();
void EngineFinalCleanup();
void SendMessageToEveryone(const char* message, bool value);
void ChangePlayerFocus(bool focused);
void EngineLowMemory();
void StartMotionSensors();
void StopMotionSensors();
// The optional XR display device: none on this machine.
class IXRDisplayDevice
{
public:
    virtual ~IXRDisplayDevice() = default;
    virtual bool HasOwnFrameRate() = 0;
    virtual float GetRefreshRate() = 0;
};
IXRDisplayDevice* GetXRDisplayDevice();

// Splash screen state (player setting m_ShowQueltSplashScreen; off without player settings).
bool IsSplashScreenEnabled();
bool IsSplashScreenRunning();
void SetSplashScreenRunning(bool running);
void PauseSplashScreenClock(bool paused);

// Player pause state as the host sets it: 0 running, 2 paused.
void ChangePlayerPauseState(int state);

// Process-wide bytes the host frame entry sets before each frame.
bool& RenderThisFrame();
bool& FrameBatchMode();
