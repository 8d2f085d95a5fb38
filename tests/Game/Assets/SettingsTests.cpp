// Asset paths by platform, the SDK settings file and the channel pay items.
#include <gtest/gtest.h>

#include "AssetTestSupport.h"
#include "Game/Assets/AssetPaths.h"
#include "Game/Assets/SdkSettings.h"

using namespace game;
using assettest::AppFixture;

TEST(AssetPaths, FoldersByPlatformCode)
{
    const std::pair<int, const char*> cases[] = {{11, "Android"}, {8, "iOS"}, {2, "Windows"}, {7, "Windows"}};
    for (const auto& [code, folder] : cases)
    {
        AppFixture app;
        AppEnvironment::Current().platform = code;
        AssetPaths::Init();
        EXPECT_EQ(AssetPaths::platformFolder, folder);
        EXPECT_EQ(AssetPaths::downloadFolder, app.persistent + "/" + folder + "/");
        EXPECT_EQ(AssetPaths::builtinFolder, app.streaming + "/" + folder + "/");
        EXPECT_EQ(AssetPaths::builtinFolderUrl, "file://" + app.streaming + "/");
        EXPECT_EQ(app.Errors(), code == 7 ? 1 : 0) << code;
    }
}

TEST(AssetPaths, SecondInitKeepsTheFirstFolders)
{
    AppFixture app;
    AppEnvironment::Current().platform = 11;
    AssetPaths::Init();
    AppEnvironment::Current().platform = 8;
    AssetPaths::Init();
    EXPECT_EQ(AssetPaths::platformFolder, "iOS");
    EXPECT_EQ(AssetPaths::downloadFolder, app.persistent + "/Android/");
    EXPECT_EQ(AssetPaths::builtinFolder, app.streaming + "/Android/");
}

namespace {

std::string SettingsJson(const std::string& channel, int keys = 9)
{
    const char* values[9] = {nullptr, "\"acc_\"", "\"manual\"", "\"spare\"", "\"http://r/\"", "\"http://o/\"",
                             "\"http://d/\"", "\"http://l/\"", "\"ondemand\""};
    std::string json = "{";
    for (int k = 0; k < keys; ++k)
    {
        if (k)
            json += ",";
        json += std::string("\"") + SdkSettings::kKeys[k] + "\":" + (k == 0 ? channel : values[k]);
    }
    return json + "}";
}

} // namespace

TEST(SdkSettings, ReadsTheNineKeysInOrderAndStopsAtTheFirstBadOne)
{
    struct Case {
        std::string text;
        int channel;
        bool accountRead;   // keys 2..4 from the file
        bool urlsRead;      // keys 5..9 from the file
        int errors;
    };
    const Case cases[] = {
        {SettingsJson("\"2\""), 2, true, true, 0},
        {SettingsJson("2"), 2, true, true, 0},
        {SettingsJson(" \"-3\" "), -3, true, true, 0},
        {SettingsJson("null"), 0, true, true, 0},
        {SettingsJson("\"abc\""), 1, false, false, 1},
        {SettingsJson("2.5"), 1, false, false, 1},
        {SettingsJson("\"99999999999\""), 1, false, false, 1},
        {SettingsJson("\"4\"", 4), 4, true, false, 1},   // fifth key missing
        {"[1,2]", 1, false, false, 1},
        {"{\"channelMode\": \"5\", \"accountPrefix\": 3}", 5, false, false, 1},
        {"not json", 1, false, false, 1},
    };
    for (const Case& c : cases)
    {
        AppFixture app;
        SdkSettings& s = *SdkSettings::Instance();
        EXPECT_EQ(s.ReadText(c.text), c.errors == 0) << c.text;
        EXPECT_EQ(s.channelMode, c.channel) << c.text;
        EXPECT_EQ(s.accountPrefix, c.accountRead ? "acc_" : "") << c.text;
        EXPECT_EQ(s.updateMode, c.accountRead ? "manual" : SdkSettings::kDefaultUpdateMode) << c.text;
        EXPECT_EQ(s.spareSetting, c.accountRead ? "spare" : SdkSettings::kDefaultResourceMode) << c.text;
        EXPECT_EQ(s.launchServiceUrl, c.urlsRead ? "http://l/" : "") << c.text;
        EXPECT_EQ(s.resourceMode, c.urlsRead ? "ondemand" : SdkSettings::kDefaultResourceMode) << c.text;
        EXPECT_EQ(app.Errors(), c.errors) << c.text;
    }
}

TEST(SdkSettings, LoadReadsTheStreamingAssetsFileAndAlwaysCallsBack)
{
    AppFixture app;
    int calls = 0;
    SdkSettings::Instance()->Load([&] { ++calls; }); // no file: nothing changes, nothing logged
    ASSERT_TRUE(assettest::PumpUntil([&] { return calls == 1; }));
    EXPECT_EQ(SdkSettings::Instance()->channelMode, 1);
    EXPECT_EQ(app.Errors(), 0);
    assettest::WriteFile(app.streaming + "/" + SdkSettings::kFileName, SettingsJson("\"7\""));
    SdkSettings::Instance()->Load([&] { ++calls; });
    ASSERT_TRUE(assettest::PumpUntil([&] { return calls == 2; }));
    EXPECT_EQ(SdkSettings::Instance()->channelMode, 7);
    EXPECT_EQ(SdkSettings::Instance()->appIdentifier, "com.example.game");
}

TEST(PayItems, RowsOfTheChannelWithLaterRowsReplacingEarlierOnes)
{
    const std::string table =
        "id,label,channel,amount,code,key,note\n"
        "1,Small,2,6,c6,100,first\n"
        "2,Other,3,30,c30,101,other channel\n"
        "3,Small again,2,12,c12,100,second\r\n"
        "4,Big,2,x,c98,102\n"
        "5,Zero,,1,c1,103,empty channel\n";
    auto items = PayItemRegistry::BuildFromTable(table, 2);
    ASSERT_EQ(items->size(), 2u);
    const PayItem& small = *items->at(100);
    EXPECT_EQ(small.label, "Small again");
    EXPECT_EQ(small.amount, 12);
    EXPECT_EQ(small.code, "c12");
    EXPECT_EQ(small.note, "second");
    EXPECT_EQ(small.keyAlias, 100);
    EXPECT_EQ(small.ordinal, 100);
    EXPECT_EQ(items->at(102)->amount, 0); // unparsable amount: the default
    EXPECT_EQ(items->at(102)->note, "");
    auto zero = PayItemRegistry::BuildFromTable(table, 0);
    ASSERT_EQ(zero->size(), 1u);
    EXPECT_EQ(zero->at(103)->label, "Zero");
}

TEST(PayItems, RegistryReplaceAndGet)
{
    PayItemRegistry& registry = *PayItemRegistry::Instance();
    auto first = PayItemRegistry::BuildFromTable("h\n1,A,1,5,a,7,n\n", 1);
    registry.Replace(first);
    ASSERT_NE(registry.Get(7), nullptr);
    EXPECT_EQ(registry.Get(8), nullptr);
    registry.Replace(registry.Held()); // handing back the held map keeps it
    ASSERT_NE(registry.Get(7), nullptr);
    auto second = PayItemRegistry::BuildFromTable("h\n1,B,1,5,b,9,n\n", 1);
    registry.Replace(second);
    EXPECT_EQ(registry.Get(7), nullptr);
    EXPECT_EQ(registry.Get(9)->label, "B");
    EXPECT_TRUE(first->empty()); // the old map is cleared
    PayItem built("code", "label", 5, "note", 3);
    EXPECT_EQ(built.key, 5);
    EXPECT_EQ(built.keyAlias, 5);
    EXPECT_EQ(built.ordinal, 5);
    EXPECT_EQ(built.amount, 3);
}
