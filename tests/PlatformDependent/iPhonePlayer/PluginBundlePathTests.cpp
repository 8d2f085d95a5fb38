#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "PlatformDependent/iPhonePlayer/PluginBundlePath.h"

TEST(PluginBundlePath, FoundInFrameworksElseNameAndNeverOutside)
{
    namespace fs = std::filesystem;
    char pattern[] = "/tmp/quelt-bundles-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string app = std::string(pattern) + "/App";
    fs::create_directories(app + "/Frameworks/Gestures.bundle");
    fs::create_directories(std::string(pattern) + "/Escape.bundle");    // beside Frameworks' parent

    struct Case { const char* name; std::string expected; };
    const Case cases[] = {
        { "Gestures", app + "/Frameworks/Gestures.bundle" },
        { "Missing", "Missing" },
        { "../../Escape", "" },
        { "../Frameworks/Gestures", "" },
        { "a/b", "" },
        { "..", "" },
        { "", "" },
    };
    for (const Case& c : cases)
        EXPECT_EQ(GetPluginBundlePathIn(app, c.name), c.expected) << c.name;
    EXPECT_EQ(GetPluginBundlePathIn(app + "/", "Gestures"), app + "/Frameworks/Gestures.bundle");
    fs::remove_all(pattern);
}
