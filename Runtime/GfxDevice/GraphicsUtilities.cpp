#include "Runtime/GfxDevice/GraphicsUtilities.h"

#include "Runtime/GfxDevice/GraphicsCaps.h"

namespace
{
bool Covers(uint32_t flags, uint32_t mask) { return (flags & mask) == mask; }

int32_t (*s_ColorSpace)() = nullptr;
} // namespace

int32_t ShaderLevelFromCapabilityFlags(uint32_t f)
{
    static const int32_t kLevels[8] = {20, 25, 30, 35, 40, 45, 46, 50};
    int b = -1;
    if (f & 1)
        b = 0;
    if (Covers(f, 0x21))
        b = 1;
    if (Covers(f, 0xE3))
        b = 2;
    if (Covers(f, 0xEEB))
        b = 3;
    if (Covers(f, 0x1EEB))
        b = 4;
    if (Covers(f, 0x13DEEB))
        b = 7;
    if (b <= 3 && Covers(f, 0x10CEEB))
        b = 5;
    if (b > 6)
        return kLevels[7];
    if (Covers(f, 0x131EEB))
        b = 6;
    if (Covers(f, 0x24000))
        return kLevels[7];
    if (b <= 1 && (f & 0x8))
        b = 2;
    if (b <= 2 && (f & 0xC00))
        b = 3;
    if (b <= 3 && (f & 0x1000))
        b = 4;
    if (b <= 4 && (f & (0x4000 | 0x100000)))
        b = 5;
    if (b <= 5 && (f & 0x20000))
        b = 6;
    if (f & 0x40000)
        b = 7;
    if (b < 0)
        b = 2;
    return kLevels[b];
}

int32_t ScriptingGraphicsCaps::GetGraphicsShaderLevel()
{
    return ShaderLevelFromCapabilityFlags(uint32_t(GetGraphicsCaps().shaderCapabilityFlags));
}

namespace
{
constexpr int32_t kFormatTableSize = 151;
constexpr int32_t kUsageSample = 0, kUsageRender = 4, kUsageBlend = 5;

bool UsageBit(int32_t format, int32_t usage)
{
    if (format <= 0 || format >= kFormatTableSize || usage < 0 || usage > 31)
        return false;
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (usage == kUsageSample)
        return caps.IsFormatSupported(format);
    return (caps.formatCaps[format] >> usage) & 1u;
}

bool RenderTextureFormatSupports(int32_t renderTextureFormat, int32_t usage)
{
    const int32_t format = GetGraphicsFormatForRenderTextureFormatAndMode(renderTextureFormat, 0);
    const int32_t linear = GetGraphicsFormatForRenderTextureFormat(renderTextureFormat, false);
    return ScriptingGraphicsCaps::IsFormatSupported(format, usage) &&
        (linear == format || ScriptingGraphicsCaps::IsFormatSupported(linear, usage));
}
} // namespace

bool ScriptingGraphicsCaps::IsFormatSupported(int32_t format, int32_t usage)
{
    if (!UsageBit(format, usage))
        return false;
    const bool drawsInto = usage == kUsageRender || usage == kUsageBlend || (usage >= 9 && usage <= 14);
    return !drawsInto || UsageBit(format, kUsageRender);
}

bool ScriptingGraphicsCaps::HasRenderTexture(int32_t renderTextureFormat)
{
    return RenderTextureFormatSupports(renderTextureFormat, kUsageRender);
}

bool ScriptingGraphicsCaps::SupportsBlendingOnRenderTextureFormat(int32_t renderTextureFormat)
{
    return HasRenderTexture(renderTextureFormat) && RenderTextureFormatSupports(renderTextureFormat, kUsageBlend);
}

int32_t ScriptingGraphicsCaps::GetGraphicsFormat(int32_t defaultFormatKind)
{
    return GetGraphicsCaps().GetDefaultGraphicsFormat(defaultFormatKind);
}

bool IsInstancingSupported() { return (GetGraphicsCaps().featureWord & 1) != 0; }

RectInt FitRectPreservingAspect(int32_t sw, int32_t sh, int32_t tw, int32_t th)
{
    RectInt r;
    if (sw == 0 || sh == 0)
        return r;
    // 64-bit products: sizes of a few thousand pixels square overflow 32 bits.
    if (int64_t(sw) * th < int64_t(sh) * tw)
    {
        r.height = th;
        r.width = int32_t(int64_t(sw) * th / sh);
    }
    else
    {
        r.width = tw;
        r.height = int32_t(int64_t(sh) * tw / sw);
    }
    r.x = (tw - r.width) / 2;
    r.y = (th - r.height) / 2;
    return r;
}

void FenceOrderedReleaseList::Push(Node* node)
{
    std::lock_guard<std::mutex> lock(m_Mutex);
    node->next = m_Head;
    m_Head = node;
}

bool FenceOrderedReleaseList::ReleaseUpTo(uint64_t fence)
{
    Node* cut = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_Mutex);
        if (m_Head == nullptr)
            return true;
        Node* stop = m_Head;
        while (stop->fence > fence && stop->next != nullptr)
            stop = stop->next;
        cut = stop->next;
        stop->next = nullptr;
    }
    while (cut != nullptr)
    {
        Node* next = cut->next;
        cut->next = nullptr;
        cut->Release();
        cut = next;
    }
    std::lock_guard<std::mutex> lock(m_Mutex);
    return m_Head->next == nullptr;
}

FenceOrderedReleaseList::~FenceOrderedReleaseList()
{
    if (m_Head == nullptr)
        return;
    Node* node = m_Head->next;
    while (node != nullptr)
    {
        Node* next = node->next;
        node->Release();
        node = next;
    }
    delete m_Head;
}

int32_t GetGraphicsFormatForRenderTextureFormat(int32_t kind, bool sRGB)
{
    static const int32_t kFormats[29][2] = {
        {8, 4}, {142, 0}, {48, 0}, {143, 0}, {69, 0}, {67, 0}, {71, 0}, {0, 0}, {75, 0}, {0, 0},
        {24, 0}, {52, 0}, {50, 0}, {46, 0}, {49, 0}, {45, 0}, {5, 0}, {44, 0}, {42, 0}, {41, 0},
        {59, 57}, {144, 0}, {74, 0}, {22, 0}, {32, 0}, {6, 0}, {86, 85}, {84, 83}, {21, 0},
    };
    if (kind == 7 || kind == 9)
        return GetGraphicsCaps().defaultGraphicsFormat[kind == 7 ? 0 : 1];
    if (kind < 0 || kind > 28)
        return 0;
    return sRGB && kFormats[kind][1] != 0 ? kFormats[kind][1] : kFormats[kind][0];
}

void SetActiveColorSpaceQuery(int32_t (*query)()) { s_ColorSpace = query; }
int32_t GetActiveColorSpace() { return s_ColorSpace ? s_ColorSpace() : 0; }

int32_t GetGraphicsFormatForRenderTextureFormatAndMode(int32_t kind, int32_t colorMode)
{
    bool sRGB = colorMode == 2;
    if (colorMode == 0)
        sRGB = s_ColorSpace != nullptr && s_ColorSpace() == 1;
    return GetGraphicsFormatForRenderTextureFormat(kind, sRGB);
}

int32_t GetDepthStencilFormat(int32_t depthMode)
{
    if (depthMode == 0)
        return 0;
    static const int32_t kDepth[] = {90, 92, 94};
    static const int32_t kStencil[] = {92, 94};
    const GraphicsCaps& caps = GetGraphicsCaps();
    if (depthMode == 2)
    {
        for (int32_t f : kStencil)
            if (caps.IsFormatSupported(f))
                return f;
        return 0;
    }
    for (int32_t f : kDepth)
        if (caps.IsFormatSupported(f))
            return f;
    return 0;
}
