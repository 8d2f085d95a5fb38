#include "Game/Net/Dispatch/MessageDispatcher.h"

#include <map>

namespace game::net {

namespace {
std::map<std::string, HandlerRegistry::Factory, std::less<>>& Factories()
{
    static std::map<std::string, HandlerRegistry::Factory, std::less<>> factories;
    return factories;
}
} // namespace

const std::vector<MessageCategoryRow>& MessageCategory::Rows()
{
    static const std::vector<MessageCategoryRow> rows = {
        {0x01, "doClientLoginCmd"},         {0x02, "doClientGameCmd"},
        {0x03, "doClientItemCmd"},          {0x04, "doClientTradeCmd"},
        {0x08, "doClientEmailCmd"},         {0x09, "doClientQuestCmd"},
        {0x0A, "doClientRelationCmd"},      {0x0C, "doClientAuctionCenterCmd"},
        {0x1F, "doClientConsignment"},      {0x20, "doClientRankingCmd"},
        {0x28, "doClientTeamCmd"},          {0x2A, "doClientGuildCmd"},
        {0x2B, "doClientGuildPackageCmd"},  {0x2C, "doClientMinGuildCmd"},
        {0xFF, "doClientSignalCmd"},
    };
    return rows;
}

void HandlerRegistry::RegisterClass(const std::string& name, Factory factory)
{
    Factories()[name] = std::move(factory);
}

void HandlerRegistry::Init()
{
    for (const MessageCategoryRow& row : MessageCategory::Rows()) {
        auto it = Factories().find(std::string_view(row.handlerClass));
        m_Slots[row.category] = it != Factories().end() && it->second ? it->second() : nullptr;
    }
}

void MessageDispatcher::Dispatch(const Bytes& payload)
{
    if (payload.size() < 2)
        return;
    uint8_t category = payload[0];
    if (CategoryHandler* handler = HandlerRegistry::Instance()->GetHandler(category))
        handler->Handle(payload);
    else
        MessageTextFallback::Instance()->Handle(payload);
}

} // namespace game::net
