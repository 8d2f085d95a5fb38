// The script API's player preferences and application values, over the
// host's implementations (system information: SystemInfoScriptBindings.cpp).
#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"
#include "PlatformDependent/iPhonePlayer/iPhoneDeviceInfo.h"
#include "Runtime/Scripting/EngineRegistration.h"
#include "Runtime/Scripting/ScriptingApi.h"
#include "Runtime/Utilities/FileUtilities.h"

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

ScriptingStringPtr NewCoreString(const core::string& text)
{
    return Scripting::NewStringWithLength(text.c_str(), text.size());
}

} // namespace

namespace ScriptBindings::QueltEngine
{
namespace PlayerPrefs
{
// Storing never fails on this platform's store for a key it can keep.
bool SetInt(ScriptingStringPtr key, int value) { return PlayerPrefsSetInt(Key(key), value); }
bool SetFloat(ScriptingStringPtr key, float value) { return PlayerPrefsSetFloat(Key(key), value); }
bool SetString(ScriptingStringPtr key, ScriptingStringPtr value)
{
    return PlayerPrefsSetString(Key(key), Key(value));
}
int GetInt(ScriptingStringPtr key, int defaultValue) { return PlayerPrefsGetInt(Key(key), defaultValue); }
float GetFloat(ScriptingStringPtr key, float defaultValue) { return PlayerPrefsGetFloat(Key(key), defaultValue); }
ScriptingStringPtr GetString(ScriptingStringPtr key, ScriptingStringPtr defaultValue)
{
    return NewString(PlayerPrefsGetString(Key(key), Key(defaultValue)));
}
bool HasKey(ScriptingStringPtr key) { return PlayerPrefsHasKey(Key(key)); }
void DeleteKey(ScriptingStringPtr key) { PlayerPrefsDeleteKey(Key(key)); }
// Only the keys the preferences wrote go; the store's other keys stay.
void DeleteAllWithCallback() { PlayerPrefsDeleteAll(); }
void Sync() { PlayerPrefsSync(); }
} // namespace PlayerPrefs

namespace Application
{
int get_systemLanguage() { return GetSystemLanguage(); }
ScriptingStringPtr get_identifier() { return NewString(GetApplicationIdentifier()); }
ScriptingStringPtr get_version() { return NewString(GetApplicationVersion()); }
ScriptingStringPtr get_installerName() { return NewString(GetInstallerName()); }
int get_installMode() { return GetInstallMode(); }
// The standard folders (empty when the host gives none or it cannot be made).
ScriptingStringPtr get_dataPath() { return NewCoreString(GetAppDataPath()); }
ScriptingStringPtr get_streamingAssetsPath() { return NewCoreString(GetStreamingAssetsPath()); }
ScriptingStringPtr get_persistentDataPath() { return NewCoreString(GetPersistentDataPath()); }
ScriptingStringPtr get_temporaryCachePath() { return NewCoreString(GetTemporaryCachePath()); }
} // namespace Application
} // namespace ScriptBindings::QueltEngine

QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::TrySetInt", &ScriptBindings::QueltEngine::PlayerPrefs::SetInt);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::TrySetFloat", &ScriptBindings::QueltEngine::PlayerPrefs::SetFloat);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::TrySetSetString", &ScriptBindings::QueltEngine::PlayerPrefs::SetString);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::GetInt", &ScriptBindings::QueltEngine::PlayerPrefs::GetInt);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::GetFloat", &ScriptBindings::QueltEngine::PlayerPrefs::GetFloat);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::GetString", &ScriptBindings::QueltEngine::PlayerPrefs::GetString);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::HasKey", &ScriptBindings::QueltEngine::PlayerPrefs::HasKey);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::DeleteKey", &ScriptBindings::QueltEngine::PlayerPrefs::DeleteKey);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::DeleteAll", &ScriptBindings::QueltEngine::PlayerPrefs::DeleteAllWithCallback);
QUELT_INTERNAL_CALL("QueltEngine.PlayerPrefs::Save", &ScriptBindings::QueltEngine::PlayerPrefs::Sync);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_systemLanguage", &ScriptBindings::QueltEngine::Application::get_systemLanguage);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_identifier", &ScriptBindings::QueltEngine::Application::get_identifier);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_version", &ScriptBindings::QueltEngine::Application::get_version);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_installerName", &ScriptBindings::QueltEngine::Application::get_installerName);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_installMode", &ScriptBindings::QueltEngine::Application::get_installMode);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_dataPath", &ScriptBindings::QueltEngine::Application::get_dataPath);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_streamingAssetsPath", &ScriptBindings::QueltEngine::Application::get_streamingAssetsPath);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_persistentDataPath", &ScriptBindings::QueltEngine::Application::get_persistentDataPath);
QUELT_INTERNAL_CALL("QueltEngine.Application::get_temporaryCachePath", &ScriptBindings::QueltEngine::Application::get_temporaryCachePath);
