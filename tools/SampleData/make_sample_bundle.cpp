// Writes the sample application bundle the player runs on: a directory with
// Info.plist and a "Data" folder holding the boot configuration.
#include <plist/plist.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;

static bool WriteText(const fs::path& path, const std::string& text)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << text;
    return bool(out);
}

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <bundle-dir>\n", argv[0]);
        return 2;
    }
    const fs::path bundle = argv[1];
    std::error_code ec;
    fs::create_directories(bundle / "Data", ec);
    if (ec) {
        std::fprintf(stderr, "cannot create %s: %s\n", (bundle / "Data").c_str(), ec.message().c_str());
        return 1;
    }

    plist_t info = plist_new_dict();
    plist_dict_set_item(info, "CFBundleIdentifier", plist_new_string("com.quelt.sample"));
    plist_dict_set_item(info, "CFBundleExecutable", plist_new_string("QueltPlayer"));
    plist_dict_set_item(info, "CFBundleShortVersionString", plist_new_string("1.0.0"));
    plist_dict_set_item(info, "CFBundleVersion", plist_new_string("1"));
    plist_dict_set_item(info, "CFBundleDisplayName", plist_new_string("Quelt Sample"));
    plist_dict_set_item(info, "UIStatusBarHidden", plist_new_bool(1));
    char* xml = nullptr;
    uint32_t length = 0;
    plist_to_xml(info, &xml, &length);
    const bool ok = xml && WriteText(bundle / "Info.plist", std::string(xml, length));
    plist_to_xml_free(xml);
    plist_free(info);
    if (!ok || !WriteText(bundle / "Data" / "boot.config", "gfx-enable-gfx-jobs=0\nheadless=1\n")) {
        std::fprintf(stderr, "cannot write the sample bundle under %s\n", bundle.c_str());
        return 1;
    }
    return 0;
}
