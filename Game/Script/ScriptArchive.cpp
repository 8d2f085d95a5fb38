#include "Game/Script/ScriptArchive.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace game {
namespace {

class Reader {
public:
    explicit Reader(const std::string& bytes) : bytes_(bytes) {}
    uint32_t U32() { return uint32_t(Take(4, 4)); }
    uint16_t U16() { return uint16_t(Take(2, 2)); }
    std::string Text(size_t length)
    {
        Need(length);
        std::string out = bytes_.substr(pos_, length);
        pos_ += length;
        return out;
    }
    bool AtEnd() const { return pos_ == bytes_.size(); }

private:
    uint64_t Take(size_t count, size_t)
    {
        Need(count);
        uint64_t v = 0;
        for (size_t i = 0; i < count; ++i)
            v |= uint64_t(uint8_t(bytes_[pos_ + i])) << (8 * i);
        pos_ += count;
        return v;
    }
    void Need(size_t count) const
    {
        if (count > bytes_.size() - pos_)
            throw ScriptArchiveError("script archive is cut short");
    }
    const std::string& bytes_;
    size_t pos_ = 0;
};

void PutLE(std::string& out, uint64_t v, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        out.push_back(char(uint8_t(v >> (8 * i))));
}

} // namespace

ScriptArchive ScriptArchive::Parse(const std::string& bytes)
{
    if (bytes.size() < 4 || std::memcmp(bytes.data(), "QSBA", 4) != 0)
        throw ScriptArchiveError("not a script archive");
    Reader r(bytes);
    r.Text(4);
    if (const uint32_t version = r.U32(); version != kVersion)
        throw ScriptArchiveError("script archive version " + std::to_string(version) + " is not supported");
    const uint32_t count = r.U32();
    if (count > kMaxEntries)
        throw ScriptArchiveError("script archive lists too many entries");
    ScriptArchive archive;
    for (uint32_t i = 0; i < count; ++i)
    {
        const uint16_t nameLength = r.U16();
        std::string name = r.Text(nameLength);
        if (name.empty() || name.find('\0') != std::string::npos)
            throw ScriptArchiveError("script archive entry " + std::to_string(i) + " has a bad name");
        const uint32_t dataLength = r.U32();
        std::string data = r.Text(dataLength);
        if (!archive.entries_.emplace(std::move(name), std::move(data)).second)
            throw ScriptArchiveError("script archive names an entry twice");
    }
    if (!r.AtEnd())
        throw ScriptArchiveError("script archive has bytes after its last entry");
    return archive;
}

ScriptArchive ScriptArchive::ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw ScriptArchiveError("cannot open script archive " + path);
    std::ostringstream content;
    content << in.rdbuf();
    return Parse(content.str());
}

void ScriptArchive::Add(const std::string& name, std::string data)
{
    if (name.empty() || name.size() > 0xFFFF || name.find('\0') != std::string::npos)
        throw ScriptArchiveError("bad script archive entry name");
    if (data.size() > 0xFFFFFFFFu)
        throw ScriptArchiveError("script archive entry too large");
    if (!entries_.emplace(name, std::move(data)).second)
        throw ScriptArchiveError("script archive names an entry twice: " + name);
}

std::string ScriptArchive::Serialize() const
{
    std::string out = "QSBA";
    PutLE(out, kVersion, 4);
    PutLE(out, entries_.size(), 4);
    for (const auto& [name, data] : entries_)
    {
        PutLE(out, name.size(), 2);
        out += name;
        PutLE(out, data.size(), 4);
        out += data;
    }
    return out;
}

const std::string* ScriptArchive::Find(const std::string& name) const
{
    auto found = entries_.find(name);
    return found == entries_.end() ? nullptr : &found->second;
}

} // namespace game
