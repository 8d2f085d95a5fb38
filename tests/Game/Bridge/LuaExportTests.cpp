// The game's export declarations agree with the Lua registrations: every
// declared type is bound, and no excluded member is reachable.
#include <gtest/gtest.h>

#include "Game/Script/LuaExportConfig.h"

TEST(LuaExportConfig, DeclaredTypesAreBoundAndExcludedMembersAreNot)
{
    const std::vector<std::string> problems = game::CheckLuaExports();
    for (const std::string& p : problems)
        ADD_FAILURE() << p;
    EXPECT_FALSE(game::HotfixConfig::HotfixTypes().empty());
    EXPECT_TRUE(game::HotfixConfig::ExtraTypes.empty());
}
