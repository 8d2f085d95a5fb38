#include "Runtime/Logging/LogAssert.h"
#include "Runtime/Misc/CachingUtilities.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

TEST(CachingUtilities, FoldersMovesAndTime)
{
    const fs::path root = fs::temp_directory_path() / ("quelt_cache_utils_" + std::to_string(getpid()));
    fs::remove_all(root);
    const core::string nested((root / "a" / "b").string().c_str());
    EXPECT_EQ(EnsureFolder(nested), nested);
    EXPECT_TRUE(fs::is_directory(root / "a" / "b"));
    EXPECT_EQ(EnsureFolder(nested), nested); // existing
    std::ofstream(root / "file") << "x";
    EXPECT_TRUE(EnsureFolder(core::string((root / "file" / "sub").string().c_str())).empty()); // a file is in the way

    std::ofstream(root / "from") << "data";
    std::ofstream(root / "taken") << "old";
    static std::vector<std::string> logged;
    logged.clear();
    auto capture = [](const LogEntry& e, LogType, bool) { logged.push_back(e.message); };
    RegisterLogCallback(capture);
    const std::string from = (root / "from").string(), taken = (root / "taken").string(), to = (root / "to").string();
    EXPECT_FALSE(MoveCacheFile(core::string(from.c_str()), core::string(taken.c_str())));
    EXPECT_TRUE(fs::exists(root / "from")); // both files are left
    EXPECT_TRUE(fs::exists(root / "taken"));
    EXPECT_TRUE(MoveCacheFile(core::string(from.c_str()), core::string(to.c_str())));
    EXPECT_FALSE(fs::exists(root / "from"));
    EXPECT_TRUE(fs::exists(root / "to"));
    UnregisterLogCallback(capture);
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_EQ(logged[0], "Unable to move cache file '" + from + "' to '" + taken + "': destination exists");

    const int64_t now = CurrentUnixTime();
    EXPECT_LE(std::llabs(now - int64_t(std::time(nullptr))), 1);
    fs::remove_all(root);
}
