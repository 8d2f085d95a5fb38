#include <gtest/gtest.h>

#include "Game/Core/GameLog.h"
#include "Game/Net/Codec/ByteCodec.h"

namespace {

using namespace game::net;

TEST(ByteCodecTest, ReadersMoveThePositionOnlyOnSuccess)
{
    const Bytes b = {0x34, 0x12, 0xFE, 0xFF, 0xFF, 0xFF, 1, 0x00, 0x00, 0x80, 0x3F, 0x41, 0x00};
    int32_t pos = 0;
    EXPECT_EQ(ByteCodec::ReadUInt16(b, pos), 0x1234);
    EXPECT_EQ(ByteCodec::ReadInt32(b, pos), -2);
    EXPECT_TRUE(ByteCodec::ReadBool(b, pos));
    EXPECT_EQ(ByteCodec::ReadFloat(b, pos), 1.0f);
    EXPECT_EQ(ByteCodec::ReadChar(b, pos), u'A');
    EXPECT_EQ(pos, 13);

    struct Case { int32_t pos; const char* kind; };
    for (Case c : {Case{11, "argument"}, Case{13, "range"}, Case{-1, "range"}}) {
        int32_t p = c.pos;
        if (std::string(c.kind) == "argument")
            EXPECT_THROW(ByteCodec::ReadInt32(b, p), std::invalid_argument);
        else
            EXPECT_THROW(ByteCodec::ReadInt32(b, p), std::out_of_range);
        EXPECT_EQ(p, c.pos);
    }
    int32_t end = 13;
    EXPECT_THROW(ByteCodec::ReadByte(b, end), ByteIndexError);
    EXPECT_EQ(end, 13);
}

TEST(ByteCodecTest, ArrayReadersCheckTheCountBeforeAllocating)
{
    const Bytes b = {1, 0, 2, 0, 3, 0, 0x41, 0, 0x42, 0};
    int32_t pos = 0;
    EXPECT_EQ(ByteCodec::ReadInt16Array(b, pos, 3), (std::vector<int16_t>{1, 2, 3}));
    EXPECT_EQ(ByteCodec::ReadBytes(b, pos, 0), Bytes{});
    EXPECT_EQ(pos, 6);
    EXPECT_EQ(ByteCodec::ReadChars(b, pos, 2), u"AB");
    EXPECT_EQ(pos, 10);
    pos = 0;
    EXPECT_THROW(ByteCodec::ReadUInt64Array(b, pos, 2), std::invalid_argument);
    EXPECT_THROW(ByteCodec::ReadInt32Array(b, pos, 0x40000000), std::invalid_argument);
    EXPECT_THROW(ByteCodec::ReadBytes(b, pos, -1), std::overflow_error);
    EXPECT_EQ(pos, 0);

    // A record list's count: accepted only when the bytes left can hold it.
    const Bytes counted = {2, 0, 0, 0, 1, 2, 3, 4, 5, 6};
    pos = 0;
    EXPECT_EQ(MessageDecoder::ReadCount(counted, pos, 3), 2);
    EXPECT_EQ(pos, 4);
    pos = 0;
    EXPECT_THROW(MessageDecoder::ReadCount(counted, pos, 4), std::invalid_argument);
    const Bytes negative = {0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_THROW(MessageDecoder::ReadCount(negative, pos, 1), std::overflow_error);
    EXPECT_EQ(pos, 0);
}

TEST(ByteCodecTest, FixedTextIsCutAtTheFirstNulAndMovesByItsWidth)
{
    Bytes field(48, 0);
    int32_t pos = 0;
    EXPECT_EQ(MessageDecoder::ReadFixedText(field, 48, pos), u"");
    EXPECT_EQ(pos, 48);
    Bytes text = {' ', 'A', 'B', 0, 'C', 'D'};
    pos = 0;
    EXPECT_EQ(MessageDecoder::ReadFixedText(text, 6, pos), u" AB");
    pos = 4;
    EXPECT_EQ(MessageDecoder::ReadFixedText(text, 2, pos), u"CD");
    pos = 4;
    EXPECT_THROW(MessageDecoder::ReadFixedText(text, 3, pos), std::out_of_range);
    EXPECT_EQ(pos, 4);
}

TEST(ByteCodecTest, ParsersFallBackToTheDefaultAndLogBadTexts)
{
    std::vector<std::string> errors;
    game::GameLog::SetSink([&](game::LogLevel level, const std::string& m) {
        if (level == game::LogLevel::Error)
            errors.push_back(m);
    });
    EXPECT_EQ(ByteCodec::ParseUShort("70000", 5), 5);
    EXPECT_EQ(ByteCodec::ParseUShort(" 12 ", 5), 12);
    EXPECT_EQ(ByteCodec::ParseUShort("", 5), 5);
    EXPECT_EQ(ByteCodec::ParseShort("-12", 0), -12);
    EXPECT_EQ(ByteCodec::ParseULong("18446744073709551615", 0), UINT64_MAX);
    EXPECT_EQ(ByteCodec::ParseUInt("-3", 7), 7u);
    EXPECT_EQ(ByteCodec::ParseLong("12x", 9), 9);
    EXPECT_EQ(ByteCodec::ParseInt(" -2147483648 ", 1), INT32_MIN);
    EXPECT_EQ(ByteCodec::ParseInt("2147483648", 1), 1);
    game::GameLog::SetSink({});
    EXPECT_EQ(errors.size(), 4u);
    EXPECT_TRUE(ByteCodec::IsNotEmpty("x"));
    EXPECT_FALSE(ByteCodec::IsNotEmpty(""));
    EXPECT_NE(errors[0].find("70000"), std::string::npos);

    EXPECT_EQ(ByteCodec::ParseText("", "d"), "d");
    EXPECT_EQ(ByteCodec::ParseText("x", "d"), "x");
    EXPECT_FALSE(ByteCodec::ParseBool(""));
    EXPECT_FALSE(ByteCodec::ParseBool("FaLsE"));
    EXPECT_TRUE(ByteCodec::ParseBool("no"));

    Bytes list = {1};
    EXPECT_EQ(&ByteCodec::AppendBytes(list, {}), &list);
    EXPECT_EQ(ByteCodec::AppendByte(ByteCodec::AppendBytes(list, {2, 3}), 4), (Bytes{1, 2, 3, 4}));
}

} // namespace
