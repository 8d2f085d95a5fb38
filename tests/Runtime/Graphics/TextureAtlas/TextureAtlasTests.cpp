#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Graphics/TextureAtlas/TextureAtlas.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
// An in-memory texture: RGBA32 levels or raw block data, as the textures
// subsystem hands them to the packer.
class MemoryTexture : public IAtlasTexture
{
public:
    MemoryTexture(std::string name, int w, int h, int format, int mips, uint8_t fill = 0)
        : m_Name(std::move(name)), m_W(w), m_H(h), m_Format(format), m_Mips(mips)
    {
        size_t total = 0;
        for (int l = 0; l < mips; ++l)
            total += AtlasImageSize(std::max(w >> l, 1), std::max(h >> l, 1), format);
        m_Data.assign(total, fill);
    }
    const char* GetName() const override { return m_Name.c_str(); }
    int GetDataWidth() const override { return m_W; }
    int GetDataHeight() const override { return m_H; }
    int GetStoredFormat() const override { return m_Format; }
    bool HasPixelData() const override { return m_HasData; }
    int GetMipCount() const override { return m_Mips; }
    const uint8_t* GetRGBA32Level(int level) const override
    {
        if (m_Format != kAtlasFormatRGBA32 || !m_HasData || !m_Direct)
            return nullptr;
        size_t off = 0;
        for (int l = 0; l < level; ++l)
            off += AtlasImageSize(std::max(m_W >> l, 1), std::max(m_H >> l, 1), m_Format);
        return m_Data.data() + off;
    }
    void ExtractRGBA32(int, int w, int h, uint8_t* out) const override
    {
        ++extractCalls;
        std::fill(out, out + static_cast<size_t>(w) * h * 4, m_Data.empty() ? 0 : m_Data[0]);
    }
    const uint8_t* GetRawData() const override { return m_HasData ? m_Data.data() : nullptr; }
    bool InitTexture(int w, int h, int format, bool mips) override
    {
        if (failInit)
            return false;
        m_W = w, m_H = h, m_Format = format;
        m_Mips = 1;
        if (mips)
            for (int s = std::max(w, h); s > 1; s >>= 1)
                ++m_Mips;
        size_t total = 0;
        for (int l = 0; l < m_Mips; ++l)
            total += AtlasImageSize(std::max(w >> l, 1), std::max(h >> l, 1), format);
        m_Data.assign(total, 0xCD);
        return true;
    }
    uint8_t* GetWritableRawData() override { return m_Data.data(); }
    size_t GetRawDataSize() const override { return m_Data.size(); }
    void RebuildMipMaps() override { ++rebuilds; }
    void ClearReadableFlags() override { readable = false; }
    void AwakeFromLoad(int) override { ++awakes; }

    std::vector<uint8_t> m_Data;
    bool m_HasData = true;
    bool m_Direct = true;
    bool failInit = false;
    bool readable = true;
    int rebuilds = 0, awakes = 0;
    mutable int extractCalls = 0;

private:
    std::string m_Name;
    int m_W, m_H, m_Format, m_Mips;
};

std::vector<std::string>& Log()
{
    static std::vector<std::string> s;
    return s;
}
void Capture(const LogEntry& e, LogType, bool) { Log().push_back(e.message); }
struct LogScope
{
    LogScope()
    {
        Log().clear();
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
    }
    ~LogScope()
    {
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
    }
};
} // namespace

TEST(AtlasNodeTest, PaddingRelaxesOnlyAtTheFarEdge)
{
    struct Case
    {
        uint32_t edgeFlags;
        bool accepted;
    };
    for (const Case& c : {Case{2u | 8u, true}, Case{8u, false}})
    {
        AtlasNode leaf;
        leaf.width = 40;
        leaf.height = 100;
        leaf.edgeFlags = c.edgeFlags;
        float w = 40, h = 10;
        EXPECT_EQ(AtlasNode::Insert(&leaf, w, h, false, false, 2, 2) != nullptr, c.accepted);
    }
    // A split gives children that inherit the right edge flags.
    AtlasNode root;
    root.SetRoot(64, 64);
    float w = 16, h = 64;
    AtlasNode* leaf = AtlasNode::Insert(&root, w, h, false, false, 0, 0);
    ASSERT_NE(leaf, nullptr);
    EXPECT_EQ(leaf->x, 0.0f);
    EXPECT_EQ(leaf->edgeFlags, 1u | 4u | 8u);
    EXPECT_EQ(root.child[1]->edgeFlags, 2u | 4u | 8u);
    AtlasNode::Reset(&root);
    EXPECT_EQ(root.child[0], nullptr);
    EXPECT_EQ(root.edgeFlags, 0u);
}

TEST(PackRectsTest, PlacesScalesAndRefuses)
{
    dynamic_array<Vector2f> sizes;
    sizes.push_back(Vector2f(300, 300));
    sizes.push_back(Vector2f(100, 50));
    sizes.push_back(Vector2f(100, 50));
    dynamic_array<Vector2f> pos;
    dynamic_array<int> atlas;
    int count = -1;
    ASSERT_TRUE(PackRectsIntoAtlases(sizes, 256, 256, pos, atlas, count, nullptr, 0));
    EXPECT_EQ(sizes[0], Vector2f(256, 256)); // scaled down, written back
    EXPECT_EQ(pos[0], Vector2f(0, 0));
    EXPECT_EQ(atlas[0], 0);
    EXPECT_EQ(atlas[1], 1); // the first atlas is full
    EXPECT_EQ(atlas[2], 1);
    EXPECT_NE(pos[1], pos[2]);
    EXPECT_EQ(count, 2);

    EXPECT_FALSE(PackRectsIntoAtlases(sizes, 256, 256, pos, atlas, count, nullptr, -1));
    EXPECT_FALSE(PackRectsIntoAtlases(sizes, -1, 256, pos, atlas, count, nullptr, 0));
    EXPECT_EQ(count, 0);
    std::atomic<bool> cancel{true};
    EXPECT_FALSE(PackRectsIntoAtlases(sizes, 256, 256, pos, atlas, count, &cancel, 0));

    dynamic_array<Vector2f> empty;
    EXPECT_TRUE(PackRectsIntoAtlases(empty, 256, 256, pos, atlas, count, nullptr, 0));
    EXPECT_EQ(count, 0);
    dynamic_array<Rectf> rects;
    EXPECT_FALSE(GenerateAtlasLayout(empty, 256, 0, rects)); // zero atlases is not one

    // A size that is not a number fails instead of opening atlases forever.
    dynamic_array<Vector2f> bad;
    bad.push_back(Vector2f(std::numeric_limits<float>::quiet_NaN(), 4));
    EXPECT_FALSE(PackRectsIntoAtlases(bad, 256, 256, pos, atlas, count, nullptr, 0));

    dynamic_array<Vector2f> two;
    two.push_back(Vector2f(64, 64));
    two.push_back(Vector2f(32, 32));
    ASSERT_TRUE(GenerateAtlasLayout(two, 128, 2, rects));
    EXPECT_EQ(rects[0], Rectf(0, 0, 64, 64));
    EXPECT_EQ(rects[1].width, 32.0f);
}

TEST(PackTexturesTest, StartSizeDuplicatesAndRects)
{
    AtlasDeviceCaps caps;
    MemoryTexture a("a", 100, 50, kAtlasFormatRGBA32, 1, 7);
    MemoryTexture atlas("atlas", 1, 1, kAtlasFormatRGBA32, 1);
    IAtlasTexture* inputs[3] = {&a, nullptr, &a};
    Rectf rects[3];
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 1024, 3, inputs, rects, 0, true, true, caps));
    EXPECT_EQ(atlas.GetDataWidth(), 128); // floor(sqrt(5000)) = 70, width 100
    EXPECT_EQ(atlas.GetDataHeight(), 64); // 5000 / 128 = 39, height 50
    EXPECT_EQ(rects[0], rects[2]);
    EXPECT_EQ(rects[1], Rectf(0, 0, 0, 0));
    EXPECT_FLOAT_EQ(rects[0].width, 100.0f / 128.0f);
    EXPECT_FLOAT_EQ(rects[0].height, 50.0f / 64.0f);
    EXPECT_EQ(atlas.m_Data[0], 7);                 // copied pixel
    EXPECT_EQ(atlas.m_Data[(63 * 128 + 127) * 4], 0); // cleared outside the item
    EXPECT_EQ(atlas.rebuilds, 1);
    EXPECT_EQ(atlas.awakes, 1);
    EXPECT_FALSE(atlas.readable);

    // The size limit never drops below 8.
    MemoryTexture small("s", 8, 8, kAtlasFormatRGBA32, 1);
    IAtlasTexture* one[1] = {&small};
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 4, 1, one, rects, 0, false, false, caps));
    EXPECT_EQ(atlas.GetDataWidth(), 8);

    // Textures without direct access extract their pixels.
    MemoryTexture indirect("i", 16, 16, kAtlasFormatRGBA32, 1, 9);
    indirect.m_Direct = false;
    IAtlasTexture* ind[1] = {&indirect};
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 64, 1, ind, rects, 0, false, false, caps));
    EXPECT_EQ(indirect.extractCalls, 1);
    EXPECT_EQ(atlas.m_Data[0], 9);
}

TEST(PackTexturesTest, OversizedItemsShrinkAndFailuresLeaveTheAtlas)
{
    LogScope log;
    AtlasDeviceCaps caps;
    caps.maxTextureSize = 64;
    MemoryTexture big("big", 256, 256, kAtlasFormatRGBA32, 1);
    MemoryTexture other("other", 64, 64, kAtlasFormatRGBA32, 1);
    MemoryTexture atlas("atlas", 1, 1, kAtlasFormatRGBA32, 1);
    IAtlasTexture* inputs[2] = {&big, &other};
    Rectf rects[2];
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 2048, 2, inputs, rects, 0, false, false, caps));
    EXPECT_LE(atlas.GetDataWidth(), 64);
    for (const Rectf& r : rects)
    {
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.x + r.width, 1.0f + 1e-6f);
        EXPECT_LE(r.y + r.height, 1.0f + 1e-6f);
    }
    // The two rectangles do not overlap.
    EXPECT_TRUE(rects[0].x + rects[0].width <= rects[1].x + 1e-6f || rects[1].x + rects[1].width <= rects[0].x + 1e-6f ||
                rects[0].y + rects[0].height <= rects[1].y + 1e-6f || rects[1].y + rects[1].height <= rects[0].y + 1e-6f);

    atlas.failInit = true;
    EXPECT_FALSE(PackTexturesIntoAtlas(atlas, 64, 1, inputs, rects, 0, true, false, caps));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "Unable to init atlas texture");
    EXPECT_EQ(atlas.awakes, 0);
}

TEST(PackTexturesTest, BlockCompressedCopiesBlocksAndConverts)
{
    LogScope log;
    AtlasDeviceCaps caps;
    MemoryTexture dxt1("d1", 16, 16, kAtlasFormatDXT1, 1, 0x11);
    MemoryTexture dxt5("d5", 16, 16, kAtlasFormatDXT5, 1, 0x55);
    MemoryTexture atlas("atlas", 1, 1, kAtlasFormatRGBA32, 1);
    IAtlasTexture* inputs[2] = {&dxt1, &dxt5};
    Rectf rects[2];
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 1024, 2, inputs, rects, 0, false, false, caps));
    EXPECT_EQ(atlas.GetStoredFormat(), kAtlasFormatDXT5);
    // Every written block is either a DXT5 block or a converted DXT1 block
    // (opaque alpha in front of the colour block).
    int converted = 0, copied = 0;
    for (size_t b = 0; b < atlas.m_Data.size(); b += 16)
    {
        if (atlas.m_Data[b] == 0xFF && atlas.m_Data[b + 8] == 0x11)
            ++converted;
        else if (atlas.m_Data[b] == 0x55)
            ++copied;
    }
    EXPECT_EQ(converted, 16);
    EXPECT_EQ(copied, 16);

    // A texture without pixel data is reported and skipped.
    MemoryTexture unreadable("locked", 16, 16, kAtlasFormatDXT5, 1);
    unreadable.m_HasData = false;
    IAtlasTexture* lock[1] = {&unreadable};
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 1024, 1, lock, rects, 0, false, false, caps));
    ASSERT_EQ(Log().size(), 1u);
    EXPECT_EQ(Log()[0], "Could not read texture data for texture 'locked'. Make sure that Read/Write access is enabled in the texture importer advanced settings\n");

    // Mip levels are copied while the leaf is at least 8 pixels on each side.
    MemoryTexture m1("m1", 32, 32, kAtlasFormatDXT5, 6, 0x21);
    MemoryTexture m2("m2", 4, 4, kAtlasFormatDXT5, 3, 0x22);
    IAtlasTexture* mips[2] = {&m1, &m2};
    ASSERT_TRUE(PackTexturesIntoAtlas(atlas, 1024, 2, mips, rects, 0, false, false, caps));
    int level1 = 0, smallLevel1 = 0;
    const size_t level0Size = AtlasImageSize(atlas.GetDataWidth(), atlas.GetDataHeight(), kAtlasFormatDXT5);
    const size_t level1Size = AtlasImageSize(atlas.GetDataWidth() / 2, atlas.GetDataHeight() / 2, kAtlasFormatDXT5);
    for (size_t b = level0Size; b < level0Size + level1Size; b += 16)
    {
        level1 += atlas.m_Data[b] == 0x21;
        smallLevel1 += atlas.m_Data[b] == 0x22;
    }
    EXPECT_EQ(level1, 16); // the 32 x 32 item's second level: 16 x 16 pixels
    EXPECT_EQ(smallLevel1, 0); // the 4 x 4 item stops after its first level
}
