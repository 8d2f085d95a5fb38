#include <gtest/gtest.h>

#include <cstring>

#include "Runtime/Math/Random/Random.h"

TEST(Random, SeedAndSequenceAreBitExact)
{
    Rand r(0);
    EXPECT_EQ(r.x, 0u);
    EXPECT_EQ(r.y, 1u);
    EXPECT_EQ(r.z, 0x6C078966u);
    EXPECT_EQ(r.w, 0x714ACB3Fu);
    EXPECT_EQ(r.Get(), 0x714AC516u);
    EXPECT_EQ(r.Get(), 0x714AC336u);
    EXPECT_EQ(r.Get(), 0x215638C0u);

    uint32_t bits;
    float c = 1.192093e-7f;
    std::memcpy(&bits, &c, 4);
    EXPECT_EQ(bits, 0x34000001u);
    EXPECT_EQ(Rand::GetFloatFromInt(0xFF800000u), 0.0f);
    EXPECT_EQ(Rand::GetFloatFromInt(0x007FFFFFu), 1.0f);
}

TEST(Random, Ranges)
{
    Rand r(42);
    Rand copy = r;
    EXPECT_EQ(RangedRandom(r, 5, 5), 5);
    EXPECT_EQ(std::memcmp(&r, &copy, sizeof(Rand)), 0);  // nothing drawn
    bool seen[4] = {};
    for (int i = 0; i < 200; ++i)
    {
        EXPECT_EQ(RangedRandom(r, 0, 1), 0);
        int v = RangedRandom(r, 3, 0);
        ASSERT_TRUE(v >= 1 && v <= 3) << v;
        seen[v] = true;
        int big = RangedRandom(r, -2147483647 - 1, 2147483647);  // difference wraps as unsigned
        EXPECT_LT(big, 2147483647);
    }
    EXPECT_TRUE(seen[1] && seen[2] && seen[3]);

    // f = 0 gives max, f = 1 gives min.
    Rand f(7);
    Rand g = f;
    float expectedF = g.GetFloat();
    EXPECT_FLOAT_EQ(RangedRandom(f, 10.0f, 20.0f), expectedF * 10.0f + (1 - expectedF) * 20.0f);
}

TEST(Random, FourLaneSeeding)
{
    Rand4 r4(0);
    Rand lane1(367), lane3(1101);
    EXPECT_EQ(r4.x[1], lane1.x);
    EXPECT_EQ(r4.w[1], lane1.w);
    EXPECT_EQ(r4.z[3], lane3.z);
    for (int i = 0; i < 5; ++i)
    {
        uint32_t out[4];
        r4.Get4(out);
        EXPECT_EQ(out[1], lane1.Get());
        EXPECT_EQ(out[3], lane3.Get());
    }
    EXPECT_EQ(alignof(Rand4), 16u);
}

TEST(Random, GlobalGeneratorIsSeededFromTheSystem)
{
    DestroyGlobalRandom();
    CreateGlobalRandom();
    Rand a = GetGlobalRandom();
    DestroyGlobalRandom();
    CreateGlobalRandom();
    Rand b = GetGlobalRandom();
    EXPECT_NE(std::memcmp(&a, &b, sizeof(Rand)), 0);
    Rand s(0);
    FillRandomSeed(s);
    EXPECT_NE(std::memcmp(&s, &a, sizeof(Rand)), 0);
    DestroyGlobalRandom();
}
