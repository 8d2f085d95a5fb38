// Time, random draws, colour parsing and the Mathf natives through the script
// side, as game code calls them.
#include "NumericsFixture.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <thread>

#include "Runtime/Input/TimeManager.h"
#include "Runtime/Math/Half.h"
#include "Runtime/Math/Random/Random.h"
#include "ScriptAPI/Core/QueltEngineMath.h"

namespace QE = QueltEngine;
namespace sr = scriptruntime;

namespace
{
uint32_t Bits(float f)
{
    uint32_t b;
    std::memcpy(&b, &f, sizeof b);
    return b;
}

void SetState(uint32_t x, uint32_t y, uint32_t z, uint32_t w)
{
    Rand& r = GetGlobalRandom();
    r.x = x;
    r.y = y;
    r.z = z;
    r.w = w;
}

template<class F>
F Time(const char* name)
{
    return reinterpret_cast<F>(const_cast<void*>(sr::ResolveInternalCall(name)));
}
} // namespace

TEST_F(NumericsTest, TimeSettersClampAsTheScriptContractSays)
{
    auto setFixed = Time<void (*)(float)>("QueltEngine.Time::set_fixedDeltaTime");
    auto getFixed = Time<float (*)()>("QueltEngine.Time::get_fixedDeltaTime");
    auto setMax = Time<void (*)(float)>("QueltEngine.Time::set_maximumDeltaTime");
    auto getMax = Time<float (*)()>("QueltEngine.Time::get_maximumDeltaTime");
    auto setScale = Time<void (*)(float)>("QueltEngine.Time::set_timeScale");
    auto getScale = Time<float (*)()>("QueltEngine.Time::get_timeScale");

    const struct { float in, stored; } fixedCases[] = {{0.0f, 0.0001f}, {-3.0f, 0.0001f}, {20.0f, 10.0f}, {0.02f, 0.02f}};
    for (const auto& c : fixedCases)
    {
        setFixed(c.in);
        EXPECT_EQ(getFixed(), c.stored) << c.in;
    }
    // The maximum step never drops below the fixed step, and rises with it.
    setFixed(0.02f);
    setMax(0.001f);
    EXPECT_EQ(getMax(), 0.02f);
    setMax(0.1f);
    setFixed(0.5f);
    EXPECT_EQ(getMax(), 0.5f);

    setScale(2.0f);
    setScale(-1.0f);
    EXPECT_EQ(getScale(), 2.0f);
    ASSERT_FALSE(Messages().empty());
    EXPECT_EQ(Messages().back(), "Time.timeScale is out of range. The value cannot be less than 0.0");
    setScale(0.0f);
    EXPECT_EQ(getScale(), 0.0f);
}

TEST_F(NumericsTest, RandomDrawsFollowTheSharedXorshiftSequence)
{
    GetGlobalRandom().SetSeed(1234);
    Rand reference(1234);
    for (int i = 0; i < 50; ++i)
    {
        const float t = Rand::GetFloatFromInt(reference.Get());
        EXPECT_EQ(Bits(QE::Random::Range(-3.0f, 7.0f)), Bits(t * -3.0f + (1.0f - t) * 7.0f)) << i;
    }
    for (int i = 0; i < 50; ++i)
    {
        const uint32_t d = reference.Get();
        EXPECT_EQ(QE::Random::RandomRangeInt(-5, 9), int32_t(uint32_t(-5) + d % 14u)) << i;
    }

    // Low 23 bits all clear give max, all set give min (x = 0 makes the draw w ^ (w >> 19)).
    SetState(0, 0, 0, 0);
    EXPECT_EQ(QE::Random::Range(2.0f, 5.0f), 5.0f);
    SetState(0, 0, 0, 0x007FFFF0u);
    EXPECT_EQ(QE::Random::Range(2.0f, 5.0f), 2.0f);

    // An empty integer range returns min and leaves the generator untouched.
    GetGlobalRandom().SetSeed(99);
    const Rand before = GetGlobalRandom();
    EXPECT_EQ(QE::Random::RandomRangeInt(5, 5), 5);
    const Rand after = GetGlobalRandom();
    EXPECT_EQ(std::memcmp(&before, &after, sizeof before), 0);

    // A reversed range counts down from min, never reaching max.
    for (int i = 0; i < 500; ++i)
    {
        const int32_t v = QE::Random::RandomRangeInt(10, 0);
        ASSERT_GE(v, 1);
        ASSERT_LE(v, 10);
        const float f = QE::Random::Range(0.0f, 1.0f);
        ASSERT_GE(f, 0.0f);
        ASSERT_LE(f, 1.0f);
    }
}

TEST_F(NumericsTest, DrawsFromSeveralThreadsEachTakeOneWholeStepOfTheSequence)
{
    constexpr int kThreads = 4, kDraws = 20000;
    GetGlobalRandom().SetSeed(777);
    Rand reference(777);
    std::vector<uint32_t> expected(kThreads * kDraws);
    for (uint32_t& v : expected)
        v = reference.Get();

    // Through the script call, with min 0 and max INT_MIN the result is the draw
    // itself reduced mod 2^31; compare reduced values.
    std::vector<std::vector<int32_t>> got(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            got[t].reserve(kDraws);
            for (int i = 0; i < kDraws; ++i)
                got[t].push_back(QE::Random::RandomRangeInt(0, INT32_MIN));
        });
    for (std::thread& t : threads)
        t.join();

    std::vector<uint32_t> drawn;
    for (const auto& list : got)
        for (int32_t v : list)
            drawn.push_back(uint32_t(v));
    for (uint32_t& v : expected)
        v = uint32_t(0u - v % 0x80000000u); // min - (draw mod (min - max)), unsigned
    std::sort(drawn.begin(), drawn.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(drawn, expected);
}

TEST_F(NumericsTest, HtmlColoursParseTheNamesAndHashFormsOnly)
{
    const struct { const char* text; bool ok; uint8_t r, g, b, a; } cases[] = {
        {"#f0a", true, 0xFF, 0x00, 0xAA, 0xFF},
        {"#F0A8", true, 0xFF, 0x00, 0xAA, 0x88},
        {"#12AbEf", true, 0x12, 0xAB, 0xEF, 0xFF},
        {"#12abef80", true, 0x12, 0xAB, 0xEF, 0x80},
        {"Red", true, 0xFF, 0x00, 0x00, 0xFF},
        {"rEd", true, 0xFF, 0x00, 0x00, 0xFF},
        {"darkblue", true, 0x00, 0x00, 0xA0, 0xFF},
        {"lightblue", true, 0xAD, 0xD8, 0xE6, 0xFF},
        {"orange", true, 0xFF, 0xA5, 0x00, 0xFF},
        {"grey", true, 0x80, 0x80, 0x80, 0xFF},
        {"transparent", true, 0x00, 0x00, 0x00, 0x00},
        {"#12345", false, 0xFF, 0xFF, 0xFF, 0xFF},
        {"#GG0000", false, 0xFF, 0xFF, 0xFF, 0xFF},
        {"#1234567890", false, 0xFF, 0xFF, 0xFF, 0xFF},
        {"#", false, 0xFF, 0xFF, 0xFF, 0xFF},
        {"gray", false, 0xFF, 0xFF, 0xFF, 0xFF},
        {"f0a", false, 0xFF, 0xFF, 0xFF, 0xFF},
        {"", false, 0xFF, 0xFF, 0xFF, 0xFF},
    };
    for (const auto& c : cases)
    {
        QE::Color out{0, 0, 0, 0};
        EXPECT_EQ(QE::ColorUtility::TryParseHtmlString(S(c.text), &out), c.ok) << c.text;
        const QE::Color32 bytes = QE::Color32::op_Implicit_FromColor(out);
        EXPECT_EQ((std::array<int, 4>{bytes.r, bytes.g, bytes.b, bytes.a}), (std::array<int, 4>{c.r, c.g, c.b, c.a})) << c.text;
    }
    QE::Color out{0, 0, 0, 0};
    EXPECT_FALSE(QE::ColorUtility::TryParseHtmlString(nullptr, &out));
    EXPECT_EQ(out.r, 1.0f);
}

TEST_F(NumericsTest, PowersOfTwoAndColourSpacesBitForBit)
{
    const struct { int32_t value, next, closest; bool power; } cases[] = {
        {0, 0, 0, true},          {1, 1, 1, true},         {5, 8, 4, false},
        {6, 8, 8, false},         {8, 8, 8, true},         {-5, 0, 0, false},
        {INT32_MIN, INT32_MIN, INT32_MIN, true},
        {(1 << 30) + 1, INT32_MIN, 1 << 30, false},
        {1 << 30, 1 << 30, 1 << 30, true},
    };
    for (const auto& c : cases)
    {
        EXPECT_EQ(QE::Mathf::NextPowerOfTwo(c.value), c.next) << c.value;
        EXPECT_EQ(QE::Mathf::ClosestPowerOfTwo(c.value), c.closest) << c.value;
        EXPECT_EQ(QE::Mathf::IsPowerOfTwo(c.value), c.power) << c.value;
    }

    EXPECT_EQ(QE::Mathf::GammaToLinearSpace(1.0f), 1.0f);
    EXPECT_EQ(QE::Mathf::GammaToLinearSpace(0.04045f), 0.04045f / 12.92f);
    EXPECT_EQ(QE::Mathf::GammaToLinearSpace(0.5f), std::pow((0.5f + 0.055f) / 1.055f, 2.4f));
    EXPECT_EQ(QE::Mathf::GammaToLinearSpace(2.0f), std::pow(2.0f, 2.2f));
    EXPECT_EQ(QE::Mathf::LinearToGammaSpace(-0.5f), 0.0f);
    EXPECT_EQ(QE::Mathf::LinearToGammaSpace(1.0f), 1.0f);
    EXPECT_EQ(QE::Mathf::LinearToGammaSpace(0.003f), 0.003f * 12.92f);
    EXPECT_EQ(QE::Mathf::LinearToGammaSpace(0.5f), 1.055f * std::pow(0.5f, 0.41666669f) - 0.055f);
    EXPECT_EQ(QE::Mathf::LinearToGammaSpace(4.0f), std::pow(4.0f, 0.45454547f));

    const QE::Color linear = QE::Color{0.5f, 1.0f, 0.0f, 0.25f}.get_linearSpace();
    EXPECT_EQ(linear.r, QE::Mathf::GammaToLinearSpace(0.5f));
    EXPECT_EQ(linear.a, 0.25f);
    const QE::Color daylight = QE::Mathf::CorrelatedColorTemperatureToRGB(6570.0f);
    EXPECT_EQ(daylight.a, 1.0f);
    EXPECT_GT(daylight.r, 0.9f);
}

TEST_F(NumericsTest, HalfFloatsConvertExactly)
{
    const struct { uint16_t half; uint32_t floatBits; } cases[] = {
        {0x0000, 0x00000000}, {0x8000, 0x80000000}, {0x0001, 0x33800000}, {0x03FF, 0x387FC000},
        {0x0400, 0x38800000}, {0x3C00, 0x3F800000}, {0xC000, 0xC0000000}, {0x7BFF, 0x477FE000},
        {0x7C00, 0x7F800000}, {0xFC00, 0xFF800000}, {0x7E00, 0x7FC00000},
    };
    for (const auto& c : cases)
        EXPECT_EQ(Bits(QE::Mathf::HalfToFloat(c.half)), c.floatBits) << std::hex << c.half;

    // Every half that is not NaN comes back from its float unchanged.
    for (uint32_t h = 0; h <= 0xFFFF; ++h)
    {
        if ((h & 0x7C00) == 0x7C00 && (h & 0x3FF) != 0)
            continue;
        ASSERT_EQ(QE::Mathf::FloatToHalf(QE::Mathf::HalfToFloat(uint16_t(h))), h) << std::hex << h;
    }
    // NaN stays NaN with the payload bit set; the kept mantissa rounds half up.
    EXPECT_EQ(QE::Mathf::FloatToHalf(std::nanf("")) & 0x7D00, 0x7D00);
    EXPECT_EQ(QE::Mathf::FloatToHalf(1.0f + 1.0f / 2048.0f), 0x3C01); // a tie rounds up
    EXPECT_EQ(QE::Mathf::FloatToHalf(-2.0f), 0xC000);
}

TEST_F(NumericsTest, IntegerRangeFormsDrawFromTheSameSequenceAndRangeAttributeKeepsItsBounds)
{
    GetGlobalRandom().SetSeed(77);
    Rand reference(77);
    for (auto draw : {&QE::Random::IntegerRange, static_cast<int32_t (*)(int32_t, int32_t)>(&QE::Random::Range), &QE::Random::RandomRangeInt})
        EXPECT_EQ(draw(0, 1000), int32_t(reference.Get() % 1000u));
    EXPECT_EQ(QE::Random::IntegerRange(0, 1), 0);
    const QE::RangeAttribute* range = QE::RangeAttribute::New(-1.5f, 4.0f);
    EXPECT_EQ(range->min, -1.5f);
    EXPECT_EQ(range->max, 4.0f);
    EXPECT_TRUE(sr::ClassIsSubclassOf(range->klass, sr::FindClassAnywhere("QueltEngine", "PropertyAttribute"), false));
}
