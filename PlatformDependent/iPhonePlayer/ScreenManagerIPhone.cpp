#include "PlatformDependent/iPhonePlayer/ScreenManagerIPhone.h"

#include "PlatformDependent/iPhonePlayer/DisplayManager.h"
#include "PlatformDependent/iPhonePlayer/HostEngineServices.h"
#include "PlatformDependent/iPhonePlayer/QueltAppController.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"

#include "Platform/UIKit/UIScreenExtras.h"
#include "Runtime/Misc/PlayerLoop.h"
#include "Runtime/Misc/PlayerSettings.h"
#include "Runtime/Utilities/Argv.h"

#include <cmath>
#include <cstdio>

namespace
{
ScreenState g_Screen;
bool g_Latches[kLatchCount] = {};
int g_AppAllowedMask = 30;
uint32_t g_NextTextureID = 1;

bool IsPortrait(int o) { return o == 1 || o == 2; }
bool IsLandscape(int o) { return o == 3 || o == 4; }

void Reconcile()
{
    const int o = GetEffectiveOrientation();
    int& w = g_Screen.requestedWidth;
    int& h = g_Screen.requestedHeight;
    if (w > 0 && h > 0 && ((IsPortrait(o) && h < w) || (IsLandscape(o) && w < h)))
        std::swap(w, h);
}

void DeliverPlatformEventsSlot() { DeliverPlatformEvents(); }

// The player loop's slot is filled when the library loads.
struct SlotInstaller
{
    SlotInstaller()
    {
        GetPlayerLoopSlotTable().callbacks[kPlayerLoop_EarlyUpdate_DeliverIosPlatformEvents] = &DeliverPlatformEventsSlot;
    }
} s_SlotInstaller;
} // namespace

void ScreenManager::RequestResolution(int width, int height, int fullScreenMode, int refreshRate)
{
    m_RequestedWidth = width;
    m_RequestedHeight = height;
    m_RequestedFullScreen = fullScreenMode;
    m_RequestedRefresh = refreshRate;
    if (fullScreenMode >= 0)
        m_FullScreenMode = fullScreenMode;
}

void ScreenManager::SetFullScreenMode(int mode)
{
    const int current = m_PendingFullScreenMode != -1 ? m_PendingFullScreenMode : m_FullScreenMode;
    if (mode != current)
        m_PendingFullScreenMode = mode;
}

bool ScreenManager::GetIsFullScreen() const
{
    return m_FullScreenMode >= -1 && m_FullScreenMode <= 2;
}

void ScreenManager::SetIsFullScreen(bool fullScreen)
{
    const int current = m_PendingFullScreenMode != -1 ? m_PendingFullScreenMode : m_FullScreenMode;
    const bool isFullScreen = current >= -1 && current <= 2;
    if (!isFullScreen && fullScreen)
    {
        // The settings' default full-screen mode; a windowed or unknown default gives 1.
        const PlayerSettings* settings = GetPlayerSettingsPtr();
        m_PendingFullScreenMode = settings ? settings->GetScreenManagerFullscreenMode() : 1;
    }
    else if (isFullScreen && !fullScreen)
        m_PendingFullScreenMode = 3;
}

void ScreenManager::ApplyPendingFullScreenMode()
{
    if (m_PendingFullScreenMode == -1)
        return;
    m_FullScreenMode = m_PendingFullScreenMode;
    m_PendingFullScreenMode = -1;
}

void ScreenManager::ResetScriptRequestsForTesting()
{
    m_FullScreenMode = 1;
    m_PendingFullScreenMode = -1;
    m_CursorLockMode = 0;
    m_AppliedCursorLock = 0;
    m_HasFocus = true;
    m_AllowedAutorotate = 0;
}

void ScreenManager::SetCursorLockState(int mode)
{
    m_CursorLockMode = IsBatchmode() ? 0 : mode;
    ApplyCursorLock();
}

void ScreenManager::SetApplicationHasFocus(bool focus)
{
    m_HasFocus = focus;
    ApplyCursorLock();
}

void ScreenManager::ApplyCursorLock()
{
    const int wanted = (!m_HasFocus || m_CursorLockMode == 0) ? 0 : m_CursorLockMode;
    if (wanted != m_AppliedCursorLock)
        m_AppliedCursorLock = wanted; // no pointer to capture on this platform
}

void ScreenManager::SetAllowedAutorotation(int orientationBits, bool allowed)
{
    if (allowed)
        m_AllowedAutorotate |= orientationBits;
    else
        m_AllowedAutorotate &= ~orientationBits;
}

void ScreenManager::ApplyAllowedOrientations()
{
    // Player settings number the orientations 0 portrait, 1 upside down,
    // 2 landscape right, 3 landscape left; the screen manager's bits are
    // 0 portrait, 1 upside down, 2 landscape left, 3 landscape right. Without
    // player settings all four are allowed (the settings' default).
    static const int kScreenBitOfSetting[4] = {0, 1, 3, 2};
    const PlayerSettings* settings = GetPlayerSettingsPtr();
    int allowed = 0;
    for (int orientation = 0; orientation < 4; ++orientation)
        if (!settings || settings->GetAutorotationAllowed(orientation))
            allowed |= 1 << kScreenBitOfSetting[orientation];
    SetAllowedAutorotation(0xF, false);
    SetAllowedAutorotation(allowed, true);
}

void ScreenManager::SetOrientationValue(int orientation)
{
    // The player setting numbers the fixed orientations 0-3; the screen state 1-4.
    if (orientation >= 0 && orientation <= 3)
        g_Screen.orientation = orientation + 1;
}

LowerResBlitTexture& ScreenManager::GetLowerResBlitTexture()
{
    if (!m_BlitTextureCreated)
    {
        m_BlitTextureCreated = true;
        m_BlitTexture.textureID = g_NextTextureID++;
    }
    return m_BlitTexture;
}

void ScreenManagerIPhone::RequestResolution(int width, int height, int fullScreenMode, int refreshRate)
{
    ScreenManager::RequestResolution(width, height, fullScreenMode, refreshRate);
    g_Screen.requestedWidth = width;
    g_Screen.requestedHeight = height;
    Reconcile();
}

void ScreenManagerIPhone::SetAllowedAutorotation(int orientationBits, bool allowed)
{
    ScreenManager::SetAllowedAutorotation(orientationBits, allowed);
    g_Screen.orientationSettingsChanged = true;
}

void ScreenManagerIPhone::GetResolutions(std::vector<ScreenResolution>& out) const { out.clear(); }

ScreenResolution ScreenManagerIPhone::GetNativeResolution() const
{
    return {static_cast<int>(g_Screen.systemWidth), static_cast<int>(g_Screen.systemHeight),
            GetScreenMaximumFramesPerSecond()};
}

ScreenResolution ScreenManagerIPhone::GetRenderResolution() const
{
    return {static_cast<int>(g_Screen.screenWidth), static_cast<int>(g_Screen.screenHeight),
            GetScreenMaximumFramesPerSecond()};
}

float ScreenManagerIPhone::GetBrightness() const { return GetScreenBrightness(); }
void ScreenManagerIPhone::SetBrightness(float value) { SetScreenBrightness(value); }
int ScreenManagerIPhone::GetSleepTimeout() const { return HostScreenCanSleep() ? 15 : -1; }
void ScreenManagerIPhone::SetSleepTimeout(int timeout) { HostSetScreenCanSleep(timeout != -1); }
int ScreenManagerIPhone::GetWidth() const { return static_cast<int>(g_Screen.screenWidth); }
int ScreenManagerIPhone::GetHeight() const { return static_cast<int>(g_Screen.screenHeight); }

namespace
{
void Scales(float& sx, float& sy)
{
    sx = g_Screen.systemWidth ? static_cast<float>(g_Screen.screenWidth) / static_cast<float>(g_Screen.systemWidth) : 1.0f;
    sy = g_Screen.systemHeight ? static_cast<float>(g_Screen.screenHeight) / static_cast<float>(g_Screen.systemHeight) : 1.0f;
}
} // namespace

ScreenRect ScreenManagerIPhone::GetSafeArea() const
{
    float sx, sy;
    Scales(sx, sy);
    const ScreenRect& r = g_Screen.safeArea;
    return {std::round(r.x * sx), std::round(r.y * sy), std::round(r.width * sx), std::round(r.height * sy)};
}

void ScreenManagerIPhone::GetCutouts(std::vector<ScreenRect>& out) const
{
    out.clear();
    float sx, sy;
    Scales(sx, sy);
    for (const ScreenRect& r : m_Cutouts)
        out.push_back({std::trunc(r.x * sx), std::trunc(r.y * sy), std::trunc(r.width * sx), std::trunc(r.height * sy)});
}

float ScreenManagerIPhone::GetDPI() const { return HostScreenDPI(); }

bool ScreenManagerIPhone::IsFullScreen() const
{
    const int mode = GetFullScreenMode();
    return mode >= -1 && mode <= 2;
}

int ScreenManagerIPhone::RequestOrientation(int orientation)
{
    m_RequestedOrientationField = orientation;
    const bool allowed = orientation >= 1 && orientation <= 4 && (g_AppAllowedMask & (1 << orientation)) != 0;
    if (orientation == 5 || allowed)
    {
        g_Screen.requestedOrientation = orientation;
        g_Screen.autoRotationRequested = orientation == 5;
        g_Screen.orientationRequestPending = true;
    }
    Reconcile();
    return GetEffectiveOrientation();
}

int ScreenManagerIPhone::GetScreenOrientation() const { return g_Screen.orientation; }

void ScreenManagerIPhone::SetScreenOrientation(int)
{
    std::printf("DO NOT CALL ScreenManagerIPhone::SetScreenOrientation\n");
    std::fflush(stdout);
}

ScreenManagerIPhone::ScreenManagerIPhone() : ScreenManager(), m_Cutouts(kMemDynamicArray) {}

ScreenManagerIPhone& GetScreenManager()
{
    static ScreenManagerIPhone manager;
    return manager;
}

ScreenState& GetScreenState() { return g_Screen; }

int GetEffectiveOrientation()
{
    return g_Screen.orientationRequestPending ? g_Screen.requestedOrientation : g_Screen.orientation;
}

int SetSystemSizeAndOrientation(uint32_t w, uint32_t h, int o)
{
    g_Screen.systemWidth = w;
    g_Screen.systemHeight = h;
    g_Screen.orientation = o;
    if (o == 0)
        return 0;
    if (h < w && IsPortrait(o))
        o = o == 1 ? 3 : 4;
    else if (w < h && IsLandscape(o))
        o = o == 3 ? 2 : 1;
    g_Screen.orientation = o;
    Reconcile();
    g_Screen.screenWidth = g_Screen.requestedWidth > 0 ? static_cast<uint32_t>(g_Screen.requestedWidth) : w;
    g_Screen.screenHeight = g_Screen.requestedHeight > 0 ? static_cast<uint32_t>(g_Screen.requestedHeight) : h;
    return o;
}

void SetSafeArea(float x, float y, float width, float height) { g_Screen.safeArea = {x, y, width, height}; }

void SetCutoutRects(const float* xs, const float* ys, const float* ws, const float* hs, int count)
{
    std::vector<ScreenRect> list;
    const float SW = static_cast<float>(g_Screen.systemWidth), SH = static_cast<float>(g_Screen.systemHeight);
    for (int i = 0; i < count; ++i)
    {
        const float x = xs[i], y = ys[i], w = ws[i], h = hs[i];
        switch (g_Screen.orientation)
        {
        case 2: list.push_back({SW - x - w, SH - y - h, w, h}); break;
        case 3: list.push_back({SW - y - h, x, h, w}); break;
        case 4: list.push_back({y, SH - x - w, h, w}); break;
        default: list.push_back({x, y, w, h}); break;
        }
    }
    GetScreenManager().SetCutouts(list);
}

void SetScreenSize(uint32_t width, uint32_t height)
{
    g_Screen.screenWidth = width;
    g_Screen.screenHeight = height;
}

void GetWantedRenderingResolution(int* width, int* height)
{
    *width = g_Screen.requestedWidth > 0 ? g_Screen.requestedWidth : static_cast<int>(g_Screen.systemWidth);
    *height = g_Screen.requestedHeight > 0 ? g_Screen.requestedHeight : static_cast<int>(g_Screen.systemHeight);
}

void SetApplicationAllowedOrientationMask(int mask) { g_AppAllowedMask = mask; }

void LatchPlatformEvent(PlatformEventLatch latch) { g_Latches[latch] = true; }
bool IsPlatformEventLatched(PlatformEventLatch latch) { return g_Latches[latch]; }

void DeliverPlatformEvents()
{
    GetScreenManager().ApplyPendingFullScreenMode();
    if (g_Latches[kLatchDisplayListChanged])
    {
        g_Latches[kLatchDisplayListChanged] = false;
        HostDisplaysChanged();
    }
    if (g_Latches[kLatchApplicationPaused])
    {
        g_Latches[kLatchApplicationPaused] = false;
        SendMessageToEveryone("OnApplicationPause", true);
    }
    if (g_Latches[kLatchApplicationResumed])
    {
        g_Latches[kLatchApplicationResumed] = false;
        SendMessageToEveryone("OnApplicationPause", false);
    }
}

void DeliverFrameEvents()
{
    if (g_Latches[kLatchKeyboardShow])
    {
        g_Latches[kLatchKeyboardShow] = false;
        HostEngineLogAppend("KeyboardShow");
    }
    if (g_Latches[kLatchHideHomeButtonChange])
    {
        g_Latches[kLatchHideHomeButtonChange] = false;
        if (GetAppController())
            GetAppController()->notifyHideHomeButtonChange();
    }
    if (g_Latches[kLatchDeferSystemGesturesChange])
    {
        g_Latches[kLatchDeferSystemGesturesChange] = false;
        if (GetAppController())
            GetAppController()->notifyDeferSystemGesturesChange();
    }
}

void ResetScreenStateForTesting()
{
    g_Screen = ScreenState();
    for (bool& latch : g_Latches)
        latch = false;
    g_AppAllowedMask = 30;
    GetScreenManager().SetCutouts({});
    GetScreenManager().ResetScriptRequestsForTesting();
}
