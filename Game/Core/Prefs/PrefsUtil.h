#pragma once
// The scripts' pass-through to the engine's player preferences. Getters of a
// missing key answer 0 or the empty text; a store the preferences refuse (a
// key or text they cannot keep) raises PlayerPrefsException. Main thread.
#include <stdexcept>
#include <string>

namespace game {

class PlayerPrefsException : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class PrefsUtil {
public:
    static void DeleteAll();
    static void DeleteKey(const std::string& key);
    static float GetFloat(const std::string& key);
    static int32_t GetInt(const std::string& key);
    static std::string GetString(const std::string& key);
    static bool HasKey(const std::string& key);
    static void Save();
    static void SetFloat(const std::string& key, float value);
    static void SetInt(const std::string& key, int32_t value);
    static void SetString(const std::string& key, const std::string& value);
};

} // namespace game
