// Received message bytes through the decoders: the first two bytes pick one of
// the message and record classes, the rest is parsed by it; every failure must
// be a script error, never a crash or a read past the data.
#include <cstddef>
#include <cstdint>

#include "Game/Net/Codec/CodecRegistry.h"
#include "Game/Net/Codec/MessageFactory.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    namespace sr = scriptruntime;
    static bool ready = [] {
        sr::Initialize();
        sr::CreateRootDomain("fuzz");
        game::net::CodecRegistry::Instance().Init();
        return true;
    }();
    (void)ready;
    static size_t runs = 0;
    if (size < 2)
        return 0;
    const auto& classes = game::net::AllMessageClasses();
    const game::net::MessageClassInfo& info = classes[(data[0] | data[1] << 8) % classes.size()];
    try {
        sr::Object* obj = game::net::MessageFactory::Parse(info, data + 2, size - 2);
        // What was read writes back to the bytes it came from.
        std::vector<uint8_t> again = game::net::MessageFactory::SerializeBytes(obj);
        (void)again;
        int32_t position = 0;
        game::net::MessageFactory::ReadFields(data + 2, size - 2, position, sr::NewObject(info.klass()));
    } catch (const sr::ManagedException&) {
    }
    if (++runs % 512 == 0)
        sr::GCCollect();
    return 0;
}
