#pragma once
// GLTextureSettings: how a texture is filtered and wrapped, as stored in the
// texture asset, and Apply, which turns it into the sampling parameters the
// graphics device receives. Main thread only.

#include <cstdint>

#include "Runtime/GfxDevice/GfxDeviceTypes.h"
#include "Runtime/Graphics/Format/GraphicsFormat.h"

class GfxDevice;

// Process-wide anisotropy limits every texture's anisotropy is clamped to.
extern int32_t gUserMinAniso;
extern int32_t gUserMaxAniso;

struct TextureSamplerParams
{
    int32_t dimension = 2; // 2 2D, 3 volume, 4 cube, 5 2D array, 6 cube array
    int32_t filter = 1;
    int32_t wrapU = 0, wrapV = 0, wrapW = 0;
    int32_t anisotropy = 1;
    float mipBias = 0.0f;
    bool hasMipMaps = false;
    int32_t colorSpace = 0;
    int32_t usage = 2;
};

class GLTextureSettings
{
public:
    int32_t m_FilterMode = 1; // 0 nearest, 1 bilinear, 2 trilinear
    int32_t m_Aniso = 1;      // 0: none
    float m_MipBias = 0.0f;
    int32_t m_WrapU = 0; // 0 repeat, 1 clamp, 2 mirror, 3 mirror once
    int32_t m_WrapV = 0;
    int32_t m_WrapW = 0;

    static const char* GetTypeString() { return "GLTextureSettings"; }

    template <class TransferFunction>
    void Transfer(TransferFunction& transfer)
    {
        transfer.SetVersion(2);
        transfer.Transfer(m_FilterMode, "m_FilterMode");
        transfer.Transfer(m_Aniso, "m_Aniso");
        transfer.Transfer(m_MipBias, "m_MipBias");
        if (transfer.IsOldVersion(1))
        {
            // Older records kept one wrap mode for every axis.
            int32_t wrapMode = 0;
            transfer.Transfer(wrapMode, "m_WrapMode");
            m_WrapU = m_WrapV = m_WrapW = wrapMode;
        }
        else
        {
            transfer.Transfer(m_WrapU, "m_WrapU");
            transfer.Transfer(m_WrapV, "m_WrapV");
            transfer.Transfer(m_WrapW, "m_WrapW");
        }
    }

    void Reset();
    void CheckConsistency();
    static void SetAnisoLimits(int32_t minAniso, int32_t maxAniso);

    // Drops the filter to nearest when the first supported format of the
    // texture format's fallback chain cannot be filtered linearly.
    void ValidateFilterForTextureFormat(int32_t textureFormat);
    void ValidateFilterForGraphicsFormat(GraphicsFormat format);

    // Builds the sampling parameters of one texture; the first form hands
    // them to the main thread's device, the second to `device`.
    TextureSamplerParams Apply(TextureID texture, int32_t dimension, bool hasMipMaps, int32_t colorSpace,
                               int32_t usage, bool npot) const;
    TextureSamplerParams Apply(GfxDevice& device, TextureID texture, int32_t dimension, bool hasMipMaps,
                               int32_t colorSpace, int32_t usage, bool npot) const;
    TextureSamplerParams BuildSamplerParams(int32_t dimension, bool hasMipMaps, int32_t colorSpace, int32_t usage,
                                            bool npot) const;
};

// The linear graphics format of a texture-asset format: the table row whose
// texture number matches, preferring a non-sRGB row; 0 when none does.
GraphicsFormat GetLinearGraphicsFormatForTextureFormat(int32_t textureFormat);

// A size that is not a power of two is fine for a texture without mip maps,
// and with them only where the device has full non-power-of-two support.
bool IsNonPowerOfTwoAllowed(bool hasMipMaps);
