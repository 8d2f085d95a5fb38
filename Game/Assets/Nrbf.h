#pragma once
// The three published files of the download server that come in the .NET
// binary object serialization (MS-NRBF): the bundle manifest (a dictionary of
// text to bundle record), the prefix list (a list of texts) and the remote
// file index (a dictionary of text to text).
//
// The reader is strict and bounded: it parses the record stream into an
// object table (every record kind a binary formatter writes for these shapes,
// nothing else), checks every count against the bytes left, refuses
// duplicate or dangling object ids and bytes after the end record, and then
// accepts exactly the expected shape. Anything else raises NrbfError.
// The writer writes the same shapes the way a binary formatter does (for
// fixtures and tools).
#include <cstdint>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace game {

class NrbfError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// One record of the bundle manifest. The class and member names are those the
// publishing tool writes ("BundleInfo": name, dependencies, size, downloaded,
// and the optional sha256, lower-case hex of the file's SHA-256).
struct BundleInfo {
    std::string name;
    std::vector<std::string> dependencies;
    int64_t size = 0;
    bool downloaded = false;
    std::string sha256;
};

// Manifest entries in stream order (the order of the dictionary's pairs).
using BundleManifest = std::vector<std::pair<std::string, BundleInfo>>;

class Nrbf {
public:
    static constexpr size_t kMaxBytes = 64u << 20;
    static constexpr size_t kMaxObjects = 1u << 20;

    static BundleManifest ReadManifest(const std::string& bytes);
    static std::vector<std::string> ReadStringList(const std::string& bytes);
    static std::vector<std::pair<std::string, std::string>> ReadStringMap(const std::string& bytes);

    static std::string WriteManifest(const BundleManifest& manifest);
    static std::string WriteStringList(const std::vector<std::string>& list);
    static std::string WriteStringMap(const std::vector<std::pair<std::string, std::string>>& map);
};

// A name from a manifest, prefix list or index that is used as a path under a
// folder: refused (false) when empty, absolute, holding a backslash, a NUL, a
// scheme or drive colon, or a "." / ".." part.
bool IsSafeRelativeName(const std::string& name);

} // namespace game
