#pragma once
// The blocks stored inline in the player settings: the splash screen (its
// fields are direct children of the player settings node), the supported
// aspect ratios and the VR device settings.
#include <cstdint>

#include "Runtime/BaseClasses/BaseObject.h"
#include "Runtime/Misc/SettingsSerializeTraits.h"
#include "Runtime/Utilities/dynamic_array.h"

class PlayerSettings;

struct SplashScreenLogo
{
    PPtr<Object> logo;
    float duration = 0.0f;

    static const char* GetTypeString() { return "SplashScreenLogo"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.TransferWithTypeString(logo, "logo", "PPtr<Sprite>");
        transfer.Transfer(duration, "duration");
        transfer.Align();
    }
    // A logo stays on screen at least 2 seconds.
    float GetDisplayDuration() const { return duration > 2.0f ? duration : 2.0f; }
};

// The background colour older records stored by default, and today's default.
extern const ColorRGBAf kOldSplashBackgroundColor;
extern const ColorRGBAf kSplashBackgroundColor;

class PlayerSettingsSplashScreen
{
public:
    explicit PlayerSettingsSplashScreen(PlayerSettings* owner);
    void Reset();
    void CheckConsistency() {}

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    bool GetShowSplashScreen() const { return m_ShowQueltSplashScreen; }
    bool GetShowLogo() const { return m_ShowQueltSplashLogo; }
    float GetOverlayOpacity() const { return m_SplashScreenOverlayOpacity; }
    float GetBackgroundLandscapeAspect() const { return m_SplashScreenBackgroundLandscapeAspect; }
    float GetBackgroundPortraitAspect() const { return m_SplashScreenBackgroundPortraitAspect; }
    const Rectf& GetBackgroundLandscapeUvs() const { return m_SplashScreenBackgroundLandscapeUvs; }
    const Rectf& GetBackgroundPortraitUvs() const { return m_SplashScreenBackgroundPortraitUvs; }
    PPtr<Object> GetBackgroundLandscape() const { return m_SplashScreenBackgroundLandscape; }
    PPtr<Object> GetBackgroundPortrait() const { return m_SplashScreenBackgroundPortrait; }
    size_t GetLogoCount() const { return m_SplashScreenLogos.size(); }
    const SplashScreenLogo& GetLogo(size_t i) const { return m_SplashScreenLogos[i]; }
    int32_t GetAnimationMode() const { return m_SplashScreenAnimation; }
    int32_t GetLogoStyle() const { return m_SplashScreenLogoStyle; }
    // Zooms the animation mode asks for: static 0, dolly 0.2 / 0.6, custom the stored ones.
    float GetBackgroundZoom() const;
    float GetLogoZoom() const;
    ColorRGBAf GetLogoColor() const;
    PlayerSettings* GetOwner() const { return m_Owner; }

    // Declared order in memory (the stream order differs).
    PlayerSettings* m_Owner;
    bool m_ShowQueltSplashScreen;
    bool m_ShowQueltSplashLogo;
    int32_t m_SplashScreenLogoStyle;
    int32_t m_SplashScreenAnimation;
    int32_t m_SplashScreenDrawMode;
    float m_SplashScreenBackgroundAnimationZoom;
    float m_SplashScreenLogoAnimationZoom;
    float m_SplashScreenBackgroundLandscapeAspect;
    float m_SplashScreenBackgroundPortraitAspect;
    float m_SplashScreenOverlayOpacity;
    Rectf m_SplashScreenBackgroundLandscapeUvs;
    Rectf m_SplashScreenBackgroundPortraitUvs;
    dynamic_array<SplashScreenLogo> m_SplashScreenLogos;
    PPtr<Object> m_SplashScreenBackgroundLandscape;
    PPtr<Object> m_SplashScreenBackgroundPortrait;
    ColorRGBAf m_SplashScreenBackgroundColor;
    PPtr<Object> m_VirtualRealitySplashScreen;
};

template<class TransferFunction>
void PlayerSettingsSplashScreen::Transfer(TransferFunction& transfer)
{
    transfer.TransferWithTypeString(m_SplashScreenBackgroundColor, "m_SplashScreenBackgroundColor", "ColorRGBA");
    // Records up to version 12 stored the old default colour; it reads as today's.
    if (transfer.IsVersionSmallerOrEqual(12) && m_SplashScreenBackgroundColor == kOldSplashBackgroundColor)
        m_SplashScreenBackgroundColor = kSplashBackgroundColor;
    transfer.Transfer(m_ShowQueltSplashScreen, "m_ShowQueltSplashScreen");
    transfer.Transfer(m_ShowQueltSplashLogo, "m_ShowQueltSplashLogo");
    transfer.Align();
    transfer.Transfer(m_SplashScreenOverlayOpacity, "m_SplashScreenOverlayOpacity");
    transfer.Transfer(m_SplashScreenAnimation, "m_SplashScreenAnimation");
    transfer.Transfer(m_SplashScreenLogoStyle, "m_SplashScreenLogoStyle");
    transfer.Transfer(m_SplashScreenDrawMode, "m_SplashScreenDrawMode");
    transfer.Align();
    transfer.Transfer(m_SplashScreenBackgroundAnimationZoom, "m_SplashScreenBackgroundAnimationZoom");
    transfer.Transfer(m_SplashScreenLogoAnimationZoom, "m_SplashScreenLogoAnimationZoom");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeAspect, "m_SplashScreenBackgroundLandscapeAspect");
    transfer.Transfer(m_SplashScreenBackgroundPortraitAspect, "m_SplashScreenBackgroundPortraitAspect");
    transfer.Transfer(m_SplashScreenBackgroundLandscapeUvs, "m_SplashScreenBackgroundLandscapeUvs");
    transfer.Transfer(m_SplashScreenBackgroundPortraitUvs, "m_SplashScreenBackgroundPortraitUvs");
    transfer.Transfer(m_SplashScreenLogos, "m_SplashScreenLogos");
    transfer.Align();
    transfer.TransferWithTypeString(m_SplashScreenBackgroundLandscape, "m_SplashScreenBackgroundLandscape", "PPtr<Texture2D>");
    transfer.TransferWithTypeString(m_SplashScreenBackgroundPortrait, "m_SplashScreenBackgroundPortrait", "PPtr<Texture2D>");
    transfer.TransferWithTypeString(m_VirtualRealitySplashScreen, "m_VirtualRealitySplashScreen", "PPtr<Texture2D>");
}

// Five flags, all set by default; stored "4:3", "5:4", "16:10", "16:9", "Others".
struct AspectRatios
{
    bool others = true;
    bool ratio4x3 = true;
    bool ratio5x4 = true;
    bool ratio16x10 = true;
    bool ratio16x9 = true;

    static const char* GetTypeString() { return "AspectRatios"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(ratio4x3, "4:3");
        transfer.Transfer(ratio5x4, "5:4");
        transfer.Transfer(ratio16x10, "16:10");
        transfer.Transfer(ratio16x9, "16:9");
        transfer.Transfer(others, "Others");
        transfer.Align();
    }
};

// The VR devices' settings, stored so the record loads and writes back unchanged.
struct VRSettings
{
    struct DeviceNone
    {
        static const char* GetTypeString() { return "DeviceNone"; }
        template<class T> void Transfer(T&) {}
    };
    struct Cardboard
    {
        int32_t depthFormat = 0;
        bool enableTransitionView = false;
        static const char* GetTypeString() { return "Google"; }
        template<class T> void Transfer(T& t)
        {
            t.Transfer(depthFormat, "depthFormat");
            t.Align();
            t.Transfer(enableTransitionView, "enableTransitionView");
        }
    };
    struct Daydream
    {
        int32_t depthFormat = 0;
        bool useSustainedPerformanceMode = false;
        bool enableVideoLayer = false;
        bool useProtectedVideoMemory = false;
        int32_t minimumSupportedHeadTracking = 0;
        int32_t maximumSupportedHeadTracking = 1;
        static const char* GetTypeString() { return "Google"; }
        template<class T> void Transfer(T& t)
        {
            t.Transfer(depthFormat, "depthFormat");
            t.Transfer(useSustainedPerformanceMode, "useSustainedPerformanceMode");
            t.Transfer(enableVideoLayer, "enableVideoLayer");
            t.Transfer(useProtectedVideoMemory, "useProtectedVideoMemory");
            t.Align();
            t.Transfer(minimumSupportedHeadTracking, "minimumSupportedHeadTracking");
            t.Transfer(maximumSupportedHeadTracking, "maximumSupportedHeadTracking");
        }
    };
    struct HoloLens
    {
        int32_t depthFormat = 1;
        bool depthBufferSharingEnabled = true;
        static const char* GetTypeString() { return "HoloLens"; }
        template<class T> void Transfer(T& t)
        {
            t.Transfer(depthFormat, "depthFormat");
            t.Transfer(depthBufferSharingEnabled, "depthBufferSharingEnabled");
        }
    };
    struct Lumin
    {
        int32_t depthFormat = 0;
        int32_t frameTiming = 2;
        bool enableGLCache = false;
        uint32_t glCacheMaxBlobSize = 524288;
        uint32_t glCacheMaxFileSize = 8388608;
        static const char* GetTypeString() { return "Lumin"; }
        template<class T> void Transfer(T& t)
        {
            t.Transfer(depthFormat, "depthFormat");
            t.Transfer(frameTiming, "frameTiming");
            t.Transfer(enableGLCache, "enableGLCache");
            t.Align();
            t.Transfer(glCacheMaxBlobSize, "glCacheMaxBlobSize");
            t.Transfer(glCacheMaxFileSize, "glCacheMaxFileSize");
            t.Align();
        }
    };
    struct Oculus
    {
        bool sharedDepthBuffer = true;
        bool dashSupport = true;
        bool lowOverheadMode = false;
        bool protectedContext = false;
        bool v2Signing = false;
        static const char* GetTypeString() { return "Oculus"; }
        template<class T> void Transfer(T& t)
        {
            t.Transfer(sharedDepthBuffer, "sharedDepthBuffer");
            t.Transfer(dashSupport, "dashSupport");
            t.Transfer(lowOverheadMode, "lowOverheadMode");
            t.Transfer(protectedContext, "protectedContext");
            t.Transfer(v2Signing, "v2Signing");
            t.Align();
        }
    };

    DeviceNone none;
    Cardboard cardboard;
    Daydream daydream;
    HoloLens hololens;
    Lumin lumin;
    Oculus oculus;
    bool enable360StereoCapture = false;

    static const char* GetTypeString() { return "VRSettings"; }
    template<class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.Transfer(none, "none");
        transfer.Align();
        transfer.Transfer(cardboard, "cardboard");
        transfer.Align();
        transfer.Transfer(daydream, "daydream");
        transfer.Align();
        transfer.Transfer(hololens, "hololens");
        transfer.Align();
        transfer.Transfer(lumin, "lumin");
        transfer.Align();
        transfer.Transfer(oculus, "oculus");
        transfer.Align();
        transfer.Transfer(enable360StereoCapture, "enable360StereoCapture");
        transfer.Align();
    }
};
