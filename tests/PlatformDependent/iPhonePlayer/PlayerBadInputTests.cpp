// Starts the real player binary on copies of the sample bundle with one file
// damaged: deleted, emptied, cut short, a folder in its place, bytes flipped,
// or replaced by a damaged copy kept in BadInput/. Every run ends on its own
// (no hang; one whose scene goes on ends on SIGTERM), without a sanitizer
// report, with the line that names the file; the files the player cannot run
// without end it with status 1, the others leave the sample scene running.
#include "PlayerProcessSupport.h"

#include <gtest/gtest.h>

#ifndef QUELT_BAD_INPUT_DIR
#error "QUELT_BAD_INPUT_DIR must name the folder of damaged files"
#endif

using namespace playerprocess;

namespace {

enum class Damage { Delete, Empty, Half, Header, Folder, FlipHeader, FlipEvery97th, Replace };

struct BadInputCase {
    std::string name;
    const char* file;       // relative to the bundle
    Damage damage;
    const char* replacement; // under BadInput/, for Damage::Replace
    int status;
    std::vector<std::string> lines; // each must appear; "@" stands for the bundle's path
    const char* stopAfter = nullptr; // a run that goes on: stopped by SIGTERM once this line is out
};

void PrintTo(const BadInputCase& c, std::ostream* os)
{
    *os << c.name;
}

void ApplyDamage(const std::string& path, Damage damage, const char* replacement)
{
    namespace fs = std::filesystem;
    std::string bytes = ReadFile(path);
    switch (damage) {
        case Damage::Delete: fs::remove_all(path); break;
        case Damage::Empty: bytes.clear(); break;
        case Damage::Half: bytes.resize(bytes.size() / 2); break;
        case Damage::Header: bytes.resize(std::min<size_t>(bytes.size(), 64)); break;
        case Damage::Folder:
            fs::remove_all(path);
            fs::create_directory(path);
            break;
        case Damage::FlipHeader:
            // The serialized file's version and byte order.
            bytes[8] = char(bytes[8] ^ 0xFF);
            bytes[16] = char(bytes[16] ^ 0xFF);
            break;
        case Damage::FlipEvery97th:
            for (size_t i = 5; i < bytes.size(); i += 97)
                bytes[i] = char(bytes[i] ^ 0x5A);
            break;
        case Damage::Replace: bytes = ReadFile(std::string(QUELT_BAD_INPUT_DIR) + "/" + replacement); break;
    }
    if (damage != Damage::Delete && damage != Damage::Folder)
        ASSERT_TRUE(WriteFile(path, bytes)) << path;
}

const char* const kEngineFailed = "   engine initialization failed\n";
const char* const kGraphicsFailed = "   gfx intialization failed\n";
const char* const kSceneFailed = "   first scene load failed\n";
const char* const kScriptQuits = "SampleComponent asks the application to quit";
const char* const kManagersUnread =
    "PlayerInitEngineNoGraphics: the global managers could not be loaded from @/Data/globalgamemanagers\n";
const char* const kManagerAssetsUnread =
    "PlayerInitEngineGraphics: the manager assets could not be loaded from @/Data/globalgamemanagers.assets\n";

// The serialized files: every damage, with the line naming the file.
std::vector<BadInputCase> Cases()
{
    std::vector<BadInputCase> cases;
    const struct {
        const char* tag;
        Damage damage;
        bool missing; // no file to open
    } damages[] = {{"Deleted", Damage::Delete, true},          {"Empty", Damage::Empty, false},
                   {"Half", Damage::Half, false},              {"HeaderOnly", Damage::Header, false},
                   {"Folder", Damage::Folder, true},           {"FlippedHeader", Damage::FlipHeader, false},
                   {"FlippedEvery97th", Damage::FlipEvery97th, false}};
    auto add = [&](std::string name, const char* file, Damage damage, const char* replacement, int status,
                   std::vector<std::string> lines) {
        cases.push_back({std::move(name), file, damage, replacement, status, std::move(lines)});
    };
    for (const auto& d : damages) {
        const std::string tag = d.tag;
        // A damaged serialized file names itself (its full path) when it fails to open.
        auto opened = [&](const char* file) { return "@/Data/" + std::string(file) + "'"; };
        add("Managers" + tag, "Data/globalgamemanagers", d.damage, nullptr, 1,
            {d.missing ? "No GlobalGameManagers file was found at @/Data, quitting player!" : kManagersUnread,
             kEngineFailed});
        add("ManagerAssets" + tag, "Data/globalgamemanagers.assets", d.damage, nullptr, 1,
            {d.missing ? "PlayerInitEngineGraphics: no file was found at @/Data/globalgamemanagers.assets\n"
                       : kManagerAssetsUnread,
             "PlayerInitEngineGraphics: PreloadData is missing. It should always be there.", kGraphicsFailed});
        std::vector<std::string> level = {"Failed to load scene 'Assets/Scenes/Sample.quelt': its file 'level0' could not be read.",
                                          kSceneFailed};
        if (!d.missing)
            level.push_back(opened("level0"));
        add("Level" + tag, "Data/level0", d.damage, nullptr, 1, level);
        // The scene runs without its shared assets.
        std::vector<std::string> shared = {
            "Scene 'Assets/Scenes/Sample.quelt' loads without its shared assets: its file 'sharedassets0.assets' "
            "could not be read.",
            kScriptQuits};
        if (!d.missing)
            shared.push_back(opened("sharedassets0.assets"));
        add("SharedAssets" + tag, "Data/sharedassets0.assets", d.damage, nullptr, 0, shared);
    }
    // Damaged copies found by fuzzing the player's bundle.
    add("ManagersWithArrayElementRenamed", "Data/globalgamemanagers", Damage::Replace,
        "globalgamemanagers-array-element-renamed", 1, {kManagersUnread, kEngineFailed});
    add("ManagersWithAnotherManagerAtTheSettingsPath", "Data/globalgamemanagers", Damage::Replace,
        "globalgamemanagers-other-manager-class-at-settings-path", 1,
        {kManagersUnread, "Failed to load PlayerSettings (internal index #0).", kEngineFailed});
    add("ManagerAssetsWithIntFieldOfWrongSize", "Data/globalgamemanagers.assets", Damage::Replace,
        "globalgamemanagers.assets-int-field-with-wrong-size", 1, {kManagerAssetsUnread, kGraphicsFailed});
    add("LevelWithMetadataSize0", "Data/level0", Damage::Replace, "level0-metadata-size-0", 1,
        {"@/Data/level0'", kSceneFailed});
    // A component read before its game object, whose read then fails: the
    // link stays valid and the scene runs with what it has.
    cases.push_back({"LevelWithGameObjectCutShort", "Data/level0", Damage::Replace, "level0-game-object-cut-short", 0,
                     {"Mismatched serialization in the builtin class 'GameObject'. (Read 39 bytes but expected 43 bytes)"},
                     "CheckConsistency: GameObject does not reference component MonoBehaviour. Fixing."});
    add("SharedAssetsEmptyFile", "Data/sharedassets0.assets", Damage::Replace, "sharedassets0.assets-empty", 0,
        {"its file 'sharedassets0.assets' could not be read.", kScriptQuits});
    // Text and property-list files: without them the defaults apply and the scene runs.
    add("BootConfigDeleted", "Data/boot.config", Damage::Delete, nullptr, 0,
        {"no boot config - using default values", kScriptQuits});
    add("BootConfigFolder", "Data/boot.config", Damage::Folder, nullptr, 0,
        {"no boot config - using default values", kScriptQuits});
    add("BootConfigEmpty", "Data/boot.config", Damage::Empty, nullptr, 0, {kScriptQuits});
    add("InfoPlistDeleted", "Info.plist", Damage::Delete, nullptr, 0, {"@/Info.plist is missing", kScriptQuits});
    add("InfoPlistHalf", "Info.plist", Damage::Half, nullptr, 0, {"@/Info.plist is unreadable", kScriptQuits});
    add("SettingsRootPlistHalf", "Settings.bundle/Root.plist", Damage::Half, nullptr, 0,
        {"@/Settings.bundle/Root.plist is unreadable", kScriptQuits});
    add("SettingsRootPlistDeleted", "Settings.bundle/Root.plist", Damage::Delete, nullptr, 0,
        {"@/Settings.bundle/Root.plist is missing", kScriptQuits});
    return cases;
}

class PlayerBadInput : public ::testing::TestWithParam<BadInputCase> {
protected:
    static void SetUpTestSuite()
    {
        s_Root = (std::filesystem::temp_directory_path() / ("quelt_player_bad_input_" + std::to_string(getpid())))
                     .string();
        std::filesystem::remove_all(s_Root);
        std::filesystem::create_directories(s_Root);
        s_Sample = s_Root + "/Sample";
        s_BuildStatus = MakeBundle(s_Sample);
    }
    static void TearDownTestSuite() { std::filesystem::remove_all(s_Root); }

    static std::string s_Root;
    static std::string s_Sample;
    static int s_BuildStatus;
};
std::string PlayerBadInput::s_Root;
std::string PlayerBadInput::s_Sample;
int PlayerBadInput::s_BuildStatus = -1;

size_t Count(const std::string& text, const std::string& line)
{
    size_t n = 0;
    for (size_t at = text.find(line); at != std::string::npos; at = text.find(line, at + line.size()))
        ++n;
    return n;
}

} // namespace

TEST_P(PlayerBadInput, EndsWithTheLineThatNamesTheFile)
{
    const BadInputCase& c = GetParam();
    ASSERT_EQ(s_BuildStatus, 0) << "the data builder failed";
    const std::string bundle = s_Root + "/" + c.name;
    std::filesystem::remove_all(bundle);
    std::filesystem::copy(s_Sample, bundle, std::filesystem::copy_options::recursive);
    ApplyDamage(bundle + "/" + c.file, c.damage, c.replacement);

    // A start that never ends is stopped at the deadline and reported as -1.
    const PlayerRun run = RunPlayer(bundle, {"-batchmode"}, c.stopAfter ? SIGTERM : 0,
                                    c.stopAfter ? c.stopAfter : std::string(), std::chrono::seconds(30));
    EXPECT_EQ(run.status, c.status) << run.output;
    for (std::string line : c.lines) {
        for (size_t at = line.find('@'); at != std::string::npos; at = line.find('@', at + bundle.size()))
            line.replace(at, 1, bundle);
        EXPECT_NE(run.output.find(line), std::string::npos) << "missing: " << line << "\n" << run.output;
    }
    // Each failure is told once.
    for (const char* once : {"could not be read.", "Unknown error occurred while loading"})
        EXPECT_LE(Count(run.output, once), 1u) << once << "\n" << run.output;
    for (const char* bad : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:", "Recursive Serialization"})
        EXPECT_EQ(run.output.find(bad), std::string::npos) << bad << "\n" << run.output;
    std::filesystem::remove_all(bundle);
}

INSTANTIATE_TEST_SUITE_P(EachBundleFile, PlayerBadInput, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<BadInputCase>& info) { return info.param.name; });

// A bundle named by a path relative to the working folder is the same bundle:
// its data files resolve once, not again below the data folder.
TEST_F(PlayerBadInput, RelativeBundlePathRunsTheScene)
{
    ASSERT_EQ(s_BuildStatus, 0) << "the data builder failed";
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(s_Root);
    const PlayerRun run = RunPlayer("Sample", {"-batchmode"}, 0, std::string(), std::chrono::seconds(30));
    std::filesystem::current_path(previous);
    EXPECT_EQ(run.status, 0) << run.output;
    EXPECT_NE(run.output.find(kScriptQuits), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find("data file is corrupted"), std::string::npos) << run.output;
}
