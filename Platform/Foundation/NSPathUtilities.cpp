#include "Platform/Foundation/NSPathUtilities.h"

#include <uuid/uuid.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <mutex>

namespace platform {

namespace {
std::mutex g_HomeMutex;
std::string g_Home;

void Walk(const std::filesystem::path& base, const std::filesystem::path& dir, std::vector<std::string>& out)
{
    std::error_code ec;
    std::vector<std::filesystem::path> entries;
    for (std::filesystem::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(it->path());
    std::sort(entries.begin(), entries.end());
    for (const auto& e : entries) {
        out.push_back(std::filesystem::relative(e, base, ec).generic_string());
        if (std::filesystem::is_directory(e, ec) && !std::filesystem::is_symlink(e, ec))
            Walk(base, e, out);
    }
}
} // namespace

std::string NSHomeDirectory()
{
    std::lock_guard<std::mutex> lock(g_HomeMutex);
    if (!g_Home.empty())
        return g_Home;
    if (const char* env = std::getenv("QUELT_APP_HOME"); env && *env)
        return env;
    std::error_code ec;
    return (std::filesystem::current_path(ec) / "AppHome").string();
}

void SetHomeDirectory(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_HomeMutex);
    g_Home = path;
}

std::string NSUUIDString()
{
    uuid_t id;
    uuid_generate_random(id);
    char text[37];
    uuid_unparse_upper(id, text);
    return text;
}

std::vector<std::string> SubpathsOfDirectoryAtPath(const std::string& path)
{
    std::vector<std::string> out;
    std::error_code ec;
    if (!std::filesystem::is_directory(path, ec))
        return out;
    Walk(path, path, out);
    return out;
}

} // namespace platform
