#pragma once
// Messages whose category has no handler reach the scripts as JSON text:
// at start-up the message descriptors (one XML text per message id, listed
// by an index) are loaded from their bundle; at run time a message is
// decoded by its descriptor and handed, with its id, to a fixed Lua function.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Game/Core/Singleton.h"

namespace game {

// Decodes a message's fields by an XML descriptor:
//   <message><field name="level" type="int32"/>...</message>
// Types: int8, uint8, int16, uint16, int32, uint32, int64, uint64, float,
// double, bool, string (unsigned 16-bit byte count, then UTF-8). Numbers are
// little-endian; the fields follow the message's two id bytes. Parsed
// descriptors are cached per message id.
class MessageTextDecoder {
public:
    // The fields as a JSON object text; empty when nothing was decoded (a
    // descriptor without fields, a descriptor that cannot be read, or a
    // message shorter than its fields).
    std::string Decode(const std::string& descriptor, std::string_view message);

private:
    struct Field {
        std::string name;
        std::string type;
    };
    std::map<uint16_t, std::shared_ptr<const std::vector<Field>>> cache_;
};

class MessageTextFallback : public Singleton<MessageTextFallback> {
public:
    static constexpr const char* kBundleName = "messagetext";
    static constexpr const char* kIndexName = "index";
    static constexpr const char* kIndexPath = "/messages";
    static constexpr const char* kFileAttribute = "file";
    static constexpr const char* kLuaFunction = "OnServerMessageText";
    // Descriptor indexes and files larger than this are refused.
    static constexpr size_t kMaxTextBytes = 1 << 20;

    void Load(std::function<void()> onDone);
    bool Handle(std::string_view message);

    // Index continuation: the index text (none when missing).
    void OnIndex(const std::string* text);
    const std::map<std::string, std::string>& Descriptors() const { return descriptors; }
    // Where a decoded message goes (the scripts' function by default).
    static inline std::function<void(const std::string& key, const std::string& json)> deliver;

private:
    void OnFile(const std::string& name, const std::string* text, uint64_t generation);
    void Report();

    std::map<std::string, std::string> descriptors;
    MessageTextDecoder decoder;
    std::function<void()> onDone_;
    size_t pending_ = 0;
    uint64_t generation_ = 0;
};

} // namespace game
