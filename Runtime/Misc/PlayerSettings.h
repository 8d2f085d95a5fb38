#pragma once
// The project-wide record of the player's start-up and platform options,
// loaded with the global managers into manager slot 0. Most fields are only
// stored (other platforms use them); the ones this player reads have getters.
#include <cstdint>

#include "Runtime/Serialize/SerializeObjectDeclare.h"
#include "Runtime/BaseClasses/GameManager.h"
#include "Runtime/BaseClasses/ObjectDefines.h"
#include "Runtime/Core/Containers/String.h"
#include "Runtime/Misc/PlayerSettingsBlocks.h"
#include "Runtime/Serialize/SerializationMetaFlags.h"
#include "Runtime/Utilities/dynamic_array.h"

class PlayerSettings : public GlobalGameManager
{
    REGISTER_CLASS(PlayerSettings);

public:
    PlayerSettings(MemLabelIdentifier label, ObjectCreationMode mode);
    ~PlayerSettings() override;

    void AwakeFromLoad(AwakeFromLoadMode mode) override;
    void CheckConsistency() override;
    void Reset() override;
    DECLARE_OBJECT_SERIALIZE()
public:

    template<class TransferFunction>
    void Transfer(TransferFunction& transfer);

    int32_t GetActiveColorSpace() const { return m_ActiveColorSpace; }
    // Orientation 0 portrait, 1 upside down, 2 landscape right, 3 landscape left.
    bool GetAutorotationAllowed(int32_t orientation) const;
    void SetAbsoluteURL(const core::string& url);
    const core::string& GetAbsoluteURL() const { return m_AbsoluteURL; }
    const core::string& GetProductName() const { return productName; }
    const core::string& GetCompanyName() const { return companyName; }
    const core::string& GetCloudProjectId() const { return cloudProjectId; }
    bool GetSubmitAnalytics() const { return submitAnalytics; }
    // Stores the default cursor texture and hotspot in the cursor record.
    void ApplyDefaultCursor();
    PlayerSettingsSplashScreen& GetSplashScreen() { return m_SplashScreen; }

    // What the audio output passes to the sound kit's platform settings:
    // category 4 when preparing for recording, else 2 when other audio is
    // muted, else 1; mixing with others unless muted; the speaker override.
    struct AudioSessionSettings
    {
        int32_t category;
        bool mixWithOthers;
        bool forceSpeaker;
    };
    AudioSessionSettings GetAudioSessionSettings() const;
    // The screen manager's orientation code (1, 2, 4, 3, 5) of defaultScreenOrientation 0-4.
    int32_t GetScreenManagerOrientation() const;
    // The screen manager's full-screen mode: 0, 1 and 2 as stored, anything else 1.
    int32_t GetScreenManagerFullscreenMode() const;

    GUID productGUID;
    bool AndroidProfiler = false;
    bool AndroidFilterTouchesWhenObscured = false;
    bool AndroidEnableSustainedPerformanceMode = false;
    int32_t defaultScreenOrientation = 0;
    int32_t targetDevice = 0;
    bool useOnDemandResources = false;
    int32_t accelerometerFrequency = 0;
    core::string companyName;
    core::string productName;
    PPtr<Object> defaultCursor;
    Vector2f cursorHotspot;
    PlayerSettingsSplashScreen m_SplashScreen;
    PPtr<Object> m_HolographicTrackingLossScreen;
    int32_t defaultScreenWidth = 0;
    int32_t defaultScreenHeight = 0;
    int32_t defaultScreenWidthWeb = 0;
    int32_t defaultScreenHeightWeb = 0;
    int32_t m_StereoRenderingPath = 0;
    int32_t m_ActiveColorSpace = 0;
    bool m_MTRendering = false;
    bool mobileMTRenderingBaked = false;
    dynamic_array<int32_t> m_StackTraceTypes;
    int32_t iosShowActivityIndicatorOnLoading = 0;
    int32_t androidShowActivityIndicatorOnLoading = 0;
    int32_t displayResolutionDialog = 0;
    bool iosUseCustomAppBackgroundBehavior = false;
    bool iosAllowHTTPDownload = false;
    bool allowedAutorotateToPortrait = false;
    bool allowedAutorotateToPortraitUpsideDown = false;
    bool allowedAutorotateToLandscapeRight = false;
    bool allowedAutorotateToLandscapeLeft = false;
    bool useOSAutorotation = false;
    bool use32BitDisplayBuffer = false;
    bool preserveFramebufferAlpha = false;
    bool disableDepthAndStencilBuffers = false;
    bool androidStartInFullscreen = false;
    bool androidRenderOutsideSafeArea = false;
    bool androidUseSwappy = false;
    int32_t androidBlitType = 0;
    bool defaultIsNativeResolution = false;
    bool macRetinaSupport = false;
    bool runInBackground = false;
    bool captureSingleScreen = false;
    bool muteOtherAudioSources = false;
    bool prepareIOSForRecording = false;
    bool forceIOSSpeakersWhenRecording = false;
    int32_t deferSystemGesturesMode = 0;
    bool hideHomeButton = false;
    bool submitAnalytics = false;
    bool usePlayerLog = false;
    bool bakeCollisionMeshes = false;
    bool forceSingleInstance = false;
    bool useFlipModelSwapchain = false;
    bool resizableWindow = false;
    bool useMacAppStoreValidation = false;
    core::string macAppStoreCategory;
    bool gpuSkinning = false;
    bool graphicsJobs = false;
    bool xboxPIXTextureCapture = false;
    bool xboxEnableAvatar = false;
    bool xboxEnableKinect = false;
    bool xboxEnableKinectAutoTracking = false;
    bool xboxEnableFitness = false;
    bool visibleInBackground = false;
    bool allowFullscreenSwitch = false;
    int32_t graphicsJobMode = 0;
    int32_t fullscreenMode = 0;
    uint32_t xboxSpeechDB = 0;
    bool xboxEnableHeadOrientation = false;
    bool xboxEnableGuest = false;
    bool xboxEnablePIXSampling = false;
    bool metalFramebufferOnly = false;
    int32_t xboxOneResolution = 0;
    int32_t xboxOneSResolution = 0;
    int32_t xboxOneXResolution = 0;
    int32_t xboxOneMonoLoggingLevel = 0;
    int32_t xboxOneLoggingLevel = 0;
    bool xboxOneDisableEsram = false;
    uint32_t xboxOnePresentImmediateThreshold = 0;
    int32_t switchQueueCommandMemory = 0;
    int32_t switchQueueControlMemory = 0;
    int32_t switchQueueComputeMemory = 0;
    int32_t switchNVNShaderPoolsGranularity = 0;
    int32_t switchNVNDefaultPoolsGranularity = 0;
    int32_t switchNVNOtherPoolsGranularity = 0;
    bool vulkanEnableSetSRGBWrite = false;
    AspectRatios m_SupportedAspectRatios;
    core::string bundleVersion;
    dynamic_array<PPtr<Object>> preloadedAssets;
    int32_t metroInputSource = 0;
    bool wsaTransparentSwapchain = false;
    bool m_HolographicPauseOnTrackingLoss = false;
    bool xboxOneDisableKinectGpuReservation = false;
    bool xboxOneEnable7thCore = false;
    VRSettings vrSettings;
    bool isWsaHolographicRemotingEnabled = false;
    bool protectGraphicsMemory = false;
    bool enableFrameTimingStats = false;
    bool useHDRDisplay = false;
    dynamic_array<int32_t> m_ColorGamuts;
    int32_t targetPixelDensity = 0;
    int32_t resolutionScalingMode = 0;
    int32_t androidSupportedAspectRatio = 0;
    float androidMaxAspectRatio = 0.0f;
    core::string cloudProjectId;
    int32_t framebufferDepthMemorylessMode = 0;
    core::string projectName;
    core::string organizationId;
    bool cloudEnabled = false;
    bool enableNativePlatformBackendsForNewInputSystem = false;
    bool disableOldInputManagerSupport = false;
    bool legacyClampBlendShapeWeights = false;

private:
    core::string m_AbsoluteURL; // not stored
};

template<class TransferFunction>
void PlayerSettings::Transfer(TransferFunction& transfer)
{
    GlobalGameManager::Transfer(transfer);
    transfer.SetVersion(18);
    transfer.Transfer(productGUID, "productGUID");
    transfer.Transfer(AndroidProfiler, "AndroidProfiler");
    transfer.Transfer(AndroidFilterTouchesWhenObscured, "AndroidFilterTouchesWhenObscured");
    transfer.Transfer(AndroidEnableSustainedPerformanceMode, "AndroidEnableSustainedPerformanceMode");
    transfer.Align();
    transfer.Transfer(defaultScreenOrientation, "defaultScreenOrientation");
    transfer.Transfer(targetDevice, "targetDevice");
    transfer.Transfer(useOnDemandResources, "useOnDemandResources");
    transfer.Align();
    transfer.Transfer(accelerometerFrequency, "accelerometerFrequency");
    transfer.Align();
    transfer.Transfer(companyName, "companyName");
    transfer.Transfer(productName, "productName");
    transfer.TransferWithTypeString(defaultCursor, "defaultCursor", "PPtr<Texture2D>");
    transfer.Transfer(cursorHotspot, "cursorHotspot", kTransferUsingFlowMappingStyle);
    m_SplashScreen.Transfer(transfer);
    transfer.TransferWithTypeString(m_HolographicTrackingLossScreen, "m_HolographicTrackingLossScreen", "PPtr<Texture2D>");
    transfer.Transfer(defaultScreenWidth, "defaultScreenWidth");
    transfer.Transfer(defaultScreenHeight, "defaultScreenHeight");
    transfer.Transfer(defaultScreenWidthWeb, "defaultScreenWidthWeb");
    transfer.Transfer(defaultScreenHeightWeb, "defaultScreenHeightWeb");
    transfer.Transfer(m_StereoRenderingPath, "m_StereoRenderingPath");
    transfer.Transfer(m_ActiveColorSpace, "m_ActiveColorSpace");
    transfer.Transfer(m_MTRendering, "m_MTRendering");
    // Only the readers know this byte: stored player data carries it, the
    // type tree and the writer leave it out (the writer pads instead).
    if (transfer.IsReading())
        transfer.Transfer(mobileMTRenderingBaked, "mobileMTRenderingBaked");
    transfer.Align();
    transfer.Transfer(m_StackTraceTypes, "m_StackTraceTypes");
    transfer.Align();
    transfer.Transfer(iosShowActivityIndicatorOnLoading, "iosShowActivityIndicatorOnLoading");
    transfer.Transfer(androidShowActivityIndicatorOnLoading, "androidShowActivityIndicatorOnLoading");
    transfer.Transfer(displayResolutionDialog, "displayResolutionDialog");
    transfer.Transfer(iosUseCustomAppBackgroundBehavior, "iosUseCustomAppBackgroundBehavior");
    transfer.Transfer(iosAllowHTTPDownload, "iosAllowHTTPDownload");
    transfer.Transfer(allowedAutorotateToPortrait, "allowedAutorotateToPortrait");
    transfer.Transfer(allowedAutorotateToPortraitUpsideDown, "allowedAutorotateToPortraitUpsideDown");
    transfer.Transfer(allowedAutorotateToLandscapeRight, "allowedAutorotateToLandscapeRight");
    transfer.Transfer(allowedAutorotateToLandscapeLeft, "allowedAutorotateToLandscapeLeft");
    transfer.Transfer(useOSAutorotation, "useOSAutorotation");
    transfer.Transfer(use32BitDisplayBuffer, "use32BitDisplayBuffer");
    transfer.Transfer(preserveFramebufferAlpha, "preserveFramebufferAlpha");
    transfer.Transfer(disableDepthAndStencilBuffers, "disableDepthAndStencilBuffers");
    transfer.Transfer(androidStartInFullscreen, "androidStartInFullscreen");
    transfer.Transfer(androidRenderOutsideSafeArea, "androidRenderOutsideSafeArea");
    transfer.Transfer(androidUseSwappy, "androidUseSwappy");
    transfer.Align();
    transfer.Transfer(androidBlitType, "androidBlitType");
    transfer.Align();
    transfer.Transfer(defaultIsNativeResolution, "defaultIsNativeResolution");
    transfer.Transfer(macRetinaSupport, "macRetinaSupport");
    transfer.Transfer(runInBackground, "runInBackground");
    transfer.Transfer(captureSingleScreen, "captureSingleScreen");
    transfer.Transfer(muteOtherAudioSources, "muteOtherAudioSources");
    transfer.Transfer(prepareIOSForRecording, "Prepare IOS For Recording");
    transfer.Transfer(forceIOSSpeakersWhenRecording, "Force IOS Speakers When Recording");
    transfer.Align();
    transfer.Transfer(deferSystemGesturesMode, "deferSystemGesturesMode");
    transfer.Transfer(hideHomeButton, "hideHomeButton");
    transfer.Transfer(submitAnalytics, "submitAnalytics");
    transfer.Transfer(usePlayerLog, "usePlayerLog");
    transfer.Transfer(bakeCollisionMeshes, "bakeCollisionMeshes");
    transfer.Transfer(forceSingleInstance, "forceSingleInstance");
    transfer.Transfer(useFlipModelSwapchain, "useFlipModelSwapchain");
    transfer.Transfer(resizableWindow, "resizableWindow");
    transfer.Transfer(useMacAppStoreValidation, "useMacAppStoreValidation");
    transfer.Align();
    transfer.Transfer(macAppStoreCategory, "macAppStoreCategory");
    transfer.Transfer(gpuSkinning, "gpuSkinning");
    transfer.Transfer(graphicsJobs, "graphicsJobs");
    transfer.Transfer(xboxPIXTextureCapture, "xboxPIXTextureCapture");
    transfer.Transfer(xboxEnableAvatar, "xboxEnableAvatar");
    transfer.Transfer(xboxEnableKinect, "xboxEnableKinect");
    transfer.Transfer(xboxEnableKinectAutoTracking, "xboxEnableKinectAutoTracking");
    transfer.Transfer(xboxEnableFitness, "xboxEnableFitness");
    transfer.Transfer(visibleInBackground, "visibleInBackground");
    transfer.Transfer(allowFullscreenSwitch, "allowFullscreenSwitch");
    transfer.Align();
    transfer.Transfer(graphicsJobMode, "graphicsJobMode");
    transfer.Transfer(fullscreenMode, "fullscreenMode");
    transfer.Align();
    transfer.Transfer(xboxSpeechDB, "xboxSpeechDB");
    transfer.Transfer(xboxEnableHeadOrientation, "xboxEnableHeadOrientation");
    transfer.Align();
    transfer.Transfer(xboxEnableGuest, "xboxEnableGuest");
    transfer.Align();
    transfer.Transfer(xboxEnablePIXSampling, "xboxEnablePIXSampling");
    transfer.Align();
    transfer.Transfer(metalFramebufferOnly, "metalFramebufferOnly");
    transfer.Align();
    transfer.Transfer(xboxOneResolution, "xboxOneResolution");
    transfer.Transfer(xboxOneSResolution, "xboxOneSResolution");
    transfer.Transfer(xboxOneXResolution, "xboxOneXResolution");
    transfer.Transfer(xboxOneMonoLoggingLevel, "xboxOneMonoLoggingLevel");
    transfer.Transfer(xboxOneLoggingLevel, "xboxOneLoggingLevel");
    transfer.Transfer(xboxOneDisableEsram, "xboxOneDisableEsram");
    transfer.Align();
    transfer.Transfer(xboxOnePresentImmediateThreshold, "xboxOnePresentImmediateThreshold");
    transfer.Transfer(switchQueueCommandMemory, "switchQueueCommandMemory");
    transfer.Transfer(switchQueueControlMemory, "switchQueueControlMemory");
    transfer.Transfer(switchQueueComputeMemory, "switchQueueComputeMemory");
    transfer.Transfer(switchNVNShaderPoolsGranularity, "switchNVNShaderPoolsGranularity");
    transfer.Transfer(switchNVNDefaultPoolsGranularity, "switchNVNDefaultPoolsGranularity");
    transfer.Transfer(switchNVNOtherPoolsGranularity, "switchNVNOtherPoolsGranularity");
    transfer.Align();
    transfer.Transfer(vulkanEnableSetSRGBWrite, "vulkanEnableSetSRGBWrite");
    transfer.Align();
    transfer.Transfer(m_SupportedAspectRatios, "m_SupportedAspectRatios");
    transfer.Transfer(bundleVersion, "bundleVersion");
    transfer.Transfer(preloadedAssets, "preloadedAssets");
    transfer.Align();
    transfer.Transfer(metroInputSource, "metroInputSource");
    transfer.Transfer(wsaTransparentSwapchain, "wsaTransparentSwapchain");
    transfer.Align();
    transfer.Transfer(m_HolographicPauseOnTrackingLoss, "m_HolographicPauseOnTrackingLoss");
    transfer.Transfer(xboxOneDisableKinectGpuReservation, "xboxOneDisableKinectGpuReservation");
    transfer.Transfer(xboxOneEnable7thCore, "xboxOneEnable7thCore");
    transfer.Align();
    transfer.Transfer(vrSettings, "vrSettings");
    transfer.Align();
    transfer.Transfer(isWsaHolographicRemotingEnabled, "isWsaHolographicRemotingEnabled");
    transfer.Align();
    transfer.Transfer(protectGraphicsMemory, "protectGraphicsMemory");
    transfer.Transfer(enableFrameTimingStats, "enableFrameTimingStats");
    transfer.Align();
    transfer.Transfer(useHDRDisplay, "useHDRDisplay");
    transfer.Align();
    transfer.Transfer(m_ColorGamuts, "m_ColorGamuts");
    transfer.Align();
    transfer.Transfer(targetPixelDensity, "targetPixelDensity");
    transfer.Transfer(resolutionScalingMode, "resolutionScalingMode");
    transfer.Transfer(androidSupportedAspectRatio, "androidSupportedAspectRatio");
    transfer.Transfer(androidMaxAspectRatio, "androidMaxAspectRatio");
    transfer.Align();
    transfer.Transfer(cloudProjectId, "cloudProjectId");
    transfer.Transfer(framebufferDepthMemorylessMode, "framebufferDepthMemorylessMode");
    transfer.Transfer(projectName, "projectName");
    transfer.Transfer(organizationId, "organizationId");
    transfer.Transfer(cloudEnabled, "cloudEnabled");
    transfer.Transfer(enableNativePlatformBackendsForNewInputSystem, "enableNativePlatformBackendsForNewInputSystem");
    transfer.Transfer(disableOldInputManagerSupport, "disableOldInputManagerSupport");
    transfer.Transfer(legacyClampBlendShapeWeights, "legacyClampBlendShapeWeights");
}

PlayerSettings& GetPlayerSettings();
PlayerSettings* GetPlayerSettingsPtr();
// Whether the player keeps running in the background: false without player settings.
bool GetPlayerSettingsRunInBackground();

// Whether a graphics device exists; the graphics device installs the query.
void SetPlayerSettingsGraphicsDeviceQuery(bool (*isGfxDevice)());
