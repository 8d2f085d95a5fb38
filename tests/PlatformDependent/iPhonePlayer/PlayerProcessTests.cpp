// Starts the real player binary on bundle folders that the data builder
// generates and checks the whole road: start-up lines, the three engine
// stages, the first scene with its script component in loop order, the quit
// the script asks for, the stop signals, and the failure lines and status 1
// for missing or damaged data files.
#include "PlayerProcessSupport.h"

#include <gtest/gtest.h>

using namespace playerprocess;

namespace {

class PlayerProcess : public ::testing::Test {
protected:
    // One generated bundle per test suite; tests that damage files copy it.
    static void SetUpTestSuite()
    {
        s_Root = (std::filesystem::temp_directory_path() / ("quelt_player_bundles_" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(s_Root);
        std::filesystem::create_directories(s_Root);
        s_Sample = s_Root + "/Sample";
        s_BuildStatus = MakeBundle(s_Sample);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_Root); }

    void SetUp() override { ASSERT_EQ(s_BuildStatus, 0) << "the data builder failed"; }

    // A copy of the sample bundle the test may change.
    std::string CopyOfSample(const std::string& name)
    {
        const std::string copy = s_Root + "/" + name;
        std::filesystem::remove_all(copy);
        std::filesystem::copy(s_Sample, copy, std::filesystem::copy_options::recursive);
        return copy;
    }

    static std::string s_Root;
    static std::string s_Sample;
    static int s_BuildStatus;
};
std::string PlayerProcess::s_Root;
std::string PlayerProcess::s_Sample;
int PlayerProcess::s_BuildStatus = -1;

} // namespace

TEST_F(PlayerProcess, RunsTheSampleSceneAndQuitsWhenItsScriptAsks)
{
    const PlayerRun run = RunPlayer(s_Sample, {"-batchmode"});
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {
        "Built from 'main' branch, Version '4027.1.16f2', Build type 'Release', Scripting Backend 'qaot'",
        "-> registered mono modules ",
        "-> applicationDidFinishLaunching()",
        "-> applicationDidBecomeActive()",
        "Initialize engine version: ",
        // The first scene's script component, in the player loop's order.
        "SampleComponent.Awake",
        "SampleComponent.Start",
        "SampleComponent coroutine started",
        "SampleComponent.Update 1",
        "SampleComponent.Update 2",
        "SampleComponent.Update 5",
        "SampleComponent asks the application to quit",
    });
    // The frame in which the script asked is the last one.
    EXPECT_EQ(run.output.find("SampleComponent.Update 6"), std::string::npos) << run.output;
    // Nothing went wrong on the way.
    for (const char* bad : {"ERROR: AddressSanitizer", "runtime error:", "Failed to load", "could not be read",
                            "is corrupted", "Recursive Serialization", "broken GameObject reference",
                            "engine initialization failed", "gfx intialization failed"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
}

TEST_F(PlayerProcess, CoroutineResumesInLaterFrames)
{
    const PlayerRun run = RunPlayer(s_Sample, {"-batchmode", "-nographics"});
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"SampleComponent coroutine started", "SampleComponent.Update 1",
                               "SampleComponent coroutine resumed", "SampleComponent coroutine finished",
                               "SampleComponent asks the application to quit"});
}

// A bundle folder named relative to the working directory is the same bundle.
TEST_F(PlayerProcess, RelativeBundlePathRunsTheSampleScene)
{
    const std::string relative = std::filesystem::relative(s_Sample).string();
    ASSERT_FALSE(relative.empty());
    ASSERT_FALSE(std::filesystem::path(relative).is_absolute());
    const PlayerRun run = RunPlayer(relative, {"-batchmode", "-nographics"});
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"SampleComponent.Update 1", "SampleComponent asks the application to quit"});
    EXPECT_EQ(run.output.find("Failed to load"), std::string::npos) << run.output;
}

TEST_F(PlayerProcess, QuitAfterFramesComesFromTheSceneDescription)
{
    const std::string bundle = s_Root + "/TwoFrames";
    const std::string description = s_Root + "/two_frames.json";
    ASSERT_TRUE(WriteFile(description, R"({
      "scene": "Assets/Scenes/Short.quelt",
      "scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],
      "gameObjects": [ { "name": "Runner", "components": [
        { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "quitAfterFrames": 2 } } ] } ]
    })"));
    ASSERT_EQ(MakeBundle(bundle, description), 0);
    const PlayerRun run = RunPlayer(bundle, {"-batchmode"});
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"SampleComponent.Update 2", "SampleComponent asks the application to quit"});
    EXPECT_EQ(run.output.find("SampleComponent.Update 3"), std::string::npos) << run.output;
}

TEST_F(PlayerProcess, ExitsCleanlyOnSigtermAndSigint)
{
    // A script that never asks to quit: the run ends on the signal.
    const std::string bundle = s_Root + "/Endless";
    const std::string description = s_Root + "/endless.json";
    ASSERT_TRUE(WriteFile(description, R"({
      "scene": "Assets/Scenes/Endless.quelt",
      "scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],
      "gameObjects": [ { "name": "Runner", "components": [
        { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "quitAfterFrames": 0 } } ] } ]
    })"));
    ASSERT_EQ(MakeBundle(bundle, description), 0);
    for (int sig : {SIGTERM, SIGINT}) {
        const PlayerRun run = RunPlayer(bundle, {"-batchmode"}, sig, "SampleComponent.Update 2");
        EXPECT_EQ(run.status, 0) << run.output;
        ExpectInOrder(run.output, {"-> applicationDidBecomeActive()", "SampleComponent.Update 2",
                                   "-> applicationWillTerminate()", "-> player stopped"});
    }
}

// Missing or damaged data files end the run with the failure line of the
// start-up stage that reads them and status 1, never with a crash.
TEST_F(PlayerProcess, MissingOrDamagedDataFilesEndWithStatusOne)
{
    struct Case {
        const char* name;
        const char* file;      // under Data/
        bool remove;           // else overwritten with damaged bytes
        const char* line;
    };
    const Case cases[] = {
        {"NoManagers", "globalgamemanagers", true, "   engine initialization failed\n"},
        {"DamagedManagers", "globalgamemanagers", false, "   engine initialization failed\n"},
        {"NoManagerAssets", "globalgamemanagers.assets", true, "   gfx intialization failed\n"},
        {"DamagedManagerAssets", "globalgamemanagers.assets", false, "   gfx intialization failed\n"},
        {"NoLevel", "level0", true, "   first scene load failed\n"},
        {"DamagedLevel", "level0", false, "   first scene load failed\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string bundle = CopyOfSample(c.name);
        const std::string path = bundle + "/Data/" + c.file;
        if (c.remove)
            std::filesystem::remove(path);
        else {
            // The header survives, the rest is cut off.
            const std::string bytes = ReadFile(path);
            ASSERT_TRUE(WriteFile(path, bytes.substr(0, 64)));
        }
        const PlayerRun run = RunPlayer(bundle, {"-batchmode"});
        EXPECT_EQ(run.status, 1) << run.output;
        EXPECT_NE(run.output.find(c.line), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
        EXPECT_EQ(run.output.find("SampleComponent.Awake"), std::string::npos) << run.output;
    }
}

TEST_F(PlayerProcess, MissingDataFolderEndsWithStatusOne)
{
    const PlayerRun run = RunPlayer(s_Root + "/nonexistent", {"-batchmode"});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.output.find("   engine initialization failed\n"), std::string::npos) << run.output;
}
