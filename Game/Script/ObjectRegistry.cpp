#include "Game/Script/ObjectRegistry.h"

#include <pugixml.hpp>

namespace game {
namespace {

constexpr const char* kAssetsPath = "/Settings/Assets";
constexpr const char* kNameAttribute = "name";
// Removed from asset names: the script resource suffix and the asset file suffix.
constexpr const char* kStrippedTexts[] = {".lua", ".asset"};

void RemoveAll(std::string& text, const std::string& part)
{
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at))
        text.erase(at, part.size());
}

} // namespace

std::optional<std::vector<std::string>> ObjectRegistry::ParseManifest(const std::string& bytes)
{
    std::string text = bytes;
    if (text.size() >= 3 && uint8_t(text[0]) == 0xEF && uint8_t(text[1]) == 0xBB && uint8_t(text[2]) == 0xBF)
        text.erase(0, 3);
    std::vector<std::string> names;
    if (text.empty())
        return names;
    pugi::xml_document document;
    // No entity or doctype processing beyond pugixml's defaults; nothing is fetched.
    if (!document.load_buffer(text.data(), text.size(), pugi::parse_default, pugi::encoding_utf8))
        return std::nullopt;
    pugi::xpath_node first = document.select_node(kAssetsPath);
    if (!first)
        return names;
    for (pugi::xml_node child : first.node().children())
    {
        if (child.type() != pugi::node_element)
            continue;
        const char* value = child.attribute(kNameAttribute).value();
        if (value != nullptr && value[0] != '\0')
            names.emplace_back(value);
    }
    return names;
}

void ObjectRegistry::Load(std::function<void()> onDone)
{
    onDone_ = std::move(onDone);
    std::shared_ptr<GameAssets> assets = GameAssets::Get();
    if (!assets)
    {
        OnManifest(nullptr);
        return;
    }
    assets->LoadAsset(kBundle, kManifest, 2, [this](const LoadedAsset* manifest) { OnManifest(manifest); });
}

void ObjectRegistry::OnManifest(const LoadedAsset* manifest)
{
    auto done = [this] {
        if (onDone_)
            onDone_();
    };
    if (manifest == nullptr || !manifest->isTextAsset)
    {
        GameLog::Error("settings manifest could not be loaded");
        done();
        return;
    }
    std::optional<std::vector<std::string>> names = ParseManifest(manifest->bytes);
    if (!names)
    {
        GameLog::Error("settings manifest is not readable XML");
        done();
        return;
    }
    if (names->empty())
    {
        done();
        return;
    }
    names_.insert(names_.end(), names->begin(), names->end());
    pending_ = int32_t(names->size());
    std::shared_ptr<GameAssets> assets = GameAssets::Get();
    for (const std::string& name : *names)
    {
        const std::string userData = kUserDataPrefix + name;
        assets->LoadAsset(kBundle, name, GameAssets::kFlagSynchronous,
                          [this, userData](const LoadedAsset* asset) { OnAsset(userData, asset); });
    }
}

void ObjectRegistry::OnAsset(const std::string& userData, const LoadedAsset* asset)
{
    --pending_;
    if (asset != nullptr)
    {
        std::string name = userData.substr(userData.rfind('/') + 1);
        for (const char* part : kStrippedTexts)
            RemoveAll(name, part);
        objects_[name] = asset->settings; // null when it is not a settings asset
    }
    if (pending_ == 0 && onDone_)
        onDone_();
}

std::shared_ptr<SettingsAsset> ObjectRegistry::Get(const std::string& name) const
{
    auto found = objects_.find(name);
    return found == objects_.end() ? nullptr : found->second;
}

} // namespace game
