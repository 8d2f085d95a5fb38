#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <random>
#include <vector>

#include <ETC1/etc1.h>
#include <squish.h>

#include "Runtime/Graphics/TextureDecompression/TextureDecompression.h"

namespace
{
using Block = std::array<uint8_t, 16>;

std::array<uint8_t, 4> Texel(const uint8_t* rgba, int x, int y)
{
    const uint8_t* p = rgba + 4 * (4 * y + x);
    return {p[0], p[1], p[2], p[3]};
}
using C = std::array<uint8_t, 4>;

Block RandomBlock(std::mt19937& rng)
{
    Block b;
    for (uint8_t& v : b)
        v = uint8_t(rng());
    return b;
}

// DXT1/3/5 equal libsquish's decoder on random blocks, including both DXT1
// colour modes and both interpolated-alpha modes. libsquish's own BC4/BC5
// path does not follow the published layout, so BC4/BC5 channels are checked
// against its DXT5 alpha decoder, which shares their interpolated block.
TEST(BlockDecoding, DxtAndBcMatchLibsquish)
{
    struct Family { void (*decode)(const uint8_t*, uint8_t*); int flags; };
    const Family families[] = {{DecodeDXT1Block, squish::kDxt1}, {DecodeDXT3Block, squish::kDxt3},
                               {DecodeDXT5Block, squish::kDxt5}};
    std::mt19937 rng(57);
    for (const Family& f : families)
        for (int n = 0; n < 2000; ++n)
        {
            Block b = RandomBlock(rng);
            if (n & 1) // the other colour or alpha mode
            {
                std::swap(b[0], b[2]);
                std::swap(b[8], b[10]);
            }
            uint8_t ours[64], theirs[64];
            f.decode(b.data(), ours);
            squish::Decompress(theirs, b.data(), f.flags);
            ASSERT_EQ(0, std::memcmp(ours, theirs, 64)) << "flags " << f.flags << " block " << n;
        }
    for (int n = 0; n < 2000; ++n)
    {
        Block b = RandomBlock(rng);
        if (n & 1)
            std::swap(b[0], b[1]);
        uint8_t bc4[64], bc5[64], first[64], second[64];
        DecodeBC4Block(b.data(), bc4);
        DecodeBC5Block(b.data(), bc5);
        Block asDxt5{};
        std::memcpy(asDxt5.data(), b.data(), 8);
        squish::Decompress(first, asDxt5.data(), squish::kDxt5);
        std::memcpy(asDxt5.data(), b.data() + 8, 8);
        squish::Decompress(second, asDxt5.data(), squish::kDxt5);
        for (int i = 0; i < 16; ++i)
        {
            ASSERT_EQ(Texel(bc4, i & 3, i >> 2), (C{first[4 * i + 3], 0, 0, 255})) << n;
            ASSERT_EQ(Texel(bc5, i & 3, i >> 2), (C{first[4 * i + 3], second[4 * i + 3], 0, 255})) << n;
        }
    }
}

bool DifferentialOverflows(const uint8_t* b)
{
    if ((b[3] & 2) == 0)
        return false;
    for (int c = 0; c < 3; ++c)
    {
        int d = b[c] & 7;
        if (d >= 4)
            d -= 8;
        const int s = (b[c] >> 3) + d;
        if (s < 0 || s > 31)
            return true;
    }
    return false;
}

// Valid ETC1 blocks (individual, and differential without overflow) equal
// the independent ETC1 decoder.
TEST(BlockDecoding, Etc1MatchesLibEtc1)
{
    std::mt19937 rng(1);
    int compared = 0;
    for (int n = 0; n < 5000; ++n)
    {
        const Block b = RandomBlock(rng);
        if (DifferentialOverflows(b.data()))
            continue;
        uint8_t ours[64], theirs[48];
        DecodeETC2RGBBlock(b.data(), ours);
        etc1_decode_block(b.data(), theirs);
        for (int i = 0; i < 16; ++i)
        {
            for (int c = 0; c < 3; ++c)
                ASSERT_EQ(ours[4 * i + c], theirs[3 * i + c]) << "block " << n << " texel " << i;
            ASSERT_EQ(ours[4 * i + 3], 255);
        }
        ++compared;
    }
    EXPECT_GT(compared, 3000);
}



// Hand-worked blocks: ETC2 modes reached through ETC1 overflow, punch-through
// alpha and the EAC 8-bit rule.
TEST(BlockDecoding, HandWorkedEtcAndEacBlocks)
{
    uint8_t rgba[64];
    // Differential red 31 + 1 overflows: T mode with C1 = 13 (0xDD, 0, 0) and C2 = 0x88, distance 3.
    const uint8_t tMode[8] = {0xF9, 0x00, 0x88, 0x82, 0x00, 0x00, 0x00, 0x01};
    DecodeETC2RGBBlock(tMode, rgba);
    EXPECT_EQ(Texel(rgba, 0, 0), (C{139, 139, 139, 255}));
    EXPECT_EQ(Texel(rgba, 3, 3), (C{221, 0, 0, 255}));

    // Punch-through with the opaque bit clear: index 2 is transparent black, index 0 has no modifier.
    const uint8_t punch[8] = {0x80, 0x80, 0x80, 0x00, 0x00, 0x10, 0x00, 0x02};
    DecodeETC2RGBA1Block(punch, rgba);
    EXPECT_EQ(Texel(rgba, 0, 0), (C{132, 132, 132, 255}));
    EXPECT_EQ(Texel(rgba, 1, 0), (C{0, 0, 0, 0}));
    EXPECT_EQ(Texel(rgba, 0, 1), (C{140, 140, 140, 255}));
    // The same bits with the opaque flag set are an ordinary differential block.
    uint8_t opaque[8];
    std::memcpy(opaque, punch, 8);
    opaque[3] |= 2;
    DecodeETC2RGBA1Block(opaque, rgba);
    EXPECT_EQ(Texel(rgba, 0, 0), (C{134, 134, 134, 255}));
    EXPECT_EQ(Texel(rgba, 1, 0), (C{130, 130, 130, 255}));

    uint8_t values[16];
    const uint8_t flat[8] = {100, 0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff}; // multiplier 0
    DecodeEACBlock(flat, values);
    for (uint8_t v : values)
        EXPECT_EQ(v, 100);
    const uint8_t mixed[8] = {100, 0x20, 0xE0, 0x06, 0x00, 0x00, 0x00, 0x00};
    DecodeEACBlock(mixed, values);
    EXPECT_EQ(values[0], 128); // index 7: +14 x 2
    EXPECT_EQ(values[1], 70);  // texel (1, 0), index 3: -15 x 2
    EXPECT_EQ(values[4], 94);  // index 0: -3 x 2
    const uint8_t high[8] = {250, 0xF0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    DecodeEACBlock(high, values);
    EXPECT_EQ(values[5], 255);
    const uint8_t low[8] = {5, 0xF0, 0x6D, 0xB6, 0xDB, 0x6D, 0xB6, 0xDB}; // every index 3
    DecodeEACBlock(low, values);
    EXPECT_EQ(values[9], 0);
}

TEST(BlockDecoding, ImagesWriteOnlyTheVisibleTexels)
{
    std::mt19937 rng(3);
    std::vector<uint8_t> src(4 * 8);
    for (uint8_t& v : src)
        v = uint8_t(rng());
    for (int i = 0; i < 4; ++i)
        src[8 * i + 3] &= ~2; // individual mode: valid ETC1
    std::vector<uint8_t> dst(6 * 6 * 4 + 16, 0xEE);
    ASSERT_TRUE(DecodeCompressedBlocks(34, 4, 6, 6, src.data(), 6, 6, dst.data(), src.size()));
    uint8_t rgba[64];
    for (int by = 0; by < 2; ++by)
        for (int bx = 0; bx < 2; ++bx)
        {
            DecodeETC2RGBBlock(&src[8 * (2 * by + bx)], rgba);
            for (int y = 0; y < 4 && by * 4 + y < 6; ++y)
                for (int x = 0; x < 4 && bx * 4 + x < 6; ++x)
                    EXPECT_EQ(0, std::memcmp(&dst[4 * (6 * (by * 4 + y) + bx * 4 + x)], &rgba[4 * (4 * y + x)], 4));
        }
    for (size_t i = 6 * 6 * 4; i < dst.size(); ++i)
        EXPECT_EQ(dst[i], 0xEE);

    // 16-bit outputs truncate: RGB565 from ETC1, and R8 from EAC R11.
    std::vector<uint16_t> rgb565(36);
    ASSERT_TRUE(DecodeCompressedBlocks(34, 7, 6, 6, src.data(), 6, 6, reinterpret_cast<uint8_t*>(rgb565.data())));
    const uint8_t* c = &dst[0];
    EXPECT_EQ(rgb565[0], uint16_t((c[0] & 0xF8) << 8 | (c[1] >> 2) << 5 | c[2] >> 3));

    const uint8_t eac[8] = {100, 0x03, 0xff, 0xff, 0xff, 0xff, 0xff, 0xff};
    uint8_t out[64];
    ASSERT_TRUE(DecodeCompressedBlocks(41, 4, 4, 4, eac, 4, 4, out, 8));
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(Texel(out, i & 3, i >> 2), (C{100, 0, 0, 255}));
    uint8_t r8[16];
    ASSERT_TRUE(DecodeCompressedBlocks(41, 63, 4, 4, eac, 4, 4, r8, 8));
    EXPECT_EQ(r8[15], 100);
}

TEST(BlockDecoding, UnhandledFormatsAndShortSourcesLeaveTheDestinationAlone)
{
    const std::vector<uint8_t> src(64, 0x5A);
    struct { TextureFormat src, dst; size_t size; } refused[] = {
        {42, 4, 64}, {44, 4, 64}, {24, 4, 64}, {25, 4, 64}, {30, 4, 64}, {48, 63, 64}, {3, 4, 64},
        {48, 4, 63},   // four ASTC blocks need 64 bytes
        {34, 63, 64},  // ETC colour into a one-byte format
        {10, 63, 64},  // four-byte texels into a one-byte format
        {12, 4, 63},   // four 16-byte blocks need 64 bytes
        {10, 4, 31},
    };
    for (auto& r : refused)
    {
        std::vector<uint8_t> dst(8 * 8 * 4, 0xEE);
        EXPECT_FALSE(DecodeCompressedBlocks(r.src, r.dst, 8, 8, src.data(), 8, 8, dst.data(), r.size)) << r.src;
        EXPECT_EQ(dst, std::vector<uint8_t>(8 * 8 * 4, 0xEE));
    }
    std::vector<uint8_t> dst(8 * 8 * 4);
    EXPECT_TRUE(DecodeCompressedBlocks(10, 4, 8, 8, src.data(), 8, 8, dst.data(), 32));
    EXPECT_TRUE(DecodeCompressedBlocks(27, 4, 8, 8, src.data(), 8, 8, dst.data(), 64));
    EXPECT_FALSE(DecodeCompressedBlocks(10, 4, 0, 8, src.data(), 8, 8, dst.data(), 32));
}
} // namespace

namespace
{
// Void-extent (constant colour) blocks: LDR with UNorm16 colour, HDR with half floats.
std::array<uint8_t, 16> VoidExtent(bool hdr, uint16_t r, uint16_t g, uint16_t b, uint16_t a)
{
    std::array<uint8_t, 16> block{0xFC, uint8_t(hdr ? 0xFF : 0xFD), 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    const uint16_t colour[4] = {r, g, b, a};
    for (int i = 0; i < 4; ++i)
    {
        block[8 + 2 * i] = uint8_t(colour[i]);
        block[9 + 2 * i] = uint8_t(colour[i] >> 8);
    }
    return block;
}

TEST(BlockDecoding, AstcThroughTheKit)
{
    // A 6x6 image of 4x4 blocks: 2x2 blocks, only the visible texels written.
    std::vector<uint8_t> src;
    for (int i = 0; i < 4; ++i)
    {
        const auto block = VoidExtent(false, 0xFFFF, 0x8080, 0, 0xFFFF);
        src.insert(src.end(), block.begin(), block.end());
    }
    std::vector<uint8_t> dst(6 * 6 * 4 + 8, 0xEE);
    ASSERT_TRUE(DecodeCompressedBlocks(48, 4, 6, 6, src.data(), 6, 6, dst.data(), src.size()));
    for (int i = 0; i < 36; ++i)
        ASSERT_EQ((C{dst[4 * i], dst[4 * i + 1], dst[4 * i + 2], dst[4 * i + 3]}), (C{255, 128, 0, 255})) << i;
    EXPECT_EQ(dst[144], 0xEE);
    EXPECT_FALSE(DecodeCompressedBlocks(48, 4, 6, 6, src.data(), 6, 6, dst.data(), src.size() - 1));
    EXPECT_FALSE(DecodeCompressedBlocks(48, 63, 6, 6, src.data(), 6, 6, dst.data(), src.size()));

    // HDR: 12x12 blocks of half floats 1, 2, 0.5, 1 into RGBA float.
    const auto hdr = VoidExtent(true, 0x3C00, 0x4000, 0x3800, 0x3C00);
    std::vector<float> out(12 * 12 * 4, -1.0f);
    ASSERT_TRUE(DecodeCompressedBlocks(71, 20, 12, 12, hdr.data(), 12, 12, reinterpret_cast<uint8_t*>(out.data()), 16));
    for (int i = 0; i < 144; ++i)
    {
        ASSERT_FLOAT_EQ(out[4 * i], 1.0f);
        ASSERT_FLOAT_EQ(out[4 * i + 1], 2.0f);
        ASSERT_FLOAT_EQ(out[4 * i + 2], 0.5f);
        ASSERT_FLOAT_EQ(out[4 * i + 3], 1.0f);
    }
}
} // namespace

namespace
{
void PutPvrtc(std::vector<uint8_t>& src, uint32_t index, uint32_t modulation, uint32_t colours)
{
    for (int i = 0; i < 4; ++i)
    {
        src[8 * index + i] = uint8_t(modulation >> (8 * i));
        src[8 * index + 4 + i] = uint8_t(colours >> (8 * i));
    }
}

// Opaque colour B 5-5-5 in the high half, colour A 5-5-4 in the low half.
constexpr uint32_t kOpaqueB = 0x8000u << 16 | 31u << 10 << 16 | 0u << 5 << 16 | 16u << 16; // (31, 0, 16)
constexpr uint32_t kOpaqueA = 0x8000u | 0u << 10 | 31u << 5 | 7u << 1;                      // (0, 31, 14)

TEST(BlockDecoding, PvrtcSolidBlocksExtremesAndPunchThrough)
{
    // A 4x4 image decodes from a 2x2 block grid; every block the same.
    std::vector<uint8_t> src(4 * 8);
    for (uint32_t i = 0; i < 4; ++i)
        PutPvrtc(src, i, 0xE4E4E4E4u, kOpaqueB | kOpaqueA); // rows of indices 0, 1, 2, 3
    std::vector<uint8_t> dst(4 * 4 * 4 + 4, 0xEE);
    ASSERT_TRUE(DecodeCompressedBlocks(32, 4, 4, 4, src.data(), 4, 4, dst.data(), src.size()));
    const int aColour[4] = {0, 255, 115, 255}, bColour[4] = {255, 0, 132, 255};
    const int weights[4] = {0, 3, 5, 8};
    for (int x = 0; x < 4; ++x)
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(dst[4 * x + c], (aColour[c] * (8 - weights[x]) + bColour[c] * weights[x]) / 8) << x << " " << c;
    EXPECT_EQ(dst[64], 0xEE);
    EXPECT_FALSE(DecodeCompressedBlocks(32, 4, 4, 4, src.data(), 4, 4, dst.data(), src.size() - 1));

    // Punch-through (mode bit set): index 2 is transparent, indices 1 and 2 weigh 4.
    for (uint32_t i = 0; i < 4; ++i)
        PutPvrtc(src, i, 0xE4E4E4E4u, kOpaqueB | kOpaqueA | 1u);
    ASSERT_TRUE(DecodeCompressedBlocks(33, 4, 4, 4, src.data(), 4, 4, dst.data(), src.size()));
    EXPECT_EQ(dst[4 * 1 + 0], (0 * 4 + 255 * 4) / 8);
    EXPECT_EQ(dst[4 * 1 + 3], 255);
    EXPECT_EQ(dst[4 * 2 + 3], 0);
    // Colour A of the punch-through word reads its blue from bits 1-4 as before.
    EXPECT_EQ(dst[4 * 0 + 2], 115);
}

TEST(BlockDecoding, PvrtcBlocksFollowMortonOrderAndWrap)
{
    // An 8x16 image: 2x4 blocks. Block (1, 2) in Morton order with x the
    // smaller dimension: y bit 0 -> bit 0, x bit 0 -> bit 1, then y's high bit.
    EXPECT_EQ(PvrtcIndexForTest(2, 4, 1, 2), 6u);
    std::vector<uint8_t> src(8 * 8);
    const uint32_t grey = 0x8000u << 16 | (10u << 10 | 10u << 5 | 10u) << 16 | 0x8000u | 10u << 10 | 10u << 5 | 5u << 1;
    const uint32_t white = 0xFFFFFFFEu; // opaque A and B at full intensity, mode 0
    for (uint32_t i = 0; i < 8; ++i)
        PutPvrtc(src, i, 0, grey);
    PutPvrtc(src, 6, 0, white);
    std::vector<uint8_t> dst(8 * 16 * 4);
    ASSERT_TRUE(DecodeCompressedBlocks(32, 4, 8, 16, src.data(), 8, 16, dst.data(), src.size()));
    const auto at = [&](int x, int y) { return dst[4 * (8 * y + x)]; };
    EXPECT_EQ(at(6, 10), 255); // the centre of block (1, 2) is white
    EXPECT_EQ(at(2, 2), 82);   // a grey centre: 10 widened to 8 bits
    EXPECT_GT(at(0, 10), 82);  // wraps: block (1, 2) also borders column 0
    // Sizes whose block grid is not a power of two cannot be addressed in Morton order.
    std::vector<uint8_t> big(9 * 8, 0);
    EXPECT_FALSE(DecodeCompressedBlocks(32, 4, 12, 12, big.data(), 12, 12, dst.data(), big.size()));
}
} // namespace
