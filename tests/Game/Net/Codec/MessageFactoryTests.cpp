// Taking, sending and giving back pooled message objects.
#include "CodecTestSupport.h"

namespace codectest {
namespace {

using namespace game::net;

TEST_F(CodecTest, GetCreatesThenReturnsRecycledObjectsFirstInFirstOut)
{
    sr::Class* k = sr::ClassOf<GameMsg_03>::Get();
    auto* fresh = MessageFactory::Get<GameMsg_03>();
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(MessageFactory::Get<GameMsg_03>(), fresh);

    auto* a = New<GameMsg_03>();
    auto* b = New<GameMsg_03>();
    auto* c = New<GameMsg_03>();
    a->field1 = 11;
    for (auto* m : {a, b, c})
        EXPECT_TRUE(MessageFactory::Recycle(m));
    EXPECT_EQ(MessageFactory::PooledCount(k), 3u);
    // The same object is not queued twice, so it never serves two users.
    EXPECT_FALSE(MessageFactory::Recycle(b));
    GameMsg_03* first = MessageFactory::Get<GameMsg_03>();
    EXPECT_EQ(first, a);
    EXPECT_EQ(first->field1, 11u); // values of its last use are kept
    EXPECT_EQ(MessageFactory::Get(k), b);
    EXPECT_EQ(MessageFactory::Get(k), c);
    EXPECT_EQ(MessageFactory::Get(nullptr), nullptr);
    // Other classes have queues of their own.
    EXPECT_EQ(MessageFactory::PooledCount(sr::ClassOf<GameMsg_05>::Get()), 0u);
}

TEST_F(CodecTest, PoolKeepsAtMost500ObjectsPerClass)
{
    sr::Class* k = sr::ClassOf<GameMsg_05>::Get();
    for (size_t i = 0; i < MessageFactory::kPoolLimit; ++i)
        ASSERT_TRUE(MessageFactory::Recycle(New<GameMsg_05>()));
    auto* extra = New<GameMsg_05>();
    EXPECT_FALSE(MessageFactory::Recycle(extra));
    EXPECT_EQ(MessageFactory::PooledCount(k), 500u);
    // Pooled objects survive a collection.
    sr::GCCollect();
    EXPECT_EQ(MessageFactory::Get(k)->klass, k);
}

TEST_F(CodecTest, GetByNameFindsMessageClassesAndNothingElse)
{
    sr::Object* byName = MessageFactory::Get("LoginMsg_03_2");
    ASSERT_NE(byName, nullptr);
    EXPECT_EQ(byName->klass, sr::ClassOf<LoginMsg_03_2>::Get());
    EXPECT_EQ(MessageFactory::Get("NoSuchMessage_99"), nullptr);
    EXPECT_EQ(RaisedBy([] { MessageFactory::Get("System.Exception"); }), "ArgumentException");
}

TEST_F(CodecTest, SendHandsTheBytesToTheConnectionAndRecyclesOnlyWhenAsked)
{
    std::vector<std::vector<uint8_t>> sent;
    SetServerConnectionSend([&](const std::vector<uint8_t>& bytes) { sent.push_back(bytes); });
    auto* msg = MessageFactory::Get<AuctionCenterMsg_03>();
    msg->field1 = 1;
    MessageFactory::Send(msg);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{0x0C, 0x03, 1, 0, 0, 0}));
    EXPECT_EQ(MessageFactory::PooledCount(msg->klass), 0u);
    MessageFactory::Send(msg, true);
    EXPECT_EQ(sent.size(), 2u);
    EXPECT_EQ(MessageFactory::PooledCount(msg->klass), 1u);
    EXPECT_EQ(MessageFactory::Get<AuctionCenterMsg_03>(), msg);
    EXPECT_EQ(RaisedBy([] { MessageFactory::Send(nullptr); }), "NullReferenceException");
    EXPECT_EQ(RaisedBy([] { MessageFactory::Recycle(nullptr); }), "NullReferenceException");
}

} // namespace
} // namespace codectest
