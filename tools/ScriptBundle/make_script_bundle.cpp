// make_script_bundle [--plain] [--bom] [--key TEXT] [--marker TEXT] <out> <folder>
//
// Writes the script bundle <out>: every "<name>.lua" file of <folder> becomes
// the text asset "<name>", masked with the script host's mask (or the given
// key and marker) unless --plain; --bom puts a UTF-8 byte-order mark before
// each script text first (as some editors save them).
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "Game/Script/LuaManager.h"
#include "Game/Script/ScriptArchive.h"

int main(int argc, char** argv)
{
    bool plain = false, bom = false;
    std::string key = game::LuaScriptBundle::kDefaultMaskKey, marker = game::LuaScriptBundle::kDefaultMarker;
    int i = 1;
    for (; i < argc && argv[i][0] == '-' && argv[i][1] == '-'; ++i)
    {
        const std::string option = argv[i];
        if (option == "--plain")
            plain = true;
        else if (option == "--bom")
            bom = true;
        else if ((option == "--key" || option == "--marker") && i + 1 < argc)
            (option == "--key" ? key : marker) = argv[++i];
        else
        {
            std::fprintf(stderr, "make_script_bundle: unknown option %s\n", option.c_str());
            return 2;
        }
    }
    if (argc - i != 2)
    {
        std::fprintf(stderr, "usage: make_script_bundle [--plain] [--bom] [--key TEXT] [--marker TEXT] <out> <folder>\n");
        return 2;
    }
    const std::string out = argv[i], folder = argv[i + 1];
    try
    {
        game::LuaScriptBundle masker;
        masker.SetMask(key, marker);
        game::ScriptArchive archive;
        for (const auto& entry : std::filesystem::directory_iterator(folder))
        {
            if (!entry.is_regular_file() || entry.path().extension() != ".lua")
                continue;
            std::ifstream in(entry.path(), std::ios::binary);
            std::ostringstream text;
            text << in.rdbuf();
            std::string script = (bom ? std::string("\xEF\xBB\xBF") : std::string()) + text.str();
            archive.Add(entry.path().stem().string(), plain ? script : masker.Mask(script));
        }
        std::filesystem::create_directories(std::filesystem::path(out).parent_path());
        std::ofstream file(out, std::ios::binary | std::ios::trunc);
        const std::string bytes = archive.Serialize();
        file.write(bytes.data(), std::streamsize(bytes.size()));
        if (!file)
        {
            std::fprintf(stderr, "make_script_bundle: cannot write %s\n", out.c_str());
            return 1;
        }
    }
    catch (const std::exception& e)
    {
        std::fprintf(stderr, "make_script_bundle: %s\n", e.what());
        return 1;
    }
    return 0;
}
