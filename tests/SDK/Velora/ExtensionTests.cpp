#include "VeloraTestSupport.h"

#include "SDK/Velora/UI/VLStyle.h"

#include <cstdlib>
#include <ctime>

using platform::Value;

TEST(VLExtension, TextChecksCountUtf16UnitsAndTreatOnlySpacesAndTabsAsWhitespace)
{
    struct Row {
        const char* text;
        bool empty, number, mobile, account, chinese;
    };
    const Row rows[] = {
        {"", true, false, false, false, false},
        {"  \t", true, false, false, false, false},
        {"\n", false, false, false, false, false},
        {"\u3000", true, false, false, false, false}, // ideographic space
        {"a", false, false, false, false, false},
        {"13812345678", false, true, true, false, false},
        {" 13812345678\t", false, false, true, false, false},
        {"23812345678", false, true, false, false, false},
        {"1381234567", false, true, false, false, false},
        {"1.2.3", false, true, false, false, false},
        {"-1", false, false, false, false, false},
        {"abc123", false, false, false, true, false},
        {"abc12", false, false, false, false, false},
        {"1abcdef", false, false, false, false, false},
        {"a_23456789ab", false, false, false, true, false},
        {"a_23456789abc", false, false, false, false, false},
        {"张三", false, false, false, false, true},
        {"张", false, false, false, false, false},
        {"一二三四五六七", false, false, false, false, false},
        {"ab", false, false, false, false, false},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.text);
        EXPECT_EQ(vl_isEmptyString(r.text), r.empty);
        EXPECT_EQ(vl_isNumberString(r.text), r.number);
        EXPECT_EQ(vl_isMobileLengh(r.text), r.mobile);
        EXPECT_EQ(vl_vaildUserAccountName(r.text), r.account);
        EXPECT_EQ(vl_vaildUserChineseAccountName(r.text), r.chinese);
    }
    EXPECT_EQ(vl_trimmedWhitespaceString(" \tab c\t "), "ab c");
}

TEST(VLExtension, MasksReplaceUtf16Ranges)
{
    EXPECT_EQ(vl_securityMobileString("13812345678"), "138****5678");
    EXPECT_EQ(vl_securityMobileString("1381234567"), "1381234567");
    EXPECT_EQ(vl_hidePartWithStr("13812345678", "*", 3, 4), "138****5678");
    EXPECT_EQ(vl_hidePartWithStr("138123", "*", 3, 4), "138123");
    EXPECT_EQ(vl_hidePartWithStr("", "*", 0, 0), "");
    EXPECT_EQ(vl_hidePartWithStr("ab", "*", 1, SIZE_MAX), "ab"); // no overflow in the length check
    // A character outside the basic plane is two units: the mask may cut it in half.
    EXPECT_EQ(vl_hidePartWithStr("😀abc", "#", 2, 2), "😀##c");
    EXPECT_EQ(VLUtf16Length("😀中a"), 4u);
    // Longer than 10 units with a wide character first.
    EXPECT_EQ(vl_securityMobileString("中国13812345"), "中国13812345"); // 10 units
    EXPECT_EQ(vl_securityMobileString("中国138123456"), "中国1****3456");
}

TEST(VLExtension, TextMeasurementRoundsUpAndTreatsBadInputAsZero)
{
    auto font = platform::UIFont::systemFontOfSize(10);
    EXPECT_EQ(vl_getHeightWithText("", 100, font), 0);
    EXPECT_EQ(vl_getHeightWithText("abcd", 100, font), 12);          // one line of 1.2 em
    EXPECT_EQ(vl_getHeightWithText("abcd", 10, font), 24);           // wraps after two characters
    EXPECT_EQ(vl_getHeightWithText("abcd", -5, font), 12);           // a width of 0 (or less) sets no limit
    EXPECT_EQ(vl_getWidthWithText("中文a", 20, font), 25);
}

TEST(VLExtension, RelativeDatesInLocalTime)
{
    setenv("TZ", "UTC", 1);
    tzset();
    // 2026-06-15 12:00:00 UTC
    const double now = 1781524800;
    EXPECT_EQ(vl_dateDescription(now - 59, now), "刚刚");
    EXPECT_EQ(vl_dateDescription(now - 61, now), "1 分钟前");
    EXPECT_EQ(vl_dateDescription(now - 3600, now), "1 小时前");
    EXPECT_EQ(vl_dateDescription(now + 120, now), "2 分钟前"); // later today: same distance
    double yesterday0805 = now - 12 * 3600 - (3600 * 24 - 8 * 3600 - 5 * 60);
    EXPECT_EQ(vl_dateDescription(yesterday0805, now), "昨天 08:05");
    EXPECT_EQ(vl_dateDescription(now - 3 * 86400, now), "06-12 12:00");
    EXPECT_EQ(vl_dateDescription(now - 400 * 86400, now), "2025-05-11 12:00");
    // Last calendar year but less than a whole year back: no year.
    EXPECT_EQ(vl_dateDescription(now - 200 * 86400, now), "11-27 12:00");
    EXPECT_TRUE(vl_isToday(now - 3600, now));
    EXPECT_TRUE(vl_isYesterday(yesterday0805, now));
    EXPECT_FALSE(vl_isYesterday(now - 2 * 86400, now));
    EXPECT_TRUE(vl_isThisyear(now - 100 * 86400, now));
    EXPECT_TRUE(vl_isEarlyThanDate(now + 899, now));
    EXPECT_FALSE(vl_isEarlyThanDate(now + 900, now));
    EXPECT_TRUE(vl_isEarlyThanDate(now - 5000, now));
    EXPECT_EQ(vl_timeStringWithFormatter(now, "yyyy-MM-dd HH:mm:ss 'at' a"), "2026-06-15 12:00:00 at PM");
}

TEST(VLExtension, SafeAccessTable)
{
    Value d = {{"n", 5}, {"f", 1.5}, {"s", "x"}, {"a", {1, 2}}, {"o", {{"k", 1}}}, {"z", nullptr}, {"b", true}};
    EXPECT_EQ(vl_safeStringForKey(d, "n"), "5");
    EXPECT_EQ(vl_safeStringForKey(d, "f"), "1.5");
    EXPECT_EQ(vl_safeStringForKey(d, "s"), "x");
    EXPECT_EQ(vl_safeStringForKey(d, "a"), std::nullopt);
    EXPECT_EQ(vl_safeStringForKey(d, "missing"), std::nullopt);
    EXPECT_TRUE(vl_safeArrayForKey(d, "a"));
    EXPECT_FALSE(vl_safeArrayForKey(d, "o"));
    EXPECT_TRUE(vl_safeDictionaryForKey(d, "o"));
    EXPECT_TRUE(vl_safeObjectForKey(d, "z")->is_null()); // a JSON null is returned as it is
    EXPECT_FALSE(vl_safeObjectForKey(d, std::nullopt));
    EXPECT_FALSE(vl_safeObjectForKey(Value::array(), "n"));
    Value arr = {1, 2};
    EXPECT_EQ(vl_safeObjectAtIndex(arr, 1), Value(2));
    EXPECT_FALSE(vl_safeObjectAtIndex(arr, 2));
    EXPECT_TRUE(vl_safeDictionaryWithObject(std::nullopt, "k").empty());
    EXPECT_EQ(vl_safeDictionaryWithObject(Value(1), "k"), Value({{"k", 1}}));
    EXPECT_TRUE(vl_safeArrayWithObject(std::nullopt).empty());
    EXPECT_EQ(VLIntegerValueOfText("  42abc"), 42);
    EXPECT_EQ(VLIntegerValueOfText("abc"), 0);
    EXPECT_EQ(VLIntegerValueOfText("99999999999999999999999"), LLONG_MAX);
}

TEST_F(VeloraTest, BundleResourcesAndAppInformation)
{
    EXPECT_EQ(vl_appVersion(), "2.4.1");
    EXPECT_EQ(vl_appName(), "Tavra");
    EXPECT_EQ(vl_appIconName(), "");
    EXPECT_FALSE(vl_SDKResourceBundle()); // looked up again until it exists
    auto res = home / "App.app" / "VLSDKResource.bundle" / "progress";
    std::filesystem::create_directories(res);
    // Minimal PNG headers: 4x4 pixels at @2x, 6x6 at @3x.
    auto png = [](const std::filesystem::path& p, unsigned char side) {
        const unsigned char bytes[24] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                                         0,    0,   0,   side, 0, 0, 0, side};
        platform::WriteFileAtomically(p.string(), std::string(reinterpret_cast<const char*>(bytes), 24));
    };
    png(res / "vl_hud_info@2x.png", 4);
    png(res / "vl_hud_info@3x.png", 6);
    ASSERT_TRUE(vl_SDKResourceBundle());
    auto img2 = vl_imagePathForResource("progress/vl_hud_info");
    ASSERT_TRUE(img2);
    EXPECT_EQ(img2->size().width, 2);
    platform::UIScreen::mainScreen().configure({414, 896}, 3);
    auto img3 = vl_imagePathForResource("progress/vl_hud_info");
    ASSERT_TRUE(img3);
    EXPECT_EQ(img3->scale(), 3);
    std::filesystem::remove(res / "vl_hud_info@3x.png");
    EXPECT_FALSE(vl_imagePathForResource("progress/vl_hud_info")); // no fallback to the other scale
    EXPECT_FALSE(vl_imagePathForCommonResource("../../Info", "plist"));
}

TEST_F(VeloraTest, ColoursAndScaledFonts)
{
    for (const char* text : {"#FAAF3B", "faaf3b", " 0xfaaf3b\n", "0X#FAAF3B"}) {
        SCOPED_TRACE(text);
        auto c = vl_colorWithHexString(text);
        EXPECT_FLOAT_EQ(c.red(), 250.0f / 255.0f);
        EXPECT_FLOAT_EQ(c.green(), 175.0f / 255.0f);
        EXPECT_FLOAT_EQ(c.blue(), 59.0f / 255.0f);
        EXPECT_EQ(c.alpha(), 1.0);
    }
    for (const char* text : {"#FFF", "FAAF3B80", "#12345", ""})
        EXPECT_EQ(vl_colorWithHexString(text), platform::UIColor::clearColor()) << text;
    auto bg = vl_themeBgColor();
    EXPECT_FLOAT_EQ(bg.red(), 42.0f / 255.0f);
    EXPECT_EQ(bg.alpha(), 0.9);
    auto half = vl_colorWithColor(platform::UIColor::whiteColor(), 0.5);
    EXPECT_EQ(half.red(), 1.0);
    EXPECT_EQ(half.alpha(), 0.5);
    auto pattern = platform::UIColor::patternColor();
    EXPECT_EQ(vl_colorWithColor(pattern, 0.5), pattern);

    EXPECT_EQ(vl_regularFontOfSize(14).pointSize(), 14);
    platform::UIScreen::mainScreen().configure({667, 375}, 2);
    EXPECT_EQ(vl_regularFontOfSize(14).pointSize(), 14);
    platform::UIScreen::mainScreen().configure({414, 896}, 3);
    EXPECT_EQ(vl_regularFontOfSize(12).pointSize(), 14);
    EXPECT_EQ(vl_boldFontOfSize(15).pointSize(), 17);
    platform::UIScreen::mainScreen().configure({320, 568}, 2);
    EXPECT_EQ(vl_regularFontOfSize(14).pointSize(), 12);

    EXPECT_EQ(vl_imageWithColor(vl_themeColor())->size(), (platform::CGSize{1, 1}));
    EXPECT_EQ(vl_imageWithColor(vl_themeColor())->scale(), 1);
    auto img = std::make_shared<platform::UIImage>(platform::CGSize{10, 20}, 2);
    EXPECT_EQ(vl_imageRotation(img, 0)->size(), (platform::CGSize{10, 20}));
    EXPECT_EQ(vl_imageRotation(img, 2)->size(), (platform::CGSize{20, 10}));
    EXPECT_EQ(vl_imageResizeTo(img, {3, 4})->size(), (platform::CGSize{3, 4}));
}
