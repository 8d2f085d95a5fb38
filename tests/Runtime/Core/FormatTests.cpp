#include <gtest/gtest.h>

#include "Runtime/Core/Format/Format.h"

using core::Format;
using core::FormatArg;

TEST(CompositeFormat, PlaceholdersAndBraces)
{
    EXPECT_EQ(Format("{0}.{1} {2}", "Job", "Worker", 3), "Job.Worker 3");
    EXPECT_EQ(Format("{{0}}", 1), "{0}");
    EXPECT_EQ(Format("a}b", 1), "a}b");
    EXPECT_EQ(Format("{5}", 1, 2, 3), "{5}");
    EXPECT_EQ(Format("{0", 1), "{0");
    EXPECT_EQ(Format("{who} and {0}", FormatArg("who", core::string("me")), 7), "me and me");
    EXPECT_EQ(Format("{1}", FormatArg("who", 1), 7), "7");
    EXPECT_EQ(Format("{nobody}", FormatArg("who", 1)), "{nobody}");
    core::string_ref ref("abcdef", 3);
    EXPECT_EQ(Format("[{0:ignored}]", ref), "[abc]");
}

TEST(CompositeFormat, Alignment)
{
    EXPECT_EQ(Format("{0,5}", 42), "   42");
    EXPECT_EQ(Format("{0,-5}|", 42), "42   |");
    EXPECT_EQ(Format("{0,2}", 12345), "12345");
}

TEST(CompositeFormat, IntegerFormats)
{
    struct Case
    {
        const char* pattern;
        int value;
        const char* expected;
    } cases[] = {
        { "{0:D4}", -42, "-0042" },
        { "{0:X}", -1, "FFFFFFFF" },
        { "{0:X10}", -1, "00FFFFFFFF" },
        { "{0:x6}", 255, "0000ff" },
        { "{0:x}", 10, "0a" },
        { "{0:X}", 256, "0100" },
        { "{0:X}", 0, "00" },
        { "{0:F}", 42, "42.00" },
        { "{0:F0}", 42, "42" },
        { "{0:G}", 2000000000, "2000000000" },
        { "{0:E2}", 123456, "1.23E+005" },
        { "{0:e3}", 7, "7.000e+000" },
        { "{0:G2}", 99, "99" },
        { "{0:G2}", 12345, "1.23E+04" },
        { "{0:g2}", 12345, "1.23e+04" },
        { "{0:E1}", 999, "1.0E+003" },
        { "{0:E1}", 149, "1.5E+002" },
        { "ab{0:X}", -1, "abFFFFFFFF" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(c.pattern, c.value), c.expected) << c.pattern << " " << c.value;
    EXPECT_EQ(Format("{0}", uint64_t(18446744073709551615ull)), "18446744073709551615");
    EXPECT_EQ(Format("{0:x}", uint64_t(0x1234567890ull)), "1234567890");
}

TEST(CompositeFormat, ResultLabel)
{
    EXPECT_EQ(Format("x", 1).get_memory_label(), kMemTempAlloc);
}
