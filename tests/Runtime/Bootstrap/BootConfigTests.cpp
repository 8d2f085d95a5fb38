#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <unistd.h>
#include <vector>
#include <sys/stat.h>

#include "Runtime/Bootstrap/BootConfig.h"
#include "Runtime/Bootstrap/BootConfigParameters.h"

using BootConfig::Data;
using BootConfig::Parameter;

TEST(BootConfig, LineParsing)
{
    Data d;
    d.InitFromText("  gfx-jobs-sync = end-of-frame  \n"
                   "force-gfx-mt=\n"
                   "FORCE-GFX-ST=yes\r\n"
                   "multi=1\nmulti=2\n"
                   "lonely",
        nullptr, 0);
    EXPECT_STREQ(d.GetValue("gfx-jobs-sync"), "end-of-frame");
    EXPECT_STREQ(d.GetValue("force-gfx-mt"), "");
    EXPECT_TRUE(Parameter<bool>("force-gfx-mt", false, &d).Get());
    EXPECT_TRUE(Parameter<bool>("force-gfx-st", false, &d).Get());
    EXPECT_EQ(d.GetValueCount("multi"), 2u);
    EXPECT_STREQ(d.GetValue("multi", 1), "2");
    EXPECT_TRUE(d.HasKey("lonely"));
    EXPECT_EQ(d.GetValue("lonely"), nullptr);
    EXPECT_STREQ(d.GetKey(0), "gfx-jobs-sync");
}

TEST(BootConfig, KeyWithoutEqualsTakesNextLine)
{
    Data d;
    d.InitFromText("force-gfx-mt\nforce-gfx-st=1\n", nullptr, 0);
    EXPECT_STREQ(d.GetValue("force-gfx-mt"), "force-gfx-st=1");
    EXPECT_FALSE(Parameter<bool>("force-gfx-mt", false, &d).Get());
    EXPECT_FALSE(d.HasKey("force-gfx-st"));
}

TEST(BootConfig, ArgumentsOverrideFile)
{
    Data d;
    const char* args[] = { "-force-gfx-mt", "0", "-5", "-other" };
    d.InitFromText("force-gfx-mt=1\r\nx=y\r\n", args, 4);
    EXPECT_EQ(d.GetValueCount("force-gfx-mt"), 2u);
    EXPECT_STREQ(d.GetValue("force-gfx-mt", 1), "-5");
    EXPECT_FALSE(Parameter<bool>("force-gfx-mt", true, &d).Get());
    EXPECT_TRUE(d.HasKey("other"));
    EXPECT_STREQ(d.GetValue("x"), "y"); // CR LF file still applied the arguments

    const char* alone[] = { "-force-gfx-mt" };
    d.InitFromText("force-gfx-mt=0\n", alone, 1);
    EXPECT_TRUE(Parameter<bool>("force-gfx-mt", false, &d).Get());
}

TEST(BootConfig, TypedParameters)
{
    Data d;
    d.InitFromText("n=12\nbad=abc\nu=7\ns=text\nb=maybe\nB=OFF\n", nullptr, 0);
    EXPECT_EQ(Parameter<int32_t>("n", 3, &d).Get(), 12);
    EXPECT_EQ(Parameter<int32_t>("bad", 3, &d).Get(), 3);
    EXPECT_EQ(Parameter<int32_t>("absent", 10, &d).Get(), 10);
    EXPECT_EQ(Parameter<uint32_t>("u", 0, &d).Get(), 7u);
    EXPECT_STREQ(Parameter<const char*>("s", nullptr, &d).Get(), "text");
    EXPECT_TRUE(Parameter<bool>("b", true, &d).Get());
    EXPECT_FALSE(Parameter<bool>("b", false, &d).Get());
    d.Set("nv", nullptr);
    EXPECT_EQ(Parameter<const char*>("nv", "dflt", &d).Get(), nullptr);
    d.Append("nv", "v");
    d.Set("nv", "w");
    EXPECT_EQ(d.GetValueCount("nv"), 1u);
    EXPECT_EQ(BootConfig::kMaxNumLoopsNoJobBeforeGoingIdle.GetDefault(), 10);
}

TEST(BootConfig, InitFromFile)
{
    char dir[] = "/tmp/bootcfgXXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    std::string path = std::string(dir) + "/Data";
    mkdir(path.c_str(), 0755);
    std::string file = path + "/boot.config";
    FILE* f = fopen(file.c_str(), "wb");
    std::string big(3000, 'v');
    fprintf(f, "key=%s\nother=1", big.c_str());
    fclose(f);

    Data d;
    d.Set("stale", "1");
    const char* args[] = { "-cli" };
    EXPECT_TRUE(d.InitFromFile(args, 1, "%s/%s/%s", dir, "Data", "boot.config"));
    EXPECT_EQ(std::string(d.GetValue("key")), big);
    EXPECT_STREQ(d.GetValue("other"), "1");
    EXPECT_TRUE(d.HasKey("cli"));
    EXPECT_FALSE(d.HasKey("stale"));
    EXPECT_FALSE(d.InitFromFile(args, 1, "%s/missing.config", dir));
    EXPECT_FALSE(d.InitFromFile(args, 1, "%s", dir)); // a directory is no config file
    EXPECT_TRUE(d.HasKey("cli"));
    unlink(file.c_str());
    rmdir(path.c_str());
    rmdir(dir);
}

#include "Runtime/Core/Callbacks/GlobalCallbacks.h"
#include "Runtime/Utilities/Argv.h"

namespace
{
std::vector<std::string> g_Warnings;
void CollectWarning(const LogEntry& e, LogType, bool) { g_Warnings.push_back(e.message); }
bool SilenceConsole(int, const char*, va_list) { return false; }
} // namespace

TEST(BootConfig, StartUpWithoutFileUsesArgumentsAndWarns)
{
    SetConsoleHook(SilenceConsole);
    RegisterLogCallback(CollectWarning);
    g_Warnings.clear();
    const char* argv[] = { "/path/player", "-batchmode", "-force-gfx-st", "1" };
    InitializeBootConfigAndArguments(4, argv, "/nonexistent-bundle");
    UnregisterLogCallback(CollectWarning);
    SetConsoleHook(nullptr);
    ASSERT_EQ(g_Warnings.size(), 1u);
    EXPECT_EQ(g_Warnings[0], "no boot config - using default values");
    EXPECT_TRUE(BootConfig::kForceGfxST.Get());
    EXPECT_TRUE(BootConfig::HasKey("batchmode"));
    EXPECT_TRUE(IsBatchmode());
    SetupArgv(0, nullptr);
    BootConfig::Clear();
}
