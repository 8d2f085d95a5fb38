#pragma once
// The capability record of the graphics device: what the GPU and API offer,
// filled by the device at creation and read by everything that renders.

#include <cstdint>
#include <string>

struct GraphicsCaps
{
    // The API's clip depth runs -1..1 (OpenGL) rather than 0..1.
    bool usesOpenGLDepthRange = false;
    // Depth runs 1 (near) to 0 (far).
    bool usesReverseZ = false;
    bool hasGPUFences = false;
    bool hasMipLevelLimit = false;
    bool has32BitIndexBuffer = true;
    bool hasFramebufferSRGB = false;
    bool hasComputeShaders = false;
    // Bit n set: GPU program type n can be created on this device.
    uint32_t supportedProgramTypes = 0;
    int32_t activeTier = 0;
    int32_t maxTextureSize = 4096;
    // Default render-texture formats: class 0 (LDR) and class 1 (HDR).
    int32_t defaultGraphicsFormat[2] = {8, 48};
    // Graphics formats the device can sample (bit n of word n / 64).
    uint64_t supportedGraphicsFormats[4] = {~0ull, ~0ull, ~0ull, ~0ull};
    bool IsFormatSupported(int32_t format) const
    {
        return format >= 0 && format < 256 && (supportedGraphicsFormats[format / 64] >> (format % 64)) & 1;
    }
    int32_t shaderCapabilityFlags = 0;
    // The shared description record (renderer, vendor, version, driver and
    // shading-language texts); cleared when the device goes.
    std::string rendererString, vendorString, versionString, driverString, shaderLanguageString;

    bool hasMemorylessSupport = false;
    bool wideColorSupported = false;
    // The back buffer has no sRGB write: copying a linear image to it needs
    // the blit program's conversion.
    bool blitNeedsLinearToSRGB = true;

    // Filled by devices that know them (the OpenGL ES device); zero otherwise.
    std::string deviceVersionString;
    bool isGLES = false, isDesktopLevel = false;
    int32_t maxTexUnits = 0, maxAnisoLevel = 1, maxMRTs = 1, maxCubeMapSize = 0, maxRenderTextureSize = 0;
    int32_t maxTextureArraySlices = 1, maxRandomWriteTargets = 0, maxConstantBufferSize = 0;
    int32_t npotSupport = 2; // 0 none, 1 restricted, 2 full
    int32_t copyTextureSupport = 0, singlePassStereo = 0;
    float videoMemoryMB = 0;
    bool hasAnisoFilter = false, hasSRGBReadWrite = false, hasNativeDepthTexture = false, hasNativeShadowMap = false;
    bool hasShadowDepthTexture = false, hasBlendMinMax = false, hasBlendAdvanced = false;
    bool hasBlendAdvancedCoherent = false, hasMultiSample = false, hasMultiSampleAutoResolve = false;
    bool hasInstancing = false, hasTimerQuery = false, hasTiledGPU = false, hasHiddenSurfaceRemovalGPU = false;
    bool sparseTextures = false, has3DTexture = false, hasMipMaxLevel = false, hasSeparateMRTBlend = false;
    // One support word per graphics format (sample, filter, sparse, render,
    // blend, CPU access, read-back, random write, multisample bits).
    uint32_t formatCaps[151] = {};

    // PCI-style vendor and device ids; 0 where the API does not tell them.
    uint32_t vendorID = 0, rendererID = 0;
    // Texture coordinates start at the bottom (OpenGL convention).
    bool usesOpenGLTextureCoords = false;
    bool hasMultisampledTextures = true;
    bool hasMirrorOnce = true;
    bool hasHardwareQuadTopology = false;
    bool has3DRenderTexture = false;
    bool hasShadows = true, hasRawShadowDepthSampling = true;
    bool hasDynamicUniformArrayIndexingInFragmentShaders = true;
    bool hasAsyncCompute = false, hasAsyncGPUReadback = false, hasMipStreaming = false;
    // Constant buffers bound from script buffers, and the offset alignment
    // such a binding needs (0: only offset 0 can be bound).
    bool hasSetConstantBuffer = false;
    uint32_t minConstantBufferOffsetAlignment = 0;
    // The default graphics format of a kind: 0 LDR colour, 1 HDR colour (as
    // the device chose them), 2 depth with stencil, 3 depth, 4 video; 0 for
    // any other kind.
    int32_t GetDefaultGraphicsFormat(int32_t kind) const
    {
        static constexpr int32_t kFixed[3] = {92, 90, 141};
        if (kind == 0 || kind == 1)
            return defaultGraphicsFormat[kind];
        return kind >= 2 && kind <= 4 ? kFixed[kind - 2] : 0;
    }

    std::string driverVersionString;
    bool isES2 = false, hasStereo = false, hasMultiviewMultisample = false, hasRenderTargetArrayIndexMultisample = false;
    bool hasNonES2Formats = false, hasShadowCompare = false, hasRenderTargetArrayIndexFromAnyShader = false;
    bool hasGPUFence = false, hasProgramInterfaceQuery = false;
    int32_t featureWord = 0;
    // Per vertex format, bit n: n + 1 components allowed.
    uint32_t vertexFormatDimensions[12] = {};
    int32_t defaultFormatLDR = 8, defaultFormatSRGB = 8, defaultFormatForColorSpace = 8, defaultFormatHDR = 48;
    int32_t defaultFormatSingleChannel = 5;
};
GraphicsCaps& GetGraphicsCaps();
