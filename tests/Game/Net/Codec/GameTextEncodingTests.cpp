// The table-driven double-byte text encoding over a small synthetic table and
// over the shipped one.
#include <gtest/gtest.h>

#include "Game/Net/Codec/ByteTextReader.h"
#include "Game/Net/Codec/GameTextEncoding.h"
#include "Game/Net/Codec/WireCodec.h"

namespace {

using game::net::GameTextDecoder;
using game::net::GameTextEncoding;

// Lead byte 0x81 with two trail bytes, one single high byte.
std::shared_ptr<const GameTextEncoding> Synthetic()
{
    return GameTextEncoding::FromPairs({{0x8140, u'\u4E00'}, {0x8141, u'\u4E01'}, {0xA1, u'\u00E9'}});
}

std::vector<uint8_t> Encode(const GameTextEncoding& enc, std::u16string_view s)
{
    std::vector<uint8_t> out;
    enc.Encode(s, out);
    EXPECT_EQ(out.size(), enc.ByteCount(s));
    return out;
}

TEST(GameTextEncodingTest, WritesCodesLeadByteFirstAndQuestionMarksForCharactersWithoutOne)
{
    auto enc = Synthetic();
    EXPECT_EQ(Encode(*enc, u"A\u4E01\u00E9"), (std::vector<uint8_t>{'A', 0x81, 0x41, 0xA1}));
    EXPECT_EQ(Encode(*enc, u"\u4E8C"), (std::vector<uint8_t>{0x3F}));
    EXPECT_EQ(Encode(*enc, std::u16string(1, u'\0')), (std::vector<uint8_t>{0x00}));

    const uint8_t bytes[] = {'A', 0x81, 0x41, 0xA1, 0x81, 0x7F, 0xA2};
    // A pair without a character and a byte without one both read as '?'.
    EXPECT_EQ(enc->Decode(bytes, sizeof(bytes)), u"A\u4E01\u00E9??");
    EXPECT_EQ(enc->CharCount(bytes, sizeof(bytes)), 5u);
    // Without a decoder a lead byte that ends the range reads as '?'.
    EXPECT_EQ(enc->Decode(bytes, 2), u"A?");
}

TEST(GameTextEncodingTest, DecoderCarriesALeadByteAcrossCalls)
{
    auto enc = Synthetic();
    GameTextDecoder decoder(*enc);
    const uint8_t first[] = {'x', 0x81};
    const uint8_t second[] = {0x40, 'y'};
    EXPECT_EQ(decoder.Decode(first, 2), u"x");
    EXPECT_TRUE(decoder.HasPendingLead());
    EXPECT_EQ(decoder.Decode(second, 2), u"\u4E00y");
    EXPECT_FALSE(decoder.HasPendingLead());
}

TEST(GameTextEncodingTest, ShippedTablesRoundTripAsciiAndTwoByteCharacters)
{
    const GameTextEncoding& enc = GameTextEncoding::Instance();
    std::u16string text = u"Hello \u4E2D\u6587 \u00B7!";
    std::vector<uint8_t> bytes = Encode(enc, text);
    EXPECT_EQ(bytes.size(), 6u + 4 + 1 + 2 + 1);
    EXPECT_EQ(bytes[6], 0xD6); // lead byte first
    EXPECT_EQ(bytes[7], 0xD0);
    EXPECT_EQ(enc.Decode(bytes.data(), bytes.size()), text);
    for (char16_t c = 1; c < 0x80; ++c)
        EXPECT_EQ(enc.CodeOf(c), c);
}

TEST(GameTextEncodingTest, ReadTextCutsAtTheFirstNulAndAdvancesByTheWholeWidth)
{
    std::vector<uint8_t> bytes = {'a', 'b', 0, 'c', 0, 0, 0xD6, 0xD0};
    int32_t position = 0;
    EXPECT_EQ(game::net::ByteTextReader::ReadText(bytes.data(), bytes.size(), 6, position), u"ab");
    EXPECT_EQ(position, 6);
    EXPECT_EQ(game::net::ByteTextReader::ReadText(bytes.data(), bytes.size(), 2, position), u"\u4E2D");
    EXPECT_EQ(position, 8);
    position = 3;
    EXPECT_EQ(game::net::ByteTextReader::ReadText(bytes.data(), bytes.size(), 0, position), u"");
    EXPECT_EQ(position, 3);
}

} // namespace
