// The SDK settings file: any text is read up to its first bad key, never a fault.
#include <cstddef>
#include <cstdint>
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
    game::SdkSettings::Instance()->ResetToDefaults();
    game::SdkSettings::Instance()->ReadText(std::string(reinterpret_cast<const char*>(data), size));
    return 0;
}
