#include <gtest/gtest.h>

#include "Game/Util/ByteReader.h"

namespace {

using game::ByteReader;
using game::EndOfDataError;

TEST(ByteReaderTest, ReadsLittleEndianValuesAndTextsInOrder)
{
    const uint8_t bytes[] = {0x34, 0x12, 0xFE, 0xFF, 0x41, 0x42, 0x00, 0x43, 0, 0, 0, 0,
                             0x00, 0x00, 0x80, 0x3F, 0xC3, 0xA9, 0xE4, 0xB8, 0xAD, 0xFF, 0x07};
    ByteReader r(bytes, sizeof(bytes));
    EXPECT_EQ(r.ReadUInt16(), 0x1234);
    EXPECT_EQ(r.ReadInt16(), -2);
    EXPECT_EQ(r.ReadText(8), u"AB");
    EXPECT_EQ(r.Position(), 12u);
    EXPECT_EQ(r.ReadText(0), u"");
    EXPECT_EQ(r.ReadSingle(), 1.0f);
    EXPECT_EQ(r.ReadChar(), u'\u00E9');
    EXPECT_EQ(r.ReadChar(), u'\u4E2D');
    EXPECT_EQ(r.ReadChar(), u'\uFFFD');
    EXPECT_EQ(r.ReadSByte(), 7);
}

TEST(ByteReaderTest, ShortClosedAndEmptyReadersFail)
{
    const uint8_t bytes[] = {1, 2, 3};
    ByteReader r(bytes, sizeof(bytes));
    EXPECT_THROW(r.ReadInt32(), EndOfDataError);
    EXPECT_EQ(r.Position(), 3u); // a short read consumes what was left
    ByteReader t(bytes, sizeof(bytes));
    EXPECT_THROW(t.ReadText(4), EndOfDataError);
    ByteReader c(bytes, sizeof(bytes));
    c.Close();
    EXPECT_THROW(c.ReadByte(), EndOfDataError);
    ByteReader none;
    EXPECT_THROW(none.ReadByte(), EndOfDataError);
    none.Close();
}

} // namespace
