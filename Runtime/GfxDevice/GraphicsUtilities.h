#pragma once
// Small routines of the graphics layer: the shader level from the capability
// flags, an aspect-preserving fit, a fence-ordered release list, the
// depth-texture mode bits of a pass context and the default graphics formats
// of render-texture kinds and depth modes.

#include <cstdint>
#include <mutex>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"

// Shader level (20 to 50) of a capability flag word.
int32_t ShaderLevelFromCapabilityFlags(uint32_t flags);

struct ScriptingGraphicsCaps
{
    // The device's shader level, as scripts see it.
    static int32_t GetGraphicsShaderLevel();
    // Whether the format supports the usage (bit n of its support word is
    // usage n; sampling reads the sample table). Format 0 never; usages that
    // draw into the format also need it to be a render target.
    static bool IsFormatSupported(int32_t format, int32_t usage);
    // The graphics format a render-texture format is created with (default
    // read-write mode) is a render target; an sRGB one also needs its linear
    // twin to be.
    static bool HasRenderTexture(int32_t renderTextureFormat);
    // The same, and both also blend.
    static bool SupportsBlendingOnRenderTextureFormat(int32_t renderTextureFormat);
    static int32_t GetGraphicsFormat(int32_t defaultFormatKind);
};

// Bit 0 of the device's feature word.
bool IsInstancingSupported();

// The largest rectangle of the source's aspect inside the target, centred.
RectInt FitRectPreservingAspect(int32_t sourceWidth, int32_t sourceHeight, int32_t targetWidth, int32_t targetHeight);

// Nodes released once the GPU passed their fence; the head is the newest.
class FenceOrderedReleaseList
{
public:
    struct Node
    {
        virtual ~Node() = default;
        virtual void Release() = 0;
        uint64_t fence = 0;
        Node* next = nullptr;
    };

    FenceOrderedReleaseList() = default;
    ~FenceOrderedReleaseList();
    FenceOrderedReleaseList(const FenceOrderedReleaseList&) = delete;
    FenceOrderedReleaseList& operator=(const FenceOrderedReleaseList&) = delete;

    // Makes the node the new head.
    void Push(Node* node);
    // Releases the nodes older than the first one at or below the fence;
    // true when nothing is left behind the head.
    bool ReleaseUpTo(uint64_t fence);
    Node* GetHead() const { return m_Head; }

private:
    Node* m_Head = nullptr;
    std::mutex m_Mutex;
};

struct ShaderPassContext
{
    uint32_t stateWord = 0;
    // Mode 0 none, 1 depth, 2 depth and normals.
    void SetDepthTextureMode(int32_t mode)
    {
        stateWord = (stateWord & ~((1u << 25) | (1u << 26))) | (mode == 1 ? 1u << 25 : 0u) | (mode == 2 ? 1u << 26 : 0u);
    }
};

int32_t GetGraphicsFormatForRenderTextureFormat(int32_t kind, bool sRGB);
// Colour mode 0 default (sRGB when the colour space is linear), 1 linear, 2 sRGB.
int32_t GetGraphicsFormatForRenderTextureFormatAndMode(int32_t kind, int32_t colorMode);
// Depth mode 0 none, 2 depth with stencil, else depth; 0 when unsupported.
int32_t GetDepthStencilFormat(int32_t depthMode);

// The player settings' colour space (1 linear) as the format choice reads it.
void SetActiveColorSpaceQuery(int32_t (*query)());
// The colour space the query answers (0 without one).
int32_t GetActiveColorSpace();
