// Arbitrary category-0x01 payloads through the login handler, on a
// connection that is not connected: every failure must be an exception that
// the connection's pump catches, never a crash or a read past the data.
#include <cstddef>
#include <cstdint>
#include <exception>
#include <vector>

#include "Game/Net/Codec/MessageFactory.h"
#include "Game/Net/Login/LoginExchange.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace sr = scriptruntime;
    using namespace game::net;
    static ServerConnection* connection = [] {
        sr::Initialize();
        sr::CreateRootDomain("fuzz");
        auto* c = new ServerConnection(); // no scene: recovery paths do nothing
        LoginExchange::SetConnection(c);
        return c;
    }();
    (void)connection;
    static size_t runs = 0;
    std::vector<uint8_t> payload(data, data + size);
    if (!payload.empty())
        payload[0] = 0x01;
    GameData::Instance() = GameData{};
    try {
        doClientLoginCmd().Handle(payload);
    } catch (const std::exception&) {
    }
    if (++runs % 512 == 0) {
        MessageFactory::ClearPools();
        sr::GCCollect();
    }
    return 0;
}
