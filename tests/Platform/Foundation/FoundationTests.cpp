#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSPathUtilities.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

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
