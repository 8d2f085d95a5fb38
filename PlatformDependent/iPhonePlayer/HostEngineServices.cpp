#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <sys/stat.h>

void SetPlayerSettingsAbsoluteURL(const std::string& url)
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->SetAbsoluteURL(core::string(url.c_str(), url.size()));
}

QualitySettings& GetQualitySettings()
{
    static QualitySettings settings;
    return settings;
}

int GetActiveColorGamut()
{
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    if (!settings)
        return 0;
    for (int32_t gamut : settings->m_ColorGamuts)
        if (gamut == 0 || (gamut == 3 && GetGraphicsCaps().wideColorSupported))
            return gamut;
    return 0;
}

namespace
{
std::vector<HostCamera*>& Cameras()
{
    static std::vector<HostCamera*> cameras;
    return cameras;
}
} // namespace

HostCamera::HostCamera() { Cameras().push_back(this); }
HostCamera::~HostCamera() { Cameras().erase(std::remove(Cameras().begin(), Cameras().end(), this), Cameras().end()); }

void HostCamera::SetTargetTexture(void* renderTexture)
{
    hasTargetTexture = renderTexture != nullptr;
    if (!renderTexture)
    {
        targetColor = nullptr;
        targetDepth = nullptr;
    }
}

std::vector<HostCamera*> HostCamera::FindAll() { return Cameras(); }

std::vector<std::string>& HostEngineLog()
{
    static std::vector<std::string> log;
    return log;
}

void HostEngineLogAppend(std::string line)
{
    auto& log = HostEngineLog();
    if (log.size() < 100000)
        log.push_back(std::move(line));
}

namespace
{
bool g_SplashRunning = false;
// The least first-scene load: it completes in the first preload update that
// allows its activation.
std::weak_ptr<FirstSceneOperation> g_LeastFirstScene;

bool IsDirectory(const std::string& path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

void InstallLeastHooks(HostEngineHooks& h)
{
    h.engineEarlyStart = [] {
        Thread::SetCurrentThreadAsMainThread();
        if (!FileSystemExists())
            CreateFileSystem();
        HostEngineLogAppend("EngineEarlyStart");
    };
    h.initializeScriptRuntime = [](const std::string& managed) {
        HostEngineLogAppend("InitializeScriptRuntime " + managed);
        return true;
    };
    // The engine cannot start without its data folder.
    h.playerInitEngineNoGraphics = [](const std::string& data, const std::string&) {
        HostEngineLogAppend("PlayerInitEngineNoGraphics " + data);
        return IsDirectory(data);
    };
    h.createGfxDevice = [] {
        HostEngineLogAppend("CreateGfxDevice");
        return true;
    };
    h.playerInitEngineGraphics = [] {
        HostEngineLogAppend("PlayerInitEngineGraphics");
        return true;
    };
    h.startFirstSceneLoad = [](bool async) {
        HostEngineLogAppend(async ? "StartFirstSceneLoad async" : "StartFirstSceneLoad sync");
        auto op = std::make_shared<FirstSceneOperation>();
        if (!async)
            op->done = true;
        else
            SetSplashScreenRunning(true);
        g_LeastFirstScene = op;
        return op;
    };
    h.preloadUpdate = [] {
        HostEngineLogAppend("PreloadUpdate");
        if (std::shared_ptr<FirstSceneOperation> op = g_LeastFirstScene.lock())
            if (op->allowSceneActivation)
                op->done = true;
    };
    h.renderLoadingFrame = [] { HostEngineLogAppend("RenderLoadingFrame"); };
    h.playerLoop = [] {
        HostEngineLogAppend("PlayerLoop");
        PlayerLoop();
    };
    h.engineCleanup = [](bool) { HostEngineLogAppend("EngineCleanup"); };
    h.releaseGfxDevice = [] { HostEngineLogAppend("ReleaseGfxDevice"); };
    h.engineFinalCleanup = [] { HostEngineLogAppend("EngineFinalCleanup"); };
    h.sendMessageToEveryone = [](const char* message, bool value) {
        HostEngineLogAppend(std::string("SendMessageToEveryone ") + message + (value ? " 1" : " 0"));
    };
    h.changePlayerFocus = [](bool focused) { HostEngineLogAppend(focused ? "ChangePlayerFocus 1" : "ChangePlayerFocus 0"); };
    h.engineLowMemory = [] { HostEngineLogAppend("EngineLowMemory"); };
    h.changePlayerPause = [](int state) { SetPlayerPauseValue(state); };
    h.displaysChanged = [] { HostEngineLogAppend("DisplaysChanged"); };
}
} // namespace

HostEngineHooks& GetHostEngineHooks()
{
    static HostEngineHooks hooks = [] {
        HostEngineHooks h;
        InstallLeastHooks(h);
        return h;
    }();
    return hooks;
}

void ResetHostEngineHooks()
{
    InstallLeastHooks(GetHostEngineHooks());
    g_SplashRunning = false;
    g_LeastFirstScene.reset();
}

bool IsSplashScreenEnabled()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings && settings->GetSplashScreen().GetShowSplashScreen();
}
bool IsSplashScreenRunning() { return g_SplashRunning; }
void SetSplashScreenRunning(bool running) { g_SplashRunning = running; }
void PauseSplashScreenClock(bool paused) { HostEngineLogAppend(paused ? "PauseSplashScreenClock 1" : "PauseSplashScreenClock 0"); }

void ChangePlayerPauseState(int state)
{
    GetHostEngineHooks().changePlayerPause(state);
    HostEngineLogAppend("ChangePlayerPauseState " + std::to_string(state));
}

bool& RenderThisFrame()
{
    static bool value = true;
    return value;
}

bool& FrameBatchMode()
{
    static bool value = false;
    return value;
}

void EngineEarlyStart() { GetHostEngineHooks().engineEarlyStart(); }
bool InitializeScriptRuntime(const std::string& managedFolder) { return GetHostEngineHooks().initializeScriptRuntime(managedFolder); }
bool PlayerInitEngineNoGraphics(const std::string& dataFolder, const std::string& bundlePath)
{
    return GetHostEngineHooks().playerInitEngineNoGraphics(dataFolder, bundlePath);
}
bool CreateGfxDevice() { return GetHostEngineHooks().createGfxDevice(); }
bool PlayerInitEngineGraphics() { return GetHostEngineHooks().playerInitEngineGraphics(); }
std::shared_ptr<FirstSceneOperation> StartFirstSceneLoad(bool async) { return GetHostEngineHooks().startFirstSceneLoad(async); }
void RenderLoadingFrame(bool) { GetHostEngineHooks().renderLoadingFrame(); }
void EngineCleanup(bool forced) { GetHostEngineHooks().engineCleanup(forced); }
void ReleaseGfxDevice() { GetHostEngineHooks().releaseGfxDevice(); }
void EngineFinalCleanup() { GetHostEngineHooks().engineFinalCleanup(); }
void SendMessageToEveryone(const char* message, bool value) { GetHostEngineHooks().sendMessageToEveryone(message, value); }
void ChangePlayerFocus(bool focused) { GetHostEngineHooks().changePlayerFocus(focused); }
void EngineLowMemory() { GetHostEngineHooks().engineLowMemory(); }
IXRDisplayDevice* GetXRDisplayDevice() { return nullptr; }
