#pragma once
// A bundle is a folder: its Info.plist (XML or binary) is the information
// dictionary, and resources are files in the folder or in sub-folders.
#include "Platform/Foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

namespace platform {

class NSBundle {
public:
    explicit NSBundle(std::string path);

    // The application bundle: the folder set with SetMainBundlePath, else
    // $QUELT_BUNDLE_PATH, else the folder of the running executable.
    static NSBundle& mainBundle();
    static void SetMainBundlePath(const std::string& path); // empty restores the default
    // Null when `path` is not a folder.
    static std::shared_ptr<NSBundle> bundleWithPath(const std::string& path);

    const std::string& bundlePath() const { return m_Path; }
    const std::string& resourcePath() const { return m_Path; }
    // The Info.plist dictionary; empty when the file is missing or unreadable.
    const Value& infoDictionary() const { return m_Info; }
    // Null when the key is missing.
    Value objectForInfoDictionaryKey(const std::string& key) const;
    std::optional<std::string> bundleIdentifier() const;

    // "name.type" (or "name" when type is empty) in the bundle folder or the
    // given sub-folder; null when no such file exists.
    std::optional<std::string> pathForResource(const std::string& name, const std::string& type) const;
    std::optional<std::string> pathForResourceInDirectory(const std::string& name, const std::string& type,
                                                          const std::string& subdirectory) const;

private:
    std::string m_Path;
    Value m_Info = Value::object();
};

} // namespace platform
