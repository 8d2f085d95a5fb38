// The channel string table, read from a file enciphered by the openssl
// command line.
#include "BridgeTestSupport.h"

#include <fstream>

using platform::Value;

namespace {

class StringTableTest : public BridgeTest {};

TEST_F(StringTableTest, TextAndNonTextEntriesWithTheirLogLines)
{
    WriteTable({{"KivuSDKmsg", "msg"}, {"KivuSDKNumber", 42}, {"KivuSDKObject", {{"a", {1, 2}}}},
                {"KivuSDKAdSecret", "ad-secret-value"}, {"KivuSDKText", "提示"}});
    auto& table = KivuSDKStringUtil::instance();
    EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), Value("msg"));
    EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), Value("msg"));
    EXPECT_EQ(table.StrKivuSDK("KivuSDKNumber"), Value(42));
    EXPECT_EQ(table.StrKivuSDK("KivuSDKObject"), (Value{{"a", {1, 2}}}));
    EXPECT_EQ(table.StrKivuSDK("KivuSDKText"), Value("提示"));
    EXPECT_EQ(table.StrKivuSDK("KivuSDKMissing"), std::nullopt);
    EXPECT_EQ(table.StrKivuSDK("KivuSDKAdSecret"), Value("ad-secret-value"));

    auto lines = ConsoleLines();
    EXPECT_EQ(std::count(lines.begin(), lines.end(), "KivuSDK res[KivuSDKmsg] = msg"), 2);
    EXPECT_TRUE(ConsoleHas("KivuSDK res[KivuSDKNumber] = 42"));
    EXPECT_TRUE(ConsoleHas("KivuSDK res[KivuSDKMissing] = (null)"));
    EXPECT_TRUE(ConsoleHas("KivuSDK res[KivuSDKAdSecret]"));
    for (const auto& line : lines) {
        EXPECT_EQ(line.find("ad-secret-value"), std::string::npos) << line;
        EXPECT_EQ(line.find(bridgetest::kTableKey), std::string::npos) << line;
    }
}

TEST_F(StringTableTest, MissingUndecryptableAndNonJsonFilesGiveNoValue)
{
    auto& table = KivuSDKStringUtil::instance();
    std::string path = (bundle / KivuSDKStringUtil::kFileName).string();

    EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), std::nullopt);
    EXPECT_TRUE(ConsoleHas("文件不存在！！！！！!"));

    // Enciphered with another key: no value (and no crash).
    ASSERT_TRUE(bridgetest::WriteTableWithOpenSSL(path, R"({"KivuSDKmsg":"msg"})", "ffffffffffffffffffffffffffffffff"));
    table.ClearCache();
    EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), std::nullopt);

    // Deciphers, but is no JSON object.
    for (const std::string plain : {"not json", "[1,2,3]", "\"fragment\""}) {
        ClearConsole();
        ASSERT_TRUE(bridgetest::WriteTableWithOpenSSL(path, plain));
        table.ClearCache();
        EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), std::nullopt) << plain;
        auto lines = ConsoleLines();
        EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [](const std::string& l) { return l.rfind("读取内容失败 ", 0) == 0; }))
            << plain;
    }

    // Not enciphered at all, and empty.
    for (const std::string raw : {std::string(R"({"KivuSDKmsg":"msg"})"), std::string()}) {
        std::ofstream(path, std::ios::binary | std::ios::trunc) << raw;
        table.ClearCache();
        EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), std::nullopt);
    }
}

TEST_F(StringTableTest, CipherStepRoundTripsAndMatchesOpenSSL)
{
    const std::string plain = R"({"k":"v","n":1})";
    auto cipher = KivuSDKStringUtil::AES128operation(0, plain, bridgetest::kTableKey, bridgetest::kTableIV);
    ASSERT_TRUE(cipher);
    std::string path = (home / "c.bin").string();
    ASSERT_TRUE(bridgetest::WriteTableWithOpenSSL(path, plain));
    std::ifstream f(path, std::ios::binary);
    std::string fromOpenSSL((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_EQ(*cipher, fromOpenSSL);
    EXPECT_EQ(KivuSDKStringUtil::AES128operation(1, *cipher, bridgetest::kTableKey, bridgetest::kTableIV), plain);
    // A short key is zero-filled to 32 bytes, a long one cut.
    auto shortKey = KivuSDKStringUtil::AES128operation(0, plain, "abc", bridgetest::kTableIV);
    EXPECT_EQ(KivuSDKStringUtil::AES128operation(1, *shortKey, std::string("abc") + std::string(29, '\0'), bridgetest::kTableIV), plain);
    EXPECT_EQ(KivuSDKStringUtil::AES128operation(1, *cipher, bridgetest::kTableKey + "extra", bridgetest::kTableIV), plain);
    EXPECT_EQ(KivuSDKStringUtil::AES128operation(1, "not a whole block", bridgetest::kTableKey, bridgetest::kTableIV), std::nullopt);
}

TEST_F(StringTableTest, CachedLookupsFollowAChangedFileAndSettings)
{
    WriteTable({{"KivuSDKmsg", "one"}});
    auto& table = KivuSDKStringUtil::instance();
    EXPECT_EQ(KivuStr("KivuSDKmsg"), "one");
    // Rewritten with other contents (and size): read again.
    ASSERT_TRUE(bridgetest::WriteTableWithOpenSSL((bundle / KivuSDKStringUtil::kFileName).string(),
                                                  R"({"KivuSDKmsg":"two and more"})"));
    EXPECT_EQ(KivuStr("KivuSDKmsg"), "two and more");
    // Other cipher settings: the cached table does not stand in for them.
    KivuSDKTableSettings::set({"ffffffffffffffffffffffffffffffff", bridgetest::kTableIV});
    EXPECT_EQ(table.StrKivuSDK("KivuSDKmsg"), std::nullopt);
}

TEST_F(StringTableTest, SettingsComeFromInfoPlistWhenTheHostSetsNone)
{
    KivuSDKTableSettings::reset();
    WriteInfo({{"KivuSDKSettings", {{"StringTableKey", bridgetest::kTableKey}, {"StringTableIV", bridgetest::kTableIV}}}});
    WriteTable({{"KivuSDKmsg", "msg"}});
    EXPECT_EQ(KivuStr("KivuSDKmsg"), "msg");
}

} // namespace
