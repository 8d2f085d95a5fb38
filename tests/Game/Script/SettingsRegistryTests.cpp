#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "Game/Script/ObjectRegistry.h"

namespace {

using namespace game;

struct GameConst : RegisteredSingleton<GameConst> {
    int32_t value = 7;
};
struct MissingSettings : RegisteredSingleton<MissingSettings> {
    int32_t value = 3;
};
struct OtherSettings : SettingsAsset {};

// The asset pipeline as the registry sees it: the manifest and a few assets.
class FakeAssets : public GameAssets {
public:
    std::map<std::string, LoadedAsset> assets;
    void LoadBundle(const std::string&, int, const std::function<void(std::shared_ptr<AssetBundleHandle>)>& done) override
    {
        done(nullptr);
    }
    void LoadAsset(const std::string& bundle, const std::string& name, int,
                   const std::function<void(const LoadedAsset*)>& done) override
    {
        EXPECT_EQ(bundle, ObjectRegistry::kBundle);
        auto found = assets.find(name);
        done(found == assets.end() ? nullptr : &found->second);
    }
    std::optional<std::string> LoadResourceText(const std::string&) override { return std::nullopt; }
};

TEST(ObjectRegistry, ParsesManifests)
{
    const std::string bom = "\xEF\xBB\xBF";
    auto names = ObjectRegistry::ParseManifest(
        bom + "<Settings><Assets><Asset name=\"A\"/><Asset name=\"\"/><!-- c --><Asset/><Asset name=\"B\"/></Assets>"
              "<Assets><Asset name=\"C\"/></Assets></Settings>");
    ASSERT_TRUE(names.has_value());
    EXPECT_EQ(*names, (std::vector<std::string>{"A", "B"}));
    EXPECT_TRUE(ObjectRegistry::ParseManifest("")->empty());
    EXPECT_TRUE(ObjectRegistry::ParseManifest("<Other/>")->empty());
    EXPECT_FALSE(ObjectRegistry::ParseManifest("<Settings><Assets>").has_value());
}

TEST(RegisteredSingleton, GivesTheManifestsAssetOrABlankOneWithOneErrorLine)
{
    auto fake = std::make_shared<FakeAssets>();
    auto registered = std::make_shared<GameConst>();
    registered->value = 42;
    fake->assets[ObjectRegistry::kManifest] = LoadedAsset{
        true,
        "<Settings><Assets><Asset name=\"GameConst\"/><Asset name=\"MissingSettings\"/>"
        "<Asset name=\"Absent\"/></Assets></Settings>",
        nullptr};
    fake->assets["GameConst"] = LoadedAsset{false, "", registered};
    fake->assets["MissingSettings"] = LoadedAsset{false, "", std::make_shared<OtherSettings>()};
    GameAssets::Set(fake);
    int done = 0;
    ObjectRegistry::Instance()->Load([&] { ++done; });
    EXPECT_EQ(done, 1);

    std::vector<std::string> errors;
    GameLog::SetSink([&](LogLevel level, const std::string& line) {
        if (level == LogLevel::Error)
            errors.push_back(line);
    });
    EXPECT_EQ(GameConst::Instance(), registered.get());
    EXPECT_EQ(GameConst::Instance()->value, 42);
    EXPECT_TRUE(errors.empty());
    // Another type under the name counts as missing: a blank instance, one error.
    MissingSettings* blank = MissingSettings::Instance();
    ASSERT_NE(blank, nullptr);
    EXPECT_EQ(blank->value, 3);
    EXPECT_EQ(MissingSettings::Instance(), blank);
    EXPECT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].find("MissingSettings"), std::string::npos);
    GameLog::SetSink(nullptr);
    GameAssets::Set(nullptr);
}

} // namespace
