// The script API's SystemInfo calls: the device, operating system, processor,
// memory and sensors from the host, and the graphics device from its
// capability record. Platform texts are read once and kept; the battery is
// asked every time. No call raises; a text the platform does not give is a
// null string.
#include "PlatformDependent/iPhonePlayer/MotionSensors.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GfxDeviceSetup.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/GraphicsUtilities.h"
#include "Runtime/Misc/BuildSettings.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/Marshalling/ArrayMarshalling.h"
#include "Runtime/Scripting/ScriptingApi.h"

#include <string>

namespace
{
ScriptingStringPtr NewString(const std::string& text)
{
    return Scripting::NewStringFromUTF8(text.data(), text.size());
}

// A kept platform text: null when the platform gave none.
ScriptingStringPtr NewStringOrNull(const char* text)
{
    if (text == nullptr || *text == '\0')
        return nullptr;
    return Scripting::NewStringFromUTF8(text, std::char_traits<char>::length(text));
}

bool ShadowsInBuild()
{
    const BuildSettings* settings = GetBuildSettingsPtr();
    return settings != nullptr && settings->hasShadows;
}
} // namespace

namespace ScriptBindings::QueltEngine::SystemInfo
{
float GetBatteryLevel() { return ::GetBatteryLevel(); }
int32_t GetBatteryStatus() { return ::GetBatteryStatus(); }
ScriptingStringPtr GetOperatingSystem() { return NewString(::GetOperatingSystem()); }
int32_t GetOperatingSystemFamily() { return 0; }
ScriptingStringPtr GetProcessorType() { return NewString(::GetProcessorType()); }
int32_t GetProcessorFrequencyMHz() { return ::GetProcessorFrequencyMHz(); }
int32_t GetProcessorCount() { return HostProcessorCount(); }
int32_t GetPhysicalMemoryMB() { return ::GetPhysicalMemoryMB(); }
ScriptingStringPtr GetDeviceUniqueIdentifier() { return NewStringOrNull(HostVendorIdentifier()); }
ScriptingStringPtr GetDeviceName() { return NewStringOrNull(HostDeviceName()); }
ScriptingStringPtr GetDeviceModel() { return NewStringOrNull(HostDeviceModel()); }
bool SupportsAccelerometer() { return true; }
bool IsGyroAvailable() { return HostGyroAvailable(); }
bool SupportsLocationService() { return true; }
bool SupportsVibration() { return ::SupportsVibration(); }
bool SupportsAudio() { return ::SupportsAudio(); }
int32_t GetDeviceType() { return 1; } // handheld

// The graphics device. Video memory is the record's figure; a device that
// leaves it unset gets the host's estimate (a quarter of the physical memory
// rounded up to a power of two), as the Metal device sets it.
int32_t GetGraphicsMemorySize()
{
    const float recorded = GetGraphicsCaps().videoMemoryMB;
    return recorded > 0.0f ? int32_t(recorded) : GetGraphicsMemoryMB();
}
int32_t GetGraphicsShaderLevel() { return ScriptingGraphicsCaps::GetGraphicsShaderLevel(); }
int32_t GetCopyTextureSupport() { return GetGraphicsCaps().copyTextureSupport; }
bool SupportsInstancing() { return IsInstancingSupported(); }
bool HasHiddenSurfaceRemovalOnGPU() { return GetGraphicsCaps().hasHiddenSurfaceRemovalGPU; }
bool Supports3DTextures() { return GetGraphicsCaps().has3DTexture; }
bool SupportsSparseTextures() { return GetGraphicsCaps().sparseTextures; }
int32_t SupportedRenderTargetCount() { return GetGraphicsCaps().maxMRTs; }
bool SupportsSeparatedRenderTargetsBlend() { return GetGraphicsCaps().hasSeparateMRTBlend; }
int32_t SupportedRandomWriteTargetCount() { return GetGraphicsCaps().maxRandomWriteTargets; }
bool SupportsMultisampleAutoResolve() { return GetGraphicsCaps().hasMultiSampleAutoResolve; }
int32_t GetNPOTSupport() { return GetGraphicsCaps().npotSupport; }
int32_t GetMaxCubemapSize() { return GetGraphicsCaps().maxCubeMapSize; }
int32_t GetMaxRenderTextureSize() { return GetGraphicsCaps().maxRenderTextureSize; }
ScriptingStringPtr GetGraphicsDeviceName() { return NewString(GetGraphicsCaps().rendererString); }
ScriptingStringPtr GetGraphicsDeviceVendor() { return NewString(GetGraphicsCaps().vendorString); }
ScriptingStringPtr GetGraphicsDeviceVersion() { return NewString(GetGraphicsCaps().versionString); }
// 2D arrays, cube-map arrays and compute are bits 10, 13 and 14 of the
// shader capability word.
bool Supports2DArrayTextures() { return (GetGraphicsCaps().shaderCapabilityFlags >> 10) & 1; }
bool SupportsCubemapArrayTextures() { return (GetGraphicsCaps().shaderCapabilityFlags >> 13) & 1; }
bool SupportsComputeShaders() { return (GetGraphicsCaps().shaderCapabilityFlags >> 14) & 1; }
int32_t GetGraphicsDeviceID() { return int32_t(GetGraphicsCaps().rendererID); }
int32_t GetGraphicsDeviceVendorID() { return int32_t(GetGraphicsCaps().vendorID); }
int32_t GetGraphicsDeviceType() { return IsGfxDevice() ? GetGfxDevice().GetRenderer() : kGfxRendererNull; }
bool GetGraphicsUVStartsAtTop() { return !GetGraphicsCaps().usesOpenGLTextureCoords; }
bool GetGraphicsMultiThreaded() { return GetGfxThreadingMode() == kGfxThreadingModeThreaded; }
bool SupportsShadows() { return ShadowsInBuild() && GetGraphicsCaps().hasShadows; }
bool SupportsRawShadowDepthSampling() { return GetGraphicsCaps().hasRawShadowDepthSampling && SupportsShadows(); }
bool HasRenderTextureNative(int32_t format) { return ScriptingGraphicsCaps::HasRenderTexture(format); }
bool SupportsBlendingOnRenderTextureFormatNative(int32_t format)
{
    return ScriptingGraphicsCaps::SupportsBlendingOnRenderTextureFormat(format);
}
// Answered as a boolean byte: the low 8 bits of the alignment (so 256 reads
// false and 16 true).
bool MinConstantBufferOffsetAlignment() { return (GetGraphicsCaps().minConstantBufferOffsetAlignment & 0xffu) != 0; }
bool HasDynamicUniformArrayIndexingInFragmentShaders() { return GetGraphicsCaps().hasDynamicUniformArrayIndexingInFragmentShaders; }
bool Supports3DRenderTextures() { return GetGraphicsCaps().has3DRenderTexture; }
bool SupportsHardwareQuadTopology() { return GetGraphicsCaps().hasHardwareQuadTopology; }
bool SupportsMultisampledTextures() { return GetGraphicsCaps().hasMultisampledTextures; }
bool SupportsTextureWrapMirrorOnce() { return GetGraphicsCaps().hasMirrorOnce; }
bool SupportsAsyncCompute() { return GetGraphicsCaps().hasAsyncCompute; }
bool SupportsAsyncGPUReadback() { return GetGraphicsCaps().hasAsyncGPUReadback; }
bool SupportsSetConstantBuffer() { return GetGraphicsCaps().hasSetConstantBuffer; }
bool SupportsMipStreaming() { return GetGraphicsCaps().hasMipStreaming; }
bool Supports32bitsIndexBuffer() { return GetGraphicsCaps().has32BitIndexBuffer; }
bool UsesReversedZBuffer() { return GetGraphicsCaps().usesReverseZ; }
bool SupportsGPUFence() { return GetGraphicsCaps().hasGPUFences; }
bool HasMipMaxLevel() { return GetGraphicsCaps().hasMipMaxLevel || GetGraphicsCaps().hasMipLevelLimit; }
int32_t GetMaxTextureSize() { return GetGraphicsCaps().maxTextureSize; }
bool IsFormatSupported(int32_t format, int32_t usage) { return ScriptingGraphicsCaps::IsFormatSupported(format, usage); }
int32_t GetGraphicsFormat(int32_t kind) { return ScriptingGraphicsCaps::GetGraphicsFormat(kind); }
} // namespace ScriptBindings::QueltEngine::SystemInfo

#define SI(NAME) QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::" #NAME, &ScriptBindings::QueltEngine::SystemInfo::NAME)
SI(GetBatteryLevel);
SI(GetBatteryStatus);
SI(GetOperatingSystem);
SI(GetOperatingSystemFamily);
SI(GetProcessorType);
SI(GetProcessorFrequencyMHz);
SI(GetProcessorCount);
SI(GetPhysicalMemoryMB);
SI(GetDeviceUniqueIdentifier);
SI(GetDeviceName);
SI(GetDeviceModel);
SI(SupportsAccelerometer);
SI(IsGyroAvailable);
SI(SupportsLocationService);
SI(SupportsVibration);
SI(SupportsAudio);
SI(GetDeviceType);
SI(GetGraphicsMemorySize);
SI(GetGraphicsDeviceName);
SI(GetGraphicsDeviceVendor);
SI(GetGraphicsDeviceVersion);
SI(SupportsComputeShaders);
SI(Supports32bitsIndexBuffer);
SI(UsesReversedZBuffer);
SI(SupportsGPUFence);
SI(HasMipMaxLevel);
SI(GetMaxTextureSize);
SI(IsFormatSupported);
SI(GetGraphicsFormat);
SI(GetGraphicsShaderLevel);
SI(GetCopyTextureSupport);
SI(SupportsInstancing);
SI(HasHiddenSurfaceRemovalOnGPU);
SI(Supports3DTextures);
SI(SupportsSparseTextures);
SI(SupportedRenderTargetCount);
SI(SupportsSeparatedRenderTargetsBlend);
SI(SupportedRandomWriteTargetCount);
SI(SupportsMultisampleAutoResolve);
SI(GetNPOTSupport);
SI(GetMaxCubemapSize);
SI(GetMaxRenderTextureSize);
SI(GetGraphicsDeviceID);
SI(GetGraphicsDeviceVendorID);
SI(GetGraphicsDeviceType);
SI(GetGraphicsUVStartsAtTop);
SI(GetGraphicsMultiThreaded);
SI(SupportsShadows);
SI(SupportsRawShadowDepthSampling);
SI(HasRenderTextureNative);
SI(SupportsBlendingOnRenderTextureFormatNative);
SI(MinConstantBufferOffsetAlignment);
SI(HasDynamicUniformArrayIndexingInFragmentShaders);
SI(Supports2DArrayTextures);
SI(Supports3DRenderTextures);
SI(SupportsCubemapArrayTextures);
SI(SupportsHardwareQuadTopology);
SI(SupportsMultisampledTextures);
SI(SupportsTextureWrapMirrorOnce);
SI(SupportsAsyncCompute);
SI(SupportsAsyncGPUReadback);
SI(SupportsSetConstantBuffer);
SI(SupportsMipStreaming);
#undef SI
