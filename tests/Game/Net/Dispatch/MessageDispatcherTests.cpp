#include <gtest/gtest.h>

#include <map>

#include "Game/Net/Dispatch/MessageDispatcher.h"

namespace {

using namespace game::net;

// Which handler class received which payloads ("fallback" for the text path).
std::vector<std::pair<std::string, Bytes>>& Received()
{
    static std::vector<std::pair<std::string, Bytes>> received;
    return received;
}

class RecordingHandler : public CategoryHandler {
public:
    explicit RecordingHandler(std::string name) : m_Name(std::move(name)) { ++Created()[m_Name]; }
    void Handle(const Bytes& payload) override { Received().emplace_back(m_Name, payload); }
    static std::map<std::string, int>& Created()
    {
        static std::map<std::string, int> created;
        return created;
    }

private:
    std::string m_Name;
};

// Handler classes register by name before the first dispatch, as the game's
// own do; the registry is then built by that dispatch.
class MessageDispatcherTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        for (const MessageCategoryRow& row : MessageCategory::Rows()) {
            std::string name = row.handlerClass;
            HandlerRegistry::RegisterClass(name, [name] { return std::make_unique<RecordingHandler>(name); });
        }
        MessageTextFallback::Instance()->SetDefinitionHandler([](const Bytes& p) {
            Received().emplace_back("fallback", p);
            return false;
        });
    }
    void SetUp() override { Received().clear(); }
    std::string RouteOf(const Bytes& payload)
    {
        Received().clear();
        MessageDispatcher::Instance()->Dispatch(payload);
        if (Received().empty())
            return "nowhere";
        EXPECT_EQ(Received().size(), 1u);
        EXPECT_EQ(Received()[0].second, payload);
        return Received()[0].first;
    }
};

TEST_F(MessageDispatcherTest, RoutesEachCategoryByteToItsHandlerAndOthersToTheFallback)
{
    const std::pair<uint8_t, const char*> expected[] = {
        {0x01, "doClientLoginCmd"}, {0x02, "doClientGameCmd"}, {0x03, "doClientItemCmd"},
        {0x04, "doClientTradeCmd"}, {0x08, "doClientEmailCmd"}, {0x09, "doClientQuestCmd"},
        {0x0A, "doClientRelationCmd"}, {0x0C, "doClientAuctionCenterCmd"}, {0x1F, "doClientConsignment"},
        {0x20, "doClientRankingCmd"}, {0x28, "doClientTeamCmd"}, {0x2A, "doClientGuildCmd"},
        {0x2B, "doClientGuildPackageCmd"}, {0x2C, "doClientMinGuildCmd"}, {0xFF, "doClientSignalCmd"},
    };
    std::map<int, std::string> table;
    for (auto [byte, name] : expected)
        table[byte] = name;
    for (int byte = 0; byte < 256; ++byte) {
        SCOPED_TRACE(byte);
        auto it = table.find(byte);
        EXPECT_EQ(RouteOf({uint8_t(byte), 0x02, 0x7F}), it == table.end() ? "fallback" : it->second);
    }
    // Each handler class is created once and reused.
    for (const auto& [name, count] : RecordingHandler::Created())
        EXPECT_EQ(count, 1) << name;
    EXPECT_EQ(RecordingHandler::Created().size(), 15u);
}

TEST_F(MessageDispatcherTest, ShortPayloadsGoNowhereAndTheFailedInflatePayloadFallsBack)
{
    EXPECT_EQ(RouteOf({}), "nowhere");
    EXPECT_EQ(RouteOf({0x01}), "nowhere");
    EXPECT_EQ(RouteOf({0x00, 0x00}), "fallback");
    EXPECT_EQ(RouteOf({0x01, 0x02}), "doClientLoginCmd");
    EXPECT_EQ(RouteOf({0x02, 0x01}), "doClientGameCmd");
    EXPECT_EQ(RouteOf({0xFF, 0xFE}), "doClientSignalCmd");
}

} // namespace
