#pragma once
// The settings asset registry: at start-up it loads every settings asset the
// manifest lists and keeps them by name; RegisteredSingleton<T> reaches one
// as a single instance, or a blank one when the registry lacks it.
//
// Manifest: the XML text asset "SettingsManifest" in the bundle "settings":
//   <Settings><Assets><Asset name="GameConst"/>...</Assets></Settings>
// (the first node of "/Settings/Assets" lists one child per asset; children
// without a non-empty "name" are skipped).
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Game/Core/EventCenter.h"
#include "Game/Core/GameLog.h"
#include "Game/Core/Singleton.h"
#include "Game/Script/GameAssets.h"

namespace game {

class ObjectRegistry : public Singleton<ObjectRegistry> {
public:
    static constexpr const char* kBundle = "settings";
    static constexpr const char* kManifest = "SettingsManifest";
    static constexpr const char* kUserDataPrefix = "settings/";

    // Loads the manifest and every asset it lists; onDone runs once when the
    // last has arrived (also for a missing, empty or unreadable manifest).
    void Load(std::function<void()> onDone);
    std::shared_ptr<SettingsAsset> Get(const std::string& name) const;

    // The asset names of a manifest text; nothing when it is not readable XML.
    static std::optional<std::vector<std::string>> ParseManifest(const std::string& bytes);

private:
    void OnManifest(const LoadedAsset* manifest);
    void OnAsset(const std::string& userData, const LoadedAsset* asset);

    std::function<void()> onDone_;
    std::vector<std::string> names_;
    std::map<std::string, std::shared_ptr<SettingsAsset>> objects_;
    int32_t pending_ = 0;
};

// The holder of a settings asset: the registry's asset under T's name, or a
// blank T (constructor defaults) with one error line. Once a blank one was
// made the registry is not asked again. Main thread.
template <class T>
class RegisteredSingleton : public SettingsAsset {
public:
    static T* Instance()
    {
        if (!registered_ && !fallback_)
        {
            registered_ = std::dynamic_pointer_cast<T>(ObjectRegistry::Instance()->Get(Name()));
            if (!registered_)
            {
                fallback_ = std::make_shared<T>();
                GameLog::Error("settings asset missing from the registry; blank defaults are used");
            }
        }
        return registered_ ? registered_.get() : fallback_.get();
    }

    // The registry name: the type's name without namespace.
    static std::string Name()
    {
        std::string name = ReadableTypeName(typeid(T));
        const size_t colon = name.rfind("::");
        return colon == std::string::npos ? name : name.substr(colon + 2);
    }

private:
    static inline std::shared_ptr<T> registered_;
    static inline std::shared_ptr<T> fallback_;
};

} // namespace game
