#include "Game/Core/Prefs/PrefsUtil.h"

#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

namespace game {

namespace {
void Refused(const std::string& key)
{
    throw PlayerPrefsException("Could not store preference value for key " + key);
}
} // namespace

void PrefsUtil::DeleteAll() { PlayerPrefsDeleteAll(); }
void PrefsUtil::DeleteKey(const std::string& key) { PlayerPrefsDeleteKey(key); }
float PrefsUtil::GetFloat(const std::string& key) { return PlayerPrefsGetFloat(key, 0.0f); }
int32_t PrefsUtil::GetInt(const std::string& key) { return PlayerPrefsGetInt(key, 0); }
std::string PrefsUtil::GetString(const std::string& key) { return PlayerPrefsGetString(key, std::string()); }
bool PrefsUtil::HasKey(const std::string& key) { return PlayerPrefsHasKey(key); }
void PrefsUtil::Save() { PlayerPrefsSync(); }

void PrefsUtil::SetFloat(const std::string& key, float value)
{
    if (!PlayerPrefsSetFloat(key, value))
        Refused(key);
}

void PrefsUtil::SetInt(const std::string& key, int32_t value)
{
    if (!PlayerPrefsSetInt(key, value))
        Refused(key);
}

void PrefsUtil::SetString(const std::string& key, const std::string& value)
{
    if (!PlayerPrefsSetString(key, value))
        Refused(key);
}

} // namespace game
