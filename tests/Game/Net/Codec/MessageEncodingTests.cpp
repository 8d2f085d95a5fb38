// Wire forms of particular messages and records, and how bad data is refused.
#include <set>

#include "CodecTestSupport.h"
#include "Game/Net/Codec/GameTextEncoding.h"

namespace codectest {
namespace {

using namespace game::net;

std::vector<uint8_t> Hex(std::initializer_list<int> b) { return std::vector<uint8_t>(b.begin(), b.end()); }

TEST_F(CodecTest, IdGoesLowByteFirstAndFieldsFollowLittleEndian)
{
    EXPECT_EQ(Bytes(New<TeamMsg_01>()), Hex({0x28, 0x01}));
    EXPECT_EQ(Bytes(New<AuctionCenterMsg_08>()), Hex({0x0C, 0x08}));
    auto* signal = New<SignalMsg_FE>();
    signal->field1 = 5;
    signal->field2 = 6;
    EXPECT_EQ(Bytes(signal), Hex({0xFF, 0xFE, 0x05, 0x06}));
    auto* three = New<AuctionCenterMsg_03>();
    three->field1 = 1;
    EXPECT_EQ(Bytes(three), Hex({0x0C, 0x03, 0x01, 0x00, 0x00, 0x00}));
    // Two classes of one id write different layouts; the class picks the form.
    EXPECT_EQ(Bytes(New<GameMsg_0B>()).size(), 2u);
    EXPECT_EQ(Bytes(New<GameMsg_0B_2>()).size(), 58u);
}

TEST_F(CodecTest, MissingListsArraysAndRecordsAreWrittenEmptyAndKept)
{
    auto* trade = New<TradeMsg_07>();
    trade->field1 = 0x01020304;
    EXPECT_EQ(Bytes(trade), Hex({0x04, 0x07, 0x04, 0x03, 0x02, 0x01, 0, 0, 0, 0}));
    ASSERT_NE(trade->field2, nullptr);
    EXPECT_EQ(ArrayLength(trade->field2), 0);

    auto* list = New<AuctionCenterMsg_02>();
    EXPECT_EQ(Bytes(list).size(), 15u);

    auto* tail = New<AuctionCenterMsg_01>();
    std::vector<uint8_t> b = Bytes(tail);
    ASSERT_EQ(b.size(), 74u);
    ASSERT_NE(tail->field11, nullptr);
    EXPECT_EQ(ArrayLength(tail->field11), 3);
    EXPECT_NE(tail->field1, nullptr);

    auto* twice = New<GameMsg_3B>();
    EXPECT_EQ(Bytes(twice).size(), 502u);
    EXPECT_NE(twice->field2, nullptr);
    EXPECT_NE(twice->field2, twice->field3);

    // The item record: 40 new inner records, 240 zero bytes at its end.
    auto* item = New<WireRecordC>();
    b = Bytes(item);
    ASSERT_EQ(b.size(), 735u);
    ASSERT_EQ(ArrayLength(item->field28), 40);
    EXPECT_EQ(std::vector<uint8_t>(b.end() - 240, b.end()), std::vector<uint8_t>(240, 0));

    // The mail record's fixed fields add up to 707 bytes; with the count 0 it is 711.
    EXPECT_EQ(Bytes(New<EmailRecordB>()).size(), 711u);
    EXPECT_EQ(Bytes(New<WireRecordI>()).size(), 32768u);

    auto* items = New<ItemMsg_03>();
    items->field5 = NewRecordArray<WireRecordC>(3);
    EXPECT_EQ(Bytes(items).size(), 2u + 3 + 4 + 4 + 3 * 735);
}

TEST_F(CodecTest, PresentFixedArraysAreWrittenWholeAndMissingListElementsFail)
{
    auto* rec = New<WireRecordN>();
    rec->field5 = sr::NewArray(PrimitiveClassOf<uint32_t>(), 2);
    EXPECT_EQ(Bytes(rec).size(), 25u + 4);

    auto* items = New<ItemMsg_03>();
    items->field5 = sr::NewArray(sr::ClassOf<WireRecordC>::Get(), 1);
    EXPECT_EQ(RaisedBy([&] { Bytes(items); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([&] { MessageFactory::SerializeBytes(nullptr); }), "NullReferenceException");
}

TEST_F(CodecTest, TextFieldsAreZeroFilledAndAnOverlongTextIsRefused)
{
    auto* msg = New<GuildMsg_19>(); // text[48]
    std::vector<uint8_t> b = Bytes(msg);
    ASSERT_EQ(b.size(), 50u);
    EXPECT_EQ(std::vector<uint8_t>(b.begin() + 2, b.end()), std::vector<uint8_t>(48, 0));
    ASSERT_NE(msg->field1, nullptr);
    EXPECT_EQ(sr::StringView(msg->field1), u"");

    // 24 two-byte characters fill the field exactly and read back whole.
    std::u16string full(24, u'\u4E2D');
    msg->field1 = Text(full);
    b = Bytes(msg);
    EXPECT_EQ(b[2], 0xD6);
    EXPECT_EQ(b[3], 0xD0);
    auto* back = MessageFactory::Parse<GuildMsg_19>(b.data(), b.size());
    EXPECT_EQ(sr::StringView(back->field1), full);

    // One byte more raises, and sending it sends nothing and recycles nothing.
    msg->field1 = Text(full + u"x");
    EXPECT_EQ(RaisedBy([&] { Bytes(msg); }), "ArgumentException");
    int sent = 0;
    SetServerConnectionSend([&](const std::vector<uint8_t>&) { ++sent; });
    EXPECT_EQ(RaisedBy([&] { MessageFactory::Send(msg, true); }), "ArgumentException");
    EXPECT_EQ(sent, 0);
    EXPECT_EQ(MessageFactory::PooledCount(msg->klass), 0u);

    // A one-byte text field holds one single-byte character at most.
    auto* one = New<GuildMsg_30>();
    one->field5 = Text(u"a");
    EXPECT_EQ(Bytes(one).size(), 11u);
    one->field5 = Text(u"ab");
    EXPECT_EQ(RaisedBy([&] { Bytes(one); }), "ArgumentException");
}

TEST_F(CodecTest, MessageTextsGoThroughTheCurrentTextEncoding)
{
    auto* msg = New<GuildMsg_19>();
    msg->field1 = Text(u"\u4E00");
    EXPECT_EQ(Bytes(msg)[2], 0xD2); // the shipped code page
    GameTextEncoding::SetCurrent(GameTextEncoding::FromPairs({{0x8140, u'\u4E00'}}));
    std::vector<uint8_t> b = Bytes(msg);
    GameTextEncoding::SetCurrent(nullptr);
    EXPECT_EQ(b[2], 0x81);
    EXPECT_EQ(b[3], 0x40);
    EXPECT_EQ(Bytes(msg)[2], 0xD2);
}

TEST_F(CodecTest, ReceivedDataIsCheckedBeforeAnythingIsAllocated)
{
    // A list count larger than the bytes left is refused before the list is
    // made; a negative one is an overflow error.
    for (int32_t count : {0x7FFFFFFF, 2, -1}) {
        std::vector<uint8_t> b = {0x03, 0x03, 1, 2, 3, 0, 0, 0, 0};
        for (int i = 0; i < 4; ++i)
            b.push_back(uint8_t(uint32_t(count) >> (8 * i)));
        b.resize(b.size() + 735, 0); // room for one item record only
        EXPECT_EQ(RaisedBy([&] { MessageFactory::Parse<ItemMsg_03>(b.data(), b.size()); }),
                  count < 0 ? "OverflowException" : "ArgumentException")
            << count;
    }
    // Data that ends inside a field fails with the byte codec's error kinds,
    // and the position stays at the start of that field (after the id).
    auto* target = New<ItemMsg_07>();
    sr::Array* data = ToByteArray({0x03, 0x07, 1, 2, 3});
    int32_t position = 0;
    EXPECT_EQ(RaisedBy([&] { target->Read(target, position, data); }), "ArgumentException");
    EXPECT_EQ(position, 2);
    sr::Array* idOnly = ToByteArray({0x03, 0x07});
    position = 0;
    EXPECT_EQ(RaisedBy([&] { target->Read(target, position, idOnly); }), "ArgumentOutOfRangeException");
    EXPECT_EQ(position, 2);
}

TEST_F(CodecTest, ReadFillsTheGivenTargetAndTakesRecordsFromThePool)
{
    auto* msg = New<ItemMsg_07>();
    msg->field1 = -7;
    msg->field4 = New<WireRecordE>();
    msg->field4->field3 = 42;
    sr::Array* data = msg->Serialize();
    ASSERT_EQ(data->maxLength, 30u);

    // Read on one object fills the object it is given and returns it.
    auto* other = New<ItemMsg_07>();
    auto* caller = New<ItemMsg_07>();
    int32_t position = 0;
    EXPECT_EQ(caller->Read(other, position, data), other);
    EXPECT_EQ(position, 30);
    EXPECT_EQ(other->field1, -7);
    EXPECT_EQ(other->field4->field3, 42);
    EXPECT_EQ(caller->field4, nullptr);

    // A target of another class (or none) takes the id and the first field's
    // bytes, then fails with nothing stored.
    for (sr::Object* wrong : {static_cast<sr::Object*>(New<WireRecordE>()), static_cast<sr::Object*>(nullptr)}) {
        position = 0;
        EXPECT_EQ(RaisedBy([&] { caller->Read(wrong, position, data); }), "NullReferenceException");
        EXPECT_EQ(position, 6);
    }

    // Nested records of received messages come from the pool.
    auto* pooled = New<WireRecordE>();
    ASSERT_TRUE(MessageFactory::Recycle(pooled));
    std::vector<uint8_t> bytes = Bytes(msg);
    auto* parsed = MessageFactory::Parse<ItemMsg_07>(bytes.data(), bytes.size());
    EXPECT_EQ(parsed->field4, pooled);
    EXPECT_EQ(parsed->field4->field3, 42);
    EXPECT_NE(parsed->field5, pooled);

    // The item record's 40 inner records are 40 distinct objects.
    std::vector<uint8_t> item = Bytes(New<ItemMsg_02>());
    auto* received = MessageFactory::Parse<ItemMsg_02>(item.data(), item.size());
    std::set<sr::Object*> distinct;
    for (int i = 0; i < 40; ++i)
        distinct.insert(ArrayData<WireRecordD*>(received->field2->field28)[i]);
    EXPECT_EQ(distinct.size(), 40u);
}

} // namespace
} // namespace codectest
