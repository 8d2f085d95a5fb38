#include "Game/Boot/MessageTextFallback.h"

#include <cstring>
#include <utility>

#include <nlohmann/json.hpp>
#include <pugixml.hpp>

#include "Game/Assets/ResourceManager.h"
#include "Game/Core/GameLog.h"
#include "Game/Script/LuaManager.h"
#include "Game/Util/GameUtil.h"

namespace game {
namespace {

std::string TextOf(const AssetEntryPtr& entry, bool& ok)
{
    ok = false;
    if (!entry || !entry->asset)
        return {};
    if (entry->asset->className != "TextAsset")
    {
        GameLog::Error("Message descriptor asset is not a text: " + entry->asset->name);
        return {};
    }
    if (entry->asset->bytes.size() > MessageTextFallback::kMaxTextBytes)
    {
        GameLog::Error("Message descriptor asset is too large: " + entry->asset->name);
        return {};
    }
    ok = true;
    const std::string& bytes = entry->asset->bytes;
    return GameUtil::DecodeUtf8(std::vector<uint8_t>(bytes.begin(), bytes.end()));
}

template <class T>
bool ReadLE(std::string_view data, size_t& pos, T& out)
{
    if (data.size() - pos < sizeof(T))
        return false;
    std::memcpy(&out, data.data() + pos, sizeof(T)); // the platforms are little-endian
    pos += sizeof(T);
    return true;
}

} // namespace

std::string MessageTextDecoder::Decode(const std::string& descriptor, std::string_view message)
{
    uint16_t id = 0;
    size_t pos = 0;
    if (!ReadLE(message, pos, id))
        return {};
    std::shared_ptr<const std::vector<Field>> fields;
    if (auto it = cache_.find(id); it != cache_.end())
        fields = it->second;
    else
    {
        pugi::xml_document doc;
        if (!doc.load_string(descriptor.c_str()))
        {
            GameLog::Error("Message descriptor " + std::to_string(id) + " is not XML");
            return {};
        }
        auto list = std::make_shared<std::vector<Field>>();
        for (pugi::xml_node node : doc.document_element().children("field"))
            list->push_back({node.attribute("name").as_string(), node.attribute("type").as_string()});
        fields = list;
        cache_[id] = fields;
    }
    if (fields->empty())
        return {};
    nlohmann::json out = nlohmann::json::object();
    for (const Field& f : *fields)
    {
        bool ok = true;
        auto number = [&](auto value) {
            ok = ReadLE(message, pos, value);
            if (ok)
                out[f.name] = value;
        };
        if (f.type == "int8") number(int8_t{});
        else if (f.type == "uint8") number(uint8_t{});
        else if (f.type == "int16") number(int16_t{});
        else if (f.type == "uint16") number(uint16_t{});
        else if (f.type == "int32") number(int32_t{});
        else if (f.type == "uint32") number(uint32_t{});
        else if (f.type == "int64") number(int64_t{});
        else if (f.type == "uint64") number(uint64_t{});
        else if (f.type == "float") number(float{});
        else if (f.type == "double") number(double{});
        else if (f.type == "bool")
        {
            uint8_t b = 0;
            ok = ReadLE(message, pos, b);
            if (ok)
                out[f.name] = b != 0;
        }
        else if (f.type == "string")
        {
            uint16_t length = 0;
            ok = ReadLE(message, pos, length) && message.size() - pos >= length;
            if (ok)
            {
                const std::string_view raw = message.substr(pos, length);
                pos += length;
                out[f.name] = GameUtil::DecodeUtf8(std::vector<uint8_t>(raw.begin(), raw.end()));
            }
        }
        else
        {
            GameLog::Error("Message descriptor " + std::to_string(id) + " has an unknown field type");
            return {};
        }
        if (!ok)
        {
            GameLog::Error("Message " + std::to_string(id) + " is shorter than its descriptor");
            return {};
        }
    }
    return out.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

void MessageTextFallback::Load(std::function<void()> onDone)
{
    descriptors.clear();
    onDone_ = std::move(onDone);
    pending_ = 0;
    const uint64_t generation = ++generation_;
    ResourceManager* resources = ResourceManager::Instance();
    if (resources == nullptr)
    {
        GameLog::Error("Message descriptors cannot load: no resource manager");
        Report();
        return;
    }
    resources->LoadAsset(
        kBundleName, kIndexName,
        [this, generation](const AssetEntryPtr& entry, const std::any&) {
            if (generation != generation_)
                return;
            bool ok = false;
            const std::string text = TextOf(entry, ok);
            OnIndex(ok ? &text : nullptr);
        },
        2);
}

void MessageTextFallback::OnIndex(const std::string* text)
{
    if (text == nullptr || text->empty())
    {
        Report();
        return;
    }
    pugi::xml_document doc;
    if (!doc.load_string(text->c_str()))
    {
        GameLog::Error("Message descriptor index is not XML");
        Report();
        return;
    }
    pugi::xpath_node_set selected;
    try
    {
        selected = doc.select_nodes(kIndexPath);
    }
    catch (const pugi::xpath_exception&)
    {
    }
    if (selected.empty())
    {
        Report();
        return;
    }
    std::vector<std::string> names;
    for (pugi::xml_node child : selected.first().node().children())
        if (child.type() == pugi::node_element)
            if (std::string name = child.attribute(kFileAttribute).as_string(); !name.empty())
                names.push_back(std::move(name));
    if (names.empty())
    {
        Report();
        return;
    }
    pending_ = names.size();
    const uint64_t generation = generation_;
    ResourceManager* resources = ResourceManager::Instance();
    for (const std::string& name : names)
    {
        if (resources == nullptr)
        {
            OnFile(name, nullptr, generation);
            continue;
        }
        resources->LoadAsset(
            kBundleName, name,
            [this, name, generation](const AssetEntryPtr& entry, const std::any&) {
                bool ok = false;
                const std::string text = TextOf(entry, ok);
                OnFile(name, ok ? &text : nullptr, generation);
            },
            1);
    }
}

void MessageTextFallback::OnFile(const std::string& name, const std::string* text, uint64_t generation)
{
    if (generation != generation_ || pending_ == 0)
        return;
    // A name listed twice keeps its first text (the index is data, not code).
    if (text != nullptr && !descriptors.emplace(name, *text).second)
        GameLog::Warning("Message descriptor listed twice: " + name);
    if (--pending_ == 0)
        Report();
}

void MessageTextFallback::Report()
{
    if (auto done = std::exchange(onDone_, nullptr))
        done();
}

bool MessageTextFallback::Handle(std::string_view message)
{
    if (message.size() < 2)
        return false;
    const uint16_t id = static_cast<uint16_t>(uint8_t(message[0]) | (uint8_t(message[1]) << 8));
    const std::string key = std::to_string(id);
    auto it = descriptors.find(key);
    if (it == descriptors.end())
        return false;
    const std::string json = decoder.Decode(it->second, message);
    if (json.empty())
        return true;
    if (deliver)
        deliver(key, json);
    else
        LuaManager::Instance()->SafeCallFunction(kLuaFunction, platform::LuaValue(key), platform::LuaValue(json));
    return true;
}

} // namespace game
