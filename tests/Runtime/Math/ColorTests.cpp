#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <set>

#include "Runtime/Math/ColorUtility.h"
#include "Runtime/Math/Gradient.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/PerlinNoise.h"
#include "Runtime/Math/SphericalHarmonicsL2.h"

namespace
{
bool Near(const ColorRGBAf& c, float r, float g, float b, float eps = 1e-3f)
{
    return std::fabs(c.r - r) <= eps && std::fabs(c.g - g) <= eps && std::fabs(c.b - b) <= eps && c.a == 1.0f;
}

float FromBits(uint32_t bits)
{
    float f;
    std::memcpy(&f, &bits, 4);
    return f;
}
}  // namespace

TEST(ColorUtility, ActiveColorSpaceWithoutPlayerSettings)
{
    EXPECT_EQ(GetActiveColorSpaceOrNone(), -1);
    SetActiveColorSpaceGetter([]() -> int32_t { return 1; });
    EXPECT_EQ(GetActiveColorSpaceOrNone(), 1);
    SetActiveColorSpaceGetter(nullptr);
    EXPECT_EQ(GetActiveColorSpaceOrNone(), -1);
}

TEST(ColorUtility, ColorTemperature)
{
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(500), CorrelatedColorTemperatureToRGB(1000));
    EXPECT_TRUE(Near(CorrelatedColorTemperatureToRGB(6500), 1.0f, 0.943f, 0.983f));
    EXPECT_TRUE(Near(CorrelatedColorTemperatureToRGB(10000), 0.603f, 0.710f, 1.0f));
    EXPECT_EQ(CorrelatedColorTemperatureToRGB(50000), CorrelatedColorTemperatureToRGB(40000));
    ColorRGBAf cold = CorrelatedColorTemperatureToRGB(1000);
    EXPECT_GE(cold.g, 0.0f);  // negative channels clamp to 0
    EXPECT_GE(cold.b, 0.0f);
}

TEST(ColorUtility, ParseHtmlColor)
{
    struct Case { const char* text; bool ok; ColorRGBA32 color; };
    const ColorRGBA32 white(255, 255, 255, 255);
    const Case cases[] = {
        {"#FFF", true, white},
        {"#ff000080", true, {255, 0, 0, 128}},
        {"#12345", false, white},
        {"#1234", true, {0x11, 0x22, 0x33, 0x44}},
        {"#a1B2c3", true, {0xA1, 0xB2, 0xC3, 255}},
        {"#GGG", false, white},
        {"#", false, white},
        {"#123456789", false, white},
        {"Red", true, {255, 0, 0, 255}},
        {"RED", true, {255, 0, 0, 255}},
        {"transparent", true, {0, 0, 0, 0}},
        {"LightBlue", true, {173, 216, 230, 255}},
        {"redd", false, white},
        {"", false, white},
    };
    for (const Case& c : cases)
    {
        ColorRGBA32 out(1, 2, 3, 4);
        EXPECT_EQ(TryParseHtmlColor(c.text, &out), c.ok) << c.text;
        EXPECT_EQ(out, c.color) << c.text;
    }
}

TEST(Half, ConversionFollowsTheTableRounding)
{
    struct Case { float in; uint16_t out; };
    const Case cases[] = {
        {1.0f, 0x3C00},
        {-2.0f, 0xC000},
        {0.0f, 0x0000},
        {-0.0f, 0x8000},
        {65504.0f, 0x7BFF},
        {65520.0f, 0x7C00},                 // rounds up to infinity
        {std::ldexp(1.0f, -26), 0x0000},
        {std::ldexp(1.0f, -25), 0x0001},    // the tie rounds up
        {std::ldexp(1.0f, -24), 0x0001},
        {std::ldexp(1.0f, -14), 0x0400},    // smallest normal
        {std::ldexp(1.0f, -15), 0x0200},
        {1.0f + std::ldexp(1.0f, -11), 0x3C01},  // a normal tie rounds up, not to even
        {std::numeric_limits<float>::infinity(), 0x7C00},
        {1e30f, 0x7C00},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FloatToHalf(c.in), c.out) << c.in;
    uint16_t nan = FloatToHalf(std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(nan & 0x7C00, 0x7C00);
    EXPECT_NE(nan & 0x100, 0);
    // A NaN whose payload sits in the low mantissa bits still converts to a NaN.
    EXPECT_EQ(FloatToHalf(FromBits(0x7F800001u)) & 0x7FFF, 0x7D00);

    const FloatToHalfTable& t = GetFloatToHalfTable();
    EXPECT_EQ(t.entries[101], 24u << 16);
    EXPECT_EQ(t.entries[102], (23u << 16) | 1u);
    EXPECT_EQ(t.entries[127], (12u << 16) | (15u << 11));
    EXPECT_EQ(t.entries[255], (12u << 16) | 0xF800u);
}

TEST(PerlinNoise, ReferenceProperties)
{
    for (float x : {0.0f, 1.0f, 17.0f, 300.0f})
        EXPECT_EQ(PerlinNoise2D(x, 3.0f), 0.0f);
    for (float x : {0.3f, 5.7f, 123.45f})
        EXPECT_EQ(PerlinNoise2D(-x, -x * 0.5f), PerlinNoise2D(x, x * 0.5f));
    float lo = 1, hi = -1;
    for (int i = 0; i < 1000; ++i)
    {
        float v = PerlinNoise2D(i * 0.173f, i * 0.071f);
        lo = std::min(lo, v);
        hi = std::max(hi, v);
    }
    EXPECT_LT(lo, -0.2f);
    EXPECT_GT(hi, 0.2f);
    EXPECT_LE(hi, 1.0f);
    EXPECT_GE(lo, -1.0f);
    EXPECT_EQ(PerlinNoise2D(std::numeric_limits<float>::infinity(), 1.5f), 0.0f);
    EXPECT_EQ(PerlinNoise2D(0.5f, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // Continuous across cell edges.
    EXPECT_NEAR(PerlinNoise2D(2.9999f, 0.5f), PerlinNoise2D(3.0001f, 0.5f), 1e-3f);
}

TEST(SphericalHarmonics, DirectionalLightAndConstants)
{
    SphericalHarmonicsL2 sh;
    sh.AddDirectionalLight(Vector3f(0, 0, 1), ColorRGBAf(1, 1, 1, 1));
    for (int c = 0; c < 3; ++c)
        for (int i = 0; i < 9; ++i)
        {
            bool expectNonZero = i == 0 || i == 2 || i == 6;
            EXPECT_EQ(sh.GetCoefficient(c, i) != 0.0f, expectNonZero) << c << " " << i;
        }
    EXPECT_FLOAT_EQ(sh.GetCoefficient(0, 0), 2.956793f * 0.2820948f * 0.2820948f);

    SphericalHarmonicsL2 ambient;
    ambient.AddAmbient(ColorRGBAf(0.1f, 0.2f, 0.3f, 1));
    EXPECT_EQ(ambient.GetCoefficient(2, 0), 0.3f);
    SphericalHarmonicsL2 sum;
    sum.Add(ambient);
    sum.AddWeighted(ambient, 2.0f);
    EXPECT_FLOAT_EQ(sum.GetCoefficient(1, 0), 0.6f);
    sum.Clear();
    EXPECT_EQ(sum.GetCoefficient(1, 0), 0.0f);

    float v[7][4];
    for (int i = 0; i < 27; ++i)
        sh.sh[i] = float(i);
    sh.GetShaderConstants(v);
    EXPECT_EQ(v[0][0], 3.0f);   // A_r = (s3, s1, s2, s0 - s6)
    EXPECT_EQ(v[0][3], -6.0f);
    EXPECT_EQ(v[4][2], 3.0f * 15.0f);  // B_g.z = 3 * green s6
    EXPECT_EQ(v[6][1], 17.0f);  // C = (red s8, green s8, blue s8, 1)
    EXPECT_EQ(v[6][3], 1.0f);
    GetDefaultShaderSHConstants(v);
    EXPECT_EQ(v[6][3], 1.0f);
    EXPECT_EQ(v[0][3], 0.0f);
}

TEST(Gradient, KeysAreSortedAndCompleted)
{
    Gradient g;
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.Evaluate(0.5f), ColorRGBAf(1, 1, 1, 1));

    Gradient::ColorKey one[] = {{0.2f, 0.4f, 0.6f, 99.0f, 0.3f}};
    g.SetColorKeys(one, 1);
    EXPECT_EQ(g.m_NumColorKeys, 2);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    EXPECT_EQ(g.m_Keys[1].g, 0.4f);
    EXPECT_EQ(g.m_Keys[0].a, 1.0f);  // colour keys leave alpha alone

    Gradient::ColorKey nine[9];
    for (int i = 0; i < 9; ++i)
        nine[i] = {float(i), 0, 0, 0, 1.0f - i * 0.1f};
    nine[3].time = nine[2].time;  // equal times keep input order
    g.SetColorKeys(nine, 9);
    EXPECT_EQ(g.m_NumColorKeys, 8);
    for (int i = 1; i < 8; ++i)
        EXPECT_LE(g.m_ColorTimes[i - 1], g.m_ColorTimes[i]);
    EXPECT_EQ(g.m_Keys[0].r, 7.0f);
    EXPECT_EQ(g.m_Keys[4].r, 2.0f);
    EXPECT_EQ(g.m_Keys[5].r, 3.0f);
    EXPECT_EQ(g.m_ColorTimes[0], uint16_t(0.3f * 65535 + 0.5f));

    // Out-of-range and NaN times clamp (NaN counts as 0); NaN colours pack as 0.
    Gradient::ColorKey odd[] = {{std::numeric_limits<float>::quiet_NaN(), 0, 0, 0, std::numeric_limits<float>::quiet_NaN()},
                                {1, 1, 1, 0, 7.0f}};
    g.SetColorKeys(odd, 2);
    EXPECT_EQ(g.m_ColorTimes[0], 0);
    EXPECT_EQ(g.m_ColorTimes[1], 65535);
    const float t0[4] = {0, 0, 0, 0};
    uint32_t packed[4];
    GradientEvaluateBlendPacked4(g, t0, packed);
    EXPECT_EQ(packed[0] & 0xFF, 0u);

    Gradient a, b;
    EXPECT_TRUE(a == b);
    b.m_Mode = Gradient::kGradientModeFixed;
    EXPECT_FALSE(a == b);
}

TEST(Gradient, EvaluatorsBakeAndPacking)
{
    Gradient g;
    Gradient::ColorKey colors[] = {{1, 0, 0, 0, 0}, {0, 0, 1, 0, 1}};
    Gradient::AlphaKey alphas[] = {{1, 0}, {0, 0.5f}};
    g.SetColorKeys(colors, 2);
    g.SetAlphaKeys(alphas, 2);
    ColorRGBAf mid = g.EvaluateBlend(0.25f);
    EXPECT_NEAR(mid.r, 0.75f, 1e-4f);
    EXPECT_NEAR(mid.a, 0.5f, 1e-4f);
    EXPECT_EQ(g.EvaluateFixed(0.25f).b, 1.0f);
    EXPECT_EQ(g.EvaluateFixed(0.0f).r, 1.0f);

    const float times[4] = {0.0f, 0.25f, 1.0f, 2.0f};
    uint32_t packed[4];
    GradientEvaluateBlendPacked4(g, times, packed);
    EXPECT_EQ(packed[0], 0xFF0000FFu);  // r = 255 in the low byte, a = 255 in the high byte
    EXPECT_EQ(ColorRGBA32::FromUInt32(packed[1]).r, uint8_t(0.75f * 255 + 0.5f));
    EXPECT_EQ(packed[3], 0x00FF0000u);
    GradientEvaluateFixedPacked4(g, times, packed);
    EXPECT_EQ(ColorRGBA32::FromUInt32(packed[1]).b, 255);

    GradientBakedTable table;
    Gradient::Bake(g, table);
    // Times 0, 1, 0.5 -> unique {0, 1, 0.5}, sorted, 1 appended, padded to 4.
    EXPECT_EQ(table.timeCount, 4);
    EXPECT_EQ(table.reserved, 0);
    EXPECT_EQ(table.times[0], 0.0f);
    EXPECT_NEAR(table.times[1], 0.5f, 1e-4f);
    EXPECT_EQ(table.times[2], 1.0f);
    EXPECT_NEAR(table.inverseDeltas[1], 2.0f, 1e-3f);
    EXPECT_FLOAT_EQ(table.inverseDeltas[3], 1.0f / 0.000001f);
    EXPECT_NEAR(table.colors[1].a, 0.0f, 1e-4f);
}
