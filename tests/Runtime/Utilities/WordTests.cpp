#include <gtest/gtest.h>

#include <string>

#include "Runtime/Utilities/Word.h"

TEST(Word, IntegerParsing)
{
    EXPECT_EQ(StringToInt("  -42abc"), -42);
    EXPECT_EQ(StringToInt(""), 0);
    EXPECT_EQ(StringToInt(" \t\r\n"), 0);
    EXPECT_EQ(StringToInt("+17"), 17);
    EXPECT_EQ(StringToUInt32("-5"), 0u);
    EXPECT_EQ(StringToInt64("-9000000000"), -9000000000ll);
    EXPECT_EQ(StringToUInt64("18446744073709551615"), 18446744073709551615ull);
    // The view's length bounds the parse.
    EXPECT_EQ(StringToInt(core::string_ref("12345", 2)), 12);
}

TEST(Word, FloatParsing)
{
    size_t consumed = 0;
    EXPECT_FLOAT_EQ(StringToFloat("-3.25x", &consumed), -3.25f);
    EXPECT_EQ(consumed, 5u);
    EXPECT_FLOAT_EQ(StringToFloat("1e5", &consumed), 1.0f);
    EXPECT_EQ(consumed, 1u);
    EXPECT_FLOAT_EQ(StringToFloat(" 2", &consumed), 0.0f);
    EXPECT_EQ(consumed, 0u);
}

TEST(Word, ComparisonsAndAffixes)
{
    EXPECT_TRUE(EndsWith("abc", 3, "bc", 2));
    EXPECT_FALSE(EndsWith("abc", 3, "bc", 4));
    EXPECT_TRUE(EndsWithCaseInsensitive("file.PNG", 8, ".png", 4));
    EXPECT_LT(StrICmp("ABC", "abd"), 0);
    EXPECT_EQ(StrICmp("MiXeD", "mixed"), 0);
    EXPECT_GT(StrCmp("\x90", "a"), 0);
    EXPECT_EQ(StrNICmp("abcX", "ABCy", 3), 0);
    EXPECT_TRUE(BeginsWith("prefix.rest", ""));
    EXPECT_TRUE(BeginsWithCaseInsensitive("Assets/x", "assets/"));
    EXPECT_FALSE(BeginsWith("ab", "abc"));
    const char* text = "abcabc";
    EXPECT_EQ(StrStrBounded(text, "ca", 4), text + 2);
    EXPECT_EQ(StrStrBounded(text, "bc", 2), nullptr);
    EXPECT_EQ(StrStrBounded(text, "", 0), text);
    EXPECT_EQ(StrStrBounded(text, "abca", 3), nullptr);
}

TEST(Word, ConcatWithSeparator)
{
    EXPECT_EQ(ConcatWithSeparator("", '/', "b"), "b");
    EXPECT_EQ(ConcatWithSeparator("a", '/', ""), "a");
    EXPECT_EQ(ConcatWithSeparator("a", '/', "b"), "a/b");
}

TEST(Word, NumberToText)
{
    EXPECT_EQ(IntToString(-7), "-7");
    EXPECT_EQ(UnsignedIntToString(4000000000u), "4000000000");
    EXPECT_EQ(Int64ToString(-9000000000ll), "-9000000000");
    EXPECT_EQ(UnsignedInt64ToString(18446744073709551615ull), "18446744073709551615");
    EXPECT_EQ(FloatToString(1.5f), "1.500000");
}

TEST(Word, FormatBoundedAndVFormat)
{
    char buffer[8];
    EXPECT_EQ(FormatBounded(buffer, sizeof(buffer), "%s", "abc"), 3u);
    EXPECT_STREQ(buffer, "abc");
    EXPECT_EQ(FormatBounded(buffer, sizeof(buffer), "%s", "0123456789"), 8u);
    EXPECT_STREQ(buffer, "0123456");

    std::string big(20000, 'q');
    core::string formatted = Format("%s", big.c_str());
    EXPECT_EQ(formatted.size(), 10239u);
    EXPECT_EQ(Format("%d-%s", 4, "x"), "4-x");
}

TEST(Word, FormatPositional)
{
    EXPECT_EQ(FormatPositional("{0}.{1} {2}", "Job", "Worker", "3"), "Job.Worker 3");
    EXPECT_EQ(FormatPositional("{5}", "only"), "{5}");
    EXPECT_EQ(FormatPositional("{{0}}", "x"), "{0}");
    EXPECT_EQ(FormatPositional("{0abc}!", "x"), "x!");
    EXPECT_EQ(FormatPositional("a{x}b", "x"), "ab");
    EXPECT_EQ(FormatPositional("keep {0} as is"), "keep {0} as is");
}

TEST(Word, FormatBytes)
{
    EXPECT_EQ(FormatBytes(-1), "Unknown");
    EXPECT_EQ(FormatBytes(511), "511 B");
    EXPECT_EQ(FormatBytes(512), "0.5 KB");
    EXPECT_EQ(FormatBytes(1048576), "1.0 MB");
    EXPECT_EQ(FormatBytes(536870912), "0.50 GB");
}

TEST(Word, HexRoundTrip)
{
    const unsigned char bytes[] = { 0x00, 0xAB, 0x7f };
    EXPECT_EQ(BytesToHexString(bytes, 3), "00ab7f");
    unsigned char out[3];
    HexStringToBytes("00AB7f", 3, out);
    EXPECT_EQ(0, memcmp(out, bytes, 3));
}

TEST(Word, SplitTrimJoinReplace)
{
    dynamic_array<core::string> parts = Split("a,,b,c", ',');
    ASSERT_EQ(parts.size(), 3u);
    EXPECT_EQ(parts[2], "c");
    parts = Split("a,,b,c", ',', 2);
    ASSERT_EQ(parts.size(), 2u);
    EXPECT_EQ(parts[1], "b,c");
    parts = Split(",a,b", ',', 1);
    ASSERT_EQ(parts.size(), 1u);
    EXPECT_EQ(parts[0], ",a,b");
    EXPECT_EQ(SplitRefs("x y", ' ').size(), 2u);

    EXPECT_EQ(Trim(core::string("  x y \n")), "x y");
    EXPECT_EQ(Trim(core::string("xxx"), "x"), "");
    EXPECT_EQ(Join(Split("a b c", ' '), ", "), "a, b, c");
    EXPECT_EQ(Join(dynamic_array<core::string>(), ","), "");

    core::string s("one two one");
    Replace(s, "one", "111");
    EXPECT_EQ(s, "111 two 111");
    Replace(s, "111", "1", 1);
    EXPECT_EQ(s, "111 two 1");

    EXPECT_TRUE(IsURLScheme("http://x"));
    EXPECT_FALSE(IsURLScheme("://x"));
    EXPECT_FALSE(IsURLScheme("c:/x"));

    char buffer[4];
    StringCopyTruncate(buffer, "abcdef", sizeof(buffer));
    EXPECT_STREQ(buffer, "abc");
}
