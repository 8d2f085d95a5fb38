// The message descriptor index and descriptors: any index text and any
// descriptor with any message bytes (first byte: where the descriptor ends).
#include <cstddef>
#include <cstdint>
#include <string>

#include "Game/Boot/MessageTextFallback.h"
#include "Game/Core/GameLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = [] {
        game::GameLog::SetSink([](game::LogLevel, const std::string&) {});
        return true;
    }();
    (void)ready;
    if (size == 0)
        return 0;
    const std::string all(reinterpret_cast<const char*>(data) + 1, size - 1);
    game::MessageTextFallback& fallback = *game::MessageTextFallback::Instance();
    fallback.Load(nullptr);
    fallback.OnIndex(&all);
    const size_t cut = std::min<size_t>(data[0], all.size());
    game::MessageTextDecoder decoder;
    (void)decoder.Decode(all.substr(0, cut), std::string_view(all).substr(cut));
    return 0;
}
