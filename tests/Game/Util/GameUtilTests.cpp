#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

#include "Game/Net/Codec/ByteCodec.h"
#include "Game/Util/GameUtil.h"

namespace {

using game::GameUtil;

TEST(GameUtilTest, DatesAndDurations)
{
    std::tm t{};
    t.tm_year = 2099 - 1900; t.tm_mon = 11; t.tm_mday = 31; t.tm_hour = 23; t.tm_min = 59;
    EXPECT_EQ(GameUtil::FormatDateStampOf(t), "991231-2359");
    t.tm_year = 2024 - 1900; t.tm_mon = 0; t.tm_mday = 5; t.tm_hour = 9; t.tm_min = 7;
    EXPECT_EQ(GameUtil::FormatDateStampOf(t), "240105-0907");
    t.tm_year = 2005 - 1900;
    EXPECT_EQ(GameUtil::FormatDateStampOf(t).substr(0, 3), "501");

    EXPECT_EQ(GameUtil::FormatMinSec(59), "0:59");
    EXPECT_EQ(GameUtil::FormatMinSec(125), "2:05");
    EXPECT_EQ(GameUtil::FormatMinSec(3725), "62:05");
    EXPECT_EQ(GameUtil::FormatClock(0), "00:00:00");
    EXPECT_EQ(GameUtil::FormatClock(36000), "10:00:00");
    EXPECT_EQ(GameUtil::FormatClock(360000), "100:00:00");

    GameUtil::Texts saved = GameUtil::DisplayTexts();
    GameUtil::DisplayTexts() = {"{0}h{1}m", "{0}m", "{0}H", "%m/%d/%Y"};
    EXPECT_EQ(GameUtil::FormatHoursUp(0), "0H");
    EXPECT_EQ(GameUtil::FormatHoursUp(3600), "1H");
    EXPECT_EQ(GameUtil::FormatHoursUp(3601), "2H");
    EXPECT_EQ(GameUtil::FormatHoursMinutes(3599), "59m");
    EXPECT_EQ(GameUtil::FormatHoursMinutes(59), "0m");
    EXPECT_EQ(GameUtil::FormatHoursMinutes(7260), "2h1m");
    EXPECT_EQ(GameUtil::FormatUnixTime(86400 * 365), "01/01/1971");
    EXPECT_EQ(GameUtil::FormatUnixDateYmd(86400 * 365), "1971\xE5\xB9\xB4" "01\xE6\x9C\x88" "01\xE6\x97\xA5");
    GameUtil::DisplayTexts().dateFormat = "%Y-%m-%d";
    EXPECT_THROW(GameUtil::FormatUnixDateYmd(0), std::out_of_range);
    GameUtil::DisplayTexts() = saved;
}

TEST(GameUtilTest, SecondsLeftInDayCountsFromTheStart)
{
    // Universal time keeps the zone offsets out of the arithmetic.
    setenv("TZ", "UTC", 1);
    tzset();
    const int64_t now = 1700000000;
    EXPECT_EQ(GameUtil::SecondsLeftInDayAt(uint32_t(now - 86400), now), 86400u);
    EXPECT_EQ(GameUtil::SecondsLeftInDayAt(uint32_t(now - 1), now), 86399u);
    EXPECT_EQ(GameUtil::SecondsLeftInDayAt(uint32_t(now + 10), now), 86400u);
    EXPECT_EQ(GameUtil::SecondsLeftInDayAt(uint32_t(now), now), 86400u);
}

TEST(GameUtilTest, IdsNumbersAndPackedValues)
{
    for (uint64_t id : {0ull, 1ull, 0xFFFFFFFFull, 0x100000000ull, 0xDEADBEEF00000001ull, ~0ull}) {
        EXPECT_EQ(GameUtil::ParseId(GameUtil::FormatId(id)), id) << id;
    }
    EXPECT_EQ(GameUtil::FormatId(0), "0");
    EXPECT_EQ(GameUtil::FormatIdCopy(0x100000002ull), GameUtil::FormatId(0x100000002ull));
    EXPECT_EQ(GameUtil::FormatId(0x1200000abcull), "abc_12");
    EXPECT_EQ(GameUtil::ParseId("ABC_12"), 0x1200000abcull);
    EXPECT_EQ(GameUtil::ParseId("a_b_c"), 0u);
    EXPECT_THROW(GameUtil::ParseId("123456789"), std::invalid_argument);
    EXPECT_THROW(GameUtil::ParseId("xyz"), std::invalid_argument);

    EXPECT_EQ(GameUtil::HighByte(0x1234), 0x12u);
    EXPECT_EQ(GameUtil::LowByte(0x1234), 0x34u);
    EXPECT_EQ(GameUtil::ToBytes(0x0102030405060708).front(), 0x08);
    EXPECT_EQ(GameUtil::ColorToHex(0xFF332211), "#112233");

    int64_t packed = GameUtil::PackInt16x4(1.5f, -2.5f, 32767.0f, -90.0f);
    EXPECT_EQ(GameUtil::UnpackInt16x4(packed), (std::array<int32_t, 4>{2, -2, 32767, 270}));
    EXPECT_EQ(uint64_t(GameUtil::PackInt16x4(1, 0, 0, 0)), 1u);
    EXPECT_EQ(GameUtil::UnpackInt16x4(GameUtil::PackInt16x4(0, 0, 0, -400.0f))[3], -40); // 360 is added once
    EXPECT_THROW(GameUtil::PackInt16x4(40000.0f, 0, 0, 0), std::overflow_error);
    EXPECT_THROW(GameUtil::PackInt16x4(0, 0, 0, 33000.0f), std::overflow_error);

    EXPECT_EQ(GameUtil::SplitUIntList("1,0, 2 ,x,,+3,-0,4294967295", ','),
              (std::vector<uint32_t>{1, 2, 3, 4294967295u}));
    EXPECT_TRUE(GameUtil::SplitUIntList("", ',').empty());
}

TEST(GameUtilTest, TextsHashesAndChecks)
{
    EXPECT_EQ(GameUtil::TextHash(u""), 0);
    // h1 = (5381*33)^'a', h2 = (5381*33)^'b'; result h1 + h2 * 1566083941.
    uint32_t h1 = (5381u * 33u) ^ 'a', h2 = (5381u * 33u) ^ 'b';
    EXPECT_EQ(GameUtil::TextHash(u"ab"), int32_t(h1 + h2 * 1566083941u));
    EXPECT_EQ(GameUtil::TextHash(u"ab"), GameUtil::TextHash(std::u16string(u"ab\0zz", 5)));
    uint32_t a1 = (5381u * 33u) ^ 'a';
    EXPECT_EQ(GameUtil::TextHash(u"a"), int32_t(a1 + 5381u * 1566083941u));

    std::string text = "hello";
    EXPECT_EQ(GameUtil::SafeSubstring(&text, 2), "llo");
    EXPECT_EQ(GameUtil::SafeSubstring(&text, 5), "");
    EXPECT_EQ(GameUtil::SafeSubstring(&text, 6), std::nullopt);
    EXPECT_EQ(GameUtil::SafeSubstring(&text, -1), std::nullopt);
    EXPECT_EQ(GameUtil::SafeSubstring(nullptr, 0), std::nullopt);

    EXPECT_EQ(GameUtil::StripUtf8Bom({0xEF, 0xBB}), (std::vector<uint8_t>{0xEF, 0xBB}));
    EXPECT_TRUE(GameUtil::StripUtf8Bom({0xEF, 0xBB, 0xBF}).empty());
    EXPECT_EQ(GameUtil::DecodeUtf8({0xEF, 0xBB, 0xBF, 'o', 'k', 0xC3, 0xA9, 0xFF, 0xC0, 0x80}),
              "ok\xC3\xA9\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");

    EXPECT_EQ(GameUtil::Md5Text(""), "d41d8cd98f00b204e9800998ecf8427e");
    // No signed fields: the MD5 text of the key alone; fields go in name order.
    EXPECT_EQ(GameUtil::SignFields({}, "key"), GameUtil::Md5Text("key"));
    EXPECT_EQ(GameUtil::SignFields({{"b", "2"}, {"A", "1"}, {"c", ""}}, "k"), GameUtil::Md5Text("12k"));

    EXPECT_EQ(GameUtil::CheckCode(u"", 3, 4), 0u);
    uint32_t code = GameUtil::CheckCode(u"abc", 3, 4);
    EXPECT_LE(code, 4080u);
    EXPECT_EQ(code, GameUtil::CheckCode(u"abc", 4, 3)); // the key is the product
    EXPECT_NE(code, GameUtil::CheckCode(u"abc", 3, 5));
}

void SetZone(const char* tz)
{
    setenv("TZ", tz, 1);
    tzset();
}

TEST(GameUtilTest, TimeLeftCountsFromTheBaseDateOnTheLocalClock)
{
    GameUtil::Texts saved = GameUtil::DisplayTexts();
    GameUtil::DisplayTexts() = {"{0}h{1}m", "{0}m", "{0}H", "%m/%d/%Y", "2020-01-01 00:00:00"};
    const int64_t base = 1577836800; // 2020-01-01 00:00:00 universal time
    struct Case {
        const char* zone;
        uint32_t end;
        int64_t now;
        const char* text;
    } cases[] = {
        {"UTC", 7260, base + 60, "2h0m"},
        {"UTC", 7260, base + 7260, "0m"},
        {"UTC", 60, base + 7260, "0m"},           // passed: nothing left
        {"UTC", 120, base - 60, "3m"},            // now before the base date
        {"CST-8", 120, base - 8 * 3600, "2m"},    // the local clock reads the base date
        {"CST-8", 120, base, "0m"},
    };
    for (const Case& c : cases) {
        SetZone(c.zone);
        EXPECT_EQ(GameUtil::FormatTimeLeftAt(c.end, c.now), c.text) << c.zone << " " << c.end << " " << c.now;
    }
    for (const char* bad : {"", "2020-01-01", "2020-13-01 00:00:00", "2020-01-01 00:00:00x", "yesterday"}) {
        GameUtil::DisplayTexts().timeLeftBase = bad;
        EXPECT_THROW(GameUtil::FormatTimeLeftAt(0, base), std::invalid_argument) << bad;
    }
    GameUtil::DisplayTexts() = saved;
    SetZone("UTC");
}

TEST(GameUtilTest, LocalTimesFollowTheZone)
{
    SetZone("CST-8");
    struct Case {
        double seconds;
        int year, month, day, hour, minute, second, millisecond;
    } cases[] = {
        {0.0, 1970, 1, 1, 8, 0, 0, 0},
        {1.5, 1970, 1, 1, 8, 0, 1, 500},
        {-0.25, 1970, 1, 1, 7, 59, 59, 750},
        {0.0004, 1970, 1, 1, 8, 0, 0, 0},
        {0.0006, 1970, 1, 1, 8, 0, 0, 1},
        {1700000000.0, 2023, 11, 15, 6, 13, 20, 0},
    };
    for (const Case& c : cases) {
        GameUtil::LocalDateTime t = GameUtil::UnixToLocal(c.seconds);
        EXPECT_EQ((std::array<int, 7>{t.time.tm_year + 1900, t.time.tm_mon + 1, t.time.tm_mday, t.time.tm_hour,
                                      t.time.tm_min, t.time.tm_sec, t.millisecond}),
                  (std::array<int, 7>{c.year, c.month, c.day, c.hour, c.minute, c.second, c.millisecond}))
            << c.seconds;
    }
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity(), 1e300, -1e12})
        EXPECT_THROW(GameUtil::UnixToLocal(bad), std::out_of_range) << bad;

    EXPECT_DOUBLE_EQ(GameUtil::LocalMillisAt(1700000000123.0), 1700000000123.0 + 8 * 3600 * 1000.0);
    SetZone("UTC");
    EXPECT_DOUBLE_EQ(GameUtil::LocalMillisAt(1700000000123.0), 1700000000123.0);
    // The exact reading and the rounded one are the same clock.
    EXPECT_LE(std::fabs(GameUtil::NowUnixSecondsExact() - double(GameUtil::NowUnixSeconds())), 1.0);
}

TEST(GameUtilTest, ScriptValuesConvertToInt)
{
    using V = GameUtil::ScriptValue;
    std::pair<V, int32_t> good[] = {
        {V{}, 0}, {V{true}, 1}, {V{false}, 0}, {V{int64_t(-5)}, -5}, {V{int64_t(INT32_MIN)}, INT32_MIN},
        {V{2.5}, 2}, {V{3.5}, 4}, {V{-2.5}, -2}, {V{2147483647.4}, INT32_MAX}, {V{-2147483648.5}, INT32_MIN},
        {V{std::string(" 42 ")}, 42}, {V{std::string("-7")}, -7}, {V{std::string("+7")}, 7},
    };
    for (auto& [value, expected] : good)
        EXPECT_EQ(GameUtil::ToInt(value), expected) << value.index();
    for (const V& overflow : {V{int64_t(1) << 31}, V{2147483647.5}, V{std::nan("")}, V{std::string("2147483648")},
                              V{std::string("-99999999999999999999999")}})
        EXPECT_THROW(GameUtil::ToInt(overflow), std::overflow_error) << overflow.index();
    for (const char* bad : {"", " ", "12a", "1.5", "-", "0x10"})
        EXPECT_THROW(GameUtil::ToInt(V{std::string(bad)}), std::invalid_argument) << bad;
}

TEST(GameUtilTest, ParsedArraysColoursAndVectors)
{
    EXPECT_EQ(GameUtil::ParseUIntArray({"1", "", "x", " 7 ", "-1", "4294967296"}),
              (std::vector<uint32_t>{1, 0, 0, 7, 0, 0}));
    EXPECT_TRUE(GameUtil::ParseUIntArray({}).empty());

    using C = GameUtil::Color32;
    const C white{255, 255, 255, 255};
    std::tuple<const char*, char, C> colours[] = {
        {"1,2,3,4", ',', C{1, 2, 3, 4}}, {"1;2;3;4", ';', C{1, 2, 3, 4}}, {"1,x,300,4", ',', C{1, 0, 0, 4}},
        {",,,", ',', C{0, 0, 0, 0}},      {"1,2,3", ',', white},          {"1,2,3,4,5", ',', white},
        {"", ',', white},                 {"1;2;3;4", ',', white},
    };
    for (auto& [text, separator, expected] : colours)
        EXPECT_EQ(GameUtil::ParseColor32(text, separator), expected) << text;

    struct VectorCase {
        const char* text;
        char separator;
        float x, y, z;
    } vectors[] = {
        {"1.5,-2,3e2", ',', 1.5f, -2, 300},
        {"1,000.5|2|3", '|', 1000.5f, 2, 3},
        {"1,bad, 2 ", ',', 1, 0, 2},
        {"1,2", ',', 0, 0, 0},
        {"1,2,3,4", ',', 0, 0, 0},
    };
    for (const VectorCase& c : vectors) {
        QueltEngine::Vector3 v = GameUtil::ParseVector3(c.text, c.separator);
        EXPECT_EQ((std::array<float, 3>{v.x, v.y, v.z}), (std::array<float, 3>{c.x, c.y, c.z})) << c.text;
    }

    std::pair<const char*, float> floats[] = {
        {"", 3}, {"abc", 3}, {"inf", 3}, {"nan", 3}, {"0x10", 3}, {"1e", 3}, {",5", 3}, {".", 3}, {"1.2.3", 3},
        {" -1.25 ", -1.25f}, {".5", 0.5f}, {"5.", 5}, {"+2E-1", 0.2f}, {"12,345", 12345},
    };
    for (auto& [text, expected] : floats)
        EXPECT_EQ(game::net::ByteCodec::ParseFloat(text, 3), expected) << text;
    EXPECT_TRUE(std::isinf(game::net::ByteCodec::ParseFloat("1e40", 0)));
}

} // namespace
