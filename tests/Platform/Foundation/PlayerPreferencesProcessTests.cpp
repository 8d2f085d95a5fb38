// Starts the real player on copies of the sample bundle whose property lists
// once made it abort at start or lose every preference: a binary Info.plist
// or preferences file with a UTF-16 dictionary key holding NUL, and a
// preferences file with a key that is not UTF-8. The player runs its scene,
// says what it left out (only the entry it cannot keep), and after a run
// ended by SIGTERM (which writes the preferences) the file reads back with
// every other preference.
#include "PlatformDependent/iPhonePlayer/PlayerProcessSupport.h"

#include "Platform/Foundation/PropertyList.h"

#include <gtest/gtest.h>

#ifndef QUELT_PREFERENCE_CASES_DIR
#error "QUELT_PREFERENCE_CASES_DIR must name the folder of the property-list cases"
#endif

using namespace playerprocess;

namespace {

// A case file of the preferences fuzz target: byte 0 picks the file, the rest
// are its bytes.
std::string CaseBytes(const std::string& name)
{
    return ReadFile(std::string(QUELT_PREFERENCE_CASES_DIR) + "/" + name).substr(1);
}

class PlayerPreferences : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_Root = (std::filesystem::temp_directory_path() / ("quelt_player_prefs_" + std::to_string(getpid()))).string();
        std::filesystem::remove_all(s_Root);
        std::filesystem::create_directories(s_Root);
        // A scene that never quits: the runs end on SIGTERM.
        const std::string description = s_Root + "/endless.json";
        WriteFile(description, R"({
          "scene": "Assets/Scenes/Endless.quelt",
          "scripts": [ { "name": "SampleComponent", "namespace": "QueltSample", "assembly": "Assembly-CSharp" } ],
          "gameObjects": [ { "name": "Runner", "components": [
            { "type": "MonoBehaviour", "script": "SampleComponent", "fields": { "quitAfterFrames": 0 } } ] } ]
        })");
        s_Sample = s_Root + "/Sample";
        s_BuildStatus = MakeBundle(s_Sample, description);
    }
    static void TearDownTestSuite()
    {
        unsetenv("QUELT_APP_HOME");
        std::filesystem::remove_all(s_Root);
    }
    void SetUp() override { ASSERT_EQ(s_BuildStatus, 0) << "the data builder failed"; }

    // A copy of the bundle with its own application home (the preferences
    // file is <home>/Library/Preferences/standard.plist).
    std::string Bundle(const std::string& name)
    {
        const std::string copy = s_Root + "/" + name;
        std::filesystem::remove_all(copy);
        std::filesystem::copy(s_Sample, copy, std::filesystem::copy_options::recursive);
        std::filesystem::create_directories(copy + "/Home/Library/Preferences");
        setenv("QUELT_APP_HOME", (copy + "/Home").c_str(), 1);
        return copy;
    }
    static std::string Preferences(const std::string& bundle)
    {
        return bundle + "/Home/Library/Preferences/standard.plist";
    }
    static PlayerRun RunUntilSigterm(const std::string& bundle)
    {
        return RunPlayer(bundle, {"-batchmode"}, SIGTERM, "SampleComponent.Update 2");
    }

    static std::string s_Root;
    static std::string s_Sample;
    static int s_BuildStatus;
};
std::string PlayerPreferences::s_Root;
std::string PlayerPreferences::s_Sample;
int PlayerPreferences::s_BuildStatus = -1;

TEST_F(PlayerPreferences, InfoPlistWithANulInAKeyIsRefusedAndTheSceneRuns)
{
    const std::string bundle = Bundle("InfoPlist");
    ASSERT_TRUE(WriteFile(bundle + "/Info.plist", CaseBytes("info-plist-utf16-key-with-nul.bin")));
    const PlayerRun run = RunUntilSigterm(bundle);
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"SampleComponent.Update 2", "-> applicationWillTerminate()", "-> player stopped"});
}

TEST_F(PlayerPreferences, PreferencesFileWithANulInAKeyLosesOnlyThatEntry)
{
    const std::string bundle = Bundle("PrefsNul");
    ASSERT_TRUE(WriteFile(Preferences(bundle), CaseBytes("preferences-file-utf16-key-with-nul.bin")));
    const PlayerRun run = RunUntilSigterm(bundle);
    EXPECT_EQ(run.status, 0) << run.output;
    ExpectInOrder(run.output, {"standard.plist: an entry is left out: a dictionary key holds a NUL character",
                               "SampleComponent.Update 2", "-> player stopped"});
    const auto written = platform::PropertyListFromFile(Preferences(bundle));
    ASSERT_TRUE(written) << "the written preferences file does not read";
    EXPECT_EQ(*written, (platform::Value{{"sample_player_name", "x"}}));
}

TEST_F(PlayerPreferences, KeyThatIsNotUtf8IsLeftOutAndEveryOtherPreferenceSurvivesSigterm)
{
    const std::string bundle = Bundle("PrefsNotUtf8");
    ASSERT_TRUE(WriteFile(Preferences(bundle), CaseBytes("preferences-file-non-utf8-key-beside-kept-value.bin")));
    for (int run = 0; run < 2; ++run) {
        const PlayerRun result = RunUntilSigterm(bundle);
        EXPECT_EQ(result.status, 0) << result.output;
        if (run == 0)
            ExpectInOrder(result.output, {"standard.plist: an entry is left out: the key \"\\x9E\" is not UTF-8"});
        const auto written = platform::PropertyListFromFile(Preferences(bundle));
        ASSERT_TRUE(written) << "run " << run << ": the written preferences file does not read";
        EXPECT_EQ(written->value("keepme", 0), 7) << written->dump();
        EXPECT_EQ(written->size(), 1u) << written->dump();
    }
}

} // namespace
