// The scripts' preferences on the engine's player preferences over a
// preferences file of the test's own: defaults of missing keys, stores that
// survive a restart after Save, refused stores and deletion.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <unistd.h>

#include "Game/Core/Prefs/PrefsUtil.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/LuaBinding/LuaEnvironment.h"

using game::PrefsUtil;

TEST(PrefsUtil, StoresReadsRefusesAndDeletes)
{
    const std::string file =
        (std::filesystem::temp_directory_path() / ("quelt_prefs_" + std::to_string(getpid()) + ".plist")).string();
    platform::NSUserDefaults::SetStandardPath(file);

    EXPECT_EQ(PrefsUtil::GetString("missing"), "");
    EXPECT_EQ(PrefsUtil::GetInt("missing"), 0);
    EXPECT_EQ(PrefsUtil::GetFloat("missing"), 0.0f);
    EXPECT_FALSE(PrefsUtil::HasKey("missing"));

    PrefsUtil::SetInt("level", 12);
    PrefsUtil::SetFloat("volume", 0.75f);
    PrefsUtil::SetString("name", "hero");
    PrefsUtil::Save();
    platform::NSUserDefaults::ResetStandardUserDefaults(); // as a restarted process
    EXPECT_EQ(PrefsUtil::GetInt("level"), 12);
    EXPECT_FLOAT_EQ(PrefsUtil::GetFloat("volume"), 0.75f);
    EXPECT_EQ(PrefsUtil::GetString("name"), "hero");

    // A text the preferences cannot keep is refused and stores nothing.
    EXPECT_THROW(PrefsUtil::SetString("bad", std::string("a\0b", 3)), game::PlayerPrefsException);
    EXPECT_FALSE(PrefsUtil::HasKey("bad"));

    // Scripts reach the same store.
    platform::LuaEnvironment lua;
    auto got = lua.DoString("CS.Game.PrefsUtil.SetInt('fromLua', 7); return CS.Game.PrefsUtil.GetString('name')");
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].AsString(), "hero");
    EXPECT_EQ(PrefsUtil::GetInt("fromLua"), 7);

    PrefsUtil::DeleteKey("level");
    EXPECT_FALSE(PrefsUtil::HasKey("level"));
    EXPECT_TRUE(PrefsUtil::HasKey("name"));
    PrefsUtil::DeleteAll();
    EXPECT_FALSE(PrefsUtil::HasKey("name"));

    platform::NSUserDefaults::SetStandardPath("");
    std::filesystem::remove(file);
}
