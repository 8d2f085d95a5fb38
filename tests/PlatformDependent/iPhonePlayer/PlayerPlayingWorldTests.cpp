// The real player on generated bundles runs a playing world: the sample
// scene's script component gets its fixed steps at the fixed step, resumes
// after WaitForFixedUpdate, destroys a game object with Object.Destroy (gone
// when that frame ends), sees the clocks restarted by the first scene's load,
// and the player still quits with status 0; with the splash screen the first
// scene is taken when its load operation is done, and a load that fails late
// ends the run with status 1.
#include "PlayerProcessSupport.h"

#include <gtest/gtest.h>

#include <cstdio>

using namespace playerprocess;

namespace {

class PlayerPlayingWorld : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Root = (std::filesystem::temp_directory_path() /
                  ("quelt_playing_world_" + std::to_string(getpid()) + "_" +
                   ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                     .string();
        std::filesystem::remove_all(m_Root);
        std::filesystem::create_directories(m_Root);
    }
    void TearDown() override { std::filesystem::remove_all(m_Root); }

    // A bundle from the default description, or from `description` when given.
    std::string Bundle(const std::string& name, const std::string& description = std::string())
    {
        const std::string bundle = m_Root + "/" + name;
        std::string file;
        if (!description.empty()) {
            file = m_Root + "/" + name + ".json";
            EXPECT_TRUE(WriteFile(file, description));
        }
        EXPECT_EQ(MakeBundle(bundle, file), 0) << "the data builder failed";
        return bundle;
    }

    std::string m_Root;
};

// "SampleComponent.FixedUpdate <n> time <t> deltaTime <d>" lines, in order.
struct FixedStep {
    int index;
    double time, step;
};
std::vector<FixedStep> FixedSteps(const std::string& output)
{
    std::vector<FixedStep> steps;
    const std::string prefix = "SampleComponent.FixedUpdate ";
    for (size_t at = output.find(prefix); at != std::string::npos; at = output.find(prefix, at + 1)) {
        FixedStep s{};
        if (std::sscanf(output.c_str() + at + prefix.size(), "%d time %lf deltaTime %lf", &s.index, &s.time, &s.step) == 3)
            steps.push_back(s);
    }
    return steps;
}

void ExpectThePlayingWorldsRoad(const PlayerRun& run)
{
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {
        "SampleComponent.Awake",
        "SampleComponent.Start",
        "SampleComponent coroutine started",
        "SampleComponent.FixedUpdate 1 time 0.0000 deltaTime 0.0200",
        "SampleComponent.Update 1",
        // The clocks restarted when the first scene loaded, for a playing world.
        "SampleComponent first frame: frameCount 1, time 0.0000, deltaTime 0.0200, realtimeSinceStartup ",
        "SampleComponent.Update 2",
        "SampleComponent destroys the marked game object",
        "SampleComponent: the marked game object stays until the frame ends",
        "SampleMarker.OnDestroy",
        "SampleComponent.Update 3",
        "SampleComponent: the marked game object is gone",
        "SampleComponent asks the application to quit",
    });
    ExpectInOrder(run.output, {"SampleComponent coroutine resumed\n",
                               "SampleComponent coroutine resumed after WaitForFixedUpdate, inFixedTimeStep true",
                               "SampleComponent coroutine finished"});
    // Every fixed step advances the fixed clock by exactly the fixed step, from 0.
    const std::vector<FixedStep> steps = FixedSteps(run.output);
    ASSERT_GE(steps.size(), 3u) << run.output;
    for (size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(steps[i].index, int(i) + 1);
        EXPECT_NEAR(steps[i].time, 0.02 * double(i), 1e-4) << "fixed step " << i + 1;
        EXPECT_NEAR(steps[i].step, 0.02, 1e-6);
    }
    for (const char* bad : {"ERROR: AddressSanitizer", "runtime error:", "Destroy may not be called from edit mode",
                            "is still there", "is already gone", "first scene load failed"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
}

// The sample scene behind the splash screen, with so many shared assets that
// its load takes many frames.
std::string SplashSceneWithALongLoad()
{
    std::string description = ReadFile(QUELT_SAMPLE_SCENE_DESCRIPTION);
    const size_t open = description.find('{');
    if (open != std::string::npos)
        description.insert(open + 1, R"( "splashScreen": true, "sharedTextAssets": 20000,)");
    return description;
}

} // namespace

TEST_F(PlayerPlayingWorld, SampleSceneRunsFixedStepsWaitsDestroysAndQuits)
{
    ExpectThePlayingWorldsRoad(RunPlayer(Bundle("Sample"), {"-batchmode"}));
}

// Behind the splash screen, with a scene that takes many frames to load: the
// player loop starts only once the load is done, and the road is the same.
TEST_F(PlayerPlayingWorld, SplashScreenWaitsForALongLoadThenRunsTheSameRoad)
{
    ExpectThePlayingWorldsRoad(RunPlayer(Bundle("Splash", SplashSceneWithALongLoad()), {"-batchmode"}));
}

// The same long load whose level file cannot be read: the failure is known
// only frames later, and still ends the run on the first-scene failure path.
TEST_F(PlayerPlayingWorld, FirstSceneThatFailsLateEndsWithStatusOne)
{
    const std::string bundle = Bundle("FailsLate", SplashSceneWithALongLoad());
    const std::string level = bundle + "/Data/level0";
    ASSERT_TRUE(WriteFile(level, ReadFile(level).substr(0, 64)));
    const PlayerRun run = RunPlayer(bundle, {"-batchmode"});
    EXPECT_EQ(run.status, 1) << run.output;
    EXPECT_NE(run.output.find("   first scene load failed\n"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("SampleComponent.Awake"), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
}

// A quiet component logs no line per frame or fixed step, and still quits.
TEST_F(PlayerPlayingWorld, QuietComponentLogsNoLinePerFrame)
{
    const PlayerRun run = RunPlayer(Bundle("Quiet", R"({
      "scene": "Assets/Scenes/Quiet.quelt",
      "scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],
      "gameObjects": [ { "name": "Runner", "components": [
        { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "quitAfterFrames": 4, "logEveryFrame": false } } ] } ]
    })"), {"-batchmode"});
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"SampleComponent.Awake", "SampleComponent first frame: frameCount 1",
                               "SampleComponent asks the application to quit"});
    EXPECT_EQ(run.output.find("SampleComponent.Update "), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("SampleComponent.FixedUpdate "), std::string::npos) << run.output;
}
