#include "PlatformDependent/iPhonePlayer/PluginBundlePath.h"

#include <cstring>
#include <sys/stat.h>

#include "Runtime/VirtualFileSystem/FileSystem.h"

namespace
{
// A bundle name is one path component: anything that could walk out of
// "Frameworks" ("../x", "a/b", "..") names no bundle.
bool IsPlainBundleName(const char* name)
{
    if (name == nullptr || name[0] == '\0')
        return false;
    if (std::strchr(name, '/') != nullptr || std::strchr(name, '\\') != nullptr)
        return false;
    return std::strcmp(name, ".") != 0 && std::strcmp(name, "..") != 0;
}
} // namespace

std::string GetPluginBundlePathIn(const std::string& applicationFolder, const char* name)
{
    if (!IsPlainBundleName(name))
        return std::string();
    std::string path = applicationFolder;
    if (!path.empty() && path.back() != '/')
        path += '/';
    path += "Frameworks/";
    path += name;
    path += ".bundle";
    struct stat info;
    if (::stat(path.c_str(), &info) == 0)
        return path;
    return name;
}

std::string GetPluginBundlePath(const char* name)
{
    return GetPluginBundlePathIn(GetFileSystem().GetApplicationFolder(), name);
}
