// Script bundle data as the loader receives it: any bytes unmask (or stay
// plain) without fault, masking the result again and unmasking gives it back,
// and any bytes read as a script archive either parse or are refused.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "Game/Script/LuaManager.h"
#include "Game/Script/ScriptArchive.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static game::LuaScriptBundle bundle;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    const std::string text = bundle.Unmask(bytes);
    if (text.size() > bytes.size())
        std::abort();
    // Masked text whose own start is not a byte-order mark comes back whole.
    if (!text.empty() && !(text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF) &&
        bundle.Unmask(bundle.Mask(text)) != text)
    {
        std::fprintf(stderr, "script_unmask: mask and unmask do not round-trip\n");
        std::abort();
    }
    try
    {
        game::ScriptArchive archive = game::ScriptArchive::Parse(bytes);
        if (game::ScriptArchive::Parse(archive.Serialize()).Entries() != archive.Entries())
            std::abort();
    }
    catch (const game::ScriptArchiveError&)
    {
    }
    return 0;
}
