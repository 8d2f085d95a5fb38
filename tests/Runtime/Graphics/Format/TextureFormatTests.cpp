#include <gtest/gtest.h>

#include <map>
#include <set>

#include "Runtime/Graphics/Format/TextureFormat.h"

namespace
{
std::set<int32_t> Range(int32_t lo, int32_t hi, std::set<int32_t> s = {})
{
    for (int32_t v = lo; v <= hi; ++v)
        s.insert(v);
    return s;
}
std::set<int32_t> Union(std::initializer_list<std::set<int32_t>> parts)
{
    std::set<int32_t> s;
    for (const auto& p : parts)
        s.insert(p.begin(), p.end());
    return s;
}

// Every answer is checked over the whole numbering, so a stray member shows.
TEST(TextureFormat, SetsAndSizesOverEveryValue)
{
    const std::map<int32_t, uint32_t> bytes = {{1, 1}, {63, 1}, {2, 2}, {7, 2}, {9, 2}, {13, 2}, {15, 2}, {21, 2},
        {62, 2}, {3, 3}, {8, 3}, {4, 4}, {5, 4}, {14, 4}, {16, 4}, {18, 4}, {22, 4}, {17, 8}, {19, 8}, {23, 12},
        {6, 16}, {20, 16}, {1000, 4}, {1001, 1}, {1002, 2}};
    const std::set<int32_t> known = Union({Range(1, 34), Range(41, 53), Range(62, 71), {1000, 1002}});
    const std::set<int32_t> anyFloat = Union({{6, 22, 23, 24}, Range(15, 20), Range(66, 71)});
    const std::set<int32_t> alpha = Union({{1, 2, 4, 5, 6, 11, 12, 13, 14, 17, 20, 25, 29, 31, 33, 46, 47, 65},
                                           Range(48, 53), Range(66, 71)});
    const std::set<int32_t> edge4 = Union({{10, 11, 12, 34, 64, 65}, Range(24, 29), Range(41, 47)});
    const std::set<int32_t> compressed = Union({{10, 11, 12, 64}, Range(24, 34), Range(41, 53), Range(65, 71)});
    for (int32_t f = -2; f < 1005; ++f)
    {
        SCOPED_TRACE(f);
        const auto it = bytes.find(f);
        const uint32_t b = it == bytes.end() ? 0 : it->second;
        EXPECT_EQ(TexelBlockBytes(f), b);
        EXPECT_EQ(RowBytesForWidth(7, f), int64_t(7) * b);
        EXPECT_EQ(IsKnownTextureFormat(f), known.count(f) == 1);
        EXPECT_EQ(IsHalfFloatFormat(f), f >= 15 && f <= 17);
        EXPECT_EQ(IsSingleFloatFormat(f), f == 6 || f == 18 || f == 19 || f == 20 || f == 23);
        EXPECT_EQ(IsAnyFloatFormat(f), anyFloat.count(f) == 1);
        EXPECT_EQ(FormatCarriesAlpha(f), alpha.count(f) == 1);
        EXPECT_EQ(GetFormatBlockEdge(f), edge4.count(f) ? 4 : 1);
        const int32_t minimum = (f == 30 || f == 31) ? 16 : (f == 32 || f == 33) ? 8 : edge4.count(f) ? 4 : 1;
        EXPECT_EQ(GetFormatMinimumEdge(f), minimum);
        EXPECT_EQ(GetUncompressedBytesPerPixel(f), compressed.count(f) ? 0u : b);
        EXPECT_EQ(FoldAstcFormat(f), (f >= 54 && f <= 59) ? f - 6 : f);
    }
    EXPECT_EQ(RowBytesForWidth(1 << 30, 20), int64_t(1) << 34);
}

TEST(TextureFormat, CrunchedFormatsAndMipSkips)
{
    EXPECT_EQ(GetDecrunchedFormat(28), 10);
    EXPECT_EQ(GetDecrunchedFormat(29), 12);
    EXPECT_EQ(GetDecrunchedFormat(64), 34);
    EXPECT_EQ(GetDecrunchedFormat(65), 47);
    EXPECT_EQ(GetDecrunchedFormat(10), 10);
    EXPECT_EQ(GetDecrunchedFormat(4), 4);

    struct { int32_t w, h, mw, mh, skip; } cases[] = {
        {4096, 2048, 1024, 1024, 2}, {1000, 1000, 1024, 1024, 0}, {1025, 16, 1024, 1024, 1},
        {16, 4096, 1024, 1024, 2}, {0, 0, 1024, 1024, 0}, {64, 64, 0, 0, 7}, {1, 1, 1, 1, 0},
    };
    for (auto& c : cases)
        EXPECT_EQ(MipLevelsToSkip(c.w, c.h, c.mw, c.mh), c.skip) << c.w << "x" << c.h;
}
} // namespace
