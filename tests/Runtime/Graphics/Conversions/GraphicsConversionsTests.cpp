#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "Runtime/Graphics/Conversions/GraphicsConversions.h"

namespace
{
TEST(RGB9E5, PacksToTheSharedExponentAndBack)
{
    EXPECT_EQ(PackRGB9E5(0, 0, 0), 0u);
    const uint32_t big = PackRGB9E5(1e9f, 1e9f, 1e9f);
    EXPECT_EQ(big >> 27, 31u);
    EXPECT_EQ(big & 0x1ff, 511u);
    EXPECT_EQ(PackRGB9E5(-5.0f, NAN, 0.0f), 0u);
    // 1.0 is mantissa 256 at exponent 0 (field 16, scale 2^(16 - 24)).
    EXPECT_EQ(PackRGB9E5(1.0f, 0.5f, 0.0f), 256u | 128u << 9 | 16u << 27);
    // Rounding up to 512 moves to the next exponent.
    EXPECT_EQ(PackRGB9E5(1.999f, 0, 0), 256u | 17u << 27);

    // Against a float reference: every channel within half a step of the largest.
    const float cases[][3] = {{1, 2, 3}, {0.001f, 0.5f, 0.25f}, {100, 0.1f, 7}, {65408, 1, 0}, {3e-5f, 1e-6f, 0}};
    for (const auto& c : cases)
    {
        float back[4];
        UnpackRGB9E5(PackRGB9E5(c[0], c[1], c[2]), back);
        const float largest = std::fmax(c[0], std::fmax(c[1], c[2]));
        const float step = std::ldexp(1.0f, int(std::floor(std::log2(largest))) - 8);
        for (int i = 0; i < 3; ++i)
            EXPECT_NEAR(back[i], c[i], step * 0.5f + 1e-12f) << c[0] << " " << c[1] << " " << c[2];
        EXPECT_EQ(back[3], 1.0f);
    }
}

TEST(StripToList, KeepsWindingAndDropsDegenerates)
{
    struct Case { std::vector<uint32_t> strip, list; };
    const Case cases[] = {
        {{0, 1, 2, 3}, {0, 1, 2, 2, 1, 3}},
        {{0, 1, 1, 2}, {}},
        {{0, 1}, {}},
        {{}, {}},
        {{0, 1, 2, 2, 3, 4, 5}, {0, 1, 2, 3, 2, 4, 3, 4, 5}}, // the two joining triangles vanish
        {{7, 8, 9, 10, 11}, {7, 8, 9, 9, 8, 10, 9, 10, 11}},
    };
    for (const Case& c : cases)
    {
        std::vector<uint16_t> strip16(c.strip.begin(), c.strip.end());
        EXPECT_EQ(CountStripTriangles32(c.strip.data(), uint32_t(c.strip.size())), c.list.size() / 3);
        EXPECT_EQ(CountStripTriangles16(strip16.data(), uint32_t(strip16.size())), c.list.size() / 3);
        std::vector<uint32_t> out{42};
        AppendStripAsTriangles32(c.strip.data(), uint32_t(c.strip.size()), out);
        std::vector<uint32_t> expected{42};
        expected.insert(expected.end(), c.list.begin(), c.list.end());
        EXPECT_EQ(out, expected);
        out = {42};
        AppendStripAsTriangles16(strip16.data(), uint32_t(strip16.size()), out);
        EXPECT_EQ(out, expected);
    }
}

std::vector<uint8_t> ConstantFace(int n, uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> texels(size_t(n) * n * 4);
    for (size_t i = 0; i < texels.size(); i += 4)
    {
        texels[i] = 255;
        texels[i + 1] = r;
        texels[i + 2] = g;
        texels[i + 3] = b;
    }
    return texels;
}

TEST(CubemapSH, ConstantFacesGiveTheAmbientTerm)
{
    const float kPart = 12.566371f / 6.0f;
    for (int n : {1, 4})
    {
        const std::vector<uint8_t> texels = ConstantFace(n, 255, 51, 0);
        SphericalHarmonicsL2 sh;
        ProjectCubemapFaceToSH(sh, {n, 4 * n, 5, texels.data()}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false);
        EXPECT_NEAR(sh.GetCoefficient(0, 0), 0.282095f * 1.0f * kPart, 1e-5f) << n;
        EXPECT_NEAR(sh.GetCoefficient(1, 0), 0.282095f * 0.2f * kPart, 1e-5f) << n;
        EXPECT_NEAR(sh.GetCoefficient(2, 0), 0.0f, 1e-7f);
    }

    // Six constant faces: the ambient term for the whole sphere; the linear terms cancel.
    const std::vector<uint8_t> texels = ConstantFace(8, 255, 255, 255);
    const Vector3f axes[6][3] = {{{1, 0, 0}, {0, 0, -1}, {0, -1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, -1, 0}},
                                 {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},   {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
                                 {{0, 0, 1}, {1, 0, 0}, {0, -1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, -1, 0}}};
    SphericalHarmonicsL2 sh;
    for (const auto& a : axes)
        ProjectCubemapFaceToSH(sh, {8, 32, 5, texels.data()}, a[0], a[1], a[2], false);
    EXPECT_NEAR(sh.GetCoefficient(0, 0), 0.282095f * 12.566371f, 1e-4f);
    for (int k = 1; k < 4; ++k)
        EXPECT_NEAR(sh.GetCoefficient(0, k), 0.0f, 1e-5f) << k;

    // A face brighter towards +x gives a positive weight on the x term (coefficient 3 is -x).
    SphericalHarmonicsL2 tilted;
    std::vector<float> floats(2 * 2 * 4, 0.0f);
    floats[4 * 1 + 1] = floats[4 * 3 + 1] = 1.0f; // column 1 red
    ProjectCubemapFaceToSH(tilted, {2, 32, 6, reinterpret_cast<const uint8_t*>(floats.data())}, {0, 0, 1},
                           {1, 0, 0}, {0, 1, 0}, false);
    EXPECT_LT(tilted.GetCoefficient(0, 3), 0.0f);
    EXPECT_EQ(tilted.GetCoefficient(1, 0), 0.0f);

    // sRGB to linear, and formats other than 5 and 6 add nothing.
    const std::vector<uint8_t> grey = ConstantFace(1, 128, 128, 128);
    SphericalHarmonicsL2 linear;
    ProjectCubemapFaceToSH(linear, {1, 4, 5, grey.data()}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, true);
    const float c = std::pow((128.0f / 255.0f + 0.055f) / 1.055f, 2.4f);
    EXPECT_NEAR(linear.GetCoefficient(0, 0), 0.282095f * c * kPart, 1e-5f);
    SphericalHarmonicsL2 none;
    ProjectCubemapFaceToSH(none, {1, 4, 4, grey.data()}, {0, 0, 1}, {1, 0, 0}, {0, 1, 0}, false);
    EXPECT_EQ(none.GetCoefficient(0, 0), 0.0f);
}
} // namespace
