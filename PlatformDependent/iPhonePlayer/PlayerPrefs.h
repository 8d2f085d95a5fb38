#pragma once
// Player preferences over the standard user defaults ("@" in a key is stored
// as "_"), and the Settings bundle's defaults registered at start-up. The
// setters answer false, storing nothing, for a key or text that is not UTF-8
// or holds NUL (the preferences file could not keep it).
#include <string>

#include "Runtime/Core/Callbacks/CallbackArray.h"

bool PlayerPrefsSetInt(const std::string& key, int value);
bool PlayerPrefsSetFloat(const std::string& key, float value);
bool PlayerPrefsSetString(const std::string& key, const std::string& value);
int PlayerPrefsGetInt(const std::string& key, int defaultValue = 0);
float PlayerPrefsGetFloat(const std::string& key, float defaultValue = 0.0f);
std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue = std::string());
bool PlayerPrefsHasKey(const std::string& key);
void PlayerPrefsDeleteKey(const std::string& key);
// Deletes every key the preferences wrote (other keys of the same store, such
// as the SDK's, analytics and settings keys, stay), telling the delete-all
// listeners before (false) and after (true), then writes the store.
void PlayerPrefsDeleteAll();
CallbackArray<bool>& GetPlayerPrefsDeleteAllCallbacks();
void PlayerPrefsSync();
void RegisterSettingsBundleDefaults();
