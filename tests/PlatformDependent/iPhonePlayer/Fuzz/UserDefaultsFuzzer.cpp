// Fuzz entry for the property lists the player reads at start and the
// preferences it writes back. Byte 0 picks the file, the rest are its bytes:
// even, the preferences file (standard.plist); odd, the bundle's Info.plist
// and its Settings pane (Settings.bundle/Root.plist). The lists must read or
// be refused without aborting; then every text found in them (and each line
// of the input) is used as a preference key and value. Each set is refused
// or kept, and after synchronize a new reader of the file must see exactly
// the preferences held before: nothing cut, rewritten or lost.
#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace
{
namespace fs = std::filesystem;
using platform::NSUserDefaults;
using platform::Value;

[[noreturn]] void Fail(const char* what, const Value& expected, const Value& got)
{
    std::fprintf(stderr, "user_defaults: %s\nexpected %s\nread back %s\n", what,
                 expected.dump(-1, ' ', false, Value::error_handler_t::replace).c_str(),
                 got.dump(-1, ' ', false, Value::error_handler_t::replace).c_str());
    std::abort();
}

// Byte-exact comparison (NaN equals itself, 1 and 1.0 differ).
bool Same(const Value& a, const Value& b) { return Value::to_cbor(a) == Value::to_cbor(b); }

void WriteFile(const fs::path& path, const std::string& bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

void CollectTexts(const Value& v, std::vector<std::string>& out)
{
    if (out.size() >= 16)
        return;
    if (v.is_string())
        out.push_back(v.get<std::string>());
    if (v.is_object())
        for (auto it = v.begin(); it != v.end(); ++it)
        {
            out.push_back(it.key());
            CollectTexts(it.value(), out);
        }
    if (v.is_array())
        for (const Value& item : v)
            CollectTexts(item, out);
}

// Sets each pair the way the game does (a refused set changes nothing), then
// writes the file and reads it with a new instance, as the next start would.
void SetAndReadBack(NSUserDefaults& defaults, Value expected, const std::vector<std::pair<std::string, Value>>& sets)
{
    for (const auto& [key, value] : sets)
        if (defaults.setObject(value, key))
            expected[key] = value;
    if (!defaults.synchronize())
        Fail("synchronize failed", expected, Value());
    NSUserDefaults again(defaults.path());
    Value got = again.dictionaryRepresentation();
    if (!Same(got, expected))
        Fail("the written preferences do not read back", expected, got);
}

std::vector<std::pair<std::string, Value>> SetsFromTexts(const std::vector<std::string>& texts)
{
    std::vector<std::pair<std::string, Value>> sets;
    for (const std::string& text : texts)
    {
        sets.emplace_back(text, Value(text));
        sets.emplace_back("text", Value(text));
        sets.emplace_back("list", Value::array({text, 1}));
    }
    return sets;
}

void InputLines(const std::string& bytes, std::vector<std::string>& out)
{
    size_t start = 0;
    for (int i = 0; i < 4 && start <= bytes.size(); ++i)
    {
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        out.push_back(bytes.substr(start, std::min<size_t>(end - start, 64)));
        start = end + 1;
    }
}
} // namespace

int UserDefaultsFuzzOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    static const fs::path root = fs::temp_directory_path() / ("quelt-fuzz-user-defaults-" + std::to_string(::getpid()));
    std::error_code ec;
    fs::remove_all(root, ec);
    const std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    std::vector<std::string> texts;
    if (auto list = platform::PropertyListFromData(bytes))
        CollectTexts(*list, texts);
    InputLines(bytes, texts);

    if ((data[0] & 1) == 0)
    {
        const fs::path prefs = root / "Library" / "Preferences" / "standard.plist";
        WriteFile(prefs, bytes);
        NSUserDefaults defaults(prefs.string());
        SetAndReadBack(defaults, defaults.dictionaryRepresentation(), SetsFromTexts(texts));
    }
    else
    {
        const fs::path bundle = root / "App.app";
        WriteFile(bundle / "Info.plist", bytes);
        WriteFile(bundle / "Settings.bundle" / "Root.plist", bytes);
        platform::NSBundle::SetMainBundlePath(bundle.string());
        CollectTexts(platform::NSBundle::mainBundle().infoDictionary(), texts);
        NSUserDefaults::SetStandardPath((root / "Preferences" / "standard.plist").string());
        NSUserDefaults::ResetStandardUserDefaults();
        RegisterSettingsBundleDefaults();
        NSUserDefaults& defaults = NSUserDefaults::standardUserDefaults();
        // The player changing every setting the pane registered, then texts.
        std::vector<std::pair<std::string, Value>> sets;
        Value registered = defaults.dictionaryRepresentation();
        for (auto it = registered.begin(); it != registered.end(); ++it)
            sets.emplace_back(it.key(), it.value());
        for (auto& set : SetsFromTexts(texts))
            sets.push_back(std::move(set));
        SetAndReadBack(defaults, Value::object(), sets);
    }
    fs::remove_all(root, ec);
    return 0;
}
