#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/GfxDevice/GfxDeviceNull.h"
#include "Runtime/GfxDevice/GraphicsCaps.h"
#include "Runtime/Graphics/TextureSettings/TextureSettings.h"
#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Serialize/SerializationCaching/MemoryCacheReader.h"
#include "Runtime/Serialize/SerializeObject.h"
#include "Runtime/Serialize/TransferUtility.h"

namespace
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> s;
    return s;
}
void Capture(const LogEntry& e, LogType, bool) { Log().push_back(e.message); }

// Captures the log and restores the capabilities and limits every test touches.
class TextureSettingsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        m_Caps = GetGraphicsCaps();
        Log().clear();
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
    }
    void TearDown() override
    {
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
        GetGraphicsCaps() = m_Caps;
        gUserMinAniso = 1;
        gUserMaxAniso = 16;
    }
    GraphicsCaps m_Caps;
};

class RecordingDevice : public GfxDeviceNull
{
public:
    void SetTextureParams(TextureID texture, const GfxTextureSettings& settings) override
    {
        calls.push_back({texture, settings});
    }
    std::vector<std::pair<TextureID, GfxTextureSettings>> calls;
};

GLTextureSettings Settings(int filter, int aniso, int wrapU, int wrapV = 0, int wrapW = 0, float bias = 0.0f)
{
    GLTextureSettings s;
    s.m_FilterMode = filter;
    s.m_Aniso = aniso;
    s.m_WrapU = wrapU;
    s.m_WrapV = wrapV;
    s.m_WrapW = wrapW;
    s.m_MipBias = bias;
    return s;
}

TEST_F(TextureSettingsTest, ApplyBuildsTheSamplerParams)
{
    struct Case
    {
        GLTextureSettings s;
        int dimension;
        bool mips, npot;
        int npotSupport;
        int minAniso, maxAniso;
        int filter, aniso, wrapU, wrapV, wrapW;
    };
    const Case cases[] = {
        {Settings(1, 1, 7, -2, 2), 2, true, false, 2, 1, 16, 1, 1, 3, 0, 2},  // wraps clamped to 0..3
        {Settings(2, 4, 0, 2, 3), 2, true, true, 1, 1, 16, 2, 4, 1, 1, 1},    // restricted NPOT 2D: clamp
        {Settings(2, 4, 0, 2, 3), 4, true, true, 1, 1, 16, 2, 4, 0, 2, 3},    // ...but not a cube
        {Settings(2, 4, 0, 2, 3), 2, true, true, 2, 1, 16, 2, 4, 0, 2, 3},    // ...nor full NPOT support
        {Settings(2, 8, 0), 2, false, false, 2, 1, 16, 1, 8, 0, 0, 0},        // trilinear without mips
        {Settings(0, 8, 0), 2, true, false, 2, 1, 16, 0, 1, 0, 0, 0},         // nearest: no anisotropy
        {Settings(1, 4, 0), 2, true, false, 2, 9, 16, 1, 9, 0, 0, 0},         // raised to the minimum
        {Settings(1, 32, 0), 2, true, false, 2, 1, 16, 1, 16, 0, 0, 0},       // lowered to the maximum
        {Settings(1, 0, 0), 2, true, false, 2, 9, 16, 1, 1, 0, 0, 0},         // 0 means none
    };
    for (const Case& c : cases)
    {
        GetGraphicsCaps().npotSupport = c.npotSupport;
        gUserMinAniso = c.minAniso;
        gUserMaxAniso = c.maxAniso;
        RecordingDevice device;
        GLTextureSettings s = c.s;
        s.m_MipBias = -0.5f;
        const TextureSamplerParams p = s.Apply(device, 42, c.dimension, c.mips, 1, 2, c.npot);
        SCOPED_TRACE(testing::Message() << "filter " << c.s.m_FilterMode << " aniso " << c.s.m_Aniso);
        EXPECT_EQ(p.filter, c.filter);
        EXPECT_EQ(p.anisotropy, c.aniso);
        EXPECT_EQ(p.wrapU, c.wrapU);
        EXPECT_EQ(p.wrapV, c.wrapV);
        EXPECT_EQ(p.wrapW, c.wrapW);
        EXPECT_EQ(p.mipBias, -0.5f);
        EXPECT_EQ(p.dimension, c.dimension);
        EXPECT_EQ(p.hasMipMaps, c.mips);
        EXPECT_EQ(p.colorSpace, 1);
        EXPECT_EQ(p.usage, 2);
        ASSERT_EQ(device.calls.size(), 1u);
        EXPECT_EQ(device.calls[0].first, 42u);
        const GfxTextureSettings& sent = device.calls[0].second;
        EXPECT_EQ(sent.dimension, c.dimension);
        EXPECT_EQ(sent.filterMode, c.filter);
        EXPECT_EQ(sent.anisoLevel, c.aniso);
        EXPECT_EQ(sent.wrapU, c.wrapU);
        EXPECT_EQ(sent.wrapV, c.wrapV);
        EXPECT_EQ(sent.wrapW, c.wrapW);
    }
    EXPECT_TRUE(Log().empty());
}

TEST_F(TextureSettingsTest, MirrorOnceFallsBackToMirrorWithAWarningEachApply)
{
    GetGraphicsCaps().hasMirrorOnce = false;
    RecordingDevice device;
    const GLTextureSettings s = Settings(1, 1, 7, 3, 1);
    for (int i = 0; i < 2; ++i)
    {
        const TextureSamplerParams p = s.Apply(device, 1, 2, true, 0, 2, false);
        EXPECT_EQ(p.wrapU, 2);
        EXPECT_EQ(p.wrapV, 2);
        EXPECT_EQ(p.wrapW, 1);
    }
    ASSERT_EQ(Log().size(), 2u);
    EXPECT_EQ(Log()[0], "Using mirror once texture wrap mode which is not supported by the platform. Using mirror "
                        "wrap mode instead, check SystemInfo.supportsTextureWrapMirrorOnce before using.\n");
    Log().clear();
    Settings(1, 1, 2).Apply(device, 1, 2, true, 0, 2, false);
    EXPECT_TRUE(Log().empty());
}

TEST_F(TextureSettingsTest, AnisoLimitsAreReportedAndKept)
{
    GLTextureSettings::SetAnisoLimits(0, 20);
    EXPECT_EQ(gUserMinAniso, 0);
    EXPECT_EQ(gUserMaxAniso, 20);
    EXPECT_EQ(Log(), (std::vector<std::string>{"gUserMinAniso < 1", "gUserMaxAniso > 16"}));
    Log().clear();
    GLTextureSettings::SetAnisoLimits(9, 16);
    EXPECT_TRUE(Log().empty());
    EXPECT_EQ(Settings(1, 4, 0).BuildSamplerParams(2, true, 0, 2, false).anisotropy, 9);
}

TEST_F(TextureSettingsTest, ResetAndConsistency)
{
    GLTextureSettings s = Settings(9, 7, -1, 5, 3, 2.5f);
    s.CheckConsistency();
    EXPECT_EQ(s.m_FilterMode, 2);
    EXPECT_EQ(s.m_Aniso, 7);
    EXPECT_EQ(s.m_MipBias, 2.5f);
    EXPECT_EQ(s.m_WrapU, 0);
    EXPECT_EQ(s.m_WrapV, 3);
    EXPECT_EQ(s.m_WrapW, 3);
    s.Reset();
    EXPECT_EQ(s.m_FilterMode, 1);
    EXPECT_EQ(s.m_Aniso, 1);
    EXPECT_EQ(s.m_MipBias, 0.0f);
    EXPECT_EQ(s.m_WrapU + s.m_WrapV + s.m_WrapW, 0);
}

TEST_F(TextureSettingsTest, FilterDropsToNearestWithoutLinearFiltering)
{
    GraphicsCaps& caps = GetGraphicsCaps();
    for (uint32_t& word : caps.formatCaps)
        word = 0;
    // RGB8 (texture format 3) is not sampled; its fallback RGBA8 is, without filtering.
    caps.formatCaps[8] = 1u << 0;
    GLTextureSettings s = Settings(2, 1, 0);
    s.ValidateFilterForTextureFormat(3);
    EXPECT_EQ(s.m_FilterMode, 0);
    caps.formatCaps[8] = (1u << 0) | (1u << 1);
    s = Settings(2, 1, 0);
    s.ValidateFilterForTextureFormat(3);
    EXPECT_EQ(s.m_FilterMode, 2);
    // Render textures search for the render bit.
    caps.formatCaps[48] = (1u << 4) | (1u << 1);
    s = Settings(1, 1, 0);
    s.ValidateFilterForGraphicsFormat(47);
    EXPECT_EQ(s.m_FilterMode, 1);
    caps.formatCaps[48] = 1u << 4;
    s.ValidateFilterForGraphicsFormat(47);
    EXPECT_EQ(s.m_FilterMode, 0);
}

// The stored record of version 1, with its single wrap mode.
struct SettingsVersion1
{
    int32_t filter = 2, aniso = 3;
    float bias = 0.25f;
    int32_t wrapMode = 1;
    static const char* GetTypeString() { return "GLTextureSettings"; }
    template <class F>
    void Transfer(F& t)
    {
        t.SetVersion(1);
        t.Transfer(filter, "m_FilterMode");
        t.Transfer(aniso, "m_Aniso");
        t.Transfer(bias, "m_MipBias");
        t.Transfer(wrapMode, "m_WrapMode");
    }
};

template <class T>
dynamic_array<uint8_t> Write(T& data, TypeTree& tree)
{
    TypeTreeTransfer treeTransfer(tree, 0, &data, sizeof(data));
    treeTransfer.Transfer(data, "Base");
    dynamic_array<uint8_t> buffer;
    MemoryCacheWriter cache(buffer);
    BinaryWriteTransfer transfer;
    transfer.GetCachedWriter().InitWrite(cache);
    transfer.Transfer(data, "Base");
    transfer.GetCachedWriter().CompleteWriting();
    return buffer;
}

template <class T>
void ReadConverted(T& data, const TypeTree& stored, const dynamic_array<uint8_t>& buffer)
{
    MemoryCacheReader cache(buffer);
    SafeBinaryRead reader;
    reader.InitRead(stored.Root(), 0, buffer.size(), 0).InitRead(cache, 0, buffer.size());
    reader.Transfer(data, "Base");
    reader.GetCachedReader().End();
}

TEST_F(TextureSettingsTest, StoredRecordsRoundTripAndVersion1SpreadsItsWrapMode)
{
    SettingsVersion1 old;
    TypeTree oldTree;
    const dynamic_array<uint8_t> oldBytes = Write(old, oldTree);
    GLTextureSettings loaded;
    ReadConverted(loaded, oldTree, oldBytes);
    EXPECT_EQ(loaded.m_FilterMode, 2);
    EXPECT_EQ(loaded.m_Aniso, 3);
    EXPECT_EQ(loaded.m_MipBias, 0.25f);
    EXPECT_EQ(loaded.m_WrapU, 1);
    EXPECT_EQ(loaded.m_WrapV, 1);
    EXPECT_EQ(loaded.m_WrapW, 1);

    GLTextureSettings current = Settings(0, 5, 1, 2, 3, -1.0f);
    TypeTree tree;
    const dynamic_array<uint8_t> bytes = Write(current, tree);
    EXPECT_EQ(bytes.size(), 24u); // six 32-bit fields, no alignment of its own
    GLTextureSettings back;
    ReadConverted(back, tree, bytes);
    EXPECT_EQ(back.m_FilterMode, 0);
    EXPECT_EQ(back.m_Aniso, 5);
    EXPECT_EQ(back.m_MipBias, -1.0f);
    EXPECT_EQ(back.m_WrapU, 1);
    EXPECT_EQ(back.m_WrapV, 2);
    EXPECT_EQ(back.m_WrapW, 3);
}
} // namespace

namespace
{
TEST_F(TextureSettingsTest, NonPowerOfTwoNeedsFullSupportOnlyWithMips)
{
    for (int support : {0, 1, 2})
    {
        GetGraphicsCaps().npotSupport = support;
        EXPECT_TRUE(IsNonPowerOfTwoAllowed(false));
        EXPECT_EQ(IsNonPowerOfTwoAllowed(true), support == 2);
    }
}
} // namespace
