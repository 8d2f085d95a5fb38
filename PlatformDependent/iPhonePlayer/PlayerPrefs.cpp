#include "PlatformDependent/iPhonePlayer/PlayerPrefs.h"

#include "Platform/Foundation/NSBundle.h"
#include "Platform/Foundation/NSUserDefaults.h"
#include "Platform/Foundation/PropertyList.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <set>

namespace
{
using platform::NSUserDefaults;
using platform::Value;

std::string DefaultsKey(std::string key)
{
    std::replace(key.begin(), key.end(), '@', '_');
    return key;
}

NSUserDefaults& Defaults() { return NSUserDefaults::standardUserDefaults(); }

// The keys the preferences wrote, kept in the same store under a key that no
// preference key can name (every "@" of theirs becomes "_").
constexpr const char* kWrittenKeysKey = "QueltPlayerPrefs@Keys";

std::set<std::string> WrittenKeys()
{
    std::set<std::string> keys;
    const Value list = Defaults().objectForKey(kWrittenKeysKey);
    if (list.is_array())
        for (const Value& k : list)
            if (k.is_string())
                keys.insert(k.get<std::string>());
    return keys;
}

void StoreWrittenKeys(const std::set<std::string>& keys)
{
    if (keys.empty())
    {
        Defaults().removeObjectForKey(kWrittenKeysKey);
        return;
    }
    Value list = Value::array();
    for (const std::string& k : keys)
        list.push_back(k);
    Defaults().setObject(list, kWrittenKeysKey);
}

bool Remember(const std::string& defaultsKey, bool stored)
{
    if (stored)
    {
        std::set<std::string> keys = WrittenKeys();
        if (keys.insert(defaultsKey).second)
            StoreWrittenKeys(keys);
    }
    return stored;
}

CallbackArray<bool> s_DeleteAllCallbacks;

// Child panes may name each other; a pane already on the way is not read again.
void CollectDefaults(const std::string& settingsPath, const std::string& plistName, Value& out,
                     std::set<std::string>& visiting)
{
    if (plistName.empty() || plistName.find('/') != std::string::npos || !visiting.insert(plistName).second)
        return;
    const std::string file = settingsPath + "/" + plistName + ".plist";
    std::string error, leftOut;
    auto root = platform::PropertyListFromFile(file, &error, &leftOut);
    std::error_code ec;
    if (!root && !std::filesystem::exists(file, ec))
        std::fprintf(stderr, "Settings: %s is missing; its defaults are not registered\n", file.c_str());
    else if (!root)
        std::fprintf(stderr, "Settings: %s is unreadable (%s); its defaults are not registered\n", file.c_str(),
                     error.c_str());
    if (!leftOut.empty())
        std::fprintf(stderr, "Settings: %s: an entry is left out: %s\n", file.c_str(), leftOut.c_str());
    if (root && root->is_object() && root->contains("PreferenceSpecifiers") && (*root)["PreferenceSpecifiers"].is_array())
    {
        for (const Value& entry : (*root)["PreferenceSpecifiers"])
        {
            if (!entry.is_object())
                continue;
            if (entry.contains("Key") && entry["Key"].is_string() && entry.contains("DefaultValue"))
                out[entry["Key"].get<std::string>()] = entry["DefaultValue"];
            if (entry.contains("Type") && entry["Type"] == "PSChildPaneSpecifier" && entry.contains("File") &&
                entry["File"].is_string())
                CollectDefaults(settingsPath, entry["File"].get<std::string>(), out, visiting);
        }
    }
    visiting.erase(plistName);
}
} // namespace

bool PlayerPrefsSetInt(const std::string& key, int value)
{
    const std::string k = DefaultsKey(key);
    return Remember(k, Defaults().setObject(Value(static_cast<std::int64_t>(value)), k));
}

bool PlayerPrefsSetFloat(const std::string& key, float value)
{
    const std::string k = DefaultsKey(key);
    return Remember(k, Defaults().setObject(Value(static_cast<double>(value)), k));
}

bool PlayerPrefsSetString(const std::string& key, const std::string& value)
{
    const std::string k = DefaultsKey(key);
    return Remember(k, Defaults().setObject(Value(value), k));
}

int PlayerPrefsGetInt(const std::string& key, int defaultValue)
{
    const Value v = Defaults().objectForKey(DefaultsKey(key));
    if (v.is_boolean())
        return v.get<bool>() ? 1 : 0;
    if (v.is_number_integer())
        return static_cast<int>(static_cast<std::uint32_t>(v.get<std::int64_t>() & 0xFFFFFFFF));
    return defaultValue;
}

float PlayerPrefsGetFloat(const std::string& key, float defaultValue)
{
    const Value v = Defaults().objectForKey(DefaultsKey(key));
    if (v.is_number_float())
        return static_cast<float>(v.get<double>());
    return defaultValue;
}

std::string PlayerPrefsGetString(const std::string& key, const std::string& defaultValue)
{
    const Value v = Defaults().objectForKey(DefaultsKey(key));
    if (v.is_string())
        return v.get<std::string>();
    return defaultValue;
}

bool PlayerPrefsHasKey(const std::string& key) { return !Defaults().objectForKey(DefaultsKey(key)).is_null(); }
void PlayerPrefsDeleteKey(const std::string& key)
{
    const std::string k = DefaultsKey(key);
    Defaults().removeObjectForKey(k);
    std::set<std::string> keys = WrittenKeys();
    if (keys.erase(k) != 0)
        StoreWrittenKeys(keys);
}

CallbackArray<bool>& GetPlayerPrefsDeleteAllCallbacks() { return s_DeleteAllCallbacks; }

void PlayerPrefsDeleteAll()
{
    s_DeleteAllCallbacks.Invoke(false);
    for (const std::string& k : WrittenKeys())
        Defaults().removeObjectForKey(k);
    Defaults().removeObjectForKey(kWrittenKeysKey);
    s_DeleteAllCallbacks.Invoke(true);
    PlayerPrefsSync();
}

void PlayerPrefsSync() { Defaults().synchronize(); }

void RegisterSettingsBundleDefaults()
{
    auto path = platform::NSBundle::mainBundle().pathForResource("Settings", "bundle");
    if (!path)
        return;
    auto bundle = platform::NSBundle::bundleWithPath(*path);
    if (!bundle)
        return;
    Value defaults = Value::object();
    std::set<std::string> visiting;
    CollectDefaults(bundle->bundlePath(), "Root", defaults, visiting);
    if (!defaults.empty())
        Defaults().registerDefaults(defaults);
}
