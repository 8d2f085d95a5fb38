#include <gtest/gtest.h>

#include <cstring>

#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "Runtime/PlayerFrame/PlayerFrameState.h"
#include "Runtime/Shaders/FastPropertyName.h"

TEST(PlayerFrameState, InitialValuesAndPause)
{
    // Before the first frame a present is owed, so the first present step presents.
    EXPECT_TRUE(GetPresentRequested());
    EXPECT_TRUE(GetFramePendingPresent());
    EXPECT_TRUE(GetFrameRenders());
    EXPECT_EQ(GetPlayerPause(), kPlayerRunning);
    SetFrameRenders(false);
    EXPECT_FALSE(GetFrameRenders());
    SetFrameRenders(true);
    SetPlayerPauseValue(kPlayerPausedForQuit);
    EXPECT_EQ(GetPlayerPause(), 2);
    SetPlayerPauseValue(kPlayerRunning);
}

TEST(PlayerFrameState, PlatformAndLanguage)
{
    EXPECT_EQ(GetRuntimePlatform(), 8);
    EXPECT_STREQ(GetPlatformName(), "iPhonePlayer");
    EXPECT_EQ(GetOperatingSystemFamily(), 0);
    EXPECT_TRUE(SupportsAccelerometer());
    EXPECT_TRUE(SupportsLocationService());
    struct Case { int number; const char* code; };
    for (Case c : {Case{0, "af"}, Case{10, "en"}, Case{26, "no"}, Case{40, "zh-hans"}, Case{41, "zh-hant"},
                   Case{42, ""}, Case{-1, ""}})
        EXPECT_STREQ(GetLanguageCode(c.number).c_str(), c.code) << c.number;
}

TEST(PlayerFrameState, ScriptStringToPropertyId)
{
    EXPECT_EQ(ScriptStringToPropertyId(nullptr), -1);
    scriptruntime::String* s = scriptruntime::NewStringUtf8("_MainTex", std::strlen("_MainTex"));
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(ScriptStringToPropertyId(s), FastPropertyName("_MainTex").index);
}
