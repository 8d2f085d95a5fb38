#pragma once
// User defaults kept in a property-list file. Reads see every write at once;
// synchronize writes the file (atomically), and a new instance over the same
// file sees what was synchronised, as after a restart of the application.
// Registered defaults answer reads of keys that were never written.
// Only values the file keeps byte for byte are ever held: setObject refuses
// others, and entries of a read file that could not be written back are left
// out (with a line on stderr), so a written file always reads back whole.
#include "Platform/Foundation/Value.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

namespace platform {

class NSUserDefaults {
public:
    explicit NSUserDefaults(std::string path);

    // The application's defaults: <home>/Library/Preferences/standard.plist,
    // or the file set with SetStandardPath.
    static NSUserDefaults& standardUserDefaults();
    // Points the standard defaults at another file and reloads them (tests,
    // or the host choosing its preferences file). Empty restores the default.
    static void SetStandardPath(const std::string& path);
    // Drops the standard instance's unsynchronised state (registered defaults
    // too) and reads its file again, as a restarted process would.
    static void ResetStandardUserDefaults();

    const std::string& path() const { return m_Path; }

    // Null when missing.
    Value objectForKey(const std::string& key) const;
    // A null value removes the key. Refused (false, nothing changes) when the
    // key or a text in the value is not UTF-8 or holds NUL, or the value holds
    // a null or an integer past the signed 64-bit range: the file could not
    // keep it as given (see PropertyListCanStore).
    bool setObject(const Value& value, const std::string& key);
    void removeObjectForKey(const std::string& key);

    std::optional<std::string> stringForKey(const std::string& key) const;
    // Numbers read as their value, texts as the number they begin with, true as 1.
    std::int64_t integerForKey(const std::string& key) const;
    double doubleForKey(const std::string& key) const;
    bool boolForKey(const std::string& key) const;
    void setInteger(std::int64_t value, const std::string& key);
    void setDouble(double value, const std::string& key);
    void setBool(bool value, const std::string& key);

    // Adds values that reads fall back on; they are never written to the file.
    void registerDefaults(const Value& dictionary);
    // Everything the file and the registered defaults hold.
    Value dictionaryRepresentation() const;

    // Writes the file; false when it cannot be written (the values stay in memory).
    bool synchronize();
    // Forgets unsynchronised changes and reads the file again.
    void reload();

private:
    Value LookupLocked(const std::string& key) const;

    mutable std::mutex m_Mutex;
    std::string m_Path;
    Value m_Values = Value::object();
    Value m_Registered = Value::object();
};

} // namespace platform
