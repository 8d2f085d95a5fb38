#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/Base64.h"
#include "Runtime/Utilities/QueltVersion.h"
#include "Runtime/Utilities/SystemTime.h"
#include "Runtime/Utilities/TextUtil.h"

namespace
{
std::vector<std::string> g_Errors;
void Collect(const LogEntry& e, LogType, bool) { g_Errors.push_back(e.message); }
bool Silence(int, const char*, va_list) { return false; }
} // namespace

TEST(QueltVersion, Parse)
{
    QueltVersion v;
    ASSERT_NE(v.Parse("7"), nullptr);
    EXPECT_EQ(v.major, 7);
    EXPECT_EQ(v.minor, 0);
    EXPECT_EQ(v.releaseType, 2);
    QueltVersion b4, f1, x;
    ASSERT_NE(b4.Parse("1.2.3b4"), nullptr);
    EXPECT_EQ(b4.releaseType, 1);
    EXPECT_EQ(b4.releaseNumber, 4);
    f1.Parse("1.2.3f1");
    EXPECT_TRUE(b4 < f1);
    EXPECT_FALSE(f1 < b4);
    const char* text = "1.2.3x9";
    EXPECT_EQ(x.Parse(text), text + 6);
    EXPECT_EQ(x.releaseType, 4);
    EXPECT_EQ(x.releaseNumber, 0);
    EXPECT_EQ(GetQueltVersion().major, 4027);
    EXPECT_EQ(GetQueltVersion().releaseNumber, 2);
}

TEST(QueltVersion, ErrorsAreLogged)
{
    SetConsoleHook(Silence);
    RegisterLogCallback(Collect);
    g_Errors.clear();
    QueltVersion v;
    EXPECT_EQ(v.Parse("1-2"), nullptr);
    EXPECT_EQ(v.Parse("1.2.3q1"), nullptr);
    EXPECT_EQ(v.Parse("1.x"), nullptr);
    UnregisterLogCallback(Collect);
    SetConsoleHook(nullptr);
    ASSERT_EQ(g_Errors.size(), 3u);
    EXPECT_EQ(g_Errors[0], "Invalid version provided - separator (.) or end of string expected, got -");
    EXPECT_EQ(g_Errors[1], "Invalid version provided - release type(a|b|f|p|x) or end of string expected, got q");
    EXPECT_EQ(g_Errors[2], "Invalid version provided - number digit(0 - 9) or end of string expected, got x");
}

TEST(Base64, Decode)
{
    unsigned char out[16] = {};
    EXPECT_EQ(Base64Decode("TWFu", 4, out, sizeof(out)), 3u);
    EXPECT_EQ(std::string((char*)out, 3), "Man");
    EXPECT_EQ(Base64Decode("TW\nFu", 5, out, sizeof(out)), 3u);
    EXPECT_EQ(Base64Decode("TW=", 3, out, sizeof(out)), 1u);
    EXPECT_EQ(out[0], 'M');
    EXPECT_EQ(Base64Decode("TW*u", 4, out, sizeof(out)), 0u);
    EXPECT_EQ(Base64Decode(nullptr, 8, nullptr, 0), 9u);
    EXPECT_EQ(Base64Decode("TWFuTWE", 7, nullptr, 0), 5u);
    EXPECT_EQ(Base64DecodedSize("TWFuTWE", 7), 5u);
    // An output below both the estimate and the exact size is refused.
    EXPECT_EQ(Base64Decode("TWFuTWFu", 8, out, 2), 0u);
    EXPECT_EQ(Base64Decode("TWFuTWFu", 8, out, 6), 6u);
}

TEST(SystemTime, TicksAndRandomBytes)
{
    EXPECT_EQ(SecondsToTicks(0), 621355968000000000ull);
    EXPECT_EQ(TicksToSeconds(SecondsToTicks(1700000000)), 1700000000);
    EXPECT_GT(GetCurrentTimeTicks(), SecondsToTicks(1600000000));
    unsigned char a[32] = {}, b[32] = {};
    EXPECT_TRUE(GetRandomBytes(a, sizeof(a)));
    EXPECT_TRUE(GetRandomBytes(b, sizeof(b)));
    EXPECT_NE(0, memcmp(a, b, sizeof(a)));
}

TEST(UTF16String, ConversionAndOwnership)
{
    UTF16String s("a\xF0\x9F\x98\x80"); // 'a' and U+1F600
    EXPECT_EQ(s.length(), 3);
    EXPECT_EQ(s.text()[1], 0xD83D);
    EXPECT_EQ(s.text()[2], 0xDE00);
    EXPECT_TRUE(s.owns());
    UTF16String copy(s, kMemString);
    EXPECT_EQ(copy.length(), 3);
    EXPECT_NE(copy.text(), s.text());
    UTF16String empty("");
    EXPECT_EQ(empty.text(), nullptr);
    uint16_t script[2] = { 'h', 'i' };
    copy.Borrow(script, 2);
    EXPECT_FALSE(copy.owns());
    EXPECT_EQ(copy.text(), script);
    UTF16String bad("\xFF\xC3");
    EXPECT_EQ(bad.length(), 2);
    EXPECT_EQ(bad.text()[0], 0xFFFD);
}
