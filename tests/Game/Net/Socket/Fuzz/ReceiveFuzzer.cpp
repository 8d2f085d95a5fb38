// Arbitrary received bytes, in chunk sizes taken from the input itself,
// through frame cutting, inflation and dispatch by category. A cut that
// fails stops the stream as the client does; nothing may crash.
#include <cstddef>
#include <cstdint>

#include "Game/Net/Dispatch/MessageDispatcher.h"
#include "Game/Net/Socket/PacketBuffer.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    using namespace game::net;
    if (size < 1)
        return 0;
    size_t chunk = size_t(data[0] % 32) + 1;
    PacketBuffer buffer(16);
    PayloadQueue frames;
    for (size_t at = 1; at < size; at += chunk) {
        buffer.Write(data, at, std::min(chunk, size - at));
        if (!buffer.TryCut(frames))
            break;
        while (!frames.empty()) {
            MessageDispatcher::Instance()->Dispatch(frames.front());
            frames.pop_front();
        }
    }
    return 0;
}
