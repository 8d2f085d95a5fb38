#include "Runtime/Graphics/TextureSettings/TextureSettings.h"

#include "Runtime/GfxDevice/GfxDevice.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Logging/LogAssert.h"

int32_t gUserMinAniso = 1;
int32_t gUserMaxAniso = 16;

namespace
{
const char kSettingsFile[] = "Runtime/Graphics/TextureSettings";

int32_t Clamp(int32_t v, int32_t lo, int32_t hi) { return v < lo ? lo : (v > hi ? hi : v); }

// First format of the fallback chain the device supports for `usageBit`; 0
// when the chain ends (or loops back to its start) without one.
GraphicsFormat FirstSupported(GraphicsFormat start, uint32_t usageBit)
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    GraphicsFormat f = start;
    while (f != 0 && f < kGraphicsFormatTableSize)
    {
        if (caps.formatCaps[f] & usageBit)
            return f;
        f = GetGraphicsFormatDesc(f).fallbackFormat;
        if (f == start)
            break;
    }
    return 0;
}

void DropFilterUnlessLinear(int32_t& filter, GraphicsFormat format, uint32_t searchBit)
{
    const GraphicsFormat supported = FirstSupported(format, searchBit);
    if ((GetGraphicsCaps().formatCaps[supported] & (1u << 1)) == 0)
        filter = 0;
}
} // namespace

GraphicsFormat GetLinearGraphicsFormatForTextureFormat(int32_t textureFormat)
{
    if (textureFormat == 0)
        return 0;
    for (GraphicsFormat f = 1; f < kGraphicsFormatTableSize; ++f)
        if (GetTextureFormatForGraphicsFormat(f) == textureFormat && !IsSRGBFormat(f))
            return f;
    return 0;
}

void GLTextureSettings::Reset()
{
    m_FilterMode = 1;
    m_Aniso = 1;
    m_MipBias = 0.0f;
    m_WrapU = m_WrapV = m_WrapW = 0;
}

void GLTextureSettings::CheckConsistency()
{
    m_FilterMode = Clamp(m_FilterMode, 0, 2);
    m_WrapU = Clamp(m_WrapU, 0, 3);
    m_WrapV = Clamp(m_WrapV, 0, 3);
    m_WrapW = Clamp(m_WrapW, 0, 3);
}

void GLTextureSettings::SetAnisoLimits(int32_t minAniso, int32_t maxAniso)
{
    gUserMinAniso = minAniso;
    gUserMaxAniso = maxAniso;
    if (minAniso < 1)
        DebugStringToFile("gUserMinAniso < 1", kSettingsFile, __LINE__, kError);
    if (maxAniso > 16)
        DebugStringToFile("gUserMaxAniso > 16", kSettingsFile, __LINE__, kError);
}

void GLTextureSettings::ValidateFilterForTextureFormat(int32_t textureFormat)
{
    DropFilterUnlessLinear(m_FilterMode, GetLinearGraphicsFormatForTextureFormat(textureFormat), 1u << 0);
}

void GLTextureSettings::ValidateFilterForGraphicsFormat(GraphicsFormat format)
{
    DropFilterUnlessLinear(m_FilterMode, format, 1u << 4);
}

TextureSamplerParams GLTextureSettings::BuildSamplerParams(int32_t dimension, bool hasMipMaps, int32_t colorSpace,
                                                           int32_t usage, bool npot) const
{
    const GraphicsCaps& caps = GetGraphicsCaps();
    TextureSamplerParams p;
    p.wrapU = Clamp(m_WrapU, 0, 3);
    p.wrapV = Clamp(m_WrapV, 0, 3);
    p.wrapW = Clamp(m_WrapW, 0, 3);
    if (npot && caps.npotSupport == 1 && dimension == 2)
        p.wrapU = p.wrapV = p.wrapW = 1;
    if (!caps.hasMirrorOnce && (p.wrapU == 3 || p.wrapV == 3 || p.wrapW == 3))
    {
        DebugStringToFile("Using mirror once texture wrap mode which is not supported by the platform. Using mirror "
                          "wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n",
                          kSettingsFile, __LINE__, kScriptingWarning);
        for (int32_t* w : {&p.wrapU, &p.wrapV, &p.wrapW})
            if (*w == 3)
                *w = 2;
    }
    p.filter = (m_FilterMode == 2 && !hasMipMaps) ? 1 : m_FilterMode;
    if (m_FilterMode == 0 || m_Aniso == 0)
        p.anisotropy = 1;
    else if (m_Aniso < gUserMinAniso)
        p.anisotropy = gUserMinAniso;
    else
        p.anisotropy = m_Aniso < gUserMaxAniso ? m_Aniso : gUserMaxAniso;
    p.mipBias = m_MipBias;
    p.dimension = dimension;
    p.hasMipMaps = hasMipMaps;
    p.colorSpace = colorSpace;
    p.usage = usage;
    return p;
}

TextureSamplerParams GLTextureSettings::Apply(GfxDevice& device, TextureID texture, int32_t dimension,
                                              bool hasMipMaps, int32_t colorSpace, int32_t usage, bool npot) const
{
    const TextureSamplerParams p = BuildSamplerParams(dimension, hasMipMaps, colorSpace, usage, npot);
    // The device's record carries the fields its backends apply today.
    GfxTextureSettings settings;
    settings.dimension = p.dimension;
    settings.filterMode = p.filter;
    settings.wrapU = p.wrapU;
    settings.wrapV = p.wrapV;
    settings.wrapW = p.wrapW;
    settings.anisoLevel = p.anisotropy;
    device.SetTextureParams(texture, settings);
    return p;
}

TextureSamplerParams GLTextureSettings::Apply(TextureID texture, int32_t dimension, bool hasMipMaps,
                                              int32_t colorSpace, int32_t usage, bool npot) const
{
    return Apply(GetGfxDevice(), texture, dimension, hasMipMaps, colorSpace, usage, npot);
}

bool IsNonPowerOfTwoAllowed(bool hasMipMaps) { return !hasMipMaps || GetGraphicsCaps().npotSupport == 2; }
