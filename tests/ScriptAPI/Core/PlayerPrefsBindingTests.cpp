// Player preferences through their internal calls over a store of the test's
// own: values read back only as the kind stored, "@" and "_" name one key, and
// DeleteAll removes only what the preferences wrote.
#include "ScriptApiTestSupport.h"

#include <filesystem>
#include <unistd.h>

#include "Platform/Foundation/NSUserDefaults.h"
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

namespace sr = scriptruntime;
namespace QE = QueltEngine;
using namespace scriptapitest;

namespace
{
std::vector<bool>& Heard()
{
    static std::vector<bool> heard;
    return heard;
}
void Listener(bool after) { Heard().push_back(after); }

class PlayerPrefsBindingTest : public ScriptApiTest
{
protected:
    void SetUp() override
    {
        ScriptApiTest::SetUp();
        m_File = (std::filesystem::temp_directory_path() / ("quelt_scriptapi_prefs_" + std::to_string(getpid()) + ".plist")).string();
        platform::NSUserDefaults::SetStandardPath(m_File);
    }
    void TearDown() override
    {
        platform::NSUserDefaults::SetStandardPath("");
        std::filesystem::remove(m_File);
        ScriptApiTest::TearDown();
    }
    std::string m_File;
};

#define PREFS(TYPE, SIGNATURE) QUELT_SCRIPT_ICALL(TYPE, "QueltEngine.PlayerPrefs::" SIGNATURE)
} // namespace

TEST_F(PlayerPrefsBindingTest, ValuesAreReadOnlyAsTheKindStored)
{
    auto setInt = PREFS(bool (*)(sr::String*, int32_t), "TrySetInt(System.String,System.Int32)");
    auto setFloat = PREFS(bool (*)(sr::String*, float), "TrySetFloat(System.String,System.Single)");
    auto getInt = PREFS(int32_t (*)(sr::String*, int32_t), "GetInt(System.String,System.Int32)");
    auto getFloat = PREFS(float (*)(sr::String*, float), "GetFloat(System.String,System.Single)");
    auto getString = PREFS(sr::String* (*)(sr::String*, sr::String*), "GetString(System.String,System.String)");
    EXPECT_TRUE(setInt(Text("user@level"), 12));
    EXPECT_EQ(getInt(Text("user_level"), 0), 12);
    EXPECT_EQ(getFloat(Text("user@level"), -1.0f), -1.0f);
    EXPECT_TRUE(setFloat(Text("volume"), 0.5f));
    EXPECT_EQ(getInt(Text("volume"), 7), 7);
    EXPECT_EQ(Utf8(getString(Text("volume"), Text("none"))), "none");
    EXPECT_EQ(Utf8(getString(Text("missing"), nullptr)), "");
}

TEST_F(PlayerPrefsBindingTest, DeleteAllRemovesOnlyWhatThePreferencesWrote)
{
    auto setString = PREFS(bool (*)(sr::String*, sr::String*), "TrySetSetString(System.String,System.String)");
    auto hasKey = PREFS(bool (*)(sr::String*), "HasKey(System.String)");
    auto deleteKey = PREFS(void (*)(sr::String*), "DeleteKey(System.String)");
    auto deleteAll = PREFS(void (*)(), "DeleteAll()");
    // Keys other parts of the application keep in the same store.
    platform::NSUserDefaults& store = platform::NSUserDefaults::standardUserDefaults();
    ASSERT_TRUE(store.setObject(platform::Value("secret-session"), "sdk.session"));
    ASSERT_TRUE(store.setObject(platform::Value(1), "analytics.optIn"));

    EXPECT_TRUE(setString(Text("name"), Text("hero")));
    EXPECT_TRUE(setString(Text("gone"), Text("x")));
    deleteKey(Text("gone"));
    EXPECT_FALSE(hasKey(Text("gone")));
    GetPlayerPrefsDeleteAllCallbacks().Register(&Listener);
    Heard().clear();
    deleteAll();
    GetPlayerPrefsDeleteAllCallbacks().Unregister(&Listener);
    EXPECT_EQ(Heard(), (std::vector<bool>{false, true}));
    EXPECT_FALSE(hasKey(Text("name")));
    EXPECT_EQ(store.objectForKey("sdk.session"), platform::Value("secret-session"));
    EXPECT_EQ(store.objectForKey("analytics.optIn"), platform::Value(1));

    // The list of written keys cannot be named by a preference key.
    EXPECT_TRUE(setString(Text("QueltPlayerPrefs@Keys"), Text("spoof")));
    deleteAll();
    EXPECT_FALSE(hasKey(Text("QueltPlayerPrefs@Keys")));
    EXPECT_TRUE(store.objectForKey("sdk.session").is_string());
}
