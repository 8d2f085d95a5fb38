// Settings-asset manifests as the registry reads them: any bytes give a list
// of non-empty names or are refused as unreadable, never a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Game/Script/ObjectRegistry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const auto names = game::ObjectRegistry::ParseManifest(std::string(reinterpret_cast<const char*>(data), size));
    if (names)
        for (const std::string& name : *names)
            if (name.empty())
                std::abort();
    return 0;
}
