#include "Runtime/Misc/PlayerSettings.h"

#include <algorithm>

#include "Runtime/Input/InputEvent.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Scripting/ScriptingInvocation.h"
#include "Runtime/BaseClasses/ObjectScriptingHooks.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/TransferFunctions/TransferNameConversions.h"

const ColorRGBAf kOldSplashBackgroundColor(34.0f / 255.0f, 44.0f / 255.0f, 54.0f / 255.0f, 1.0f);
const ColorRGBAf kSplashBackgroundColor(35.0f / 255.0f, 31.0f / 255.0f, 32.0f / 255.0f, 1.0f);

namespace
{
bool (*s_IsGfxDevice)() = nullptr;

bool IsGfxDevice()
{
    return s_IsGfxDevice != nullptr && s_IsGfxDevice();
}

int32_t ActiveColorSpaceOfPlayerSettings()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings ? settings->GetActiveColorSpace() : -1;
}

// Class start-up: older field names load into the current fields.
void PlayerSettingsClassInitialize()
{
    static const char* const kRenames[][2] = {
        {"defaultWebScreenWidth", "defaultScreenWidthWeb"},
        {"defaultWebScreenHeight", "defaultScreenHeightWeb"},
        {"iPhoneBundleVersion", "bundleVersion"},
        {"enableHWStatistics", "submitAnalytics"},
        {"preloadShaders", "keepLoadedShadersAlive"},
        {"Override IPod Music", "muteOtherAudioSources"},
        {"singlePassStereoRendering", "m_StereoRenderingPath"},
    };
    for (const auto& r : kRenames)
        TransferNameConversions::Get().Register("PlayerSettings", r[0], r[1]);
    SetActiveColorSpaceGetter(&ActiveColorSpaceOfPlayerSettings);
}

// Graphics start: the default cursor, when the settings exist.
void PlayerSettingsClassGraphicsInitialize()
{
    if (PlayerSettings* settings = GetPlayerSettingsPtr())
        settings->ApplyDefaultCursor();
}

void PlayerSettingsClassCleanup()
{
    SetActiveColorSpaceGetter(nullptr);
}
} // namespace

IMPLEMENT_REGISTER_CLASS(PlayerSettings, 129, GlobalGameManager,
    ClassRegistrationOptions().Callbacks(&PlayerSettingsClassInitialize, &PlayerSettingsClassGraphicsInitialize,
                                         &PlayerSettingsClassCleanup));

// ---------------------------------------------------------------------------
// Splash block.

PlayerSettingsSplashScreen::PlayerSettingsSplashScreen(PlayerSettings* owner)
    : m_Owner(owner), m_ShowQueltSplashScreen(false), m_ShowQueltSplashLogo(false), m_SplashScreenLogoStyle(0),
      m_SplashScreenAnimation(0), m_SplashScreenDrawMode(0), m_SplashScreenBackgroundAnimationZoom(0),
      m_SplashScreenLogoAnimationZoom(0), m_SplashScreenBackgroundLandscapeAspect(0),
      m_SplashScreenBackgroundPortraitAspect(0), m_SplashScreenOverlayOpacity(0),
      m_SplashScreenLogos(kMemDynamicArray)
{
}

void PlayerSettingsSplashScreen::Reset()
{
    m_ShowQueltSplashScreen = true;
    m_ShowQueltSplashLogo = true;
    m_SplashScreenLogoStyle = 1;
    m_SplashScreenAnimation = 1;
    m_SplashScreenDrawMode = 0;
    m_SplashScreenBackgroundAnimationZoom = 1.0f;
    m_SplashScreenLogoAnimationZoom = 1.0f;
    m_SplashScreenBackgroundLandscapeAspect = 1.0f;
    m_SplashScreenBackgroundPortraitAspect = 1.0f;
    m_SplashScreenOverlayOpacity = 1.0f;
    m_SplashScreenBackgroundLandscapeUvs = {0, 0, 1, 1};
    m_SplashScreenBackgroundPortraitUvs = {0, 0, 1, 1};
    m_SplashScreenBackgroundLandscape = PPtr<Object>();
    m_SplashScreenBackgroundPortrait = PPtr<Object>();
    m_VirtualRealitySplashScreen = PPtr<Object>();
    m_SplashScreenBackgroundColor = kSplashBackgroundColor;
    // Frees owned storage only; the label stays.
    m_SplashScreenLogos.clear_and_free();
}

float PlayerSettingsSplashScreen::GetBackgroundZoom() const
{
    switch (m_SplashScreenAnimation)
    {
        case 0: return 0.0f;
        case 1: return 0.2f;
        default: return m_SplashScreenBackgroundAnimationZoom;
    }
}

float PlayerSettingsSplashScreen::GetLogoZoom() const
{
    switch (m_SplashScreenAnimation)
    {
        case 0: return 0.0f;
        case 1: return 0.6f;
        default: return m_SplashScreenLogoAnimationZoom;
    }
}

ColorRGBAf PlayerSettingsSplashScreen::GetLogoColor() const
{
    return m_SplashScreenLogoStyle != 0 ? ColorRGBAf(1, 1, 1, 1) : ColorRGBAf(0, 0, 0, 1);
}

// ---------------------------------------------------------------------------
// Record.

PlayerSettings::PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode)
    : GlobalGameManager(label, mode), m_SplashScreen(this), m_StackTraceTypes(kMemDynamicArray),
      preloadedAssets(kMemDynamicArray), m_ColorGamuts(kMemDynamicArray)
{
}

PlayerSettings::~PlayerSettings() = default;

void PlayerSettings::Reset()
{
    GlobalGameManager::Reset();
    AndroidProfiler = AndroidFilterTouchesWhenObscured = AndroidEnableSustainedPerformanceMode = false;
    defaultScreenOrientation = 4;
    targetDevice = 2;
    useOnDemandResources = false;
    accelerometerFrequency = 60;
    defaultCursor = PPtr<Object>();
    cursorHotspot = Vector2f();
    m_SplashScreen.Reset();
    m_HolographicTrackingLossScreen = PPtr<Object>();
    defaultScreenWidth = 1024;
    defaultScreenHeight = 768;
    defaultScreenWidthWeb = 960;
    defaultScreenHeightWeb = 600;
    m_StereoRenderingPath = 0;
    m_ActiveColorSpace = 0;
    m_MTRendering = true;
    mobileMTRenderingBaked = false;
    m_StackTraceTypes.resize_initialized(6, 1);
    iosShowActivityIndicatorOnLoading = -1;
    androidShowActivityIndicatorOnLoading = -1;
    displayResolutionDialog = 0;
    iosUseCustomAppBackgroundBehavior = false;
    iosAllowHTTPDownload = true;
    allowedAutorotateToPortrait = allowedAutorotateToPortraitUpsideDown = true;
    allowedAutorotateToLandscapeRight = allowedAutorotateToLandscapeLeft = true;
    useOSAutorotation = true;
    use32BitDisplayBuffer = true;
    preserveFramebufferAlpha = false;
    disableDepthAndStencilBuffers = false;
    androidStartInFullscreen = true;
    androidRenderOutsideSafeArea = true;
    androidUseSwappy = false;
    androidBlitType = 0;
    defaultIsNativeResolution = true;
    macRetinaSupport = true;
    runInBackground = false;
    captureSingleScreen = false;
    muteOtherAudioSources = false;
    prepareIOSForRecording = false;
    forceIOSSpeakersWhenRecording = false;
    deferSystemGesturesMode = 0;
    hideHomeButton = false;
    submitAnalytics = true;
    usePlayerLog = true;
    bakeCollisionMeshes = false;
    forceSingleInstance = false;
    useFlipModelSwapchain = true;
    resizableWindow = false;
    useMacAppStoreValidation = false;
    macAppStoreCategory = "public.app-category.games";
    gpuSkinning = false;
    graphicsJobs = false;
    xboxPIXTextureCapture = xboxEnableAvatar = xboxEnableKinect = false;
    xboxEnableKinectAutoTracking = xboxEnableFitness = false;
    visibleInBackground = true;
    allowFullscreenSwitch = true;
    graphicsJobMode = 0;
    fullscreenMode = 1;
    xboxSpeechDB = 0;
    xboxEnableHeadOrientation = xboxEnableGuest = xboxEnablePIXSampling = false;
    metalFramebufferOnly = false;
    xboxOneResolution = 0;
    xboxOneSResolution = 0;
    xboxOneXResolution = 3;
    xboxOneMonoLoggingLevel = 0;
    xboxOneLoggingLevel = 1;
    xboxOneDisableEsram = false;
    xboxOnePresentImmediateThreshold = 0;
    switchQueueCommandMemory = 1048576;
    switchQueueControlMemory = 16384;
    switchQueueComputeMemory = 262144;
    switchNVNShaderPoolsGranularity = 33554432;
    switchNVNDefaultPoolsGranularity = 16777216;
    switchNVNOtherPoolsGranularity = 16777216;
    vulkanEnableSetSRGBWrite = false;
    m_SupportedAspectRatios = AspectRatios();
    bundleVersion = "1.0";
    preloadedAssets.clear();
    metroInputSource = 0;
    wsaTransparentSwapchain = false;
    m_HolographicPauseOnTrackingLoss = true;
    xboxOneDisableKinectGpuReservation = true;
    xboxOneEnable7thCore = true;
    vrSettings = VRSettings();
    isWsaHolographicRemotingEnabled = false;
    protectGraphicsMemory = false;
    enableFrameTimingStats = false;
    useHDRDisplay = false;
    m_ColorGamuts.clear();
    m_ColorGamuts.push_back(0);
    targetPixelDensity = 0;
    resolutionScalingMode = 0;
    androidSupportedAspectRatio = 1;
    androidMaxAspectRatio = 2.1f;
    framebufferDepthMemorylessMode = 0;
    cloudEnabled = false;
    enableNativePlatformBackendsForNewInputSystem = false;
    disableOldInputManagerSupport = false;
    legacyClampBlendShapeWeights = false;
}

void PlayerSettings::CheckConsistency()
{
    GlobalGameManager::CheckConsistency();
    m_ActiveColorSpace = std::clamp(m_ActiveColorSpace, 0, 1);
    targetPixelDensity = std::clamp(targetPixelDensity, 30, 1000);
    if (m_StackTraceTypes.size() != 6)
        m_StackTraceTypes.resize_initialized(6, 1);
    m_SplashScreen.CheckConsistency();
    xboxOnePresentImmediateThreshold = std::min(xboxOnePresentImmediateThreshold, 100u);
}

void PlayerSettings::ApplyDefaultCursor()
{
    // A missing texture is no texture.
    Object* texture = defaultCursor;
    SetDefaultCursor(texture ? texture->GetInstanceID() : 0, cursorHotspot.x, cursorHotspot.y);
}

void PlayerSettings::AwakeFromLoad(AwakeFromLoadMode mode)
{
    GlobalGameManager::AwakeFromLoad(mode);
    if ((mode == kDidLoadFromDisk || mode == kInstantiateOrCreateFromCodeAwakeFromLoad) && IsGfxDevice())
        ApplyDefaultCursor();
    for (int type = 0; type < 6 && size_t(type) < m_StackTraceTypes.size(); ++type)
        SetStackTraceLogType(type, m_StackTraceTypes[size_t(type)]);
}

bool PlayerSettings::GetAutorotationAllowed(int32_t orientation) const
{
    switch (orientation)
    {
        case 0: return allowedAutorotateToPortrait;
        case 1: return allowedAutorotateToPortraitUpsideDown;
        case 2: return allowedAutorotateToLandscapeRight;
        case 3: return allowedAutorotateToLandscapeLeft;
        default:
            DebugStringToFile("orientation out of range", "Runtime/Misc/PlayerSettings", 373, kError);
            return false;
    }
}

void PlayerSettings::SetAbsoluteURL(const core::string& url)
{
    m_AbsoluteURL = url;
    const ObjectScriptingHooks& hooks = GetObjectScriptingHooks();
    if (hooks.GetMonoManagerPtr == nullptr || hooks.GetMonoManagerPtr() == nullptr)
        return;
    ScriptingInvocation invocation;
    invocation.InitWithAssemblyClassMethodName("QueltEngine.CoreModule.dll", "QueltEngine", "Application",
                                               "InvokeDeepLinkActivated");
    invocation.arguments.AddString(m_AbsoluteURL.c_str());
    invocation.logException = false;
    ScriptingExceptionPtr exception = nullptr;
    invocation.Invoke(&exception);
}

PlayerSettings::AudioSessionSettings PlayerSettings::GetAudioSessionSettings() const
{
    AudioSessionSettings a;
    a.category = prepareIOSForRecording ? 4 : (muteOtherAudioSources ? 2 : 1);
    a.mixWithOthers = !muteOtherAudioSources;
    a.forceSpeaker = forceIOSSpeakersWhenRecording;
    return a;
}

int32_t PlayerSettings::GetScreenManagerOrientation() const
{
    static const int32_t kCodes[5] = {1, 2, 4, 3, 5};
    // A value outside 0-4 leaves the orientation to automatic rotation.
    return defaultScreenOrientation >= 0 && defaultScreenOrientation <= 4 ? kCodes[defaultScreenOrientation] : 5;
}

int32_t PlayerSettings::GetScreenManagerFullscreenMode() const
{
    return fullscreenMode >= 0 && fullscreenMode <= 2 ? fullscreenMode : 1;
}

IMPLEMENT_OBJECT_SERIALIZE(PlayerSettings)

PlayerSettings& GetPlayerSettings()
{
    return static_cast<PlayerSettings&>(GetManagerFromContext(kPlayerSettings));
}

PlayerSettings* GetPlayerSettingsPtr()
{
    return static_cast<PlayerSettings*>(GetManagerPtrFromContext(kPlayerSettings));
}

bool GetPlayerSettingsRunInBackground()
{
    PlayerSettings* settings = GetPlayerSettingsPtr();
    return settings != nullptr && settings->runInBackground;
}

void SetPlayerSettingsGraphicsDeviceQuery(bool (*isGfxDevice)())
{
    s_IsGfxDevice = isGfxDevice;
}
