#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"

#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/Threads/Thread.h"
#include "Runtime/VirtualFileSystem/FileSystem.h"

#include <algorithm>
#include <cctype>
#include <sys/stat.h>

PlayerSettings& GetPlayerSettings()
{
    static PlayerSettings settings;
    return settings;
}

namespace
{
std::function<void(const std::string&)>& DeepLinkCallback()
{
    static std::function<void(const std::string&)> callback;
    return callback;
}
} // namespace

void SetDeepLinkCallback(std::function<void(const std::string&)> callback) { DeepLinkCallback() = std::move(callback); }

void SetPlayerSettingsAbsoluteURL(const std::string& url)
{
    GetPlayerSettings().absoluteURL = url;
    if (DeepLinkCallback())
        DeepLinkCallback()(url);
}

int GetPlayerSettingsDefaultValue(const char* name)
{
    if (name && std::string(name) == "m_ActiveColorSpace")
        return GetPlayerSettings().m_ActiveColorSpace;
    return -1;
}

BuildSettings& GetBuildSettings()
{
    static BuildSettings settings;
    return settings;
}

QualitySettings& GetQualitySettings()
{
    static QualitySettings settings;
    return settings;
}

GraphicsCaps& GetGraphicsCaps()
{
    static GraphicsCaps caps;
    return caps;
}

int GetActiveColorGamut()
{
    for (int gamut : GetPlayerSettings().m_ColorGamuts)
        if (gamut == 0 || (gamut == 3 && GetGraphicsCaps().wideColorSupported))
            return gamut;
    return 0;
}

std::vector<InputEvent>& QueuedGUIEventsForTesting()
{
    static std::vector<InputEvent> events;
    return events;
}

void QueueGUIEvent(const InputEvent& event)
{
    auto& events = QueuedGUIEventsForTesting();
    if (events.size() < 4096)
        events.push_back(event);
}

namespace
{
struct NamedKey
{
    int code;
    const char* name;
};
// The key names the host looks up (the input manager's table holds more).
const NamedKey kKeyNames[] = {
    {8, "backspace"}, {9, "tab"}, {13, "return"}, {27, "escape"}, {32, "space"},
    {48, "0"}, {49, "1"}, {50, "2"}, {51, "3"}, {52, "4"}, {53, "5"}, {54, "6"}, {55, "7"}, {56, "8"}, {57, "9"},
    {97, "a"}, {98, "b"}, {99, "c"}, {100, "d"}, {101, "e"}, {102, "f"}, {103, "g"}, {104, "h"}, {105, "i"},
    {106, "j"}, {107, "k"}, {108, "l"}, {109, "m"}, {110, "n"}, {111, "o"}, {112, "p"}, {113, "q"}, {114, "r"},
    {115, "s"}, {116, "t"}, {117, "u"}, {118, "v"}, {119, "w"}, {120, "x"}, {121, "y"}, {122, "z"},
    {127, "delete"}, {273, "up"}, {274, "down"}, {275, "right"}, {276, "left"},
    {330, "joystick button 0"}, {331, "joystick button 1"}, {332, "joystick button 2"}, {333, "joystick button 3"},
};
} // namespace

const char* KeyCodeToName(int keyCode)
{
    for (const NamedKey& k : kKeyNames)
        if (k.code == keyCode)
            return k.name;
    return "";
}

void InputManager::SetKeyState(int key, bool down)
{
    if (key < 0 || key >= kKeyCount)
        return;
    if (down && !keyHeld[key])
        keyDown[key] = true;
    if (!down && keyHeld[key])
        keyUp[key] = true;
    keyHeld[key] = down;
}

void InputManager::SetJoystickAxis(int row, int axis, float value)
{
    if (row < 0 || row >= kJoystickRows || axis < 0 || axis >= kJoystickAxes)
        return;
    joystickAxes[row][axis] = value;
}

int InputManager::GetKeyCodeForName(const std::string& name) const
{
    std::string lower(name);
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return std::tolower(c); });
    for (const NamedKey& k : kKeyNames)
        if (lower == k.name)
            return k.code;
    return 0;
}

InputManager& GetInputManager()
{
    static InputManager manager;
    return manager;
}

namespace
{
std::vector<Camera*>& Cameras()
{
    static std::vector<Camera*> cameras;
    return cameras;
}
} // namespace

Camera::Camera() { Cameras().push_back(this); }
Camera::~Camera() { Cameras().erase(std::remove(Cameras().begin(), Cameras().end(), this), Cameras().end()); }

void Camera::SetTargetTexture(void* renderTexture)
{
    hasTargetTexture = renderTexture != nullptr;
    if (!renderTexture)
    {
        targetColor = nullptr;
        targetDepth = nullptr;
    }
}

std::vector<Camera*> Camera::FindAll() { return Cameras(); }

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
        return op;
    };
    h.preloadUpdate = [] { HostEngineLogAppend("PreloadUpdate"); };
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
}

bool IsSplashScreenEnabled() { return GetPlayerSettings().m_ShowQueltSplashScreen; }
bool IsSplashScreenRunning() { return g_SplashRunning; }
void SetSplashScreenRunning(bool running) { g_SplashRunning = running; }
void PauseSplashScreenClock(bool paused) { HostEngineLogAppend(paused ? "PauseSplashScreenClock 1" : "PauseSplashScreenClock 0"); }

void ChangePlayerPauseState(int state)
{
    SetPlayerPauseValue(state);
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
void StartMotionSensors() { HostEngineLogAppend("StartMotionSensors"); }
void StopMotionSensors() { HostEngineLogAppend("StopMotionSensors"); }
IXRDisplayDevice* GetXRDisplayDevice() { return nullptr; }
