#pragma once
// The screen manager of this platform and the latches through which platform
// events that arrive between frames are delivered inside the next frame.
// ScreenManager is the engine's base in the least form the host relies on
// (resolution requests, allowed auto-rotation, orientation value, the
// lower-resolution blit texture). Main thread only.
#include "Runtime/Utilities/dynamic_array.h"

#include <cstdint>
#include <vector>

struct ScreenRect
{
    float x = 0, y = 0, width = 0, height = 0;
    bool operator==(const ScreenRect&) const = default;
};

struct ScreenResolution
{
    int width = 0, height = 0, refreshRate = 0;
};

// The hidden texture the render target is copied from at present.
struct LowerResBlitTexture
{
    uint32_t textureID = 0;
    int width = 0, height = 0;
    float texelSizeX = 0, texelSizeY = 0;
    uint32_t glName = 0;
    void* metalTexture = nullptr;
};

class ScreenManager
{
public:
    virtual ~ScreenManager() = default;
    virtual void RequestResolution(int width, int height, int fullScreenMode, int refreshRate);
    virtual void SetAllowedAutorotation(int orientationBits, bool allowed);
    void ApplyAllowedOrientations();
    void SetOrientationValue(int orientation);
    int GetAllowedAutorotateMask() const { return m_AllowedAutorotate; }
    int GetFullScreenMode() const { return m_FullScreenMode; }
    LowerResBlitTexture& GetLowerResBlitTexture();
    bool HasLowerResBlitTexture() const { return m_BlitTextureCreated; }
    int m_RequestedOrientationField = 0;

    // Full-screen requests from scripts are kept pending (-1: none) until the
    // screen applies them. Modes 0..2 are full screen, 3 windowed.
    int GetPendingFullScreenMode() const { return m_PendingFullScreenMode; }
    void SetFullScreenMode(int mode);
    bool GetIsFullScreen() const;
    void SetIsFullScreen(bool fullScreen);
    // Makes a pending full-screen mode current (once per frame, with the
    // platform events).
    void ApplyPendingFullScreenMode();
    // Back to the start-up state of the script requests (tests).
    void ResetScriptRequestsForTesting();
    // Whether any of the orientation bits is among the enabled auto-rotations.
    bool IsOrientationEnabled(int orientationBits) const { return (m_AllowedAutorotate & orientationBits) != 0; }

    // The cursor: the requested lock mode and the lock state last applied
    // (0 while the application has no focus or no lock is asked for).
    int GetCursorLockMode() const { return m_CursorLockMode; }
    int GetAppliedCursorLockState() const { return m_AppliedCursorLock; }
    void SetCursorLockState(int mode);
    void SetShowCursor(bool) {} // touch screens show no cursor
    void SetApplicationHasFocus(bool focus);

protected:
    int m_RequestedWidth = -1, m_RequestedHeight = -1, m_RequestedFullScreen = -1, m_RequestedRefresh = -1;
    int m_AllowedAutorotate = 0; // bit 0 portrait, 1 upside down, 2 landscape left, 3 landscape right
    int m_FullScreenMode = 1;
    bool m_BlitTextureCreated = false;
    LowerResBlitTexture m_BlitTexture;
    int m_PendingFullScreenMode = -1;
    int m_CursorLockMode = 0;
    int m_AppliedCursorLock = 0;
    bool m_HasFocus = true;

private:
    void ApplyCursorLock();
};

class ScreenManagerIPhone : public ScreenManager
{
public:
    ScreenManagerIPhone();
    void RequestResolution(int width, int height, int fullScreenMode, int refreshRate) override;
    void SetAllowedAutorotation(int orientationBits, bool allowed) override;
    void GetResolutions(std::vector<ScreenResolution>& out) const;
    ScreenResolution GetNativeResolution() const;
    ScreenResolution GetRenderResolution() const;
    float GetBrightness() const;
    void SetBrightness(float value);
    int GetSleepTimeout() const;
    void SetSleepTimeout(int timeout);
    int GetWidth() const;
    int GetHeight() const;
    ScreenRect GetSafeArea() const;
    void GetCutouts(std::vector<ScreenRect>& out) const;
    float GetDPI() const;
    bool IsFullScreen() const;
    int RequestOrientation(int orientation);
    int GetScreenOrientation() const;
    void SetScreenOrientation(int orientation);
    void SetCutouts(const std::vector<ScreenRect>& list) { m_Cutouts.assign(list.begin(), list.end()); }

private:
    dynamic_array<ScreenRect> m_Cutouts;
};

ScreenManagerIPhone& GetScreenManager();

// Process-wide screen state.
struct ScreenState
{
    uint32_t systemWidth = 0, systemHeight = 0;
    uint32_t screenWidth = 0, screenHeight = 0;
    ScreenRect safeArea;
    int orientation = 0;
    int requestedWidth = 0, requestedHeight = 0;
    int requestedOrientation = 0;
    bool autoRotationRequested = false;
    bool orientationRequestPending = false;
    bool orientationSettingsChanged = false;
};
ScreenState& GetScreenState();

int SetSystemSizeAndOrientation(uint32_t width, uint32_t height, int orientation);
void SetSafeArea(float x, float y, float width, float height);
void SetCutoutRects(const float* xs, const float* ys, const float* ws, const float* hs, int count);
void SetScreenSize(uint32_t width, uint32_t height);
int GetEffectiveOrientation();
// The requested rendering size where above 0, else the current system size.
void GetWantedRenderingResolution(int* width, int* height);
// The orientations the application allows (mask of 1 << orientation).
void SetApplicationAllowedOrientationMask(int mask);

enum PlatformEventLatch
{
    kLatchDisplayListChanged,
    kLatchApplicationPaused,
    kLatchApplicationResumed,
    kLatchKeyboardShow,
    kLatchHideHomeButtonChange,
    kLatchDeferSystemGesturesChange,
    kLatchCount
};
void LatchPlatformEvent(PlatformEventLatch latch);
bool IsPlatformEventLatched(PlatformEventLatch latch);
// The player loop's DeliverIosPlatformEvents step.
void DeliverPlatformEvents();
// Before each engine frame: keyboard show, home-indicator and gesture changes.
void DeliverFrameEvents();
void ResetScreenStateForTesting();
