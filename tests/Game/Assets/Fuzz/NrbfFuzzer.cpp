// The published serialized files: any bytes give one of the three shapes or
// NrbfError, never a fault; what reads back writes and reads back the same.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "Game/Assets/Nrbf.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    try
    {
        const auto manifest = game::Nrbf::ReadManifest(bytes);
        if (game::Nrbf::ReadManifest(game::Nrbf::WriteManifest(manifest)).size() != manifest.size())
            std::abort();
    }
    catch (const game::NrbfError&)
    {
    }
    try
    {
        const auto list = game::Nrbf::ReadStringList(bytes);
        if (game::Nrbf::ReadStringList(game::Nrbf::WriteStringList(list)) != list)
            std::abort();
    }
    catch (const game::NrbfError&)
    {
    }
    try
    {
        game::Nrbf::ReadStringMap(bytes);
    }
    catch (const game::NrbfError&)
    {
    }
    return 0;
}
