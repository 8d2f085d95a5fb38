// Pay-item table rows: any text gives items stored under their own keys.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Game/Assets/SdkSettings.h"
#include "Game/Core/GameLog.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool quiet = [] {
        game::GameLog::SetSink([](game::LogLevel, const std::string&) {});
        return true;
    }();
    (void)quiet;
    const auto items = game::PayItemRegistry::BuildFromTable(std::string(reinterpret_cast<const char*>(data), size), 1);
    for (const auto& [key, item] : *items)
        if (!item || item->key != key || item->keyAlias != key)
            std::abort();
    return 0;
}
