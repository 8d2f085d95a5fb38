#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <vector>

using namespace platform;
namespace fs = std::filesystem;

namespace {
struct TempDir {
    fs::path path;
    TempDir()
    {
        path = fs::temp_directory_path() / ("quelt-foundation-" + NSUUIDString());
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
};
} // namespace

TEST(UserDefaults, SynchronisedValuesSurviveReopenAndNullRemoves)
{
    TempDir dir;
    std::string file = (dir.path / "Prefs" / "standard.plist").string();
    {
        NSUserDefaults d(file);
        d.setObject("alice", "account");
        d.setInteger(-3, "state");
        d.setBool(true, "flag");
        d.setObject(Value{{"n", 1}, {"list", {1, "two"}}}, "nested");
        d.setObject("gone", "removed");
        d.setObject(Value(), "removed"); // null removes
        ASSERT_TRUE(d.synchronize());
        d.setObject("unsynchronised", "late");
    }
    NSUserDefaults again(file);
    EXPECT_EQ(again.stringForKey("account"), "alice");
    EXPECT_EQ(again.integerForKey("state"), -3);
    EXPECT_TRUE(again.boolForKey("flag"));
    EXPECT_EQ(again.objectForKey("nested")["list"][1], "two");
    EXPECT_TRUE(again.objectForKey("removed").is_null());
    EXPECT_TRUE(again.objectForKey("late").is_null());
    EXPECT_FALSE(again.boolForKey("missing"));
    EXPECT_EQ(again.integerForKey("missing"), 0);

    again.registerDefaults({{"fallback", 7}, {"account", "ignored"}});
    EXPECT_EQ(again.integerForKey("fallback"), 7);
    EXPECT_EQ(again.stringForKey("account"), "alice");
}

TEST(UserDefaults, UnreadableFileStartsEmptyAndIsKeptUntilNextWrite)
{
    TempDir dir;
    std::string file = (dir.path / "bad.plist").string();
    std::ofstream(file) << "not a plist";
    NSUserDefaults d(file);
    EXPECT_TRUE(d.dictionaryRepresentation().empty());
    EXPECT_EQ(*ReadWholeFile(file), "not a plist");
    d.setObject(1, "k");
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(NSUserDefaults(file).integerForKey("k"), 1);
}

TEST(UserDefaults, SetsTheFileCannotKeepAreRefusedAndTheRestReadsBackByteForByte)
{
    TempDir dir;
    std::string file = (dir.path / "standard.plist").string();
    NSUserDefaults d(file);
    const std::string nulText("a\0b", 3);
    // Each would come back cut, rewritten or not at all.
    const std::pair<Value, std::string> refused[] = {
        {"x", "bad\xFF"},          {"caf\xE9", "k"},          {"x", nulText},
        {nulText, "k"},            {Value::array({"ok", nullptr}), "k"},
        {Value{{"in\xC0\x80", 1}}, "k"}, {Value(std::uint64_t(1) << 63), "k"},
    };
    for (const auto& [value, key] : refused) {
        EXPECT_FALSE(d.setObject(value, key)) << key;
        EXPECT_TRUE(d.objectForKey(key).is_null()) << key;
    }
    ASSERT_TRUE(d.setObject("\xE5\x90\x8D\xE5\x89\x8D \xF0\x9F\x98\x80", "\xC3\xA4rger"));
    ASSERT_TRUE(d.setObject(Value::binary({0, 1, 2}), "blob"));
    ASSERT_TRUE(d.setObject(Value{{"list", {1, -2.5, "x"}}, {"big", INT64_MIN}}, "nested"));
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(NSUserDefaults(file).dictionaryRepresentation(), d.dictionaryRepresentation());
}

TEST(UserDefaults, FileEntriesThatCouldNotBeWrittenBackAreLeftOutAndTheRestKept)
{
    TempDir dir;
    std::string file = (dir.path / "standard.plist").string();
    // A key that is not UTF-8 beside a good one: once written back as is, the
    // file read as nothing at the next start.
    std::ofstream(file, std::ios::binary)
        << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
           "<key>keepme</key><integer>7</integer><key>\x9E</key><integer>1</integer></dict></plist>";
    NSUserDefaults d(file);
    EXPECT_EQ(d.dictionaryRepresentation(), (Value{{"keepme", 7}}));
    ASSERT_TRUE(d.synchronize());
    EXPECT_EQ(NSUserDefaults(file).dictionaryRepresentation(), (Value{{"keepme", 7}}));
}

namespace {
// A binary list of one dictionary: the key `key` (a whole string object,
// marker included) holding 1, and the key "ok" holding 2.
std::string BinaryListWithKey(const std::string& key)
{
    std::vector<std::string> objects = {std::string("\xD2\x01\x02\x03\x04", 5), key, "\x52ok",
                                        std::string("\x10\x01", 2), std::string("\x10\x02", 2)};
    std::string list = "bplist00", table;
    for (const std::string& object : objects) {
        table.push_back(static_cast<char>(list.size()));
        list += object;
    }
    const char tableOffset = static_cast<char>(list.size());
    list += table + std::string(6, '\0') + std::string("\x01\x01", 2);
    list += std::string(7, '\0') + static_cast<char>(objects.size()) + std::string(8, '\0') + std::string(7, '\0') +
            tableOffset;
    return list;
}
} // namespace

TEST(PropertyList, BinaryKeyHoldingNulIsLeftOutInsteadOfAborting)
{
    std::string leftOut;
    auto good = PropertyListFromData(BinaryListWithKey(std::string("\x62\x00\x61\x00\xE4", 5)), nullptr, &leftOut);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, (Value{{"a\xC3\xA4", 1}, {"ok", 2}}));
    EXPECT_EQ(leftOut, "");

    const std::string withNul = BinaryListWithKey(std::string("\x62\x00\x61\x00\x00", 5));
    auto read = PropertyListFromData(withNul, nullptr, &leftOut);
    ASSERT_TRUE(read);
    EXPECT_EQ(*read, (Value{{"ok", 2}}));
    EXPECT_EQ(leftOut, "a dictionary key holds a NUL character");

    // The application's Info.plist and the preferences file holding one.
    TempDir dir;
    std::ofstream(dir.path / "Info.plist", std::ios::binary) << withNul;
    EXPECT_EQ(NSBundle(dir.path.string()).infoDictionary(), (Value{{"ok", 2}}));
    std::ofstream(dir.path / "standard.plist", std::ios::binary) << withNul;
    NSUserDefaults defaults((dir.path / "standard.plist").string());
    EXPECT_EQ(defaults.dictionaryRepresentation(), (Value{{"ok", 2}}));
}

TEST(PropertyList, NestingDeeperThanReadersAndWritersAllowIsRefused)
{
    // libplist reads a few thousand levels; each would be a level of
    // recursion in every later copy, write and read.
    auto nested = [](int levels) {
        std::string text = "<?xml version=\"1.0\"?><plist version=\"1.0\"><dict><key>k</key>";
        for (int i = 0; i < levels; ++i)
            text += "<array>";
        for (int i = 0; i < levels; ++i)
            text += "</array>";
        return text + "</dict></plist>";
    };
    std::string error;
    EXPECT_FALSE(PropertyListFromData(nested(10000), &error));
    EXPECT_EQ(error, "property list nested deeper than 512 levels");
    auto shallow = PropertyListFromData(nested(500));
    ASSERT_TRUE(shallow);
    EXPECT_TRUE(PropertyListCanStore(*shallow));
    Value deep = Value::array();
    for (int i = 0; i < 600; ++i)
        deep = Value::array({deep});
    EXPECT_FALSE(PropertyListCanStore(deep, &error));
    EXPECT_EQ(error, "nesting deeper than 512 levels");
}

TEST(Bundle, ReadsInfoPlistAndFindsResourcesOnlyInsideTheBundle)
{
    TempDir dir;
    fs::create_directories(dir.path / "App" / "Res");
    Value info = {{"CFBundleShortVersionString", "1.2.3"}, {"KivuSDKParams", {{"a", true}}}};
    ASSERT_TRUE(PropertyListWriteFile((dir.path / "App" / "Info.plist").string(), info, PropertyListFormat::XML));
    std::ofstream(dir.path / "App" / "Res" / "icon.png") << "x";
    std::ofstream(dir.path / "secret.txt") << "x";

    auto b = NSBundle::bundleWithPath((dir.path / "App").string());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->objectForInfoDictionaryKey("CFBundleShortVersionString"), "1.2.3");
    EXPECT_EQ(b->infoDictionary()["KivuSDKParams"]["a"], true);
    EXPECT_TRUE(b->pathForResourceInDirectory("icon", "png", "Res"));
    EXPECT_FALSE(b->pathForResource("icon", "png"));
    EXPECT_FALSE(b->pathForResource("../secret", "txt"));
    EXPECT_FALSE(NSBundle::bundleWithPath((dir.path / "missing").string()));
    // A bundle without a readable Info.plist has an empty dictionary.
    EXPECT_TRUE(NSBundle((dir.path / "App" / "Res").string()).infoDictionary().empty());
}

TEST(PathUtilities, UUIDAndSubpaths)
{
    std::string u = NSUUIDString();
    ASSERT_EQ(u.size(), 36u);
    for (std::size_t i : {8u, 13u, 18u, 23u})
        EXPECT_EQ(u[i], '-');
    EXPECT_EQ(u.find_first_of("abcdef"), std::string::npos);
    EXPECT_NE(u, NSUUIDString());

    TempDir dir;
    fs::create_directories(dir.path / "b" / "c");
    std::ofstream(dir.path / "a.txt") << "";
    EXPECT_EQ(SubpathsOfDirectoryAtPath(dir.path.string()), (std::vector<std::string>{"a.txt", "b", "b/c"}));
    EXPECT_TRUE(SubpathsOfDirectoryAtPath((dir.path / "none").string()).empty());
}
