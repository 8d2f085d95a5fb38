#include <gtest/gtest.h>

#include "Game/Util/CsvLine.h"

namespace {

using game::CsvLine;
using Fields = std::vector<std::string>;

TEST(CsvLineTest, SplitsQuotedAndPlainFields)
{
    struct Case {
        const char* line;
        Fields fields;
    } cases[] = {
        {"", {""}},
        {"a,\"b,c\",d", {"a", "b,c", "d"}},
        {"\"x\"\"y\"", {"x\"y"}},
        {"\"\"", {"\"\""}},
        {"\",\"", {","}},
        {"a,\"b", {"a"}},                 // the open field is dropped
        {"1,,3", {"1", "", "3"}},
        {"\"a,b,c\",\"\"\"q\"\"\"", {"a,b,c", "\"q\""}},
        {"plain\"quote,x", {"plain\"quote", "x"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CsvLine::Split(c.line), c.fields) << c.line;
}

TEST(CsvLineTest, QuoteCountsAndUnquote)
{
    EXPECT_FALSE(CsvLine::StartsWithOddQuotes(""));
    EXPECT_TRUE(CsvLine::StartsWithOddQuotes("\"a"));
    EXPECT_FALSE(CsvLine::StartsWithOddQuotes("\"\"a"));
    EXPECT_TRUE(CsvLine::StartsWithOddQuotes("\"\"\""));
    EXPECT_TRUE(CsvLine::EndsWithOddQuotes("a\""));
    EXPECT_FALSE(CsvLine::EndsWithOddQuotes(""));
    EXPECT_TRUE(CsvLine::HasOddQuotes("a\"b\"c\""));
    EXPECT_EQ(CsvLine::Unquote(""), "");
    EXPECT_EQ(CsvLine::Unquote("\"abc"), "\"abc");   // odd start without an odd end
    EXPECT_EQ(CsvLine::Unquote("\"\"\"\""), "\"");   // even start, three or more chars
    EXPECT_EQ(CsvLine::Unquote("ab"), "ab");
}

} // namespace
