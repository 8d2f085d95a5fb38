#include "Platform/ScriptRuntime/ScriptRuntime.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/FileUtilities.h"

#include <gtest/gtest.h>

TEST(HostScriptBindings, PreferencesSystemInfoAndApplicationCallsAreBound)
{
    RegisterInternalCalls();
    for (const char* name :
         {"QueltEngine.PlayerPrefs::TrySetInt", "QueltEngine.PlayerPrefs::TrySetFloat", "QueltEngine.PlayerPrefs::TrySetSetString",
          "QueltEngine.PlayerPrefs::GetInt", "QueltEngine.PlayerPrefs::GetFloat", "QueltEngine.PlayerPrefs::GetString",
          "QueltEngine.PlayerPrefs::HasKey", "QueltEngine.PlayerPrefs::DeleteKey", "QueltEngine.PlayerPrefs::DeleteAll",
          "QueltEngine.PlayerPrefs::Save", "QueltEngine.SystemInfo::GetOperatingSystem",
          "QueltEngine.Application::get_identifier", "QueltEngine.Application::get_version"})
        EXPECT_NE(scriptruntime::LookupInternalCall(name), nullptr) << name;
    auto memory = reinterpret_cast<int (*)()>(scriptruntime::LookupInternalCall("QueltEngine.SystemInfo::GetPhysicalMemoryMB"));
    auto audio = reinterpret_cast<bool (*)()>(scriptruntime::LookupInternalCall("QueltEngine.SystemInfo::SupportsAudio"));
    auto frequency = reinterpret_cast<int (*)()>(scriptruntime::LookupInternalCall("QueltEngine.SystemInfo::GetProcessorFrequencyMHz"));
    ASSERT_TRUE(memory && audio && frequency);
    EXPECT_EQ(memory(), GetPhysicalMemoryMB());
    EXPECT_GT(memory(), 0);
    EXPECT_TRUE(audio());
    EXPECT_EQ(frequency(), 0);
}

TEST(HostScriptBindings, StandardFoldersAreTheEnginesOwn)
{
    RegisterInternalCalls();
    scriptruntime::CreateRootDomain("host-bindings-test");
    const struct { const char* name; core::string (*expected)(); } cases[] = {
        {"QueltEngine.Application::get_dataPath", &GetAppDataPath},
        {"QueltEngine.Application::get_streamingAssetsPath", &GetStreamingAssetsPath},
        {"QueltEngine.Application::get_persistentDataPath", &GetPersistentDataPath},
        {"QueltEngine.Application::get_temporaryCachePath", &GetTemporaryCachePath},
    };
    for (const auto& c : cases)
    {
        auto call = reinterpret_cast<ScriptingStringPtr (*)()>(scriptruntime::LookupInternalCall(c.name));
        ASSERT_NE(call, nullptr) << c.name;
        const core::string expected = c.expected();
        EXPECT_EQ(Scripting::StringToCore(call()), expected) << c.name;
    }
    EXPECT_NE(GetAppDataPath().find("Data"), core::string::npos);
    scriptruntime::Shutdown();
}
