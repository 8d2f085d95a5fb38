#pragma once
// The script bundle container: named text assets in one file.
//
//   "QSBA" | u32 version (1) | u32 count | count x (u16 name length, name,
//   u32 data length, data)            (integers little-endian)
//
// Names are non-empty UTF-8 without NUL and unique. The reader checks every
// length against the file and refuses anything else with ScriptArchiveError.
#include <cstdint>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

class ScriptArchiveError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class ScriptArchive {
public:
    static constexpr uint32_t kVersion = 1;
    static constexpr size_t kMaxEntries = 65536;

    static ScriptArchive Parse(const std::string& bytes);
    static ScriptArchive ReadFile(const std::string& path);

    void Add(const std::string& name, std::string data);
    std::string Serialize() const;

    bool Contains(const std::string& name) const { return entries_.count(name) != 0; }
    const std::string* Find(const std::string& name) const;
    const std::map<std::string, std::string>& Entries() const { return entries_; }

private:
    std::map<std::string, std::string> entries_;
};

} // namespace game
