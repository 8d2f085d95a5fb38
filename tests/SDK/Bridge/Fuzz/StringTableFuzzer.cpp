// Fuzz entry for the channel string table reader. Byte 0 picks the kind,
// the rest is the content: 0, the bundle file as it is; any other value, a
// plain text the harness enciphers with the configured key first, so that
// mutations reach the reading of the deciphered table. Any file gives a
// table or none, never a crash; a table read is the JSON object of the whole
// plain text, and a lookup answers that object's member.
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/PropertyList.h"
#include "SDK/Bridge/BridgeConsole.h"
#include "SDK/Bridge/KivuSDK/KivuSDKStringUtil.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {
const char kKey[] = "0123456789abcdef0123456789ABCDEF";
const char kIV[] = "fedcba9876543210";

[[noreturn]] void Fail(const char* what)
{
    std::fprintf(stderr, "kivu_string_table: %s\n", what);
    std::abort();
}
} // namespace

int KivuStringTableFuzzOneInput(const uint8_t* data, size_t size)
{
    static const std::string bundle = [] {
        auto dir = std::filesystem::temp_directory_path() / ("quelt-fuzz-table-" + std::to_string(::getpid()));
        std::filesystem::create_directories(dir);
        platform::NSBundle::SetMainBundlePath(dir.string());
        KivuSDKTableSettings::set({kKey, kIV});
        ztbridge::SetConsoleSink([](const std::string&) {});
        return dir.string();
    }();
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::string file = rest;
    if (data[0] != 0) {
        auto cipher = KivuSDKStringUtil::AES128operation(0, rest, kKey, kIV);
        if (!cipher)
            return 0;
        file = *cipher;
    }
    if (!platform::WriteFileAtomically(bundle + "/" + KivuSDKStringUtil::kFileName, file))
        return 0;
    auto& table = KivuSDKStringUtil::instance();
    table.ClearCache();
    auto read = table.readKivuSDKTxt();
    auto value = table.StrKivuSDK("KivuSDKmsg");
    if (!read) {
        if (value)
            Fail("a lookup answered without a table");
        return 0;
    }
    if (!read->is_object())
        Fail("the table is not an object");
    if (data[0] != 0) {
        platform::Value strict = platform::Value::parse(rest, nullptr, false);
        if (strict.is_discarded() || strict != *read)
            Fail("the table is not the plain text's value");
    }
    auto it = read->find("KivuSDKmsg");
    if ((it == read->end()) != !value || (value && *value != *it))
        Fail("the lookup does not answer the table's member");
    return 0;
}
