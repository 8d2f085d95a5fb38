#include "Platform/Foundation/NSBundle.h"

#include "Platform/Foundation/PropertyList.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <unistd.h>

namespace platform {

namespace {
std::mutex g_MainMutex;
std::unique_ptr<NSBundle> g_Main;
std::string g_MainPath;

std::string DefaultMainPath()
{
    if (const char* env = std::getenv("QUELT_BUNDLE_PATH"); env && *env)
        return env;
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (!ec)
        return exe.parent_path().string();
    return std::filesystem::current_path(ec).string();
}
} // namespace

NSBundle::NSBundle(std::string path) : m_Path(std::move(path))
{
    const std::string file = m_Path + "/Info.plist";
    std::string error, leftOut;
    auto info = PropertyListFromFile(file, &error, &leftOut);
    if (info && info->is_object())
        m_Info = std::move(*info);
    std::error_code ec;
    if (!info && std::filesystem::is_regular_file(file, ec))
        std::fprintf(stderr, "NSBundle: %s is unreadable (%s)\n", file.c_str(), error.c_str());
    if (!leftOut.empty())
        std::fprintf(stderr, "NSBundle: %s: an entry is left out: %s\n", file.c_str(), leftOut.c_str());
}

NSBundle& NSBundle::mainBundle()
{
    std::lock_guard<std::mutex> lock(g_MainMutex);
    if (!g_Main)
    {
        g_Main = std::make_unique<NSBundle>(g_MainPath.empty() ? DefaultMainPath() : g_MainPath);
        // Only the application's own bundle must carry an Info.plist; resource
        // bundles such as Settings.bundle have none.
        const std::string file = g_Main->bundlePath() + "/Info.plist";
        std::error_code ec;
        if (!std::filesystem::exists(file, ec))
            std::fprintf(stderr, "NSBundle: %s is missing; its settings take their defaults\n", file.c_str());
        else if (!std::filesystem::is_regular_file(file, ec))
            std::fprintf(stderr, "NSBundle: %s is not a file; its settings take their defaults\n", file.c_str());
    }
    return *g_Main;
}

void NSBundle::SetMainBundlePath(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_MainMutex);
    g_MainPath = path;
    g_Main.reset();
}

std::shared_ptr<NSBundle> NSBundle::bundleWithPath(const std::string& path)
{
    std::error_code ec;
    if (path.empty() || !std::filesystem::is_directory(path, ec))
        return nullptr;
    return std::make_shared<NSBundle>(path);
}

Value NSBundle::objectForInfoDictionaryKey(const std::string& key) const
{
    auto it = m_Info.find(key);
    return it == m_Info.end() ? Value() : *it;
}

std::optional<std::string> NSBundle::bundleIdentifier() const
{
    Value v = objectForInfoDictionaryKey("CFBundleIdentifier");
    if (v.is_string())
        return v.get<std::string>();
    return std::nullopt;
}

std::optional<std::string> NSBundle::pathForResource(const std::string& name, const std::string& type) const
{
    return pathForResourceInDirectory(name, type, "");
}

std::optional<std::string> NSBundle::pathForResourceInDirectory(const std::string& name, const std::string& type,
                                                                const std::string& subdirectory) const
{
    if (name.empty())
        return std::nullopt;
    std::string file = type.empty() ? name : name + "." + type;
    std::filesystem::path p(m_Path);
    if (!subdirectory.empty())
        p /= subdirectory;
    p /= file;
    std::error_code ec;
    // Names come from callers and data: stay inside the bundle.
    auto canon = std::filesystem::weakly_canonical(p, ec);
    auto root = std::filesystem::weakly_canonical(m_Path, ec);
    auto rel = canon.lexically_relative(root);
    if (rel.empty() || *rel.begin() == "..")
        return std::nullopt;
    if (!std::filesystem::exists(p, ec))
        return std::nullopt;
    return p.string();
}

} // namespace platform
