#pragma once
// Player preferences over the standard user defaults ("@" in a key is stored
// as "_"), and the Settings bundle's defaults registered at start-up. The
// setters answer false, storing nothing, for a key or text that is not UTF-8
// or holds NUL (the preferences file could not keep it).
#include <string>

bool PlayerPrefsSetInt(const std::string& key, int value);
bool PlayerPrefsSetFloat(const std::string& key, float value);
bool PlayerPrefsSetString(const std::string& key, const std::string& value);
int PlayerPrefsGetInt(const std::string& key, int defaultValue = 0);
float PlayerPrefsGetFloat(const std::string& key, float defaultValue = 0.0f);
std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue = std::string());
bool PlayerPrefsHasKey(const std::string& key);
void PlayerPrefsDeleteKey(const std::string& key);
void PlayerPrefsDeleteAll();
void PlayerPrefsSync();
void RegisterSettingsBundleDefaults();
