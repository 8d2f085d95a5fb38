#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "Platform/Crunch/CrunchUnpack.h"
#include "Runtime/Graphics/Crunch/CrunchCompression.h"
#include "Runtime/Logging/LogAssert.h"

namespace
{
std::vector<std::string>& Log()
{
    static std::vector<std::string> s;
    return s;
}
void Capture(const LogEntry& e, LogType, bool) { Log().push_back(e.message); }

class CrunchTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        Log().clear();
        SetConsoleHook([](int, const char*, va_list) { return false; });
        RegisterLogCallback(&Capture);
    }
    void TearDown() override
    {
        UnregisterLogCallback(&Capture);
        SetConsoleHook(nullptr);
    }
};

void PutWord(std::vector<uint8_t>& out, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(uint8_t(v >> (8 * i)));
}

// The container the project's tools write: each level's faces, every block
// byte set to (level << 4 | face) so the layout can be read back.
std::vector<uint8_t> MakeFile(uint32_t userData, uint32_t format, uint32_t w, uint32_t h, uint32_t faces,
                              uint32_t levels)
{
    std::vector<uint8_t> file{'Q', 'C', 'R', 'N'};
    for (uint32_t v : {userData, format, w, h, faces, levels})
        PutWord(file, v);
    const uint32_t block = crunch::BytesPerBlock(format);
    for (uint32_t l = 0; l < levels; ++l)
    {
        const uint32_t lw = (w >> l) ? (w >> l) : 1, lh = (h >> l) ? (h >> l) : 1;
        const size_t bytes = size_t((lw + 3) / 4) * ((lh + 3) / 4) * block;
        for (uint32_t f = 0; f < faces; ++f)
            file.insert(file.end(), bytes, uint8_t(l << 4 | f));
    }
    return file;
}

TEST_F(CrunchTest, CubemapFacesHoldTheirLevelsOneAfterAnother)
{
    const std::vector<uint8_t> file = MakeFile(1, 2, 16, 16, 6, 5);
    uint64_t size = file.size();
    TextureFormat format = 29;
    uint8_t* out = DecompressCrunchTexture(file.data(), size, format, 5, 16, 16, 6, kMemDefault, 0);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(format, 12);
    const uint64_t perFace = 16 * 16 + 4 * 16 + 16 + 16 + 16; // 16, 8, 4, 2, 1 texels of DXT5
    EXPECT_EQ(size, perFace * 6);
    for (uint32_t f = 0; f < 6; ++f)
    {
        uint64_t offset = f * perFace;
        const uint64_t levelBytes[5] = {256, 64, 16, 16, 16};
        for (uint32_t l = 0; l < 5; ++l)
        {
            EXPECT_EQ(out[offset], uint8_t(l << 4 | f));
            EXPECT_EQ(out[offset + levelBytes[l] - 1], uint8_t(l << 4 | f));
            offset += levelBytes[l];
        }
    }
    QUELT_FREE(kMemDefault, out);
    EXPECT_TRUE(Log().empty());
}

TEST_F(CrunchTest, FirstMipSkipsLevels)
{
    const std::vector<uint8_t> file = MakeFile(1, 0, 8, 8, 1, 4);
    uint64_t size = file.size();
    TextureFormat format = 28;
    uint8_t* out = DecompressCrunchTexture(file.data(), size, format, 4, 8, 8, 1, kMemDefault, 2);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(format, 10);
    EXPECT_EQ(size, 8u * 2); // 2x2 and 1x1, one DXT1 block each
    EXPECT_EQ(out[0], 0x20);
    EXPECT_EQ(out[8], 0x30);
    QUELT_FREE(kMemDefault, out);

    // A first mip beyond the chain decodes nothing but still succeeds.
    size = file.size();
    out = DecompressCrunchTexture(file.data(), size, format, 4, 8, 8, 1, kMemDefault, 9);
    ASSERT_NE(out, nullptr);
    EXPECT_EQ(size, 8u);
    QUELT_FREE(kMemDefault, out);
    EXPECT_TRUE(Log().empty());
}

TEST_F(CrunchTest, RefusalsLogTheirMessages)
{
    const std::string kInfo = "Failed getting crunch texture info.";
    struct Case { std::vector<uint8_t> file; int32_t mips, w, h, faces; std::string message; };
    std::vector<uint8_t> truncated = MakeFile(1, 10, 8, 8, 1, 4);
    truncated.resize(truncated.size() - 1);
    std::vector<uint8_t> real(64, 0x48); // not the container: real crunched data is not understood
    const Case cases[] = {
        {real, 1, 8, 8, 1, kInfo},
        {MakeFile(0, 0, 8, 8, 1, 1), 1, 8, 8, 1,
         "The texture could not be loaded because it has been encoded with an older version of Crunch. This can "
         "happen when loading AssetBundles containing Crunch-compressed textures built with Quelt version prior "
         "to 4025.3"},
        {MakeFile(1, 0, 8, 8, 1, 4), 4, 16, 16, 1, kInfo}, // the file is not this texture
        {MakeFile(1, 0, 8, 8, 1, 4), 4, 8, 8, 6, kInfo},
        {MakeFile(1, 0, 8, 8, 1, 2), 4, 8, 8, 1, kInfo},   // fewer levels than the texture
        {truncated, 4, 8, 8, 1, "Failed unpacking crunch mip level."},
    };
    for (const Case& c : cases)
    {
        Log().clear();
        uint64_t size = c.file.size();
        TextureFormat format = 64;
        EXPECT_EQ(DecompressCrunchTexture(c.file.data(), size, format, c.mips, c.w, c.h, c.faces, kMemDefault, 0),
                  nullptr);
        ASSERT_EQ(Log().size(), 1u);
        EXPECT_EQ(Log()[0], c.message);
    }
}

TEST(CrunchStandIn, LevelsRespectTheDestinationSize)
{
    const std::vector<uint8_t> file = MakeFile(1, 1, 8, 4, 1, 1);
    crunch::UnpackContext context = crunch::UnpackBegin(file.data(), uint32_t(file.size()));
    ASSERT_NE(context, nullptr);
    std::vector<uint8_t> dst(32);
    void* faces[1] = {dst.data()};
    EXPECT_FALSE(crunch::UnpackLevel(context, faces, 31, 32, 0));
    EXPECT_FALSE(crunch::UnpackLevel(context, faces, 32, 16, 0)); // pitch below a row of blocks
    EXPECT_FALSE(crunch::UnpackLevel(context, faces, 32, 32, 1));
    EXPECT_TRUE(crunch::UnpackLevel(context, faces, 32, 32, 0));
    EXPECT_TRUE(crunch::UnpackEnd(context));
    crunch::TextureInfo info;
    info.structSize = 12;
    EXPECT_FALSE(crunch::GetTextureInfo(file.data(), uint32_t(file.size()), &info));
}
} // namespace
