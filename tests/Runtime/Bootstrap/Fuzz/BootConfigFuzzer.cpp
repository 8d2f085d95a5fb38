// Fuzz entry for the boot configuration with the command line: the input up
// to its first NUL byte is the "boot.config" text, what follows are the
// arguments (NUL-separated). The text is read both from memory and from a
// file; every key and value must then be readable and parse as the typed
// parameters do, and both readings must agree.
#include "Runtime/Bootstrap/BootConfig.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
std::string Describe(const BootConfig::Data& data)
{
    std::string out;
    for (size_t k = 0; k < data.GetKeyCount(); ++k)
    {
        const char* key = data.GetKey(k);
        out += key;
        out += '=';
        for (size_t v = 0; v < data.GetValueCount(key); ++v)
        {
            const char* value = data.GetValue(key, v);
            out += value ? value : "(null)";
            out += ';';
            BootConfig::ParseBool(value ? value : "", false);
            BootConfig::ParseInt32(value ? value : "", 0);
            BootConfig::ParseUInt32(value ? value : "", 0);
            BootConfig::ParseUInt64(value ? value : "", 0);
        }
        out += '\n';
        BootConfig::Parameter<int32_t>(key, 1, const_cast<BootConfig::Data*>(&data)).Get();
        BootConfig::Parameter<bool>(key, false, const_cast<BootConfig::Data*>(&data)).Get();
    }
    return out;
}
} // namespace

int BootConfigFuzzOneInput(const uint8_t* data, size_t size)
{
    const char* begin = reinterpret_cast<const char*>(data);
    const char* end = begin + size;
    const char* textEnd = static_cast<const char*>(std::memchr(begin, 0, size));
    if (!textEnd)
        textEnd = end;
    const std::string text(begin, textEnd);
    std::vector<std::string> args;
    for (const char* p = textEnd; p < end;)
    {
        ++p;
        const char* next = static_cast<const char*>(std::memchr(p, 0, static_cast<size_t>(end - p)));
        if (!next)
            next = end;
        if (p <= end)
            args.emplace_back(p, next);
        p = next;
    }
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());

    BootConfig::Data fromText;
    fromText.InitFromText(text.c_str(), argv.data(), static_cast<int>(argv.size()));
    const std::string described = Describe(fromText);

    static const std::filesystem::path file =
        std::filesystem::temp_directory_path() / ("quelt-fuzz-boot-config-" + std::to_string(::getpid()));
    std::ofstream(file, std::ios::binary).write(text.data(), static_cast<std::streamsize>(text.size()));
    BootConfig::Data fromFile;
    if (!fromFile.InitFromFile(argv.data(), static_cast<int>(argv.size()), "%s", file.c_str()))
    {
        std::fprintf(stderr, "boot_config: the written file did not read\n");
        std::abort();
    }
    if (Describe(fromFile) != described)
    {
        std::fprintf(stderr, "boot_config: the file and the same text read differently\n");
        std::abort();
    }
    std::filesystem::remove(file);
    return 0;
}
