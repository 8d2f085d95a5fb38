#pragma once
// The OpenGL ES part of the capability record: the effective context level,
// GL limits, GPU-family flags and workaround switches the backend tests, and
// the derivation of both it and the engine's GraphicsCaps from what the
// driver reports (version, strings, extensions, limits) and the switches.
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/GfxDevice/opengles/ContextLevelGLES.h"

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

struct GraphicsCapsGLES
{
    int glLevel = 0;
    bool isClamped = false;
    int maxVertexAttributes = 0;
    int maxSamples = 1;
    int hasVertexTextureFetch = 0;
    int maxUniformBufferBindings = 0;
    int maxTransformFeedbackBuffers = 0;
    int maxShaderStorageBufferBindings = 0;
    int maxAtomicCounterBufferBindings = 0;
    int maxUniformBlockSize = 0;
    int maxVertexUniformComponents = 0;
    int minBufferAllocationSize = 0;
    int maxInstancesPerConstantBuffer = 0;
    int instancingArraySize = 0;
    int uniformBufferOffsetAlignment = 0;
    int esVersionFromString = 0;
    int gpuProgramTypes[10] = {};
    int gpuProgramTypeCount = 0;
    int bufferCopyMethod = 0;
    bool isVideoCoreGPU = false, isPvrGPU = false, isMaliGPU = false, isAdrenoGPU = false, isTegraGPU = false;
    bool isIntelGPU = false, isNvidiaGPU = false, isAMDGPU = false, isAMDVegaGPU = false, isVivanteGPU = false;
    bool isLegacyES2GPU = false;
    bool useFramebufferInvalidate = false;
    bool clearInsteadOfDiscard = false;
    bool hasSRGBDecode = false;
    bool hasTextureView = false;
    bool hasES3Compatibility = false, hasES31Compatibility = false, hasES32Compatibility = false;
    bool hasUniformBuffer = false;
    bool hasKhrDebug = false;
    bool hasDebugLabel = false;
    bool hasBlitFramebuffer = false;
    bool hasMultisampleResolve = false;
    uint32_t drawFramebufferTarget = 0;
    bool hasBlitScaled = false;
    bool hasInvalidateFramebuffer = false;
    bool hasDrawBuffers = false;
    bool desktopDriverWorkaround = false;
    bool hasDepth24 = false;
    bool hasTextureSwizzle = false;
    bool hasTextureStorage = false;
    bool hasTextureBuffer = false;
    bool isGLESContext = false;
    bool hasRGTextures = false;
    bool hasTextureBaseLevel = false;
    bool hasDirectStateAccess = false;
    bool isDesktopContext = false;
    bool hasTextureStorageES2 = false;
    bool hasSamplerObjects = false;
    bool hasMapBuffer = false;
    bool hasMapBufferRange = false;
    bool hasCopyBuffer = false;
    bool dynamicBufferFlag = false;
    bool useVertexArrayObjects = false;
    bool hasIndirectDraw = false;
    bool hasDrawBaseVertex = false;
    bool hasPackedDepthStencil = false;
    bool hasFenceSync = false;
    bool usesDesktopGLSL = false;
    bool hasMultiview = false;
    bool hasClipDistance = false;
    bool hasDepthClamp = false;
    bool hasMultisampledTextures = false;
    bool hasMultisampleTextureStorage = false;
    bool hasHighpFragmentFloat = false;
    bool hasShaderTextureLod = false;
    bool isVivanteTextureWorkaround = false;
    bool hasPartialMipChain = false;
    bool isES2AdrenoLegacy = false;
    bool hasMaliQuirk = false;
    bool isDesktopGL = false;
    bool hasES2Compatibility = false;
    bool hasDisjointTimerQuery = false;
    bool hasES2CompatibilityNotIntel = false;
    bool hasInternalFormatQuery2 = false;
    bool hasDepthNonlinear = false;
    bool hasCoverageSample = false;
    bool hasRenderToMipmap = false;
    bool hasPolygonMode = false; // desktop levels: wireframe through glPolygonMode
    bool hasClearDepthf = false; // glClearDepthf rather than the desktop glClearDepth
    bool hasComputeShaders = false;
    bool hasInstancing = false;
    bool hasTimerQuery = false;
    int majorVersion = 0, minorVersion = 0;
};

GraphicsCapsGLES& GetGraphicsCapsGLES();

// Support-word bits of a graphics format.
enum GraphicsFormatUsageBits : uint32_t
{
    kFormatSample = 1u << 0,
    kFormatLinear = 1u << 1,
    kFormatSparse = 1u << 2,
    kFormatRender = 1u << 4,
    kFormatBlend = 1u << 5,
    kFormatGetPixels = 1u << 6,
    kFormatSetPixels = 1u << 7,
    kFormatSetPixels32 = 1u << 8,
    kFormatReadPixels = 1u << 9,
    kFormatLoadStore = 1u << 10,
    kFormatMSAA2 = 1u << 11,
    kFormatMSAA4 = 1u << 12,
    kFormatMSAA8 = 1u << 13,
    kFormatMSAA16 = 1u << 14,
};
constexpr int kGraphicsFormatCount = 151;

// What the driver reports, read once with the context current; tests build
// it by hand for GPUs and drivers this machine does not have.
struct GLDriverInfo
{
    std::string vendor, renderer, version;
    int major = 0, minor = 0;      // GL_MAJOR_VERSION / GL_MINOR_VERSION (unused at the ES 2.0 level)
    std::vector<std::string> extensions;
    // Integer limits by GL enumerant; absent ones read 0.
    std::function<int(uint32_t)> getInteger;
    // Samples the driver allows for a renderable graphics format (asked above
    // the ES 2.0 level, with the format's GL internal format).
    std::function<int(uint32_t graphicsFormat)> getFormatSamples;
    bool highpFragmentFloat = true;
    int defaultFramebufferRGB[3] = {8, 8, 8};
};

struct GLCapsSwitches
{
    bool forceClamped = false;
    bool noExtensions = false;
    bool forceDesktopContext = false;
    int deviceGeneration = 0;
    int colorSpace = 0;
    float videoMemoryMB = 0;
};

// The graphics-memory estimate: the smallest power of two not below the
// physical memory in megabytes, divided by 4.
float GetVideoMemoryMB();

// The highest level the reported version allows for a requested level.
int ContextLevelLimitFromVersion(int requestedLevel, int major, int minor);
// Splits a GL_VERSION text: the number after "OpenGL ES" (0 without), the
// driver text (everything after the third word, else "n/a") and the text the
// engine reports as the device version ("OpenGL " in front unless it starts
// with the word "OpenGL").
void ParseGLVersionString(const std::string& version, int* esVersion, std::string* driverVersion,
                          std::string* deviceVersion);

// Fills both records from the driver's report; returns the effective level.
// The extension registry must already hold `info.extensions`.
int DeriveGraphicsCapsGLES(const GLDriverInfo& info, int requestedLevel, const GLCapsSwitches& switches,
                           GraphicsCapsGLES& caps, GraphicsCaps& engineCaps);
// The 151 support words (without multisample bits).
void BuildFormatSupportWords(const GraphicsCapsGLES& caps, const GraphicsCaps& engineCaps, const GLDriverInfo& info,
                             uint32_t words[kGraphicsFormatCount]);
// The multisample bits of a sample count.
uint32_t MultisampleBitsForCount(int samples);
