// The script API's player preferences, system information and application
// values, over the host's implementations.
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"

#include <string>

namespace
{
std::string Key(ScriptingStringPtr key)
{
    const core::string text = Scripting::StringToCore(key);
    return std::string(text.c_str(), text.size());
}

ScriptingStringPtr NewString(const std::string& text)
{
    return Scripting::NewStringWithLength(text.data(), text.size());
}

bool PlayerPrefs_TrySetInt(ScriptingStringPtr key, int value) { return PlayerPrefsSetInt(Key(key), value); }
bool PlayerPrefs_TrySetFloat(ScriptingStringPtr key, float value) { return PlayerPrefsSetFloat(Key(key), value); }
bool PlayerPrefs_TrySetSetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefsSetString(Key(key), Key(value));
}
int PlayerPrefs_GetInt(ScriptingStringPtr key, int defaultValue) { return PlayerPrefsGetInt(Key(key), defaultValue); }
float PlayerPrefs_GetFloat(ScriptingStringPtr key, float defaultValue) { return PlayerPrefsGetFloat(Key(key), defaultValue); }
ScriptingStringPtr PlayerPrefs_GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    return NewString(PlayerPrefsGetString(Key(key), Key(defaultValue)));
}
bool PlayerPrefs_HasKey(ScriptingStringPtr key) { return PlayerPrefsHasKey(Key(key)); }
void PlayerPrefs_DeleteKey(ScriptingStringPtr key) { PlayerPrefsDeleteKey(Key(key)); }
void PlayerPrefs_DeleteAll() { PlayerPrefsDeleteAll(); }
void PlayerPrefs_Save() { PlayerPrefsSync(); }

float SystemInfo_GetBatteryLevel() { return GetBatteryLevel(); }
int SystemInfo_GetBatteryStatus() { return GetBatteryStatus(); }
ScriptingStringPtr SystemInfo_GetOperatingSystem() { return NewString(GetOperatingSystem()); }
ScriptingStringPtr SystemInfo_GetProcessorType() { return NewString(GetProcessorType()); }
int SystemInfo_GetProcessorFrequencyMHz() { return GetProcessorFrequencyMHz(); }
int SystemInfo_GetPhysicalMemoryMB() { return GetPhysicalMemoryMB(); }
bool SystemInfo_SupportsVibration() { return SupportsVibration(); }
int SystemInfo_SupportsAudio() { return SupportsAudio(); }
int Application_get_systemLanguage() { return GetSystemLanguage(); }
ScriptingStringPtr Application_get_identifier() { return NewString(GetApplicationIdentifier()); }
ScriptingStringPtr Application_get_version() { return NewString(GetApplicationVersion()); }
ScriptingStringPtr Application_get_installerName() { return NewString(GetInstallerName()); }
int Application_get_installMode() { return GetInstallMode(); }
} // namespace

QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::TrySetInt", &PlayerPrefs_TrySetInt);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::TrySetFloat", &PlayerPrefs_TrySetFloat);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::TrySetSetString", &PlayerPrefs_TrySetSetString);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::GetInt", &PlayerPrefs_GetInt);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::GetFloat", &PlayerPrefs_GetFloat);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::GetString", &PlayerPrefs_GetString);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::HasKey", &PlayerPrefs_HasKey);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::DeleteKey", &PlayerPrefs_DeleteKey);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::DeleteAll", &PlayerPrefs_DeleteAll);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::Save", &PlayerPrefs_Save);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::GetBatteryLevel", &SystemInfo_GetBatteryLevel);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::GetBatteryStatus", &SystemInfo_GetBatteryStatus);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::GetOperatingSystem", &SystemInfo_GetOperatingSystem);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::GetProcessorType", &SystemInfo_GetProcessorType);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::GetProcessorFrequencyMHz", &SystemInfo_GetProcessorFrequencyMHz);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::GetPhysicalMemoryMB", &SystemInfo_GetPhysicalMemoryMB);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::SupportsVibration", &SystemInfo_SupportsVibration);
QUELT_INTERNAL_CALL("QueltEngine.SystemInfo::SupportsAudio", &SystemInfo_SupportsAudio);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_systemLanguage", &Application_get_systemLanguage);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_identifier", &Application_get_identifier);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_version", &Application_get_version);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_installerName", &Application_get_installerName);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_installMode", &Application_get_installMode);
